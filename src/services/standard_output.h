// Standard output. The document is collected and handed over in large writes;
// whatever else reaches standard output (a failure report, the transcript of
// console input, a beep) and the end of a run first hand over what was
// collected, so no byte is lost or reordered. When standard output is the
// terminal, its bytes are shown through the display instead.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kolmaker {

class Run;

// The standard output of a run, which shows it through the run's display
// and writes its reports where the run's conventions have them.
class StandardOutput {
 public:
  // Large enough that a whole table goes out in a few writes.
  static constexpr std::size_t kHandOverSize = 64 * 1024;

  explicit StandardOutput(Run& run) : run_(run) {}
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // The console channel's bytes; the two parts are shown as one piece.
  void collect(std::string_view bytes, std::string_view more = {});
  // collect(bytes, line_end): a line of the document, which mostly only has
  // to be put after the others.
  void collect_line(std::string_view bytes, std::string_view line_end) {
    if (shown_on_display_ == 0 && capacity_ >= kHandOverSize &&
        bytes.size() + line_end.size() < kHandOverSize - fill_ &&
        !bytes.empty()) {
      std::memcpy(collected_.get() + fill_, bytes.data(), bytes.size());
      fill_ += bytes.size();
      for (char c : line_end) collected_[fill_++] = c;
      return;
    }
    collect(bytes, line_end);
  }
  // Bytes of the document that stay where they are until the run ends, such
  // as the rows where they were stored: collected by reference, and handed
  // over with the bytes around them in one write, never copied.
  void collect_stored(std::string_view bytes);
  // Output the user is to see at once; a device failure is raised.
  void write_now(std::string_view bytes);
  // The failure report, or the prompt of the key wait after it, given in
  // UTF-8 with CR LF line ends and written in the run's character set: at
  // once, its result not tested. Where the conventions keep standard output
  // for the document alone, it goes to standard error, with the run's line
  // ends.
  void write_report(std::string_view text);
  // Whether the reports are shown on the display.
  bool reports_shown_on_display();
  // Hands over what was collected; a device failure is raised.
  void flush();
  // The end of a normal run: everything handed over and the handle closed,
  // with a failure raised when the system reports one.
  void close();

 private:
  bool shown_on_display();
  void write_error_report(std::string_view bytes);
  // The report's UTF-8 text on standard error in the locale's codeset;
  // false, with nothing written, where memory is too short for it.
  bool write_locale_report(std::string_view text);

  // Makes room for this many collected bytes, keeping those there are.
  void make_room(std::size_t size);
  // What was collected, in its order: the bytes before the stored piece,
  // the piece, the bytes after it.
  struct Pieces {
    std::string_view parts[3];
  };
  Pieces collected_pieces() const;
  // Forgets everything collected.
  void empty_collection() {
    fill_ = 0;
    stored_ = {};
    stored_at_ = 0;
  }

  Run& run_;
  // The collected bytes, in a buffer whose pages are touched only as the
  // document reaches them.
  std::unique_ptr<char[]> collected_;
  std::size_t capacity_ = 0;
  std::size_t fill_ = 0;
  // A piece collected by reference, and where it stands among the collected
  // bytes.
  std::string_view stored_;
  std::size_t stored_at_ = 0;
  int shown_on_display_ = -1;  // not yet asked
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace kolmaker
