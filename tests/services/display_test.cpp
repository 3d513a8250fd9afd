#include "services/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolmaker {
namespace {

// A screen that applies what the model reports, so that the tests can check
// that what a real screen is told matches the model.
class RecordingSink : public DisplaySink {
 public:
  explicit RecordingSink(int rows)
      : text_(static_cast<std::size_t>(rows), std::string(80, '.')) {}

  void put(int row, int column, std::string_view character, int width,
           int colour, Spelling spelling) override {
    if (spelling == Spelling::utf8) utf8_characters.emplace_back(character);
    std::string shown =
        character.size() == 1 ? std::string(character) : std::string("WW");
    text_[static_cast<std::size_t>(row - 1)].replace(
        static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width),
        shown);
    last_colour = colour;
  }
  void scroll_window(int window_rows) override {
    ++scrolls;
    for (int r = 1; r < window_rows; ++r) {
      text_[static_cast<std::size_t>(r - 1)] =
          text_[static_cast<std::size_t>(r)];
    }
    text_[static_cast<std::size_t>(window_rows - 1)] = std::string(80, '.');
  }
  void beep() override { ++beeps; }
  void show_cursor(int row, int column) override {
    cursor_row = row;
    cursor_column = column;
  }
  // Whoever had the screen meanwhile filled it with text of their own.
  void terminal_moved(int row, int column) override {
    ++moves;
    for (std::string& text : text_) text = std::string(80, '#');
    cursor_row = row;
    cursor_column = column;
  }

  const std::string& row(int r) const {
    return text_[static_cast<std::size_t>(r - 1)];
  }

  int scrolls = 0;
  int beeps = 0;
  int moves = 0;
  int cursor_row = 0;
  int cursor_column = 0;
  int last_colour = -1;
  // The characters put in UTF-8, as the run's set lacks them.
  std::vector<std::string> utf8_characters;

 private:
  std::vector<std::string> text_;
};

// The model's row as the fake screen shows it.
std::string shown(const DisplayState& d, int row) {
  std::string out;
  for (int c = 1; c <= 80; ++c) {
    const DisplayCell& cell = d.cell(row, c);
    if (cell.second_half) {
      out += "W";
    } else if (cell.character.size() == 2) {
      out += "W";
    } else {
      out += cell.character.empty() ? "." : cell.character;
    }
  }
  return out;
}

class DisplayTest : public ::testing::Test {
 protected:
  // Every row of the model and of the fake screen agree.
  void expect_screen_matches_model(const DisplayState& d) {
    for (int r = 1; r <= d.rows(); ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(screen.row(r), shown(d, r));
    }
    EXPECT_EQ(screen.cursor_row, d.cursor_row());
    EXPECT_EQ(screen.cursor_column, d.cursor_column());
  }

  RecordingSink screen{25};
};

TEST_F(DisplayTest, AnEightyColumnLineAndItsLineEndLeaveNoEmptyRow) {
  DisplayState d(25, 3, 1, &screen, shift_jis());
  d.print(std::string(80, 'x'), true);
  EXPECT_EQ(d.cursor_row(), 4);
  EXPECT_EQ(d.cursor_column(), 1);
  EXPECT_EQ(d.row_text(3), std::string(80, 'x'));
  d.print("y", true);
  EXPECT_EQ(d.row_text(4).substr(0, 1), "y");
  expect_screen_matches_model(d);
}

TEST_F(DisplayTest, TheEightyFirstCharacterStartsTheNextRow) {
  DisplayState d(25, 3, 1, &screen, shift_jis());
  d.print(std::string(80, 'x') + "z", false);
  EXPECT_EQ(d.row_text(3), std::string(80, 'x'));
  EXPECT_EQ(d.cell(4, 1).character, "z");
  EXPECT_EQ(d.cursor_row(), 4);
  EXPECT_EQ(d.cursor_column(), 2);
  expect_screen_matches_model(d);
}

