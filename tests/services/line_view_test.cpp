/*
 * Drives a LineView over a DisplayState and checks the row text, cursor and scroll count that
 * result. A test hands the view successive states of one input line, each with a cursor given as a
 * byte offset into it, and the view has to bring the display from the last state to the new one.
 * The view keeps the place where the line began, so the calls on one view build on each other:
 * show first, redraw after the terminal's cursor has been moved elsewhere, finish last. Most
 * displays have no sink, as the display's own record is enough; a recording sink serves where the
 * writing itself is in question.
 */
#include "services/line_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolmaker {
namespace {

// Notes every character put on the screen.
class PutRecorder : public DisplaySink {
 public:
  // Grows in the order of the puts and keeps no positions, so a test clears it to look at one step
  // alone.
  std::string put_text;
  void put(int, int, std::string_view character, int, int, Spelling) override {
    put_text += character;
  }
  void scroll_window(int) override {}
  void beep() override {}
  void show_cursor(int, int) override {}
  void terminal_moved(int, int) override {}
};

// Two bytes and two columns wide, so it adds two to the line's length and to the cursor: "abcd"
// and this end at cursor 6.
const std::string kA = "\x82\xA0";  // "あ"

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Compares a row's beginning alone; a blank included in the expected text also shows that nothing
// follows directly.
std::string row_start(const DisplayState& display, int row, std::size_t n) {
  return display.row_text(row).substr(0, n);
}

TEST(LineViewTest, ChangesAreShownWhereTheLineStands) {
  struct Case {
    const char* name;
    int start_column;
    // Successive states of the line, each with its cursor.
    std::vector<std::pair<std::string, int>> states;
    std::string first_row;  // the row the line began on, from column 1
    std::string second_row;
    int cursor_row;  // relative to the first row
    // Counts from 1 and may be 81: a row filled exactly leaves the cursor past the edge, still on
    // that row, until something more is written.
    int cursor_column;
  };
  // From column 75 six columns are left, so "abcdefghij" splits into "abcdef" and "ghij", with the
  // cursor at column 5 below. From column 76 "abcd" ends at 79; the double-byte character does not
  // fit into column 80 alone, so that column stays blank and the character opens the next row.
  const std::vector<Case> cases = {
      {"typed text", 1, {{"abc", 3}}, "abc" + blanks(77), blanks(80), 0, 4},
      {"left only places the cursor",
       1,
       {{"abc", 3}, {"abc", 1}},
       "abc" + blanks(77),
       blanks(80),
       0,
       2},
      {"a shorter line is blanked behind",
       1,
       {{"abcdef", 6}, {"ab", 2}},
       "ab" + blanks(78),
       blanks(80),
       0,
       3},
      {"a change in the middle",
       1,
       {{"abcdef", 6}, {"abXdef", 3}},
       "abXdef" + blanks(74),
       blanks(80),
       0,
       4},
      {"a line that wraps",
       75,
       {{"abcdefghij", 10}},
       blanks(74) + "abcdef",
       "ghij" + blanks(76),
       1,
       5},
      {"a double-byte character never straddles the edge",
       76,
       {{"abcd" + kA, 6}},
       blanks(75) + "abcd ",
       kA + blanks(78),
       1,
       3},
      {"the edge column is blanked when a character moves on",
       76,
       {{"abcde", 5}, {"abcd" + kA, 6}},
       blanks(75) + "abcd ",
       kA + blanks(78),
       1,
       3},
      {"a cursor before a character that moved on stands by it",
       76,
       {{"abcd" + kA, 6}, {"abcd" + kA, 4}},
       blanks(75) + "abcd ",
       kA + blanks(78),
       1,
       1},
      {"a second row emptied",
       75,
       {{"abcdefghij", 10}, {"abc", 3}},
       blanks(74) + "abc   ",
       blanks(80),
       0,
       78},
      {"exactly to the edge",
       1,
       {{std::string(80, 'x'), 80}},
       std::string(80, 'x'),
       blanks(80),
       0,
       81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayState display(25, 5, c.start_column, nullptr, shift_jis());
    LineView view(display);
    // One view takes all the states, so a later one is drawn over what the earlier one left.
    for (const auto& [line, cursor] : c.states) view.show(line, cursor);
    EXPECT_EQ(display.row_text(5), c.first_row);
    EXPECT_EQ(display.row_text(6), c.second_row);
    EXPECT_EQ(display.cursor_row(), 5 + c.cursor_row);
    EXPECT_EQ(display.cursor_column(), c.cursor_column);
  }
}

TEST(LineViewTest, MovingRightWritesWhatIsPassedOverAndLeftWritesNothing) {
  PutRecorder sink;
  DisplayState display(25, 3, 1, &sink, shift_jis());
  LineView view(display);
  view.show("abcdef", 6);
  // Drops the "abcdef" of the first drawing, leaving what the cursor moves write.
  sink.put_text.clear();
  view.show("abcdef", 1);
  EXPECT_EQ(sink.put_text, "");
  view.show("abcdef", 4);
  // Going from offset 1 to 4 passes over the characters at 1, 2 and 3.
  EXPECT_EQ(sink.put_text, "bcd");
}

TEST(LineViewTest, TheLineFollowsTheWindowWhenItScrolls) {
  DisplayState display(25, 24, 1, nullptr, shift_jis());
  LineView view(display);
  const std::string line = std::string(80, 'a') + "bbbbbbbbbb";
  // The 90 bytes need two rows, but the line begins on row 24, the last of the window; wrapping
  // scrolls once and lifts the line's first row to 23.
  view.show(line, static_cast<int>(line.size()));
  EXPECT_EQ(display.scrolls(), 1);
  EXPECT_EQ(row_start(display, 23, 3), "aaa");
  EXPECT_EQ(row_start(display, 24, 11), "bbbbbbbbbb ");
  // Offset 0 is found on row 23 only if the view moved its starting row along with the scroll.
  view.show(line, 0);
  EXPECT_EQ(display.cursor_row(), 23);
  EXPECT_EQ(display.cursor_column(), 1);
  // The bottom row, outside the window, is never written.
  EXPECT_EQ(display.row_text(25), blanks(80));
}

// The terminal was someone else's meanwhile: the line comes again, whole,
// from where the display's cursor now stands, its cursor in its place, and
// the changes after it are shown there.
TEST(LineViewTest, ALineRedrawnStandsWhereTheCursorNowIs) {
  struct Case {
    const char* name;
    std::string line;
    int cursor;
    int row;  // where the terminal's cursor went
    int column;
    std::string first_row;  // from the column on
    // Left empty when the row below is not to be checked.
    std::string second_row;
    int cursor_row;
    int cursor_column;
  };
  const std::string row(80, 'x');
  const std::vector<Case> cases = {
      {"a short line, its cursor inside", "hello world", 5, 9, 1,
       "hello world ", "", 9, 6},
      {"from a column further on", "abc", 3, 9, 5, "abc ", "", 9, 8},
      {"a line that wraps onto the next row", row + "yy", 82, 9, 1, row, "yy ",
       10, 3},
      {"an empty line", "", 0, 9, 1, " ", "", 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayState display(25, 3, 1, nullptr, shift_jis());
    LineView view(display);
    view.show(c.line, c.cursor);
    display.follow_terminal(c.row, c.column);
    view.redraw(c.line, c.cursor);
    // Columns count from 1 and string offsets from 0: column 5 starts at offset 4.
    const auto from = static_cast<std::size_t>(c.column - 1);
    EXPECT_EQ(display.row_text(c.row).substr(from, c.first_row.size()),
              c.first_row);
    if (!c.second_row.empty()) {
      EXPECT_EQ(row_start(display, c.row + 1, c.second_row.size()),
                c.second_row);
    }
    // Nothing is left where the line stood before.
    EXPECT_EQ(display.row_text(3), blanks(80));
    EXPECT_EQ(display.cursor_row(), c.cursor_row);
    EXPECT_EQ(display.cursor_column(), c.cursor_column);
  }
  // Typing goes on from the line drawn again.
  DisplayState display(25, 3, 1, nullptr, shift_jis());
  LineView view(display);
  view.show("hello", 5);
  display.follow_terminal(12, 1);
  view.redraw("hello", 5);
  // Has to extend the line on row 12, not on row 3 where the view began.
  view.show("hello you", 9);
  EXPECT_EQ(row_start(display, 12, 10), "hello you ");
  EXPECT_EQ(display.cursor_column(), 10);
}

TEST(LineViewTest, FinishingGoesToTheNextRowOnce) {
  struct Case {
    const char* name;
    std::string line;
    int cursor;
    // Counted on the display, not from the line's start on row 5. Eighty characters leave the
    // cursor waiting at the edge of row 5, so finishing goes to 6 without an empty row between;
    // the 81st already stands on row 6, so finishing goes to 7.
    int row;
  };
  const std::vector<Case> cases = {
      {"an empty line", "", 0, 6},
      {"a short line with the cursor inside", "abc", 1, 6},
      {"a line of exactly one row", std::string(80, 'x'), 80, 6},
      {"a line of a row and a bit", std::string(81, 'x'), 81, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayState display(25, 5, 1, nullptr, shift_jis());
    LineView view(display);
    view.show(c.line, c.cursor);
    view.finish();
    EXPECT_EQ(display.cursor_row(), c.row);
    EXPECT_EQ(display.cursor_column(), 1);
  }
}

}  // namespace
}  // namespace kolmaker
