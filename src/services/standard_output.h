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

class StandardOutput {
 public:
  // Large enough that a whole table goes out in a few writes.
  static constexpr std::size_t kHandOverSize = 64 * 1024;

  // The console channel's bytes; the two parts are shown as one piece.
  void collect(std::string_view bytes, std::string_view more = {});
  // collect(bytes, "\r\n"): a line of the document, which mostly only has to
  // be put after the others.
  void collect_line(std::string_view bytes) {
    if (shown_on_display_ == 0 && capacity_ >= kHandOverSize &&
        bytes.size() + 2 < kHandOverSize - fill_ && !bytes.empty()) {
      std::memcpy(collected_.get() + fill_, bytes.data(), bytes.size());
      fill_ += bytes.size();
      collected_[fill_++] = '\r';
      collected_[fill_++] = '\n';
      return;
    }
    collect(bytes, "\r\n");
  }
  // Output the user is to see at once; a device failure is raised.
  void write_now(std::string_view bytes);
  // The failure report: written at once, its result not tested.
  void write_report(std::string_view bytes);
  // Hands over what was collected; a device failure is raised.
  void flush();
  // The end of a normal run: everything handed over and the handle closed,
  // with a failure raised when the system reports one.
  void close();

 private:
  bool shown_on_display();

  // Makes room for this many collected bytes, keeping those there are.
  void make_room(std::size_t size);

  // The collected bytes, in a buffer whose pages are touched only as the
  // document reaches them.
  std::unique_ptr<char[]> collected_;
  std::size_t capacity_ = 0;
  std::size_t fill_ = 0;
  int shown_on_display_ = -1;  // not yet asked
  bool failed_ = false;
  bool closed_ = false;
};

StandardOutput& standard_output();
// A fresh standard output for a new run.
void reset_standard_output();

}  // namespace kolmaker
