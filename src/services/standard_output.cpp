#include "services/standard_output.h"

#include "platform/platform.h"
#include "services/screen.h"

namespace kolmaker {
namespace {

// Large enough that a whole table goes out in a few writes.
constexpr std::size_t kHandOverSize = 64 * 1024;

StandardOutput& instance() {
  static StandardOutput output;
  return output;
}

platform::StandardStreams& streams() { return platform::current().streams(); }

}  // namespace

StandardOutput& standard_output() { return instance(); }
void reset_standard_output() { instance() = StandardOutput(); }

bool StandardOutput::shown_on_display() {
  if (shown_on_display_ < 0) {
    shown_on_display_ = streams().output_is_console() ? 1 : 0;
  }
  return shown_on_display_ == 1;
}

void StandardOutput::collect(std::string_view bytes, std::string_view more) {
  if (shown_on_display()) {
    screen().write_console(std::string(bytes).append(more));
    return;
  }
  // Room for a whole hand-over at once, so the collection never moves.
  if (collected_.capacity() < kHandOverSize) collected_.reserve(kHandOverSize);
  collected_.append(bytes);
  // The few bytes of a line end go in one by one, more cheaply than as a
  // text of their own.
  for (char c : more) collected_.push_back(c);
  if (collected_.size() >= kHandOverSize) flush();
}

void StandardOutput::flush() {
  if (collected_.empty()) return;
  std::string bytes;
  bytes.swap(collected_);
  // Marked failed until the write has gone through: after a failed write,
  // nothing collected is tried again.
  failed_ = true;
  streams().write_output(bytes);
  failed_ = false;
}

void StandardOutput::write_now(std::string_view bytes) {
  if (shown_on_display()) {
    screen().write_console(bytes);
    return;
  }
  flush();
  streams().write_output(bytes);
}

void StandardOutput::write_report(std::string_view bytes) {
  if (shown_on_display()) {
    screen().write_console(bytes);
    return;
  }
  if (closed_) return;
  std::string all;
  if (!failed_) all.swap(collected_);
  collected_.clear();
  all.append(bytes);
  streams().write_output_unchecked(all);
}

void StandardOutput::close() {
  if (closed_) return;
  flush();
  closed_ = true;
  streams().close_output();
}

}  // namespace kolmaker
