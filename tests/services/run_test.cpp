/*
 * Plays whole runs of the program on a fake platform and checks what they leave behind: the exit
 * status, the bytes on the standard streams, the rows of the display and the counts of key waits
 * and terminal restores. As a rule a test sets the platform's answers, starts the run, opens the
 * screen and console channels if it needs them, and hands an action to status_of, which ends the
 * run. Two sets of conventions are covered: the default one, which reports on standard output, and
 * the Unix filter's, which reports in one line on standard error.
 */
#include "services/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "services/break_keys.h"
#include "services/channels.h"
#include "services/character_set.h"
#include "services/conventions.h"
#include "services/failure_messages.h"
#include "services/language.h"
#include "services/run_display.h"
#include "services/standard_output.h"
#include "services/text_store.h"
#include "support/fake_platform.h"
#include "support/sjis.h"

namespace kolmaker {
namespace {

using testing::sjis;

// The exit status with which the action ends the run, as the top of the
// program has it: a failure the action raises is reported, and an action
// that returns is the normal end.
int status_of(Run& run, const std::function<void()>& action) {
  RunEnd end;
  try {
    action();
    // Stands inside the try, so that a RunTimeError raised while the run is being ended is
    // reported like one raised by the action itself.
    end = end_normally(run);
  } catch (const RunTimeError& failure) {
    end = report_failure(run, failure);
  }
  // Reached on both paths, with the end that either of them chose. It is outside the try: a
  // RunTimeError from here would leave this function and fail the test.
  return finish_run(run, end);
}

class RunTest : public ::testing::Test {
 protected:
  // Sets what the streams answer before start_run, which takes the console flags from them. Tests
  // that change other parts of the platform before the start, such as the cursor's position, must
  // do so before calling this.
  void start(bool input_console, bool output_console) {
    os.streams_fake.input_console = input_console;
    os.streams_fake.output_console = output_console;
    start_run(run);
    open_output(run, 1, "SCRN:");
    open_output(run, 2, "CONS:");
  }

