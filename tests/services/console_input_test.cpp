#include "services/console_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "services/failure.h"
#include "services/input_file.h"
#include "services/run.h"
#include "services/run_display.h"
#include "services/standard_output.h"
#include "services/text_store.h"
#include "support/edit_keys.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

using namespace std::string_literals;
using testing::failure_of;
using testing::FakePlatform;
using testing::kBeep;
using testing::kBreak;
using testing::kHome;
using testing::kInsert;
using testing::kKeyLine;
using testing::typed;

class ConsoleInputTest : public ::testing::Test {
 protected:
  // The console flags are read at the start of the run.
  void start(bool input_console, bool output_console) {
    fake.streams_fake.input_console = input_console;
    fake.streams_fake.output_console = output_console;
    start_run(run);
  }

  FakePlatform fake;
  kolmaker::Run run{fake};
};

TEST(ConsoleInputTableTest, RedirectedInputToRedirectedOutput) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::string> lines;  // accepted before the end
    std::optional<Failure> failure;  // nothing: the last line was accepted
    std::string out;
    // Written at once, before the copy is handed over with the document.
    std::string at_once = "";
  };
  const std::string three_hundred =
      std::string(240, 'a') + std::string(60, 'b');
  const std::vector<Case> cases = {
      {"two lines and the empty one: line feeds do nothing",
       "a b\r\nc d\r\n\r\n",
       {"a b", "c d", ""},
       std::nullopt,
       "a b\r\nc d\r\n\r\n"},
      {"a line without its end is dropped",
       "a b\r\nc d",
       {"a b"},
       Failure::end_of_file,
       "a b\r\n"},
      {"nothing at all", "", {}, Failure::end_of_file, ""},
      {"line feeds only", "a\nb\n", {}, Failure::end_of_file, ""},
      {"a lead byte at the end", "ab\x82", {}, Failure::end_of_file, ""},
      {"0xFF stays in the line and is left out of the copy",
       "a\xFF"
       "b\r",
       {"a\xFF"
        "b"},
       std::nullopt,
       "ab\r\n"},
      {"three groups refused beep on standard output",
       three_hundred + "\r",
       {std::string(240, 'a') + std::string(12, 'b')},
       std::nullopt,
       "\a\a\a" + std::string(240, 'a') + std::string(12, 'b') + "\r\n",
       "\a\a\a"},
      {"a beep after a line comes after its copy",
       "ab\r" + std::string(256, 'c') + "\r",
       {"ab", std::string(240, 'c')},
       std::nullopt,
       "ab\r\n\a" + std::string(240, 'c') + "\r\n",
       "ab\r\n\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    kolmaker::Run run{platform};
    platform.streams_fake.input = c.in;
    start_run(run);
    std::vector<std::string> lines;
    const std::optional<Failure> failure = failure_of([&] {
      for (std::size_t i = 0; i < 4; ++i) {
        lines.emplace_back(console_read_line(run).bytes());
        if (!c.failure && lines.size() == c.lines.size()) break;
      }
    });
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(platform.streams_fake.output, c.at_once);
    run.output().flush();
    EXPECT_EQ(platform.streams_fake.output, c.out);
    // With both redirected nothing of the input is shown.
    EXPECT_EQ(platform.terminal_fake.written, "");
  }
}

TEST_F(ConsoleInputTest, RedirectedInputIsReadOneByteAtATimeUpToTheLine) {
  fake.streams_fake.input = "ab\rrest";
  start(false, false);
  EXPECT_EQ(console_read_line(run).bytes(), "ab");
  EXPECT_EQ(fake.streams_fake.input_reads, 3);
  EXPECT_EQ(fake.streams_fake.input, "rest");
}

// A run that reads its table at the console from redirected standard input,
// then ends as end has it: how it ended, and what standard input holds after
// it from its offset on.
struct ConsoleRun {
  int status = -1;
  std::vector<std::string> lines;
  std::string out;
  std::string rest;
  int reads = 0;
};

