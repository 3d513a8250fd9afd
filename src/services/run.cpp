#include "services/run.h"

#include <cstdio>

#include "platform/platform.h"
#include "services/break_keys.h"
#include "services/channels.h"
#include "services/console_input.h"
#include "services/failure_messages.h"
#include "services/screen.h"
#include "services/standard_output.h"
#include "services/text_store.h"

namespace kolmaker {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBreakText = "*Break*";
// The program keeps no line numbers, and its module name is fixed.
constexpr std::string_view kNoLineNumber = "[No line number]  ";
constexpr std::string_view kModuleName = "kolmaker";

ConsoleFlags flags;
std::uint16_t pending_end = 0;

platform::Platform& os() { return platform::current(); }

std::string hex4(std::uint16_t value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

// After a failure or a break at the console, the user is given time to read
// the report before the screen is theirs again.
void wait_for_key() {
  StandardOutput& out = standard_output();
  out.write_report(std::string(kLineEnd).append(kKeyPrompt));
  os().process().pause_briefly();
  os().terminal().discard_typeahead();
  os().terminal().wait_for_key();
  out.write_report(kLineEnd);
}

[[noreturn]] void finish_run() {
  close_all_channels();
  // The keys are the program's no more: every key ends the wait below.
  os().terminal().stop_watching();
  if (pending_end != 0 && !flags.input_redirected && !flags.output_redirected) {
    wait_for_key();
  }
  finish_screen();
  os().terminal().restore();
  platform::exit_process(exit_status_for(pending_end));
}

}  // namespace

const ConsoleFlags& console_flags() { return flags; }
std::uint16_t end_state() { return pending_end; }

void start_run() {
  os().process().prepare();
  if (!os().process().memory_suffices()) throw RunTimeError(kMemoryCode);
  flags.input_redirected = !os().streams().input_is_console();
  flags.output_redirected = !os().streams().output_is_console();
}

void end_program() {
  pending_end = 0;
  close_all_channels();
  standard_output().close();
  finish_run();
}

std::string failure_report(std::uint16_t number, CallSite site) {
  std::string report(kLineEnd);
  report.append(failure_message(number))
      .append(kLineEnd)
      .append("line=")
      .append(kNoLineNumber)
      .append("module=")
      .append(kModuleName)
      .append(" at address ")
      .append(hex4(site.segment))
      .append(":")
      .append(hex4(site.offset))
      .append(kLineEnd);
  return report;
}

void report_failure(const RunTimeError& failure) {
  pending_end = failure.code();
  StandardOutput& out = standard_output();
  if (failure.code() == kMemoryCode) {
    // Nothing has been opened or changed yet: the short text and the exit.
    out.write_report(
        std::string(kLineEnd).append(kMemoryShortMessage).append(kLineEnd));
    platform::exit_process(exit_status_for(kMemoryCode));
  }
  if (failure.code() == kBreakCode) {
    os().terminal().discard_typeahead();
    out.write_report(kBreakText);
  } else {
    out.write_report(failure_report(failure.code(), failure.site()));
  }
  finish_run();
}

void reset_services() {
  flags = ConsoleFlags{};
  pending_end = 0;
  set_call_site(CallSite{});
  channel_table().remove_all();
  reset_standard_output();
  reset_screen();
  reset_console_input();
  reset_break_keys();
  text_store().reset();
}

}  // namespace kolmaker
