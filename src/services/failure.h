// A failure ends the run: it is raised where it happens as a RunTimeError with
// its number and reported once, at the top, with the place of the run that
// asked for it.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/status.h"

namespace kolmaker {

// The numbered failures, 1 to 255, with the numbers their messages and the
// exit status show; the last two ends carry no number.
enum class Failure : std::uint16_t {
  bad_argument = 5,
  overflow = 6,
  no_memory = 7,
  bad_index = 9,
  no_room = 14,
  device_timeout = 24,
  device_fault = 25,
  out_of_paper = 27,
  bad_file_number = 52,
  file_not_found = 53,
  bad_file_mode = 54,
  already_open = 55,
  device_io_error = 57,
  disk_full = 61,
  end_of_file = 62,
  bad_file_name = 64,
  not_ready = 68,
  write_protected = 70,
  disk_not_ready = 71,
  disk_fault = 72,
  bad_path = 75,
  path_not_found = 76,
  // The break key, or the interrupt signal.
  user_break = 0x8001,
  // Too little memory for the program's data at the start.
  memory_short = 0x8002,
};

// The place in the conversion that is running, shown in a failure report as
// two groups of four hexadecimal digits: the phase, then its statement.
struct CallSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(CallSite, CallSite) = default;
};

// What a failure befell, which a report on standard error names: the run
// itself, the table it reads, or the document it writes.
enum class Subject { run, input, output };

// The one failure type: no handler between the place that raises it and the
// top of the run runs a statement, so the statement running when it is
// caught is the one that raised it.
class RunTimeError : public std::exception {
 public:
  explicit RunTimeError(Failure failure) : failure_(failure) {}
  // A failure of what the system said: reading_line tells a read that
  // failed, on the line after the last one read.
  RunTimeError(Failure failure, Subject subject, bool reading_line)
      : failure_(failure), subject_(subject), reading_line_(reading_line) {}

  Failure failure() const { return failure_; }
  Subject subject() const { return subject_; }
  bool reading_line() const { return reading_line_; }
  const char* what() const noexcept override;

 private:
  Failure failure_;
  Subject subject_ = Subject::run;
  bool reading_line_ = false;
};

// Raises the failure that stands for what the system said, unless it did
// what was asked.
void raise_if_failed(const platform::Status& status);

// The exit status that tells a caller how the run ended: the failure's
// number after a numbered failure, 7 after the start-up memory failure and
// 130 after a break.
int exit_status_for(Failure failure);

}  // namespace kolmaker