ConsoleRun run_console(const std::string& in, bool as_file, std::size_t block,
                       const std::function<RunEnd(Run&)>& end) {
  FakePlatform fake;
  kolmaker::Run run{fake};
  fake.streams_fake.input = in;
  fake.streams_fake.input_is_file = as_file;
  fake.streams_fake.input_block = block;
  ConsoleRun console;
  try {
    RunEnd ended;
    try {
      start_run(run);
      // At the console an empty line ends the table.
      do {
        console.lines.emplace_back(console_read_line(run).bytes());
      } while (!console.lines.back().empty());
      ended = end(run);
    } catch (const RunTimeError& failure) {
      ended = report_failure(run, failure);
    }
    platform::exit_process(fake, finish_run(run, ended));
  } catch (const testing::Exited& exited) {
    console.status = exited.status;
  }
  console.out = fake.streams_fake.output;
  console.rest = fake.streams_fake.input;
  console.reads = fake.streams_fake.input_reads;
  return console;
}

// A file on standard input is read ahead in blocks, and whatever the end,
// it is left just after the last byte the editor took, as a pipe read a
// byte at a time is: the two give the very same run.
TEST(ConsoleInputFileTest, AFileReadAheadEndsAsAPipeDoesAtEveryEnd) {
  struct Case {
    const char* name;
    std::string in;
    std::function<RunEnd(kolmaker::Run&)> end;  // after the empty line
    std::string rest;
    int status;
  };
  const std::string table = "a b\r\nc d\r\n\r";
  const std::string after = "\nrest\r\nmore";
  const auto raise = [&](Failure failure) {
    return [failure](kolmaker::Run&) -> RunEnd { throw RunTimeError(failure); };
  };
  const auto normal_end = [](kolmaker::Run& run) { return end_normally(run); };
  const std::vector<Case> cases = {
      {"the normal end", table + after, normal_end, after, 0},
      {"a failure reported", table + after, raise(Failure::disk_full), after,
       61},
      {"the end for a usage error", table + after,
       [](kolmaker::Run&) { return end_for_usage(); }, after, kUsageStatus},
      {"memory short", table + after,
       [](kolmaker::Run& run) { return report_memory_short(run); }, after, 7},
      {"a break code: the rest of its line is left",
       "a b\r\nc\x03"
       "d\r\n\r\n",
       nullptr, "d\r\n\r\n", 130},
      {"the end of the data without an empty line", "a b\r\nc d", nullptr, "",
       62},
      {"a first empty line", "\r\r\nx", normal_end, "\r\nx", 0},
      {"NUL, 0x1A and lone line feeds are plain bytes to the editor",
       "a\0b\x1A\nc\r\r\x1A"s, normal_end, "\x1A", 0},
      {"a Shift-JIS character across every block edge",
       "\x95\x5C \x82\xA0\r\n\r\n\x95\x5C", normal_end, "\n\x95\x5C", 0},
      {"a line beyond the longest, its bytes refused",
       std::string(300, 'x') + "\r\r!", normal_end, "!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ending = c.end ? c.end : [&](kolmaker::Run&) {
      ADD_FAILURE() << "not ended";
      return RunEnd{};
    };
    const ConsoleRun piped = run_console(c.in, false, 1, ending);
    EXPECT_EQ(piped.status, c.status);
    EXPECT_EQ(piped.rest, c.rest);
    // A pipe is read a byte at a time, up to the last byte taken.
    EXPECT_EQ(static_cast<std::size_t>(piped.reads),
              c.in.size() - c.rest.size() + (c.rest.empty() ? 1 : 0));
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE("blocks of " + std::to_string(block));
      const ConsoleRun read_ahead = run_console(c.in, true, block, ending);
      EXPECT_EQ(read_ahead.status, piped.status);
      EXPECT_EQ(read_ahead.lines, piped.lines);
      EXPECT_EQ(read_ahead.out, piped.out);
      EXPECT_EQ(read_ahead.rest, piped.rest);
      if (block == 4096) {
        // The table in one read, and a second to find the end of the data.
        EXPECT_EQ(read_ahead.reads, c.rest.empty() ? 2 : 1);
      }
    }
  }
}

// Standard input opened as the input file after the console took some of
// it: the bytes read ahead and not taken are the file's.
TEST(ConsoleInputFileTest, TheBytesReadAheadAreTheInputFilesOnceOpened) {
  FakePlatform fake;
  kolmaker::Run run{fake};
  fake.streams_fake.input = "a b\rc d\re f\r";
  fake.streams_fake.input_is_file = true;
  start_run(run);
  EXPECT_EQ(console_read_line(run).bytes(), "a b");
  EXPECT_EQ(fake.streams_fake.input, "");
  open_standard_input(run, 3);
  Text line(run.texts());
  read_line(run, 3, line);
  EXPECT_EQ(line.bytes(), "c d");
  read_line(run, 3, line);
  EXPECT_EQ(line.bytes(), "e f");
}