TEST_F(DisplayTest, AFullRowDefersTheWrapToColumnEightyOne) {
  DisplayState d(25, 3, 1, &screen, shift_jis());
  d.print(std::string(80, 'x'), false);
  EXPECT_EQ(d.cursor_row(), 3);
  EXPECT_EQ(d.cursor_column(), 81);
  // The next print starts with a line end, so an empty print_line leaves
  // one empty row.
  d.print("", true);
  EXPECT_EQ(d.cursor_row(), 5);
  EXPECT_EQ(d.row_text(4), std::string(80, ' '));
}

TEST_F(DisplayTest, ADoubleByteCharacterNeverStraddlesTheEdge) {
  DisplayState d(25, 3, 1, &screen, shift_jis());
  d.print(std::string(79, 'x') + "\x82\xA0", false);
  EXPECT_TRUE(d.cell(3, 80).character.empty());
  EXPECT_FALSE(d.cell(3, 80).second_half);
  EXPECT_EQ(d.cell(4, 1).character, "\x82\xA0");
  EXPECT_TRUE(d.cell(4, 2).second_half);
  EXPECT_EQ(d.cursor_column(), 3);
  expect_screen_matches_model(d);
}

TEST_F(DisplayTest, ADoubleByteCharacterFitsColumnsSeventyNineAndEighty) {
  DisplayState d(25, 3, 1, &screen, shift_jis());
  d.print(std::string(78, 'x') + "\x82\xA0", false);
  EXPECT_EQ(d.cell(3, 79).character, "\x82\xA0");
  EXPECT_EQ(d.cursor_column(), 81);
  EXPECT_EQ(d.cursor_row(), 3);
}

TEST_F(DisplayTest, ALeadByteAtTheEndOfAPrintIsACharacterOfItsOwn) {
  DisplayState d(25, 3, 1, &screen, shift_jis());
  d.print("a\x82", false);
  d.print("\xA0", false);
  EXPECT_EQ(d.cell(3, 2).character, "\x82");
  EXPECT_EQ(d.cell(3, 3).character, "\xA0");
  EXPECT_EQ(d.cursor_column(), 4);
}

TEST_F(DisplayTest, ALineEndOnTheWindowsBottomRowScrollsTheWindow) {
  DisplayState d(25, 1, 1, &screen, shift_jis());
  d.print("top", true);
  for (int i = 2; i <= 24; ++i) d.print("row " + std::to_string(i), true);
  EXPECT_EQ(screen.scrolls, 1);
  EXPECT_EQ(d.row_text(1).substr(0, 5), "row 2");
  EXPECT_EQ(d.row_text(23).substr(0, 6), "row 24");
  EXPECT_EQ(d.row_text(24), std::string(80, ' '));
  EXPECT_EQ(d.cursor_row(), 24);
  EXPECT_EQ(d.cursor_column(), 1);
  expect_screen_matches_model(d);
}

TEST_F(DisplayTest, TheBottomRowIsUsedOnlyWhereTheCursorStartsThere) {
  DisplayState d(25, 25, 1, &screen, shift_jis());
  d.print("prompt", true);
  EXPECT_EQ(d.row_text(25).substr(0, 6), "prompt");
  EXPECT_EQ(screen.scrolls, 1);
  EXPECT_EQ(d.cursor_row(), 24);
  d.print("next", true);
  EXPECT_EQ(d.row_text(23).substr(0, 4), "next");
  EXPECT_EQ(d.row_text(25).substr(0, 6), "prompt");
  expect_screen_matches_model(d);
}

