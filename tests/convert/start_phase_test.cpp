/*
 * Runs start_phase on command lines over a fake platform and checks what it leaves behind. The
 * phase reads the options, takes the rest as a file name, and either ends the run or goes on with
 * the input, syntax, escaping, frame, alignment and name set in the ConversionState.
 * status_after_start turns these outcomes into an exit status, with -1 for a run that goes on. The
 * tests cover the default mode, which joins the words into one tail, and the slash and GNU
 * options. The fake's answers are set before start_run, and start_run comes before the phase.
 */
#include "convert/start_phase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/conventions.h"
#include "services/run.h"
#include "services/run_display.h"
#include "support/fake_platform.h"
#include "support/help_screen.h"
#include "support/sjis.h"

namespace kolmaker::convert {
namespace {

// 1 where the table gets the classic rules between its columns and rows,
// else 0.
int classic_rules(const ConversionState& state) {
  // Frames are told apart by address, so both booktabs frames count as 0 here, like kNoFrame.
  return state.frame == &kRuledFrame ? 1 : 0;
}

using testing::sjis;
using testing::utf8;

// Runs the start phase on the state, and the end of the run where the phase
// ends it, as the top of the program has them: the exit status of that end,
// or -1 when the run goes on to read a table.
int status_after_start(kolmaker::Run& run, ConversionState& state,
                       const std::vector<std::string>& arguments) {
  RunEnd end;
  try {
    switch (start_phase(state, arguments)) {
      case StartEnd::go_on:
        // Returns past finish_run: a run that goes on to read a table must stay open. No exit
        // status is negative in these tests, so callers may test for status < 0.
        return -1;
      case StartEnd::done:
        end = end_normally(run);
        break;
      case StartEnd::usage:
        end = end_for_usage();
        break;
    }
  } catch (const RunTimeError& failure) {
    // Only a RunTimeError becomes an end of the run; another exception passes through and fails
    // the test.
    end = report_failure(run, failure);
  }
  // The cases that end the run meet here, so a normal end, a usage end and a failure are all
  // finished the same way.
  return finish_run(run, end);
}

class StartPhaseTest : public ::testing::Test {
 protected:
  StartPhaseTest() {
    // The cursor is placed before start_run, so that the run begins at the top left and the rows
    // can be counted from 1.
    os.terminal_fake.position = platform::CursorPosition{1, 1};
    start_run(run);
  }

  // Runs the start phase; true when it ended the run (with status 0).
  bool start_ends_run(const std::vector<std::string>& arguments) {
    const int status = status_after_start(run, *state, arguments);
    if (status < 0) return false;
    // This check does not stop the helper: a run that ended with another status is reported as a
    // failure and still counts as ended.
    EXPECT_EQ(status, 0);
    return true;
  }

  // The display's rows from the first one, as UTF-8 without trailing blanks.
  std::vector<std::string> shown_rows(int count) {
    std::vector<std::string> rows;
    for (int r = 1; r <= count; ++r) {
      std::string row = run.display().row_text(r);
      // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
      // erased and an empty string remains.
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(utf8(row));
    }
    return rows;
  }