  // Declared before the run, which is built on it, and so also destroyed after it.
  testing::FakePlatform os;
  kolmaker::Run run{os};
};

TEST_F(RunTest, AFailureWritesItsReportAndEndsWithItsNumber) {
  start(true, false);
  print_part(run, 2, "partial ");
  // The call site has to be set before the failure is raised: the report expected below names this
  // same pair.
  run.set_call_site({0x1002, 0x0003});
  EXPECT_EQ(
      status_of(run, [&] { throw RunTimeError(Failure::file_not_found); }), 53);
  // The partial line has no line end of its own, and nothing of it is lost: under the default
  // conventions the report follows it on the same stream, turned from UTF-8 into Shift-JIS.
  EXPECT_EQ(os.streams_fake.output,
            std::string("partial ")
                .append(shift_jis().from_utf8(
                    failure_report(Failure::file_not_found, {0x1002, 0x0003})
                        .text())));
  // The failed end closes both channels and gives back every text, though the action closed
  // nothing.
  EXPECT_EQ(run.channels().find(1), nullptr);
  EXPECT_EQ(run.channels().find(2), nullptr);
  EXPECT_EQ(run.texts().used(), 0);
  EXPECT_EQ(os.terminal_fake.key_waits, 0);
  // A lower bound only: the terminal must have been put back, and more than once does no harm.
  EXPECT_GE(os.terminal_fake.restores, 1);
}

// The cast makes a failure that has no message of its own. Its number still becomes the exit
// status, while the report falls back on the text for an undefined error.
TEST_F(RunTest, AnUndefinedNumberEndsWithThatNumber) {
  start(false, false);
  EXPECT_EQ(
      status_of(run, [&] { throw RunTimeError(static_cast<Failure>(200)); }),
      200);
  EXPECT_NE(os.streams_fake.output.find(sjis("未定義のエラー")),
            std::string::npos);
}

TEST_F(RunTest, TheKeyWaitComesOnlyAfterAFailureAtTheConsoleBothWays) {
  struct Case {
    const char* name;
    bool input_console, output_console;
    bool failure;
    bool waits;
  };
  // One row has all three conditions, and each other row lacks at least one of them, so that a
  // wait depending on fewer conditions would be caught.
  const std::vector<Case> cases = {
      {"failure at the console", true, true, true, true},
      {"failure, input redirected", false, true, true, false},
      {"failure, output redirected", true, false, true, false},
      {"failure, both redirected", false, false, true, false},
      {"normal end at the console", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A platform and a run of their own for each case, since the counts checked below would
    // otherwise add up from case to case.
    testing::FakePlatform fresh;
    kolmaker::Run fresh_run{fresh};
    fresh.streams_fake.input_console = c.input_console;
    fresh.streams_fake.output_console = c.output_console;
    start_run(fresh_run);
    // The keys are watched from the first statement on.
    fresh_run.keys().check_statement();
    const int status = status_of(fresh_run, [&] {
      if (c.failure) throw RunTimeError(Failure::file_not_found);
    });
    EXPECT_EQ(status, c.failure ? 53 : 0);
    EXPECT_EQ(fresh.terminal_fake.key_waits, c.waits ? 1 : 0);
    // Every key ends the wait: the keys are no longer watched by then.
    EXPECT_EQ(fresh.terminal_fake.key_waits_while_watched, 0);
    // The watch that check_statement began is stopped exactly once, at a normal end as well as
    // after a failure.
    EXPECT_EQ(fresh.terminal_fake.watch_stops, 1);
    // Keys typed ahead are discarded just where a key is waited for; otherwise one typed earlier
    // could answer the prompt before it is read.
    EXPECT_EQ(fresh.terminal_fake.typeahead_discards, c.waits ? 1 : 0);
    EXPECT_EQ(fresh.process_fake.pauses, c.waits ? 1 : 0);
    // The fake terminal shows a double-byte character as its bytes in hex; 89bd is the Shift-JIS
    // code of 何, the first character of the prompt.
    const bool prompted =
        fresh.terminal_fake.written.find("<89bd>") != std::string::npos;
    EXPECT_EQ(prompted, c.waits);
  }
}

TEST_F(RunTest, TheKeyWaitPromptFollowsTheReportOnStandardOutput) {
  // A known starting position makes the rows below countable: the report begins with a line end,
  // so that its message stands on row 2 and not on row 1.
  os.terminal_fake.position = platform::CursorPosition{1, 1};
  start(true, true);
  EXPECT_EQ(
      status_of(run, [&] { throw RunTimeError(Failure::file_not_found); }), 53);
  // Standard output is the terminal: the report, an empty line and the
  // prompt are shown through the display, and the prompt's line is ended.
  EXPECT_EQ(run.display().row_text(2).substr(0, 2),
            sjis("ファイルが見つかりません(ERR=53)").substr(0, 2));
  EXPECT_EQ(run.display().row_text(3).substr(0, 5), "line=");
  EXPECT_EQ(run.display().row_text(4), std::string(80, ' '));
  // Twelve double-byte characters, two bytes each, make the 24 bytes compared.
  EXPECT_EQ(run.display().row_text(5).substr(0, 24),
            sjis("何かキーを押してください"));
  EXPECT_EQ(run.display().cursor_row(), 6);
  EXPECT_EQ(os.streams_fake.output, "");
}

// The user reads the reports in the user's language where they are shown;
// a redirected standard output keeps the program's own bytes, which files
// and scripts read.
TEST_F(RunTest, TheReportsInTheUsersLanguage) {
  struct Case {
    const char* name;
    bool output_console;
    bool unix_filter;
    std::string shown_message;
    std::string shown_prompt;
    std::string output;
    std::string errors;
  };
  // No call site is set in this test, hence the words in place of a line number and the address of
  // zeros. The line ends are CR LF, and the message is in Shift-JIS although the user's language
  // is English.
  const std::string own_report =
      sjis("\r\nファイルが見つかりません(ERR=53)\r\n") +
      "line=[No line number]  module=kolmaker at address 0000:0000\r\n";
  const std::vector<Case> cases = {
      {"standard output the terminal", true, false, "File not found (ERR=53)",
       "Press any key", "", ""},
      {"standard output redirected", false, false, "", "", own_report, ""},
      {"the filter's standard error", false, true, "", "", "",
       "kolmaker: File not found (ERR=53)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform fresh;
    kolmaker::Run fresh_run{fresh};
    fresh.process_fake.environment["LC_MESSAGES"] = "en_US.UTF-8";
    fresh.terminal_fake.position = platform::CursorPosition{1, 1};
    fresh.streams_fake.input_console = true;
    fresh.streams_fake.output_console = c.output_console;
    // The conventions are chosen before the run starts; the language needs no choice here, as it
    // comes from the environment set above.
    if (c.unix_filter) fresh_run.use_conventions(unix_conventions());
    start_run(fresh_run);
    open_output(fresh_run, 1, "SCRN:");
    open_output(fresh_run, 2, "CONS:");
    EXPECT_EQ(status_of(fresh_run,
                        [&] { throw RunTimeError(Failure::file_not_found); }),
              53);
    // An empty message marks the cases where the report goes to a stream, and the display is then
    // left unchecked.
    if (!c.shown_message.empty()) {
      EXPECT_EQ(
          fresh_run.display().row_text(2).substr(0, c.shown_message.size()),
          c.shown_message);
      EXPECT_EQ(
          fresh_run.display().row_text(5).substr(0, c.shown_prompt.size()),
          c.shown_prompt);
    }
    EXPECT_EQ(fresh.streams_fake.output, c.output);
    EXPECT_EQ(fresh.streams_fake.error_output, c.errors);
  }
}

TEST(ReportLanguageTest, EveryFailureMessageHasItsEnglish) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  // LANG alone has to be enough to choose English; the test of the reports sets LC_MESSAGES
  // instead.
  os.process_fake.environment["LANG"] = "en_US.UTF-8";
  // Printable ASCII stands for English. A byte of an untranslated Japanese text is above 0x7F and
  // fails whether char is signed (below the blank) or unsigned (above the tilde).
  const auto english = [&](std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return c >= ' ' && c <= '~'; });
  };
  // Goes through all 256 numbers, those without a message of their own included, as a run can end
  // with such a number too.
  for (int number = 0; number <= 0xFF; ++number) {
    SCOPED_TRACE(number);
    const std::string_view own = failure_message(static_cast<Failure>(number));
    const std::string shown = run.language().localised(own);
    EXPECT_TRUE(english(shown)) << shown;
    // The number in brackets stays as it is.
    const std::string_view number_part = own.substr(own.rfind('('));
    // Taken from the last opening bracket on, for example "(ERR=53)". This also catches an empty
    // translation, which the check for English alone would let pass.
    EXPECT_TRUE(shown.ends_with(number_part)) << shown;
  }
  for (const std::string_view own : {kMemoryShortMessage, kKeyPrompt}) {
    EXPECT_TRUE(english(run.language().localised(own)))
        << run.language().localised(own);
  }
}

TEST_F(RunTest, TheNormalEndClosesEverythingAndIsStatusZero) {
  start(true, false);
  print_line(run, 2, "document");
  // The action does nothing, so closing the channels, writing out the document and closing
  // standard output are all the work of the end.
  EXPECT_EQ(status_of(run, [] {}), 0);
  EXPECT_EQ(os.streams_fake.output, "document\r\n");
  EXPECT_TRUE(os.streams_fake.closed);
  EXPECT_EQ(run.channels().find(2), nullptr);
  EXPECT_GE(os.terminal_fake.restores, 1);
}

TEST(RunEndTest, AFaultOfStandardOutputAtTheEndIsNoSuccess) {
  struct Case {
    const char* name;
    int write_error;
    int close_error;
    int status;
  };
  for (const Case& c : {Case{"a full disk", ENOSPC, 0, 61},
                        Case{"a failed close", 0, EIO, 25}}) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.streams_fake.input_console = true;
    start_run(run);
    open_output(run, kScreenChannel, "SCRN:");
    open_output(run, kConsoleChannel, "CONS:");
    print_line(run, kConsoleChannel, "document");
    // Set only after the line is printed: the text is still waiting to be written, and the fault
    // therefore comes up while the run ends. The action itself succeeds, yet the status must be
    // that of the fault.
    os.streams_fake.fail_writes_with = c.write_error;
    os.streams_fake.fail_close_with = c.close_error;
    EXPECT_EQ(status_of(run, [] {}), c.status);
  }
}

