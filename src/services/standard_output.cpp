#include "services/standard_output.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "services/conventions.h"
#include "services/failure.h"
#include "services/failure_messages.h"
#include "services/run.h"

namespace kolmaker {

bool StandardOutput::shown_on_display() {
  if (shown_on_display_ < 0) {
    shown_on_display_ = run_.os().streams().output_is_console() ? 1 : 0;
  }
  return shown_on_display_ == 1;
}

void StandardOutput::collect(std::string_view bytes, std::string_view more) {
  if (shown_on_display()) {
    run_.display().write_console(std::string(bytes).append(more));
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

void StandardOutput::collect_stored(std::string_view bytes) {
  // A piece held already, a short one, and bytes shown on the display are
  // collected as any.
  constexpr std::size_t kShortestStored = 4096;
  if (!stored_.empty() || bytes.size() < kShortestStored ||
      shown_on_display()) {
    collect(bytes);
    return;
  }
  stored_ = bytes;
  stored_at_ = fill_;
}

StandardOutput::Pieces StandardOutput::collected_pieces() const {
  const std::string_view buffer(collected_.get(), fill_);
  return {{buffer.substr(0, stored_at_), stored_, buffer.substr(stored_at_)}};
}

void StandardOutput::make_room(std::size_t size) {
  const std::size_t capacity = std::max(size, kHandOverSize);
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (fill_ > 0) std::memcpy(larger.get(), collected_.get(), fill_);
  collected_ = std::move(larger);
  capacity_ = capacity;
}

void StandardOutput::flush() {
  if (fill_ == 0 && stored_.empty()) return;
  const Pieces pieces = collected_pieces();
  // Emptied first, and marked failed until the write has gone through: after
  // a failed write, nothing collected is tried again.
  const bool whole = stored_.empty();
  empty_collection();
  failed_ = true;
  raise_if_failed(whole
                      ? run_.os().streams().write_output(pieces.parts[2])
                      : run_.os().streams().write_output_pieces(pieces.parts));
  failed_ = false;
}

void StandardOutput::write_now(std::string_view bytes) {
  if (shown_on_display()) {
    run_.display().write_console(bytes);
    return;
  }
  flush();
  raise_if_failed(run_.os().streams().write_output(bytes));
}

bool StandardOutput::reports_shown_on_display() {
  switch (run_.conventions().report_stream()) {
    case ReportStream::standard_error:
      return run_.os().streams().error_is_console();
    case ReportStream::standard_output:
      break;
  }
  return shown_on_display();
}

void StandardOutput::write_error_report(std::string_view bytes) {
  // A failed run leaves standard output empty: a whole document is smaller
  // than one hand-over, so what was collected of it is all there is, and it
  // is dropped.
  empty_collection();
  const Conventions& rules = run_.conventions();
  // Made in pieces on the stack, as memory may be short.
  char piece[256];
  std::size_t used = 0;
  const auto hand_over = [&] {
    const std::string_view converted(piece, used);
    used = 0;
    if (converted.empty()) return;
    static_cast<void>(run_.os().streams().write_error(converted));
  };
  constexpr std::string_view kReportLineEnd = "\r\n";
  for (std::size_t i = 0; i < bytes.size();) {
    if (sizeof piece - used < 8) hand_over();
    if (bytes.substr(i).starts_with(kReportLineEnd)) {
      const std::string_view end = rules.line_end();
      std::copy(end.begin(), end.end(), piece + used);
      used += end.size();
      i += kReportLineEnd.size();
      continue;
    }
    piece[used++] = bytes[i++];
  }
  hand_over();
}

bool StandardOutput::write_locale_report(std::string_view text) {
  empty_collection();
  constexpr std::string_view kReportLineEnd = "\r\n";
  std::string bytes;
  try {
    while (!text.empty()) {
      const std::size_t end = std::min(text.find(kReportLineEnd), text.size());
      bytes += run_.os().terminal().locale_text(text.substr(0, end));
      if (end == text.size()) break;
      bytes += '\n';
      text.remove_prefix(end + kReportLineEnd.size());
    }
  } catch (const std::bad_alloc&) {
    // With memory short, the report goes as the run's own bytes.
    return false;
  }
  static_cast<void>(run_.os().streams().write_error(bytes));
  return true;
}

void StandardOutput::write_report(std::string_view text) {
  // In the run's character set, made on the stack, as memory may be short.
  char converted[Report::kRoom];
  std::string_view bytes(converted,
                         run_.characters().from_utf8_into(text, converted));
  switch (run_.conventions().report_stream()) {
    case ReportStream::standard_error:
      if (run_.os().streams().error_is_console()) {
        empty_collection();
        run_.display().write_console_message(text);
        return;
      }
      // The old systems' own streams are Shift-JIS; standard error is none
      // of them, and is written as the user's locale has text.
      if (&run_.characters() != &utf8() && write_locale_report(text)) return;
      write_error_report(bytes);
      return;
    case ReportStream::standard_output:
      break;
  }
  if (shown_on_display()) {
    run_.display().write_console_message(text);
    return;
  }
  if (closed_) return;
  // The report goes after what was collected, in the same write where there
  // is room for it: nothing more is allocated, as memory may be short.
  // After a failed write, nothing collected is tried again.
  Pieces collected{};
  if (!failed_ && (fill_ > 0 || !stored_.empty())) {
    if (capacity_ - fill_ >= bytes.size()) {
      std::memcpy(collected_.get() + fill_, bytes.data(), bytes.size());
      fill_ += bytes.size();
      bytes = {};
    }
    collected = collected_pieces();
  }
  empty_collection();
  // The report is the run's last word: when it cannot be written, there is
  // nowhere left to say so.
  if (!collected.parts[0].empty() || !collected.parts[1].empty() ||
      !collected.parts[2].empty()) {
    static_cast<void>(run_.os().streams().write_output_pieces(collected.parts));
  }
  if (!bytes.empty())
    static_cast<void>(run_.os().streams().write_output(bytes));
}

void StandardOutput::close() {
  if (closed_) return;
  flush();
  closed_ = true;
  raise_if_failed(run_.os().streams().close_output());
}

}  // namespace kolmaker