  // Declared in the order they depend on each other: the run takes the platform and the state
  // takes the run. The constructor's body runs after all three are built.
  testing::FakePlatform os;
  kolmaker::Run run{os};
  std::unique_ptr<ConversionState> state =
      std::make_unique<ConversionState>(run);
};

TEST_F(StartPhaseTest, HelpIsAskedForOnlyAtTheStartOfTheTail) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool help;
  };
  // The words are joined into one tail and only its start is looked at. "/HELPME" and "?x" count
  // because a match of the first letters is enough; "/hel" is too short. Leading blanks are
  // skipped but a tab is not, so "\t/help" is a file name, and so is "x ?".
  const std::vector<Case> cases = {
      {"question mark", {"?"}, true},
      {"/help", {"/help"}, true},
      {"/HELPME", {"/HELPME"}, true},
      {"/Help and more", {"/Help", "x"}, true},
      {"question mark and more", {"?x"}, true},
      {"blanks before /help", {"  /help"}, true},
      {"a name and a question mark", {"x", "?"}, false},
      {"a tab before /help", {"\t/help"}, false},
      {"/hel", {"/hel"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform fresh;
    kolmaker::Run fresh_run{fresh};
    start_run(fresh_run);
    auto fresh_state = std::make_unique<ConversionState>(fresh_run);
    const int status = status_after_start(fresh_run, *fresh_state, c.arguments);
    const bool ended = status >= 0;
    if (ended) {
      EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(ended, c.help);
    // The help asked for in this way goes to the display, so standard output stays empty whether
    // the run ended or not.
    EXPECT_EQ(fresh.streams_fake.output, "");
    fresh_state.reset();
  }
}

TEST_F(StartPhaseTest, TheHelpScreenLineByLine) {
  ASSERT_TRUE(start_ends_run({"/help"}));
  std::vector<std::string> expected = testing::kHelpScreen;
  // The cursor ends on the row below the text. The extra empty line stands for that row, which
  // makes the size of expected both the number of rows compared and the cursor's row.
  expected.push_back("");

  const int rows = static_cast<int>(expected.size());
  EXPECT_EQ(shown_rows(rows), expected);
  EXPECT_EQ(run.display().cursor_row(), rows);
  // Line 4 is cyan; everything else is white.
  for (int r = 1; r < rows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(run.display().cell(r, 2).colour, r == 3 ? 3 : 7);
  }
  // The colour in force must be white again after the coloured line, or later text on the display
  // would take it over.
  EXPECT_EQ(run.display().colour(), 7);
  EXPECT_EQ(os.streams_fake.output, "");
  // start_ends_run goes through finish_run as well, so the streams have been closed by now.
  EXPECT_TRUE(os.streams_fake.closed);
}

TEST_F(StartPhaseTest, TheConsoleNoticeWithoutAFileName) {
  ASSERT_FALSE(start_ends_run({}));
  std::vector<std::string> expected = testing::kConsoleNotice;
  expected.push_back("");
  // Seven rows are the six of the notice and the empty one where the cursor waits.
  EXPECT_EQ(shown_rows(7), expected);
  EXPECT_EQ(run.display().cell(5, 5).colour, 3);
  EXPECT_EQ(run.display().cell(3, 5).colour, 7);
  EXPECT_EQ(run.display().colour(), 7);
  EXPECT_EQ(run.display().cursor_row(), 7);
  // With no file name the phase goes on, and the table is to be read from the console.
  EXPECT_EQ(state->input, &console_lines());
  EXPECT_EQ(os.streams_fake.output, "");
}

TEST_F(StartPhaseTest, OptionAndFileName) {
  // rules is what classic_rules gives, mode the expected line source, and file the text left in
  // line_text, which is empty when no name was given.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int rules;
    const LineSource* mode;
    std::string file;
  };
  // Words are joined with one blank, so "my" and " table" become "MY  TABLE" with two: one from
  // the join and one from the second word. /noline needs nothing after it, so "/NOLINEdata.txt" is
  // the option and then DATA.TXT. Once a name has begun, the rest belongs to it, as in "DATA.TXT
  // /NOLINE". Blanks and ideographic spaces around the name are trimmed, but a leading tab is
  // kept.
  const std::vector<Case> cases = {
      {"a file", {"table.txt"}, 1, &named_file_lines(), "TABLE.TXT"},
      {"/noline and a file",
       {"/noline", "data.txt"},
       0,
       &named_file_lines(),
       "DATA.TXT"},
      {"/noline right before the name",
       {"/NOLINEdata.txt"},
       0,
       &named_file_lines(),
       "DATA.TXT"},
      {"/noline after the name is part of it",
       {"data.txt", "/noline"},
       1,
       &named_file_lines(),
       "DATA.TXT /NOLINE"},
      {"/noline alone", {"/noline"}, 0, &console_lines(), ""},
      {"only blanks", {"   "}, 1, &console_lines(), ""},
      {"blanks inside the name stay",
       {"my", " table"},
       1,
       &named_file_lines(),
       "MY  TABLE"},
      {"a leading tab makes a name",
       {"\t/help"},
       1,
       &named_file_lines(),
       "\t/HELP"},
      {"a full-width small letter becomes a capital",
       {sjis("ａ.txt")},
       1,
       &named_file_lines(),
       sjis("Ａ.TXT")},
      {"ideographic spaces around the name",
       {sjis("x　")},
       1,
       &named_file_lines(),
       "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform fresh;
    kolmaker::Run fresh_run{fresh};
    start_run(fresh_run);
    auto fresh_state = std::make_unique<ConversionState>(fresh_run);
    // Called directly and not through status_after_start, as none of these cases ends the run.
    start_phase(*fresh_state, c.arguments);
    EXPECT_EQ(classic_rules(*fresh_state), c.rules);
    EXPECT_EQ(fresh_state->input, c.mode);
    EXPECT_EQ(fresh_state->line_text.bytes(), c.file);
    EXPECT_EQ(fresh_state->version_text.bytes(), "<2 Mar 1995>");
    fresh_state.reset();
  }
}

}  // namespace
}  // namespace kolmaker::convert

namespace kolmaker::convert {
namespace {

// Options stand at the start in any order; /noline is a prefix, /utf8 only
// an option where a blank, another option or the end follows it.
TEST(StartPhaseOptionsTest, OptionsAtTheStartInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool unix_filter;
    int rules;
    const LineSource* mode;
    std::string file;
    // Matters only where no file name is given: with /utf8 the table then comes from standard
    // input, while the default mode keeps to the console lines even when input is redirected.
    bool input_redirected = false;
  };
  const std::string hyou = "\xE8\xA1\xA8";  // 表 in UTF-8
  // /utf8 followed by a slash is an option only if another option starts there: "/utf8/noline" is
  // two options, "/utf8/t.txt" a path. In the last case the name is E3 81 81 62. Shift-JIS would
  // pair the bytes as E3 81 and 81 62, so the "b" would be half of a character and stay small; as
  // UTF-8 the kana ends after three bytes and the "b" becomes "B".
  const std::vector<Case> cases = {
      {"/utf8 and a file",
       {"/utf8", "t.txt"},
       true,
       1,
       &named_file_lines(),
       "T.TXT"},
      {"any case", {"/Utf8", "t.txt"}, true, 1, &named_file_lines(), "T.TXT"},
      {"/utf8 then /noline",
       {"/utf8", "/noline", "t.txt"},
       true,
       0,
       &named_file_lines(),
       "T.TXT"},
      {"/noline then /utf8",
       {"/noline", "/utf8", "t.txt"},
       true,
       0,
       &named_file_lines(),
       "T.TXT"},
      {"/utf8/noline",
       {"/utf8/noline", "t.txt"},
       true,
       0,
       &named_file_lines(),
       "T.TXT"},
      {"/noline/utf8",
       {"/noline/utf8", "t.txt"},
       true,
       0,
       &named_file_lines(),
       "T.TXT"},
      {"/noline keeps its prefix rule",
       {"/utf8/nolinedata.txt"},
       true,
       0,
       &named_file_lines(),
       "DATA.TXT"},
      {"/utf8x/t.txt is a path",
       {"/utf8x/t.txt"},
       false,
       1,
       &named_file_lines(),
       "/UTF8X/T.TXT"},
      {"/utf8/t.txt is a path",
       {"/utf8/t.txt"},
       false,
       1,
       &named_file_lines(),
       "/UTF8/T.TXT"},
      {"/utf8 after the name is part of it",
       {"t.txt", "/utf8"},
       false,
       1,
       &named_file_lines(),
       "T.TXT /UTF8"},
      {"/utf8 alone at the console", {"/utf8"}, true, 1, &console_lines(), ""},
      {"/utf8 alone with input redirected",
       {"/utf8"},
       true,
       1,
       &standard_input_lines(),
       "",
       true},
      {"no option with input redirected",
       {},
       false,
       1,
       &console_lines(),
       "",
       true},
      {"a UTF-8 name in capitals",
       {"/utf8", "\xEF\xBD\x81" + hyou + ".txt"},
       true,
       1,
       &named_file_lines(),
       "\xEF\xBC\xA1" + hyou + ".TXT"},
      {"an ideographic space trimmed",
       {"/utf8", "x\xE3\x80\x80"},
       true,
       1,
       &named_file_lines(),
       "X"},
      // Read as Shift-JIS, the name would keep a small letter.
      {"a letter after a kana",
       {"/utf8",
        "\xE3\x81\x81"
        "b"},
       true,
       1,
       &named_file_lines(),
       "\xE3\x81\x81"
       "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    // Whether input is a console has to be settled in the fake before the phase runs, as it
    // decides the line source when no name is given.
    os.streams_fake.input_console = !c.input_redirected;
    os.streams_fake.output_console = false;
    start_run(run);
    auto state = std::make_unique<ConversionState>(run);
    start_phase(*state, c.arguments);
    // The run's conventions, the state's characters and the terminal's codeset have to change
    // together. Comparing each with c.unix_filter also checks that none of them changes without
    // /utf8.
    EXPECT_EQ(&run.conventions() == &unix_conventions(), c.unix_filter);
    // Qualified because a bare utf8 is the test helper here, which turns Shift-JIS text into
    // UTF-8.
    EXPECT_EQ(&state->characters() == &kolmaker::utf8(), c.unix_filter);
    EXPECT_EQ(os.terminal_fake.text_codeset == platform::TextCodeset::utf8,
              c.unix_filter);
    EXPECT_EQ(classic_rules(*state), c.rules);
    EXPECT_EQ(state->input, c.mode);
    EXPECT_EQ(state->line_text.bytes(), c.file);
    state.reset();
  }
}

// Right after the options, help is asked for as at the very start, so that
// a command with its options fixed still shows it.
TEST(StartPhaseOptionsTest, HelpRightAfterTheOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool help;
  };
  // In the default mode "t.txt" and "?" are one tail, "t.txt ?", which starts with a name. After
  // /utf8 the same two words are looked at one by one, so the "?" is found behind the name; within
  // one word, "t.txt ?" is a name again.
  const std::vector<Case> cases = {
      {"/utf8 ?", {"/utf8", "?"}, true},
      {"/utf8 /help", {"/utf8", "/help"}, true},
      {"/noline /utf8 /HELP", {"/noline", "/utf8", "/HELP"}, true},
      {"/noline ?", {"/noline", "?"}, true},
      // The Unix filter reads each word as a tail of its own.
      {"/utf8 and a name, then ?", {"/utf8", "t.txt", "?"}, true},
      {"a name, then ? in one word", {"/utf8", "t.txt ?"}, false},
      {"the default mode: a name, then ?", {"t.txt", "?"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    start_run(run);
    auto state = std::make_unique<ConversionState>(run);
    const int status = status_after_start(run, *state, c.arguments);
    const bool ended = status >= 0;
    if (ended) {
      EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(ended, c.help);
    EXPECT_EQ(os.streams_fake.output, "");
    state.reset();
  }
}

// Runs the start phase on a fresh state: the exit status it ended the run
// with, or -1 when the run goes on to read a table.
int start_status(kolmaker::Run& run, ConversionState& state,
                 const std::vector<std::string>& arguments) {
  // Starts the run itself, so a caller must not do it too, and must have set the fake's
  // environment and terminal before calling.
  start_run(run);
  return status_after_start(run, state, arguments);
}

// The display's first rows as the user reads them (UTF-8), without their
// trailing blanks.
std::vector<std::string> rows_from_top(kolmaker::Run& run, std::size_t count) {
  std::vector<std::string> rows;
  for (int r = 1; r <= static_cast<int>(count); ++r) {
    std::string row = run.display().row_text(r);
    row.erase(row.find_last_not_of(' ') + 1);
    // The display gives its rows in the codeset of the run's conventions. Under UTF-8 they can be
    // used as they are; otherwise they are Shift-JIS and are converted, so that both modes compare
    // with the same expected text.
    rows.push_back(run.conventions().characters().codeset() ==
                           platform::TextCodeset::utf8
                       ? row
                       : utf8(row));
  }
  return rows;
}

// The GNU options stand anywhere until "--", and the rest is read by the
// slash options' rules; a run that uses them is a Unix filter's.
TEST(StartPhaseGnuOptionsTest, WhatEachCommandLineEndsOrChooses) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // -1: the run goes on to read a table.
    int status;
    // The defaults below let a case name only what it checks. file_name and unix_filter are looked
    // at only when the run goes on, so for a status of 0 or 64 their values have no effect.
    std::string errors = "";
    std::string file_name = "";
    bool unix_filter = true;
  };
  // Builds the message for an unknown option, which names the option alone: for the bundle "-hx"
  // it tells of "-x". The fake's environment is left as it comes, and the messages are expected in
  // Japanese.
  const auto unknown = [](const std::string& option) {
    return "kolmaker: " + option +
           " というオプションはありません (一覧は kolmaker --help)\n";
  };
  // A usage fault ends with 64 and beats help asked for before it, as "-hx" shows. A long name may
  // be cut short while one option fits: "--esc" can only be --escape, but "--c" fits both --csv
  // and --classic. --csv takes a value only after "=", so in "a.csv --csv b.csv" the last word is
  // a second name and a fault. Unlike the slash options, GNU options mind the letter case.
  const std::vector<Case> cases = {
      {"--version", {"--version"}, 0},
      {"-x", {"-x"}, 64, unknown("-x")},
      {"-x in a bundle, the help before it", {"-hx"}, 64, unknown("-x")},
      {"a letter of several bytes, told in UTF-8 after --utf8",
       {"--utf8", "-\xC3\xA9"},
       64,
       unknown("-\xC3\xA9")},
      {"-o with its value in the bundle",
       {"-ot.tex", "t.txt"},
       -1,
       "",
       "T.TXT"},
      {"-x after an option and before a name",
       {"/noline", "-x", "t.txt"},
       64,
       unknown("-x")},
      {"a letter case GNU tools do not take",
       {"--HELP"},
       64,
       unknown("--HELP")},
      {"a long name cut too short",
       {"--c"},
       64,
       "kolmaker: --c はどのオプションの略か決まりません\n"},
      {"a long name cut short", {"--esc", "t.txt"}, -1, "", "T.TXT"},
      {"a value missing",
       {"t.txt", "--align"},
       64,
       "kolmaker: --align には値が要ります\n"},
      {"a value not taken",
       {"--utf8=yes"},
       64,
       "kolmaker: このオプションは値を取りません: --utf8=yes\n"},
      {"a separator of none of them",
       {"-d", ":", "t.txt"},
       64,
       "kolmaker: 区切りは , ; | tab のどれかです: -d :\n"},
      {"an alignment of other letters",
       {"--align=lx"},
       64,
       "kolmaker: --align の値は l, c, r を並べたものか auto です: "
       "--align=lx\n"},
      {"two names",
       {"a.csv", "--csv", "b.csv"},
       64,
       "kolmaker: 入力ファイルは一つだけです: a.csv と b.csv\n"},
      {"a name and one after --",
       {"a.csv", "--", "b.csv"},
       64,
       "kolmaker: 入力ファイルは一つだけです: a.csv と b.csv\n"},
      {"the filter and the old ways",
       {"--utf8", "--classic"},
       64,
       "kolmaker: --classic と --utf8 は一緒に使えません\n"},
      {"the old ways and /utf8",
       {"/utf8", "--classic"},
       64,
       "kolmaker: --classic と /utf8 は一緒に使えません\n"},
      {"an option after the name", {"t.csv", "--csv"}, -1, "", "T.CSV"},
      {"a slash option after the name",
       {"--csv", "t.csv", "/noline"},
       -1,
       "",
       "T.CSV"},
      {"a name with blanks in one word",
       {"--csv", "my t.csv"},
       -1,
       "",
       "MY T.CSV"},
      {"- is standard input", {"-"}, -1, "", ""},
      {"-- ends the options", {"--", "-x"}, -1, "", "-X"},
      {"a slash option after -- is a name",
       {"--", "/noline"},
       -1,
       "",
       "/NOLINE"},
      {"the old ways by name", {"--classic", "t.txt"}, -1, "", "T.TXT", false},
      // Without a GNU option the tail is read as it always was.
      {"./-x names a file", {"./-x"}, -1, "", "./-X", false},
      {"/noline-x names the file -x", {"/noline-x"}, -1, "", "-X", false},
      {"a name with a - inside", {"a-b.txt"}, -1, "", "A-B.TXT", false},
      {"two words of one name", {"my", "t.txt"}, -1, "", "MY T.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    // No terminal is present, so these command lines are judged without a display to write to.
    os.terminal_fake.present = false;
    auto state = std::make_unique<ConversionState>(run);
    const int status = start_status(run, *state, c.arguments);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(os.streams_fake.error_output, c.errors);
    // A run that goes on must have written nothing to standard output, which is kept for the
    // table. The name is in line_text, in capitals even after "--", so "-x" becomes "-X".
    if (status == -1) {
      EXPECT_EQ(os.streams_fake.output, "");
      EXPECT_EQ(state->line_text.bytes(), c.file_name);
      EXPECT_EQ(&run.characters() == &kolmaker::utf8(), c.unix_filter);
    }
    state.reset();
  }
}

// What the options choose, in either spelling.
TEST(StartPhaseGnuOptionsTest, TheOptionsChooseTheTable) {
  // A separator of nullopt stands for cells parted by blanks. any_line_ends is true by default
  // because a GNU option makes the run a Unix filter, which takes any line end.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const TableFrame* frame;
    std::optional<char> separator;
    bool escaped = false;
    bool strict = false;
    bool any_line_ends = true;
  };
  // /strict alone stays in the default mode and so keeps its line ends. --classic keeps that mode
  // too, but its case also asks for CSV, which accepts any line end in either mode. --booktabs and
  // --no-rules do not cancel each other: together they choose a third frame, kBooktabsOuterFrame.
  const std::vector<Case> cases = {
      {"nothing asked", {"--utf8", "t"}, &kRuledFrame, std::nullopt},
      {"--csv", {"--csv", "t"}, &kRuledFrame, ','},
      {"--csv with a value", {"--csv=;", "t"}, &kRuledFrame, ';'},
      {"-d with a tab by name", {"-d", "TAB", "t"}, &kRuledFrame, '\t'},
      {"-d with a tab as itself", {"-d\t", "t"}, &kRuledFrame, '\t'},
      {"--delimiter", {"--delimiter=|", "t"}, &kRuledFrame, '|'},
      {"--escape", {"t", "--escape"}, &kRuledFrame, std::nullopt, true},
      {"--no-rules", {"--no-rules", "t"}, &kNoFrame, std::nullopt},
      {"--booktabs", {"--booktabs", "t"}, &kBooktabsFrame, std::nullopt},
      {"--booktabs and --no-rules",
       {"--booktabs", "--no-rules", "t"},
       &kBooktabsOuterFrame,
       std::nullopt},
      {"--strict", {"--strict", "t"}, &kRuledFrame, std::nullopt, false, true},
      {"/strict in the default mode",
       {"/strict", "t"},
       &kRuledFrame,
       std::nullopt,
       false,
       true,
       false},
      {"--classic with CSV", {"--classic", "--csv", "t"}, &kRuledFrame, ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.terminal_fake.present = false;
    auto state = std::make_unique<ConversionState>(run);
    EXPECT_EQ(start_status(run, *state, c.arguments), -1);
    EXPECT_EQ(state->frame, c.frame);
    // Holds in both directions: the blank syntax exactly when no separator was asked for.
    EXPECT_EQ(state->syntax == &blank_separated(), !c.separator);
    if (c.separator) {
      // The comparison is by address, so csv_separated has to give the same object each time it is
      // called with the same separator.
      EXPECT_EQ(state->syntax, &csv_separated(*c.separator));
    }
    EXPECT_EQ(state->escaping == &escaped_cells(), c.escaped);
    EXPECT_EQ(state->strict, c.strict);
    EXPECT_EQ(run.conventions().input_line_ends() == InputLineEnds::any,
              c.any_line_ends);
    state.reset();
  }
}

// --help and -h write the options to standard output in the user's
// language and the locale's codeset, with Unix line ends; the display
// stays as it was.
TEST(StartPhaseGnuOptionsTest, TheHelpOnStandardOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string first_line;
  };
  // The help wins over other options around it, and over --version when it comes first. With an
  // empty environment its text is Japanese; en_US and de_DE choose the other two languages.
  const std::vector<Case> cases = {
      {"--help", {"--help"}, {}, "使い方: kolmaker [オプション]... [ファイル]"},
      {"-h among other options",
       {"--csv", "t.csv", "-h"},
       {},
       "使い方: kolmaker [オプション]... [ファイル]"},
      {"--help before --version",
       {"--help", "--version"},
       {{"LANG", "en_US.UTF-8"}},
       "Usage: kolmaker [OPTION]... [FILE]"},
      {"in German",
       {"--help"},
       {{"LANG", "de_DE.UTF-8"}},
       "Aufruf: kolmaker [OPTION]... [DATEI]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.terminal_fake.position = platform::CursorPosition{1, 1};
    // Has to be set before start_status, which starts the run and reads the options in one go.
    os.process_fake.environment = c.environment;
    auto state = std::make_unique<ConversionState>(run);
    EXPECT_EQ(start_status(run, *state, c.arguments), 0);
    const std::string& out = os.streams_fake.output;
    EXPECT_EQ(out.substr(0, out.find('\n')), c.first_line);
    // The end and two options from the middle are checked besides the first line, so a help text
    // cut off early does not pass.
    EXPECT_TRUE(out.ends_with(" -o table.tex data.csv\n"));
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_NE(out.find("--strict"), std::string::npos);
    EXPECT_NE(out.find("/noline"), std::string::npos);
    // An empty first row shows that the text went to standard output and not to the display as
    // well.
    EXPECT_EQ(rows_from_top(run, 1), std::vector<std::string>{""});
    state.reset();
  }
  // Each character the locale's codeset lacks is a "?" there.
  testing::FakePlatform os;
  kolmaker::Run run{os};
  os.process_fake.environment = {{"LANG", "de_DE.ISO-8859-1"}};
  std::vector<std::string> asked;
  // Records the lines handed over for conversion and puts each in angle brackets, so the output
  // shows what went through the hook.
  os.terminal_fake.locale_texts = [&](std::string_view line) {
    asked.emplace_back(line);
    return std::string("<") + std::string(line) + ">";
  };
  auto state = std::make_unique<ConversionState>(run);
  EXPECT_EQ(start_status(run, *state, {"--help"}), 0);
  // The 39 bytes are the 36 of the German line, the two brackets and the line end. The line end
  // stands outside the brackets, so a line is converted without it and it is added afterwards.
  EXPECT_EQ(os.streams_fake.output.substr(0, 39),
            "<Aufruf: kolmaker [OPTION]... [DATEI]>\n");
  // More than 20 calls show that the help is converted line by line and not as one text.
  EXPECT_GT(asked.size(), 20u);
  state.reset();
}

// A user whose locale is not Japanese reads every screen in English.
TEST(StartPhaseUnixOptionsTest, TheScreensInEnglish) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
  };
  std::vector<std::string> notice = testing::kEnglishConsoleNotice;
  // French has no text of its own here, so the English one is shown, both in the default mode and
  // under /utf8. The first two cases end the run and the third goes on to read a table.
  const std::vector<Case> cases = {
      {"the help screen", {"?"}, testing::kEnglishHelpScreen},
      {"the help screen under /utf8",
       {"/utf8", "?"},
       testing::kEnglishHelpScreen},
      {"the console notice", {}, notice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.terminal_fake.position = platform::CursorPosition{1, 1};
    os.process_fake.environment = {{"LANG", "fr_FR.UTF-8"}};
    auto state = std::make_unique<ConversionState>(run);
    start_status(run, *state, c.arguments);
    // As many rows are read as the case expects, so what stands below them is not compared.
    EXPECT_EQ(rows_from_top(run, c.shown.size()), c.shown);
    state.reset();
  }
}

// The table options choose, once, the objects the other phases work with.
TEST(StartPhaseTableOptionsTest, TheOptionsChooseHowTheTableIsRead) {
  // syntax and frame are compared by address with the shared objects. rules repeats what the frame
  // implies, as classic_rules sees it: 1 for kRuledFrame and 0 for the booktabs frames.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const CellSyntax* syntax;
    bool escaped;
    const TableFrame* frame;
    int rules;
    // The letters of three columns, none of them seen.
    std::string letters;
    std::string file;
  };
  const CellSyntax* blanks = &blank_separated();
  // Letters run out from the left and the last one is repeated: "rl" gives "rll" for three columns
  // and "rc" gives "rcc". Without /align the letters are "c", and with auto a column that has seen
  // no cell is "l". A slash ends an option's value when another option follows, so
  // "/csv:;/align:rc" is two options. Unlike /noline, the other options are no prefixes:
  // "/csvdata.txt" and "/escapes.txt" are names, and "/booktabs/t.txt" is a path.
  const std::vector<Case> cases = {
      {"no option", {"t.txt"}, blanks, false, &kRuledFrame, 1, "ccc", "T.TXT"},
      {"/csv",
       {"/csv", "t.txt"},
       &csv_separated(','),
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"/csv:,",
       {"/csv:,", "t.txt"},
       &csv_separated(','),
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"/CSV:;",
       {"/CSV:;", "t.txt"},
       &csv_separated(';'),
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"/csv:|",
       {"/csv:|", "t.txt"},
       &csv_separated('|'),
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"/csv:tab",
       {"/csv:tab", "t.txt"},
       &csv_separated('\t'),
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"/Csv:Tab",
       {"/Csv:Tab", "t.txt"},
       &csv_separated('\t'),
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"the last /csv counts",
       {"/csv:;", "/csv", "t.txt"},
       &csv_separated(','),
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"/escape",
       {"/escape", "t.txt"},
       blanks,
       true,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT"},
      {"/booktabs",
       {"/booktabs", "t.txt"},
       blanks,
       false,
       &kBooktabsFrame,
       0,
       "ccc",
       "T.TXT"},
      {"/booktabs and /noline",
       {"/noline", "/booktabs", "t.txt"},
       blanks,
       false,
       &kBooktabsOuterFrame,
       0,
       "ccc",
       "T.TXT"},
      {"/booktabs/noline",
       {"/booktabs/noline", "t.txt"},
       blanks,
       false,
       &kBooktabsOuterFrame,
       0,
       "ccc",
       "T.TXT"},
      {"/align:LRR",
       {"/align:LRR", "t.txt"},
       blanks,
       false,
       &kRuledFrame,
       1,
       "lrr",
       "T.TXT"},
      {"/align:rl repeats its last letter",
       {"/align:rl", "t.txt"},
       blanks,
       false,
       &kRuledFrame,
       1,
       "rll",
       "T.TXT"},
      {"/align:auto",
       {"/align:auto", "t.txt"},
       blanks,
       false,
       &kRuledFrame,
       1,
       "lll",
       "T.TXT"},
      {"every option, run together",
       {"/escape/csv:;/align:rc/booktabs/noline", "t.txt"},
       &csv_separated(';'),
       true,
       &kBooktabsOuterFrame,
       0,
       "rcc",
       "T.TXT"},
      {"every option, apart and mixed",
       {"/BOOKTABS", "/Align:c", "/noline", "/ESCAPE", "/csv:tab", "t.txt"},
       &csv_separated('\t'),
       true,
       &kBooktabsOuterFrame,
       0,
       "ccc",
       "T.TXT"},
      {"options and a console table",
       {"/csv", "/escape"},
       &csv_separated(','),
       true,
       &kRuledFrame,
       1,
       "ccc",
       ""},
      {"a name that starts like /csv",
       {"/csvdata.txt"},
       blanks,
       false,
       &kRuledFrame,
       1,
       "ccc",
       "/CSVDATA.TXT"},
      {"a name that starts like /escape",
       {"/escapes.txt"},
       blanks,
       false,
       &kRuledFrame,
       1,
       "ccc",
       "/ESCAPES.TXT"},
      {"a folder that starts like /booktabs",
       {"/booktabs/t.txt"},
       blanks,
       false,
       &kRuledFrame,
       1,
       "ccc",
       "/BOOKTABS/T.TXT"},
      {"an option after the name is part of it",
       {"t.txt", "/csv"},
       blanks,
       false,
       &kRuledFrame,
       1,
       "ccc",
       "T.TXT /CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.terminal_fake.present = false;
    auto state = std::make_unique<ConversionState>(run);
    const int status = start_status(run, *state, c.arguments);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(state->syntax, c.syntax);
    EXPECT_EQ(state->escaping,
              c.escaped ? &escaped_cells() : &unescaped_cells());
    EXPECT_EQ(state->frame, c.frame);
    EXPECT_EQ(classic_rules(*state), c.rules);
    std::string letters;
    // Asks for three columns although no row has been read, so letter must answer for columns it
    // knows nothing about.
    for (std::size_t i = 0; i < 3; ++i) letters += state->alignment.letter(i);
    EXPECT_EQ(letters, c.letters);
    EXPECT_EQ(state->line_text.bytes(), c.file);
    // Comma-separated values come with any line end.
    EXPECT_EQ(run.conventions().input_line_ends(),
              c.syntax == blanks ? InputLineEnds::returns : InputLineEnds::any);
    EXPECT_EQ(os.streams_fake.output, "");
    state.reset();
  }
}

TEST(StartPhaseTableOptionsTest, AValueTheOptionDoesNotTakeIsAUsageFault) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string errors;
  };
  const std::string bad_csv =
      "kolmaker: The separator of /csv is one of , ; | tab: ";
  const std::string bad_align =
      "kolmaker: The value of /align is the letters l, c and r, or auto: ";
  // The message quotes the option as it was typed, capitals included, up to where the next option
  // starts: "/align/noline" is told as "/align". In "/align:lr/t.txt" no option follows the slash,
  // so the whole word counts as the value and is quoted. Good options before the bad one do not
  // help: the run still ends with 64.
  const std::vector<Case> cases = {
      {"a letter /align does not know",
       {"/align:lxz", "t.txt"},
       bad_align + "/align:lxz\n"},
      {"no letters", {"/align:", "t.txt"}, bad_align + "/align:\n"},
      {"no value", {"/ALIGN", "t.txt"}, bad_align + "/ALIGN\n"},
      {"no value before another option",
       {"/align/noline", "t.txt"},
       bad_align + "/align\n"},
      {"letters and a name run together",
       {"/align:lr/t.txt"},
       bad_align + "/align:lr/t.txt\n"},
      {"a digit", {"/align:l2"}, bad_align + "/align:l2\n"},
      {"after good options",
       {"/noline", "/csv", "/Align:Left"},
       bad_align + "/Align:Left\n"},
      {"letters for a separator", {"/csv:ab", "t.txt"}, bad_csv + "/csv:ab\n"},
      {"no separator", {"/csv:", "t.txt"}, bad_csv + "/csv:\n"},
      {"two separators", {"/csv:;;"}, bad_csv + "/csv:;;\n"},
      {"the quote", {"/csv:\""}, bad_csv + "/csv:\"\n"},
      {"a blank cannot part cells", {"/csv:space"}, bad_csv + "/csv:space\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.terminal_fake.present = false;
    // The C locale and a terminal that shows no Japanese bring the messages in English, which the
    // expected texts above rely on.
    os.process_fake.environment = {{"LANG", "C"}};
    os.process_fake.shows_japanese = false;
    // Answers for each character with the character itself, so that text passing through this hook
    // stays unchanged.
    os.terminal_fake.glyphs = [&](std::string_view character) {
      return platform::Glyph{std::string(character), 1};
    };
    auto state = std::make_unique<ConversionState>(run);
    EXPECT_EQ(start_status(run, *state, c.arguments), 64);
    EXPECT_EQ(os.streams_fake.error_output, c.errors);
    // The message belongs to standard error alone; standard output stays empty, so nothing of it
    // can end up in a table.
    EXPECT_EQ(os.streams_fake.output, "");
    state.reset();
  }
}

}  // namespace
}  // namespace kolmaker::convert