TEST_F(RunTest, TheStartUpMemoryFailure) {
  os.process_fake.enough_memory = false;
  // Here start_run is itself the action, because it is the call that raises the failure; no
  // channel has been opened by then.
  EXPECT_EQ(status_of(run, [&] { start_run(run); }), 7);
  // The message stands alone between two line ends, without the line that names the call site in
  // other reports.
  EXPECT_EQ(os.streams_fake.output,
            "\r\n" + sjis("メモリが足りません") + "\r\n");
  EXPECT_EQ(os.terminal_fake.key_waits, 0);
}

TEST_F(RunTest, ABreakWritesItsMarkWithNoLineEnd) {
  start(false, false);
  EXPECT_EQ(status_of(run, [&] { throw RunTimeError(Failure::user_break); }),
            130);
  EXPECT_EQ(os.streams_fake.output, "*Break*");
  // Unlike the other failures with redirected streams, a break discards the keys typed ahead even
  // though no key is waited for.
  EXPECT_EQ(os.terminal_fake.typeahead_discards, 1);
}

TEST_F(RunTest, TheConsoleFlagsComeFromTheStandardHandles) {
  struct Case {
    bool input_console, output_console;
  };
  // All four combinations, so that a flag taken from the wrong handle shows up. Each flag is the
  // opposite of its handle's answer: a console is not redirected.
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true},
                        Case{false, false}}) {
    testing::FakePlatform fresh;
    kolmaker::Run fresh_run{fresh};
    fresh.streams_fake.input_console = c.input_console;
    fresh.streams_fake.output_console = c.output_console;
    start_run(fresh_run);
    EXPECT_TRUE(fresh.process_fake.prepared);
    EXPECT_EQ(fresh_run.console_flags().input_redirected, !c.input_console);
    EXPECT_EQ(fresh_run.console_flags().output_redirected, !c.output_console);
  }
}

}  // namespace
}  // namespace kolmaker