TEST_F(ConsoleInputTest, RedirectedInputShownOnTheDisplay) {
  fake.streams_fake.input = "abc\r";
  fake.terminal_fake.position = {{10, 1}};
  start(false, true);
  EXPECT_EQ(console_read_line(run).bytes(), "abc");
  // Standard output is the terminal: it gets no copy of the line.
  EXPECT_EQ(fake.streams_fake.output, "");
  EXPECT_EQ(run.display().row_text(10).substr(0, 4), "abc ");
  EXPECT_EQ(run.display().cursor_row(), 11);
  EXPECT_EQ(run.display().cursor_column(), 1);
  EXPECT_NE(fake.terminal_fake.written.find("abc"), std::string::npos);
}

TEST_F(ConsoleInputTest, KeysTypedAreShownAndCopied) {
  fake.terminal_fake.position = {{3, 1}};
  fake.terminal_fake.editor_bursts = {
      typed("ab"), typed("c"), {testing::delete_key()}, typed("\r")};
  start(true, false);
  // The cursor stands after "abc" when DEL comes: nothing to delete.
  EXPECT_EQ(console_read_line(run).bytes(), "abc");
  EXPECT_EQ(fake.streams_fake.output, "abc\r\n");
  EXPECT_EQ(run.display().row_text(3).substr(0, 4), "abc ");
  EXPECT_EQ(run.display().cursor_row(), 4);
}

TEST_F(ConsoleInputTest, AFullLineRefusesACharacterTypedAlone) {
  std::vector<std::vector<platform::EditorKey>> bursts;
  for (int i = 0; i < 255; ++i) bursts.push_back(typed("x"));
  bursts.push_back(typed("y"));
  bursts.push_back(typed("\r"));
  fake.terminal_fake.editor_bursts = {bursts.begin(), bursts.end()};
  start(true, false);
  EXPECT_EQ(console_read_line(run).bytes(), std::string(255, 'x'));
  EXPECT_EQ(fake.streams_fake.output, "\a" + std::string(255, 'x') + "\r\n");
}

TEST_F(ConsoleInputTest, KeyboardThatGoesAwayEndsTheInput) {
  fake.terminal_fake.editor_bursts = {typed("ab")};
  start(true, true);
  EXPECT_EQ(failure_of([&] { console_read_line(run); }), Failure::end_of_file);
}

// Keys that are there but cannot be read, for want of the watcher's thread,
// are no end of the input: memory is short.
TEST_F(ConsoleInputTest, AKeyboardWithNoThreadToWatchItIsFailure7) {
  fake.terminal_fake.editor_bursts = {typed("ab\r")};
  fake.terminal_fake.thread_error = EAGAIN;
  start(true, true);
  EXPECT_EQ(failure_of([&] { console_read_line(run); }), Failure::no_memory);
}

TEST_F(ConsoleInputTest, BreakCodeEndsTheLine) {
  fake.streams_fake.input = "ab" + kBreak + "cd\r";
  start(false, false);
  EXPECT_EQ(failure_of([&] { console_read_line(run); }), Failure::user_break);
  EXPECT_EQ(fake.streams_fake.output, "");
}

