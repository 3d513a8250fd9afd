#include "services/console_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "services/failure.h"
#include "services/run.h"
#include "services/run_display.h"
#include "services/text_store.h"
#include "support/edit_keys.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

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
    start_run();
  }

  FakePlatform fake;
};

TEST(ConsoleInputTableTest, RedirectedInputToRedirectedOutput) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::string> lines;  // accepted before the end
    std::optional<Failure> failure;  // nothing: the last line was accepted
    std::string out;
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
       "\a\a\a" + std::string(240, 'a') + std::string(12, 'b') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.streams_fake.input = c.in;
    start_run();
    std::vector<std::string> lines;
    const std::optional<Failure> failure = failure_of([&] {
      for (std::size_t i = 0; i < 4; ++i) {
        lines.emplace_back(console_read_line().bytes());
        if (!c.failure && lines.size() == c.lines.size()) break;
      }
    });
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(platform.streams_fake.output, c.out);
    // With both redirected nothing of the input is shown.
    EXPECT_EQ(platform.terminal_fake.written, "");
  }
}

TEST_F(ConsoleInputTest, RedirectedInputIsReadOneByteAtATimeUpToTheLine) {
  fake.streams_fake.input = "ab\rrest";
  start(false, false);
  EXPECT_EQ(console_read_line().bytes(), "ab");
  EXPECT_EQ(fake.streams_fake.input_reads, 3);
  EXPECT_EQ(fake.streams_fake.input, "rest");
}

TEST_F(ConsoleInputTest, RedirectedInputShownOnTheDisplay) {
  fake.streams_fake.input = "abc\r";
  fake.terminal_fake.position = {{10, 1}};
  start(false, true);
  EXPECT_EQ(console_read_line().bytes(), "abc");
  // Standard output is the terminal: it gets no copy of the line.
  EXPECT_EQ(fake.streams_fake.output, "");
  EXPECT_EQ(display().row_text(10).substr(0, 4), "abc ");
  EXPECT_EQ(display().cursor_row(), 11);
  EXPECT_EQ(display().cursor_column(), 1);
  EXPECT_NE(fake.terminal_fake.written.find("abc"), std::string::npos);
}

TEST_F(ConsoleInputTest, KeysTypedAreShownAndCopied) {
  fake.terminal_fake.position = {{3, 1}};
  fake.terminal_fake.editor_bursts = {
      typed("ab"), typed("c"), {testing::delete_key()}, typed("\r")};
  start(true, false);
  // The cursor stands after "abc" when DEL comes: nothing to delete.
  EXPECT_EQ(console_read_line().bytes(), "abc");
  EXPECT_EQ(fake.streams_fake.output, "abc\r\n");
  EXPECT_EQ(display().row_text(3).substr(0, 4), "abc ");
  EXPECT_EQ(display().cursor_row(), 4);
}

TEST_F(ConsoleInputTest, AFullLineRefusesACharacterTypedAlone) {
  std::vector<std::vector<platform::EditorKey>> bursts;
  for (int i = 0; i < 255; ++i) bursts.push_back(typed("x"));
  bursts.push_back(typed("y"));
  bursts.push_back(typed("\r"));
  fake.terminal_fake.editor_bursts = {bursts.begin(), bursts.end()};
  start(true, false);
  EXPECT_EQ(console_read_line().bytes(), std::string(255, 'x'));
  EXPECT_EQ(fake.streams_fake.output, "\a" + std::string(255, 'x') + "\r\n");
}

TEST_F(ConsoleInputTest, KeyboardThatGoesAwayEndsTheInput) {
  fake.terminal_fake.editor_bursts = {typed("ab")};
  start(true, true);
  EXPECT_EQ(failure_of([] { console_read_line(); }), Failure::end_of_file);
}

// Keys that are there but cannot be read, for want of the watcher's thread,
// are no end of the input: memory is short.
TEST_F(ConsoleInputTest, AKeyboardWithNoThreadToWatchItIsFailure7) {
  fake.terminal_fake.editor_bursts = {typed("ab\r")};
  fake.terminal_fake.thread_error = EAGAIN;
  start(true, true);
  EXPECT_EQ(failure_of([] { console_read_line(); }), Failure::no_memory);
}

TEST_F(ConsoleInputTest, BreakCodeEndsTheLine) {
  fake.streams_fake.input = "ab" + kBreak + "cd\r";
  start(false, false);
  EXPECT_EQ(failure_of([] { console_read_line(); }), Failure::user_break);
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
    fake.streams_fake.input = "abcd\r";
    start_run();
    StoreRoom rest(
        text_store().free_room() - TextStore::room_for_text(4) + c.shortfall,
        Failure::no_room);
    Text line;
    EXPECT_EQ(failure_of([&] { line = console_read_line(); }), c.failure);
    EXPECT_EQ(line.bytes(), c.failure ? "" : "abcd");
    // The line was accepted before its text was made.
    EXPECT_EQ(fake.streams_fake.output, "abcd\r\n");
    EXPECT_EQ(text_store().free_room(), c.shortfall == 0 ? 0 : 5);
  }
}

TEST_F(ConsoleInputTest, EveryLineStartsInOverwriteMode) {
  // INS on the first line; on the second, typing at HOME overwrites.
  fake.streams_fake.input = "ab" + kHome + kInsert + "x\rcd" + kHome + "y\r";
  start(false, false);
  EXPECT_EQ(console_read_line().bytes(), "xab");
  EXPECT_EQ(console_read_line().bytes(), "yd");
}

TEST_F(ConsoleInputTest, ABeepWithStandardOutputOnTheTerminal) {
  fake.streams_fake.input = "a" + kBeep + "\r";
  fake.terminal_fake.position = {{10, 1}};
  start(false, true);
  EXPECT_EQ(console_read_line().bytes(), "a");
  EXPECT_EQ(fake.streams_fake.output, "");
  EXPECT_NE(fake.terminal_fake.written.find('\a'), std::string::npos);
}

TEST_F(ConsoleInputTest, TheKeyLineIsDrawnOnTheBottomRowAndErasedAtTheEnd) {
  fake.terminal_fake.editor_bursts = {typed(kKeyLine), typed("ab\r")};
  fake.terminal_fake.position = {{10, 1}};
  start(true, true);
  EXPECT_EQ(console_read_line().bytes(), "ab");
  const std::string bottom = display().row_text(25);
  EXPECT_NE(bottom.find(" F1 "), std::string::npos) << bottom;
  EXPECT_NE(bottom.find(" F10 "), std::string::npos) << bottom;
  EXPECT_EQ(display().cell(25, 2).colour, 15);
  // The window's rows are untouched by it.
  EXPECT_EQ(display().row_text(10).substr(0, 3), "ab ");
  fake.terminal_fake.editor_bursts = {typed(kKeyLine + "\r")};
  console_read_line();
  EXPECT_EQ(display().row_text(25), std::string(80, ' '));
  fake.terminal_fake.editor_bursts = {typed(kKeyLine + "\r")};
  console_read_line();
  finish_display();
  EXPECT_EQ(display().row_text(25), std::string(80, ' '));
}

}  // namespace
}  // namespace kolmaker
