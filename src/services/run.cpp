#include "services/run.h"

#include <span>

#include "services/failure_messages.h"

namespace kolmaker {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Where the user reads the reports (on the display, or on standard error)
// they are in the user's language; on a redirected standard output, files
// and scripts read them in the program's own, as they always have.
bool reports_read_by_user(Run& run) {
  switch (run.conventions().report_stream()) {
    case ReportStream::standard_error:
      return true;
    case ReportStream::standard_output:
      break;
  }
  return run.output().reports_shown_on_display();
}

// A text of the reports as it is written: translated into the room given,
// nothing allocated, as memory may be short.
std::string_view report_text(Run& run, std::string_view own,
                             std::span<char> translated) {
  if (!reports_read_by_user(run)) return own;
  return {translated.data(), run.language().localised_into(own, translated)};
}

// The reports go to standard error, one line each.
bool reports_in_lines(Run& run) {
  return run.conventions().report_stream() == ReportStream::standard_error;
}

// What a report on standard error names: the file the failure befell, and
// the line of the table being read, if any.
Report report_in_a_line(Run& run, std::string_view message,
                        const RunTimeError& failure) {
  const ReportNames& names = run.report_names();
  const bool reading = names.lines_read != nullptr;
  const bool at_input = names.at_input || reading;
  std::string_view name;
  long line = 0;
  switch (failure.subject()) {
    case Subject::output:
      name = names.output;
      break;
    case Subject::input:
    case Subject::run:
      if (failure.subject() == Subject::input || at_input) name = names.input;
      if (reading) {
        const bool next =
            failure.reading_line() ||
            (names.line_being_read != nullptr && *names.line_being_read);
        line = *names.lines_read + (next ? 1 : 0);
        if (line == 0) line = 1;
      }
      break;
  }
  // Made in place, as memory may be short.
  char name_in_utf8[Report::kRoom];
  return unix_report(
      message,
      {name_in_utf8, run.characters().to_utf8_into(name, name_in_utf8)}, line);
}

// After a failure or a break at the console, the user is given time to read
// the report before the terminal is theirs again.
void wait_for_key(Run& run) {
  StandardOutput& out = run.output();
  platform::Platform& os = run.os();
  char translated[Report::kMessageRoom];
  out.write_report(kLineEnd);
  out.write_report(report_text(run, kKeyPrompt, translated));
  os.process().pause_briefly();
  os.terminal().discard_typeahead();
  os.terminal().wait_for_key();
  out.write_report(kLineEnd);
}

}  // namespace

Run::Run(platform::Platform& os)
    : os_(os),
      keys_(os.terminal()),
      language_(os.process()),
      display_(os.terminal()),
      output_(*this) {}

void start_run(Run& run) {
  platform::Platform& os = run.os();
  os.process().prepare();
  if (!os.process().memory_suffices())
    throw RunTimeError(Failure::memory_short);
  run.set_console_flags(
      {.input_redirected = !os.streams().input_is_console(),
       .output_redirected = !os.streams().output_is_console()});
}

void close_document(Run& run) { run.output().close(); }

RunEnd end_normally(Run& run) {
  close_all_channels(run);
  run.output().close();
  // The document is whole: it takes the place of the file it is for.
  raise_if_failed(run.os().streams().keep_output_file());
  return {};
}

RunEnd end_for_usage() { return {.status = kUsageStatus}; }

RunEnd end_for_data_error(Run& run) {
  close_all_channels(run);
  run.output().close();
  return {.status = kDataErrorStatus};
}

RunEnd report_failure(Run& run, const RunTimeError& failure) {
  StandardOutput& out = run.output();
  char translated[Report::kMessageRoom];
  if (failure.failure() == Failure::memory_short) {
    // Nothing has been opened or changed yet: the short text and the exit.
    const std::string_view message =
        report_text(run, kMemoryShortMessage, translated);
    out.write_report(reports_in_lines(run)
                         ? unix_report(message, {}, 0).text()
                         : memory_short_report(message).text());
    return {.status = exit_status_for(Failure::memory_short),
            .failed = true,
            .before_start = true};
  }
  if (failure.failure() == Failure::user_break) {
    run.os().terminal().discard_typeahead();
    out.write_report(reports_in_lines(run)
                         ? unix_report(kBreakReport, {}, 0).text()
                         : kBreakReport);
  } else {
    const std::string_view message =
        report_text(run, failure_message(failure.failure()), translated);
    out.write_report(reports_in_lines(run)
                         ? report_in_a_line(run, message, failure).text()
                         : failure_report(message, run.call_site()).text());
  }
  return {.status = exit_status_for(failure.failure()), .failed = true};
}

RunEnd report_memory_short(Run& run) {
  return report_failure(
      run, RunTimeError(run.channels().any_opened() ? Failure::no_memory
                                                    : Failure::memory_short));
}

int finish_run(Run& run, const RunEnd& end) {
  if (end.before_start) return end.status;
  platform::Platform& os = run.os();
  const ConsoleFlags& flags = run.console_flags();
  close_all_channels(run);
  // A document that did not end normally replaces nothing.
  os.streams().discard_output_file();
  // The keys are the program's no more: every key ends the wait below.
  os.terminal().stop_watching();
  // The wait is for a user who reads the report at the terminal and types
  // there.
  if (end.failed && run.conventions().waits_after_failure() &&
      !flags.input_redirected && !flags.output_redirected &&
      run.output().reports_shown_on_display()) {
    wait_for_key(run);
  }
  run.screen().finish();
  os.terminal().restore();
  return end.status;
}

}  // namespace kolmaker