// What the display showed is gone after someone else had the terminal: the
// model forgets it, the cursor stands where the terminal's does, and what
// comes next is shown from there.
TEST_F(DisplayTest, FollowingTheTerminalForgetsWhatWasShown) {
  struct Case {
    const char* name;
    int row;
    int column;
    int cursor_row;  // where the next text goes
    int scrolls;
  };
  const std::vector<Case> cases = {
      {"a row in the window", 12, 5, 12, 0},
      // The window scrolls, so that the text has a row in it.
      {"the bottom row, below the window", 25, 1, 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink(25);
    DisplayState d(25, 3, 1, &sink, shift_jis());
    d.print("before", true);
    d.follow_terminal(c.row, c.column);
    EXPECT_EQ(sink.moves, 1);
    EXPECT_EQ(d.row_text(3), std::string(80, ' '));
    EXPECT_EQ(d.cursor_row(), c.cursor_row);
    EXPECT_EQ(d.scrolls(), c.scrolls);
    EXPECT_EQ(sink.scrolls, c.scrolls);
    const int column = d.cursor_column();
    d.print("after", false);
    EXPECT_EQ(
        sink.row(c.cursor_row).substr(static_cast<std::size_t>(column - 1), 5),
        "after");
    EXPECT_EQ(sink.cursor_row, c.cursor_row);
    EXPECT_EQ(sink.cursor_column, column + 5);
  }
}

TEST_F(DisplayTest, EveryCellKeepsTheColourItWasWrittenIn) {
  DisplayState d(25, 1, 1, &screen, shift_jis());
  d.print("w", true);
  d.set_colour(3);
  d.print("c", true);
  d.set_colour(7);
  d.print("w", true);
  EXPECT_EQ(d.cell(1, 1).colour, 7);
  EXPECT_EQ(d.cell(2, 1).colour, 3);
  EXPECT_EQ(d.cell(3, 1).colour, 7);
  EXPECT_EQ(screen.last_colour, 7);
}

TEST_F(DisplayTest, OverwritingHalfADoubleByteCharacterBlanksTheOtherHalf) {
  DisplayState d(25, 1, 1, &screen, shift_jis());
  d.print("\x82\xA0\x82\xA2", false);
  d.write_console("\r");
  d.write_console(" x");  // over the two halves of the first character
  EXPECT_EQ(d.cell(1, 1).character, " ");
  EXPECT_EQ(d.cell(1, 2).character, "x");
  EXPECT_FALSE(d.cell(1, 2).second_half);
  EXPECT_EQ(d.cell(1, 3).character, "\x82\xA2");
  expect_screen_matches_model(d);
  d.write_console("\rab\x82\xA4");  // a wide character over 3 and 4
  EXPECT_EQ(d.cell(1, 3).character, "\x82\xA4");
  expect_screen_matches_model(d);
}

TEST_F(DisplayTest, StandardOutputShownAsAConsoleShowsIt) {
  DisplayState d(25, 1, 1, &screen, shift_jis());
  d.write_console("ab\r\ncd\r\n");
  EXPECT_EQ(d.row_text(1).substr(0, 2), "ab");
  EXPECT_EQ(d.row_text(2).substr(0, 2), "cd");
  EXPECT_EQ(d.cursor_row(), 3);
  d.write_console("\a");
  EXPECT_EQ(screen.beeps, 1);
  d.write_console("a\tb");
  EXPECT_EQ(d.cell(3, 9).character, "b");
  // A carriage return and line feed after a full row leave no empty row.
  d.write_console("\r\n" + std::string(80, 'x') + "\r\n");
  EXPECT_EQ(d.cursor_row(), 5);
  EXPECT_EQ(d.row_text(4), std::string(80, 'x'));
  // Other control bytes are characters, which a screen shows as it can.
  d.write_console("\x1b");
  EXPECT_EQ(d.cell(5, 1).character, "\x1b");
  expect_screen_matches_model(d);
}

// A message is given in UTF-8: a character the run's Shift-JIS has is kept
// as Shift-JIS, any other stays UTF-8 in a cell of its own, marked so for
// the terminal, with the columns it takes.
TEST_F(DisplayTest, AMessageKeepsTheCharactersShiftJisLacks) {
  struct Case {
    const char* name;
    std::string message;
    // The cells from the first column on; "W" for the second half of a
    // wide one.
    std::vector<std::string> cells;
    std::vector<std::string> in_utf8;
  };
  const std::vector<Case> cases = {
      {"German", "f\xC3\xBCr", {"f", "\xC3\xBC", "r"}, {"\xC3\xBC"}},
      {"Japanese", "\xE8\xA1\xA8?", {"\x95\x5C", "W", "?"}, {}},
      {"both, and a wide letter Shift-JIS lacks",
       "\xC3\x9F\xEA\xB0\x80\xEF\xBD\xB1",
       {"\xC3\x9F", "\xEA\xB0\x80", "W", "\xB1"},
       {"\xC3\x9F", "\xEA\xB0\x80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink(25);
    DisplayState d(25, 1, 1, &sink, shift_jis());
    d.print_message(c.message, true);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const DisplayCell& cell = d.cell(1, static_cast<int>(i) + 1);
      if (c.cells[i] == "W") {
        EXPECT_TRUE(cell.second_half);
        continue;
      }
      EXPECT_EQ(cell.character, c.cells[i]);
    }
    EXPECT_EQ(sink.utf8_characters, c.in_utf8);
    EXPECT_EQ(d.cursor_row(), 2);
  }
  // A report takes its line ends and bell as the console does.
  DisplayState d(25, 1, 1, &screen, shift_jis());
  d.write_console_message("\r\nDatei f\xC3\xBCr\r\n\a");
  EXPECT_EQ(d.cell(2, 8).character, "\xC3\xBC");
  EXPECT_EQ(d.cell(2, 8).spelling, Spelling::utf8);
  EXPECT_EQ(d.cell(2, 7).spelling, Spelling::run_set);
  EXPECT_EQ(d.cursor_row(), 3);
  EXPECT_EQ(screen.beeps, 1);
}

}  // namespace
}  // namespace kolmaker

