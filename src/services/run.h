// One run of the program: everything it holds from its start to its end,
// made by the program's top and handed to whatever works on the run, and the
// start and every end of a run: the console flags, the failure report, the
// key wait after a failure at the console, and the exit status.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "services/break_keys.h"
#include "services/channels.h"
#include "services/conventions.h"
#include "services/failure.h"
#include "services/language.h"
#include "services/run_display.h"
#include "services/standard_output.h"
#include "services/text_store.h"

namespace kolmaker {

// Fixed at the start of the run: a standard handle that is not the console
// (a file, a pipe, another device) counts as redirected.
struct ConsoleFlags {
  bool input_redirected = false;
  bool output_redirected = false;
};

// What a report on standard error names besides its message, in the run's
// character set as typed.
struct ReportNames {
  // The table's file, "-" for standard input; empty for the console.
  std::string input;
  // The file the document is to replace; empty for standard output.
  std::string output;
  // While the table is opened and read, a failure of the run's own is the
  // table's; once it is open, how many of its lines were read is counted
  // there, with whether the next is being read, and kept here by a failure
  // that ends the counting.
  bool at_input = false;
  const long* lines_read = nullptr;
  const bool* line_being_read = nullptr;
  long lines_kept = 0;
  bool kept_being_read = false;
};

class Run {
 public:
  // The run meets its system through the platform, which outlives it.
  explicit Run(platform::Platform& os);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  platform::Platform& os() const { return os_; }

  // The run's conventions: the classic ones until others are chosen.
  const Conventions& conventions() const { return *conventions_; }
  const CharacterSet& characters() const { return conventions_->characters(); }
  // Chosen once, as the command line is read; the terminal is told the
  // codeset of the run's text.
  void use_conventions(const Conventions& chosen) {
    conventions_ = &chosen;
    os_.terminal().use_text_codeset(chosen.characters().codeset());
  }

  const ConsoleFlags& console_flags() const { return console_flags_; }
  void set_console_flags(ConsoleFlags flags) { console_flags_ = flags; }
  // Whether the line of function keys is shown, from one line typed at the
  // console to the next.
  bool key_line_shown() const { return key_line_shown_; }
  void show_key_line(bool shown) { key_line_shown_ = shown; }

  // The statement of the conversion that is running, which a failure
  // report names.
  CallSite call_site() const { return call_site_; }
  void set_call_site(CallSite site) { call_site_ = site; }

  ReportNames& report_names() { return report_names_; }
  TextStore& texts() { return texts_; }
  ChannelTable& channels() { return channels_; }
  StandardOutput& output() { return output_; }
  UserLanguage& language() { return language_; }
  BreakKeys& keys() { return keys_; }
  // The display, set up on first use; and the display as the terminal
  // shows it.
  DisplayState& display() { return display_.model(characters()); }
  RunDisplay& screen() { return display_; }

 private:
  platform::Platform& os_;
  const Conventions* conventions_ = &classic_conventions();
  ConsoleFlags console_flags_;
  bool key_line_shown_ = false;
  CallSite call_site_;
  ReportNames report_names_;
  // Before the channels, whose records hold room in it.
  TextStore texts_;
  BreakKeys keys_;
  UserLanguage language_;
  RunDisplay display_;
  StandardOutput output_;
  ChannelTable channels_;
};

// Before the conversion: signal handling, the memory check (raising the
// start-up memory failure) and the console flags.
void start_run(Run& run);

// The document is whole: standard output handed over and closed, a failure
// there raised. Whatever the user is told about the document comes after
// it, so that a document that never arrived is told of by its report alone.
void close_document(Run& run);

// How a run ends, which the end of the run turns into its exit status.
struct RunEnd {
  int status = 0;
  // A failure or a break, whose report the user at the console is given
  // time to read.
  bool failed = false;
  // The start-up memory failure: nothing was opened or changed, and nothing
  // is put back.
  bool before_start = false;
};

// The normal end: every channel closed, standard output handed over and
// closed, and the file it was written to put in its place (a failure there
// is raised like any other), exit status 0.
RunEnd end_normally(Run& run);

// The exit status of a run given an option it does not know, as sysexits.h
// has it (EX_USAGE).
inline constexpr int kUsageStatus = 64;

// The end of a run whose command line it cannot take, after the user was
// told why: exit status kUsageStatus.
RunEnd end_for_usage();

// The exit status of a run whose table the rules changed, where the user
// asked that this end it as failed (EX_DATAERR).
inline constexpr int kDataErrorStatus = 65;

// The end of such a run, whose document and notices are out: every channel
// closed and standard output handed over and closed, as at the normal end,
// but a file the document was to replace is left as it was.
RunEnd end_for_data_error(Run& run);

// Writes the report of the failure, or "*Break*" for a break, where the
// conventions have the reports: on standard output as the old systems had
// it, or on standard error in one line after the program's name, as Unix
// tools write theirs, naming the file and the line where there is one.
RunEnd report_failure(Run& run, const RunTimeError& failure);

// Memory that could not be had, wherever it was asked for: before the run
// opened its first channel, the start-up's short report; after, failure 7
// and its report.
RunEnd report_memory_short(Run& run);

// Every end of a run comes here: every channel closed, the key wait after
// a failure at the console, the display finished and the terminal put back
// as it was found. The exit status that tells how the run ended.
int finish_run(Run& run, const RunEnd& end);

}  // namespace kolmaker