namespace kolmaker {
namespace {

// "ファイルが見つかりません(ERR=53)" and the prompt of the key wait, in UTF-8.
const std::string kMissingUtf8 =
    "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE8\xA6\x8B"
    "\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"
    "(ERR=53)";

// A filter keeps standard output for its document: a failed run leaves it
// empty, what was collected of the document dropped, and the report,
// "*Break*" and the key wait's prompt go to standard error, in UTF-8 with LF
// line ends, or to the display when standard error is the terminal.
TEST(UnixRunTest, TheReportGoesToStandardErrorInUtf8) {
  struct Case {
    const char* name;
    Failure failure;
    bool error_console;
    std::string error_output;
  };
  const std::vector<Case> cases = {
      {"a failure", Failure::file_not_found, false,
       "kolmaker: " + kMissingUtf8 + "\n"},
      {"a break", Failure::user_break, false, "kolmaker: *Break*\n"},
      {"a failure on the terminal", Failure::file_not_found, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.streams_fake.input_console = true;
    os.streams_fake.output_console = false;
    os.streams_fake.error_console = c.error_console;
    // This report has no line end in front, so on the terminal it begins on row 1 itself.
    os.terminal_fake.position = platform::CursorPosition{1, 1};
    run.use_conventions(unix_conventions());
    start_run(run);
    open_output(run, 1, "SCRN:");
    open_output(run, 2, "CONS:");
    print_line(run, 2, "partial");
    // Set although the filter's report does not show it: the expected texts hold the message
    // alone, with no line for the call site.
    run.set_call_site({0x1002, 0x0003});
    const Failure failure = c.failure;
    EXPECT_EQ(status_of(run, [failure] { throw RunTimeError(failure); }),
              exit_status_for(c.failure));
    EXPECT_EQ(os.streams_fake.output, "");
    EXPECT_EQ(os.streams_fake.error_output, c.error_output);
    // With standard output redirected, no key is waited for, as ever.
    EXPECT_EQ(os.terminal_fake.key_waits, 0);
    if (c.error_console) {
      // The row is compared by its UTF-8 bytes, so the length is that of the string in bytes and
      // not in columns.
      const std::string line = "kolmaker: " + kMissingUtf8;
      EXPECT_EQ(run.display().row_text(1).substr(0, line.size()), line);
    }
  }
}

// A filter's report stays where it was written, one line on the terminal
// or on standard error: no key is waited for after it, and the terminal is
// put back as it was found.
TEST(UnixRunTest, NoKeyIsWaitedForAfterAFailure) {
  for (const bool error_console : {true, false}) {
    SCOPED_TRACE(error_console);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    // Both streams are the console, the very case in which a failure under the default conventions
    // waits for a key.
    os.streams_fake.input_console = true;
    os.streams_fake.output_console = true;
    os.streams_fake.error_console = error_console;
    run.use_conventions(unix_conventions());
    start_run(run);
    open_output(run, 1, "SCRN:");
    EXPECT_EQ(
        status_of(run, [&] { throw RunTimeError(Failure::file_not_found); }),
        53);
    EXPECT_EQ(os.terminal_fake.key_waits, 0);
    EXPECT_GE(os.terminal_fake.restores, 1);
    // Standard error gets bytes only when it is not the terminal; otherwise the report is on the
    // display.
    EXPECT_EQ(os.streams_fake.error_output.empty(), error_console);
  }
}

}  // namespace
}  // namespace kolmaker
