#include "services/run.h"

#include <optional>
#include <span>

#include "platform/platform.h"
#include "services/break_keys.h"
#include "services/channels.h"
#include "services/console_input.h"
#include "services/conventions.h"
#include "services/failure_messages.h"
#include "services/language.h"
#include "services/run_display.h"
#include "services/standard_output.h"
#include "services/text_store.h"

namespace kolmaker {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

ConsoleFlags flags;
// The failure or break that ends the run; nothing for a normal end.
std::optional<Failure> pending_end;

platform::Platform& os() { return platform::current(); }

// Where the user reads the reports (on the display, or on standard error)
// they are in the user's language; on a redirected standard output, files
// and scripts read them in the program's own, as they always have.
bool reports_read_by_user() {
  switch (conventions().report_stream()) {
    case ReportStream::standard_error:
      return true;
    case ReportStream::standard_output:
      break;
  }
  return standard_output().reports_shown_on_display();
}

// A text of the reports as it is written: translated into the room given,
// nothing allocated, as memory may be short.
std::string_view report_text(std::string_view own, std::span<char> translated) {
  if (!reports_read_by_user()) return own;
  return {translated.data(), localised_into(own, translated)};
}

// After a failure or a break at the console, the user is given time to read
// the report before the terminal is theirs again.
void wait_for_key() {
  StandardOutput& out = standard_output();
  char translated[Report::kRoom];
  out.write_report(kLineEnd);
  out.write_report(report_text(kKeyPrompt, translated));
  os().process().pause_briefly();
  os().terminal().discard_typeahead();
  os().terminal().wait_for_key();
  out.write_report(kLineEnd);
}

// Every end of a run comes here, with the exit status that tells how it
// ended.
[[noreturn]] void finish_run(int status) {
  close_all_channels();
  // The keys are the program's no more: every key ends the wait below.
  os().terminal().stop_watching();
  // The wait is for a user who reads the report at the terminal and types
  // there.
  if (pending_end && !flags.input_redirected && !flags.output_redirected &&
      standard_output().reports_shown_on_display()) {
    wait_for_key();
  }
  finish_display();
  os().terminal().restore();
  platform::exit_process(status);
}

}  // namespace

const ConsoleFlags& console_flags() { return flags; }

void start_run() {
  os().process().prepare();
  if (!os().process().memory_suffices())
    throw RunTimeError(Failure::memory_short);
  flags.input_redirected = !os().streams().input_is_console();
  flags.output_redirected = !os().streams().output_is_console();
}

void close_document() { standard_output().close(); }

void end_program() {
  pending_end.reset();
  close_all_channels();
  standard_output().close();
  finish_run(0);
}

void report_failure(const RunTimeError& failure) {
  pending_end = failure.failure();
  StandardOutput& out = standard_output();
  char translated[Report::kRoom];
  if (failure.failure() == Failure::memory_short) {
    // Nothing has been opened or changed yet: the short text and the exit.
    out.write_report(
        memory_short_report(report_text(kMemoryShortMessage, translated))
            .text());
    platform::exit_process(exit_status_for(Failure::memory_short));
  }
  if (failure.failure() == Failure::user_break) {
    os().terminal().discard_typeahead();
    out.write_report(kBreakReport);
  } else {
    const std::string_view message =
        report_text(failure_message(failure.failure()), translated);
    out.write_report(failure_report(message, failure.site()).text());
  }
  finish_run(exit_status_for(failure.failure()));
}

void end_for_usage() {
  pending_end.reset();
  finish_run(kUsageStatus);
}

void report_memory_short() {
  report_failure(RunTimeError(channel_table().any_opened()
                                  ? Failure::no_memory
                                  : Failure::memory_short));
}

void reset_services() {
  flags = ConsoleFlags{};
  pending_end.reset();
  set_call_site(CallSite{});
  channel_table().reset();
  reset_standard_output();
  reset_display();
  reset_console_input();
  reset_break_keys();
  reset_conventions();
  reset_language();
  text_store().reset();
}

}  // namespace kolmaker