namespace kolmaker {
namespace {

// "表" and "é", and "e" with a combining acute accent, in UTF-8.
const std::string kHyou = "\xE8\xA1\xA8";
const std::string kE = "\xC3\xA9";
const std::string kAcute = "\xCC\x81";

// A UTF-8 display gives a character the columns a terminal gives it, never
// splits a wide one across rows, and joins a mark to the letter before it.
TEST(Utf8DisplayTest, CharactersTakeTheColumnsATerminalGivesThem) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    int row;
    int end_column;
    std::vector<std::string> cells;  // from the column the text starts at
  };
  const std::vector<Case> cases = {
      {"a wide one takes two", 1, kHyou + "a", 1, 4, {kHyou, "", "a"}},
      {"an accented one takes one", 1, kE + "a", 1, 3, {kE, "a"}},
      {"a wide one fits the last two columns", 79, kHyou, 1, 81, {kHyou, ""}},
      {"a wide one at the last column starts the next row",
       80,
       kHyou,
       2,
       3,
       {}},
      {"a mark joins its letter",
       1,
       "e" + kAcute + "x",
       1,
       3,
       {"e" + kAcute, "x"}},
      {"a mark joins a wide letter",
       1,
       kHyou + kAcute,
       1,
       3,
       {kHyou + kAcute, ""}},
      {"a cut sequence is a byte a cell",
       1,
       "\xE8\xA1"
       "a",
       1,
       4,
       {"\xE8", "\xA1", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayState display(25, 1, c.column, nullptr, utf8());
    display.print(c.text, false);
    EXPECT_EQ(display.cursor_row(), c.row);
    EXPECT_EQ(display.cursor_column(), c.end_column);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      SCOPED_TRACE(i);
      const DisplayCell& cell =
          display.cell(c.row, c.column + static_cast<int>(i));
      EXPECT_EQ(cell.character, c.cells[i]);
      EXPECT_EQ(cell.second_half, c.cells[i].empty());
    }
    if (c.row == 2) {
      // The wide character went whole to the next row; the edge stayed
      // blank.
      EXPECT_EQ(display.cell(1, 80).character, "");
      EXPECT_EQ(display.cell(2, 1).character, kHyou);
      EXPECT_TRUE(display.cell(2, 2).second_half);
    }
  }
}

// Typed at the last column, a wide character blanks the edge it leaves,
// which may hold an older character, and goes on the next row.
TEST(Utf8DisplayTest, AWideCharacterTypedAtTheEdgeBlanksIt) {
  DisplayState display(25, 1, 1, nullptr, utf8());
  display.print(std::string(80, 'x'), false);
  display.place_cursor(1, 80);
  display.type(kHyou);
  EXPECT_EQ(display.cell(1, 80).character, " ");
  EXPECT_EQ(display.cell(2, 1).character, kHyou);
  EXPECT_EQ(display.cursor_row(), 2);
  EXPECT_EQ(display.cursor_column(), 3);
}

}  // namespace
}  // namespace kolmaker
