#include "services/plain_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/display.h"
#include "services/line_view.h"
#include "services/run.h"
#include "services/run_display.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

constexpr int kRows = 25;
// The terminal's line shows the window's bottom row.
constexpr int kLineRow = kRows - 1;

class PlainRendererTest : public ::testing::Test {
 protected:
  testing::FakeTerminal terminal;
  PlainRenderer renderer{terminal, kRows, kLineRow};
  DisplayState display{kRows, kLineRow, 1, &renderer, shift_jis()};
};

TEST_F(PlainRendererTest, TheDisplayAsPlainTextAndLineEnds) {
  struct Case {
    const char* name;
    std::function<void(DisplayState&)> act;
    std::string written;
    // How the terminal shows characters other than plain ASCII; the fake's
    // own when none.
    std::function<platform::Glyph(std::string_view)> glyphs;
  };
  const std::vector<Case> cases = {
      {"a print and its line end",
       [&](DisplayState& d) {
         d.print("ab", true);
         d.print("c", false);
       },
       "ab\r\nc", nullptr},
      {"colours leave no trace",
       [&](DisplayState& d) {
         d.set_colour(3);
         d.print("c", true);
         d.set_colour(15);
         d.print("d", false);
       },
       "c\r\nd", nullptr},
      {"the console's carriage return goes back along the line",
       [&](DisplayState& d) { d.write_console("abc\rX\r\n"); }, "abc\rX\r\n",
       nullptr},
      {"a tab is blanks", [&](DisplayState& d) { d.write_console("a\tb"); },
       "a       b", nullptr},
      {"a beep rings the bell", [&](DisplayState& d) { d.write_console("\a"); },
       "\a", nullptr},
      {"control bytes are question marks",
       [&](DisplayState& d) {
         d.print(
             "a\x1b[31m\x07\x7f"
             "b",
             false);
       },
       "a?[31m??b", nullptr},
      {"a full row goes on to a line of its own",
       [&](DisplayState& d) { d.print(std::string(81, 'x'), false); },
       std::string(80, 'x') + "\r\nx", nullptr},
      {"the bottom row is never shown",
       [&](DisplayState& d) {
         d.print("a", false);
         d.draw_on_bottom_row(2, "  F1  ", 15);
         d.show_cursor();
         d.clear_bottom_row();
         d.show_cursor();
       },
       "a", nullptr},
      {"a double-byte character in the terminal's encoding",
       [&](DisplayState& d) { d.print("\x82\xA0z", false); }, "<82a0>z",
       nullptr},
      {"a narrower glyph is made up to the display's width",
       [&](DisplayState& d) { d.print("\x81\x9Bz", false); }, "o z",
       [&](std::string_view) {
         return platform::Glyph{"o", 1};
       }},
      {"a glyph of a width the terminal does not tell is question marks",
       [&](DisplayState& d) { d.print("\x81\x9Bz", false); }, "??z",
       [&](std::string_view) {
         return platform::Glyph{"\xe2\x97\x8b", -1};
       }},
      {"a character the terminal cannot show is question marks",
       [&](DisplayState& d) { d.print("\x82\xA0z", false); }, "??z",
       [&](std::string_view) { return platform::Glyph{}; }},
      // Printed from the second half of one wide character, a wide
      // character covers the first half of the next: the display blanks the
      // first half of the one, then the second half of the other. After the
      // first blank the terminal's cursor stands on a cell still kept as a
      // second half, and the line is written again from its start on the
      // way to the other blank.
      {"a wide character over the halves of two others",
       [](DisplayState& d) {
         d.print("a\x82\xA0\x82\xA0", false);
         d.place_cursor(kLineRow, 3);
         d.show_cursor();
         d.print("\x88\x9F", false);
       },
       "a<82a0><82a0>\ra<82a0>\ra \ra <82a0> \ra <889f>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeTerminal shown;
    shown.glyphs = c.glyphs;
    PlainRenderer plain(shown, kRows, kLineRow);
    DisplayState d(kRows, kLineRow, 1, &plain, shift_jis());
    c.act(d);
    plain.finish();
    EXPECT_EQ(shown.written, c.written);
  }
}

TEST_F(PlainRendererTest, TheEditedLineIsWrittenAgainFromACarriageReturn) {
  struct Case {
    const char* name;
    // Printed on the row before the line begins.
    std::string before;
    // Successive states of the line, each with its cursor, and what the
    // terminal is given for each.
    std::vector<std::pair<std::string, int>> states;
    std::vector<std::string> written;
  };
  const std::string row(80, 'x');
  const std::vector<Case> cases = {
      {"typing at the end writes only what is new",
       "",
       {{"ab", 2}, {"abc", 3}},
       {"ab", "c"}},
      {"a backspace at the end blanks the last character",
       "",
       {{"abcdef", 6}, {"abcde", 5}},
       {"abcdef", "\rabcde \rabcde"}},
      {"a line shortened from the cursor on",
       "",
       {{"abcdef", 6}, {"abcdef", 2}, {"ab", 2}},
       {"abcdef", "\rab", "    \rab"}},
      {"a change in the middle",
       "",
       {{"abcdef", 6}, {"abXdef", 3}},
       {"abcdef", "\rabXdef\rabX"}},
      {"the whole line emptied", "", {{"abc", 3}, {"", 0}}, {"abc", "\r   \r"}},
      {"left goes back by the text, right writes what it passes",
       "",
       {{"abc", 3}, {"abc", 1}, {"abc", 3}},
       {"abc", "\ra", "bc"}},
      {"the text before the line is written again",
       "ok> ",
       {{"abc", 3}, {"ab", 2}},
       {"abc", "\rok> ab \rok> ab"}},
      {"a line that wraps goes back to its first row on a line of its own",
       "",
       {{row + "yy", 82}, {row + "yy", 0}, {row + "yy", 82}, {row + "y", 81}},
       {row + "\r\nyy", "\r\n" + row + "\r", row + "\r\nyy", "\ry \ry"}},
      // The row comes again on a line of its own, which starts blank: the
      // blanks that took the place of its end are not written again.
      {"a row whose end was blanked is written again up to its text",
       "",
       {{row + "yyy", 83}, {row + "y", 81}, {row + "y", 0}, {row + "y", 81}},
       {row + "\r\nyyy", "\ry  \ry", "\r\n" + row + "\r", row + "\r\ny"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeTerminal shown;
    PlainRenderer plain(shown, kRows, kLineRow);
    DisplayState d(kRows, kLineRow, 1, &plain, shift_jis());
    if (!c.before.empty()) d.print(c.before, false);
    LineView view(d);
    ASSERT_EQ(c.states.size(), c.written.size());
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      SCOPED_TRACE(i);
      shown.written.clear();
      view.show(c.states[i].first, c.states[i].second);
      EXPECT_EQ(shown.written, c.written[i]);
    }
  }
}

// Someone else wrote on the terminal's line meanwhile: the line typed is
// written again, whole, from a carriage return.
TEST_F(PlainRendererTest, AfterTheTerminalMovedTheLineIsWrittenAgainWhole) {
  LineView view(display);
  view.show("hello", 5);
  terminal.written.clear();
  display.follow_terminal(kLineRow, 1);
  view.redraw("hello", 2);
  EXPECT_EQ(terminal.written, "\rhello\rhe");
  terminal.written.clear();
  view.show("hello", 5);
  EXPECT_EQ(terminal.written, "llo");
}

TEST_F(PlainRendererTest, AFinishedLineEndsWithALineEnd) {
  LineView view(display);
  view.show("abc", 1);
  terminal.written.clear();
  view.finish();
  // The line is on the terminal already: only the line end is new.
  EXPECT_EQ(terminal.written, "\r\n");
}

TEST_F(PlainRendererTest, FinishingPutsNoColourBack) {
  // A colour is set but none was written, so finishing has no reset to send.
  display.set_colour(12);
  display.print("x", false);
  renderer.finish();
  EXPECT_EQ(terminal.written, "x");
}

TEST(PlainRunDisplayTest, ATerminalThatCannotMoveItsCursorIsNeverAsked) {
  struct Case {
    const char* name;
    bool cursor_moves;
    std::string written;
    int cursor_questions;
  };
  const std::vector<Case> cases = {
      {"a terminal that moves its cursor", true,
       "\x1b[3;10H\x1b[0;36mab\x1b[4;1Hc\x1b[0m", 1},
      {"one that cannot", false, "ab\r\nc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    os.terminal_fake.cursor_moves = c.cursor_moves;
    os.terminal_fake.position = platform::CursorPosition{3, 10};
    run.display().set_colour(3);
    run.display().print("ab", true);
    run.display().print("c", false);
    run.screen().finish();
    EXPECT_EQ(os.terminal_fake.written, c.written);
    EXPECT_EQ(os.terminal_fake.cursor_questions, c.cursor_questions);
  }
}

}  // namespace
}  // namespace kolmaker
