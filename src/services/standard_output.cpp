#include "services/standard_output.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "services/failure.h"
#include "services/run_display.h"

namespace kolmaker {
namespace {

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
    display().write_console(std::string(bytes).append(more));
    return;
  }
  const std::size_t size = bytes.size() + more.size();
  // Room for a whole hand-over at once, so the collection seldom moves.
  if (capacity_ - fill_ < size) make_room(fill_ + size);
  // An empty part may have no bytes to point at.
  if (!bytes.empty()) {
    std::memcpy(collected_.get() + fill_, bytes.data(), bytes.size());
    fill_ += bytes.size();
  }
  // The few bytes of a line end are put in one by one.
  for (char c : more) collected_[fill_++] = c;
  if (fill_ >= kHandOverSize) flush();
}

void StandardOutput::make_room(std::size_t size) {
  const std::size_t capacity = std::max(size, kHandOverSize);
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (fill_ > 0) std::memcpy(larger.get(), collected_.get(), fill_);
  collected_ = std::move(larger);
  capacity_ = capacity;
}

void StandardOutput::flush() {
  if (fill_ == 0) return;
  const std::string_view bytes(collected_.get(), fill_);
  // Emptied first, and marked failed until the write has gone through: after
  // a failed write, nothing collected is tried again.
  fill_ = 0;
  failed_ = true;
  raise_if_failed(streams().write_output(bytes));
  failed_ = false;
}

void StandardOutput::write_now(std::string_view bytes) {
  if (shown_on_display()) {
    display().write_console(bytes);
    return;
  }
  flush();
  raise_if_failed(streams().write_output(bytes));
}

void StandardOutput::write_report(std::string_view bytes) {
  if (shown_on_display()) {
    display().write_console(bytes);
    return;
  }
  if (closed_) return;
  // The report goes after what was collected, in the same write where there
  // is room for it: nothing more is allocated, as memory may be short.
  // After a failed write, nothing collected is tried again.
  std::string_view collected;
  if (!failed_ && fill_ > 0) {
    if (capacity_ - fill_ >= bytes.size()) {
      std::memcpy(collected_.get() + fill_, bytes.data(), bytes.size());
      fill_ += bytes.size();
      bytes = {};
    }
    collected = std::string_view(collected_.get(), fill_);
  }
  fill_ = 0;
  // The report is the run's last word: when it cannot be written, there is
  // nowhere left to say so.
  if (!collected.empty()) static_cast<void>(streams().write_output(collected));
  if (!bytes.empty()) static_cast<void>(streams().write_output(bytes));
}

void StandardOutput::close() {
  if (closed_) return;
  flush();
  closed_ = true;
  raise_if_failed(streams().close_output());
}

}  // namespace kolmaker