TEST(ConsoleInputRoomTest, TheLineNeedsRoomForItsTextAlone) {
  struct Case {
    const char* name;
    int shortfall;  // bytes of room missing for the line's text
    std::optional<Failure> failure;
  };
  for (const Case& c : {Case{"a byte too little", 1, Failure::no_room},
                        Case{"exactly enough", 0, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform fake;
    kolmaker::Run run{fake};
    fake.streams_fake.input = "abcd\r";
    start_run(run);
    StoreRoom rest(
        run.texts(),
        run.texts().free_room() - TextStore::room_for_text(4) + c.shortfall,
        Failure::no_room);
    Text line(run.texts());
    EXPECT_EQ(failure_of([&] { line = console_read_line(run); }), c.failure);
    EXPECT_EQ(line.bytes(), c.failure ? "" : "abcd");
    // The line was accepted before its text was made.
    run.output().flush();
    EXPECT_EQ(fake.streams_fake.output, "abcd\r\n");
    EXPECT_EQ(run.texts().free_room(), c.shortfall == 0 ? 0 : 5);
  }
}

TEST_F(ConsoleInputTest, EveryLineStartsInOverwriteMode) {
  // INS on the first line; on the second, typing at HOME overwrites.
  fake.streams_fake.input = "ab" + kHome + kInsert + "x\rcd" + kHome + "y\r";
  start(false, false);
  EXPECT_EQ(console_read_line(run).bytes(), "xab");
  EXPECT_EQ(console_read_line(run).bytes(), "yd");
}

TEST_F(ConsoleInputTest, ABeepWithStandardOutputOnTheTerminal) {
  fake.streams_fake.input = "a" + kBeep + "\r";
  fake.terminal_fake.position = {{10, 1}};
  start(false, true);
  EXPECT_EQ(console_read_line(run).bytes(), "a");
  EXPECT_EQ(fake.streams_fake.output, "");
  EXPECT_NE(fake.terminal_fake.written.find('\a'), std::string::npos);
}

// After a stop, the line being typed is drawn again, whole, from where the
// shell left the terminal's cursor, as the terminal tells when asked, and
// the keys after it go on there.
TEST_F(ConsoleInputTest, AfterAStopTheLineIsDrawnAgainWhereTheCursorNowIs) {
  struct Case {
    const char* name;
    platform::CursorPosition moved_to;
    bool key_line;
    // Where the line stands once accepted, and the cursor after it.
    int row;
    int cursor_row;
  };
  const std::vector<Case> cases = {
      {"a row further down", {9, 1}, false, 9, 10},
      // The window scrolls, so that the line has a row in it, and again as
      // the line is accepted on the window's bottom row.
      {"the bottom row, below the window", {25, 1}, false, 23, 24},
      {"with the line of function keys", {9, 1}, true, 9, 10},
  };
  const platform::EditorKey redraw =
      platform::EditorKey::of_code(platform::EditCode::redraw);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    kolmaker::Run fresh_run{platform};
    platform.terminal_fake.position = {{3, 1}};
    platform.terminal_fake.position_after_stop = c.moved_to;
    platform.terminal_fake.editor_bursts = {typed(c.key_line ? kKeyLine : ""),
                                            typed("hello"),
                                            {redraw},
                                            typed(" you"),
                                            typed("\r")};
    platform.streams_fake.input_console = true;
    platform.streams_fake.output_console = false;
    start_run(fresh_run);
    EXPECT_EQ(console_read_line(fresh_run).bytes(), "hello you");
    // The terminal was asked once at the start and once after the stop.
    EXPECT_EQ(platform.terminal_fake.cursor_questions, 2);
    EXPECT_EQ(fresh_run.display().row_text(c.row).substr(0, 10), "hello you ");
    EXPECT_EQ(fresh_run.display().cursor_row(), c.cursor_row);
    // The terminal was given the line as typed, then again whole, and
    // nothing of it is left where it stood.
    const std::string& written = platform.terminal_fake.written;
    const std::size_t first = written.find("hello");
    ASSERT_NE(first, std::string::npos) << written;
    EXPECT_NE(written.find("hello you", first + 1), std::string::npos)
        << written;
    EXPECT_EQ(fresh_run.display().row_text(3), std::string(80, ' '));
    if (c.key_line) {
      EXPECT_NE(fresh_run.display().row_text(25).find(" F1 "),
                std::string::npos);
    }
  }
}

TEST_F(ConsoleInputTest, TheKeyLineIsDrawnOnTheBottomRowAndErasedAtTheEnd) {
  fake.terminal_fake.editor_bursts = {typed(kKeyLine), typed("ab\r")};
  fake.terminal_fake.position = {{10, 1}};
  start(true, true);
  EXPECT_EQ(console_read_line(run).bytes(), "ab");
  const std::string bottom = run.display().row_text(25);
  EXPECT_NE(bottom.find(" F1 "), std::string::npos) << bottom;
  EXPECT_NE(bottom.find(" F10 "), std::string::npos) << bottom;
  EXPECT_EQ(run.display().cell(25, 2).colour, 15);
  // The window's rows are untouched by it.
  EXPECT_EQ(run.display().row_text(10).substr(0, 3), "ab ");
  fake.terminal_fake.editor_bursts = {typed(kKeyLine + "\r")};
  console_read_line(run);
  EXPECT_EQ(run.display().row_text(25), std::string(80, ' '));
  fake.terminal_fake.editor_bursts = {typed(kKeyLine + "\r")};
  console_read_line(run);
  run.screen().finish();
  EXPECT_EQ(run.display().row_text(25), std::string(80, ' '));
}

}  // namespace
}  // namespace kolmaker
