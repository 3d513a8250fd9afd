// The start and every end of a run: the console flags, the failure report,
// the key wait after a failure at the console, and the exit status.
#pragma once

#include "services/failure.h"

namespace kolmaker {

// Fixed at the start of the run: a standard handle that is not the console
// (a file, a pipe, another device) counts as redirected.
struct ConsoleFlags {
  bool input_redirected = false;
  bool output_redirected = false;
};
const ConsoleFlags& console_flags();

// Before the conversion: signal handling, the memory check (raising the
// start-up memory failure) and the console flags.
void start_run();

// The document is whole: standard output handed over and closed, a failure
// there raised. Whatever the user is told about the document comes after
// it, so that a document that never arrived is told of by its report alone.
void close_document();

// The normal end: every channel closed, standard output handed over and
// closed (a failure there is raised like any other), exit status 0.
[[noreturn]] void end_program();

// The exit status of a run given an option it does not know, as sysexits.h
// has it (EX_USAGE).
inline constexpr int kUsageStatus = 64;

// The end of a run whose command line it cannot take, after the user was
// told why: every channel closed, exit status kUsageStatus.
[[noreturn]] void end_for_usage();

// Writes the report of the failure, or "*Break*" for a break, to standard
// output and ends the run.
[[noreturn]] void report_failure(const RunTimeError& failure);

// Memory that could not be had, wherever it was asked for: before the run
// opened its first channel, the start-up's short report; after, failure 7
// and its report.
[[noreturn]] void report_memory_short();

// Forgets everything the services hold, for a fresh run in the same process.
void reset_services();

}  // namespace kolmaker
