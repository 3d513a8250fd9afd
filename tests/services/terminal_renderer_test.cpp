/*
 * Checks the exact bytes that TerminalRenderer sends to a terminal while a DisplayState drives it.
 * A test builds a display over the fixture's renderer, prints or moves the cursor, and compares
 * what the fake terminal collected in `written`; clearing `written` between steps leaves only the
 * bytes of the next one. The renderer remembers the place and colour it last sent, so the order of
 * steps matters: a sequence is expected only where the terminal is not already in the needed
 * state.
 */
#include "services/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/display.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

class TerminalRendererTest : public ::testing::Test {
 protected:
  // Declared before the renderer, which is constructed from it and uses it until destroyed.
  testing::FakeTerminal terminal;
  TerminalRenderer renderer{terminal};
};

TEST_F(TerminalRendererTest, ColoursByNumber) {
  struct Case {
    int colour;
    const char* sequence;
  };
  // The low three bits choose the colour, 8 adds reverse (7) and 16 adds blinking (5). So 11 = 8 +
  // 3 gives "36;7", and 24 = 16 + 8 + 0 gives "30;7;5". Colour 7 has no code of its own and is the
  // plain reset.
  const std::vector<Case> cases = {
      {0, "\x1b[0;30m"},      {1, "\x1b[0;34m"},    {2, "\x1b[0;32m"},
      {3, "\x1b[0;36m"},      {4, "\x1b[0;31m"},    {5, "\x1b[0;35m"},
      {6, "\x1b[0;33m"},      {7, "\x1b[0m"},       {11, "\x1b[0;36;7m"},
      {15, "\x1b[0;7m"},      {19, "\x1b[0;36;5m"}, {23, "\x1b[0;5m"},
      {24, "\x1b[0;30;7;5m"}, {31, "\x1b[0;7;5m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(TerminalRenderer::colour_sequence(c.colour), c.sequence);
  }
}

TEST_F(TerminalRendererTest, APrintGoesOutInOneWriteWithItsPlaceAndColour) {
  DisplayState d(25, 3, 1, &renderer, shift_jis());
  d.print("ab", false);
  EXPECT_EQ(terminal.written, "\x1b[3;1Hab");
  terminal.written.clear();
  d.set_colour(3);
  d.print("c", true);
  // The cursor already stands after "ab", so only the colour precedes "c"; ending the line then
  // places the cursor on row 4.
  EXPECT_EQ(terminal.written, "\x1b[0;36mc\x1b[4;1H");
  terminal.written.clear();
  d.set_colour(7);
  d.print("d", false);
  EXPECT_EQ(terminal.written, "\x1b[0md");
  terminal.written.clear();
  renderer.finish();
  // Colour 7 has already reset the terminal, so finishing has nothing left to send.
  EXPECT_EQ(terminal.written, "");
}

TEST_F(TerminalRendererTest, FinishPutsTheTerminalsColoursBack) {
  DisplayState d(25, 3, 1, &renderer, shift_jis());
  d.set_colour(12);
  d.print("x", false);
  terminal.written.clear();
  renderer.finish();
  EXPECT_EQ(terminal.written, "\x1b[0m");
}

TEST_F(TerminalRendererTest, ScrollingMovesOnlyTheWindow) {
  DisplayState d(25, 24, 1, &renderer, shift_jis());
  d.set_colour(3);
  d.print("x", true);
  // The literal is split before "D" because D is a hex digit and would otherwise become part of
  // the \x1b escape.
  EXPECT_EQ(terminal.written,
            "\x1b[24;1H\x1b[0;36mx\x1b[0m\x1b[1;24r\x1b[24;1H\x1b"
            "D\x1b[r\x1b[24;1H");
}

TEST_F(TerminalRendererTest, AFullRowShowsTheCursorOnColumnEighty) {
  DisplayState d(25, 2, 1, &renderer, shift_jis());
  d.print(std::string(80, 'x'), false);
  // Without the closing move the cursor's place after a full row would be up to the terminal.
  EXPECT_EQ(terminal.written,
            "\x1b[2;1H" + std::string(80, 'x') + "\x1b[2;80H");
}

TEST_F(TerminalRendererTest, ControlBytesNeverReachTheTerminal) {
  DisplayState d(25, 1, 1, &renderer, shift_jis());
  d.print(
      "a\x1b[31m\x07\x7f"
      "b",
      false);
  // ESC, BEL and DEL each become one question mark, so "[31m" arrives as ordinary text.
  EXPECT_EQ(terminal.written, "\x1b[1;1Ha?[31m??b");
}

TEST_F(TerminalRendererTest, DoubleByteCharactersInTheTerminalsEncoding) {
  DisplayState d(25, 1, 1, &renderer, shift_jis());
  d.print("\x82\xA0z", false);
  EXPECT_EQ(terminal.written, "\x1b[1;1H<82a0>z");
}

TEST_F(TerminalRendererTest, ACharacterTheTerminalCannotShowIsQuestionMarks) {
  terminal.glyphs = [](std::string_view) { return platform::Glyph{}; };
  DisplayState d(25, 1, 1, &renderer, shift_jis());
  d.print("\x82\xA0\x80z", false);
  // One question mark per byte keeps the columns right: two for the pair and one for 0x80.
  EXPECT_EQ(terminal.written, "\x1b[1;1H???z");
}

TEST_F(TerminalRendererTest, ANarrowerGlyphIsPlacedOnBlanksAndTheCursorAnew) {
  terminal.glyphs = [](std::string_view) {
    return platform::Glyph{"\xe2\x97\x8b", -1};  // a circle of unknown width
  };
  DisplayState d(25, 1, 1, &renderer, shift_jis());
  d.print("\x81\x9Bz", false);
  // Both columns are blanked first, then the glyph goes to column 1 and the cursor explicitly to
  // column 3.
  EXPECT_EQ(terminal.written, "\x1b[1;1H  \x1b[1;1H\xe2\x97\x8b\x1b[1;3Hz");
}

// Whoever had the terminal meanwhile moved its cursor and may have set its
// colours: the next character is placed and coloured anew, even where the
// renderer had left them as they are needed.
TEST_F(TerminalRendererTest, AfterTheTerminalMovedThePlaceAndColourAreSetAnew) {
  DisplayState d(25, 3, 1, &renderer, shift_jis());
  d.set_colour(3);
  d.print("ab", false);
  terminal.written.clear();
  d.follow_terminal(3, 3);
  d.print("c", false);
  EXPECT_EQ(terminal.written, "\x1b[3;3H\x1b[0;36mc");
  terminal.written.clear();
  d.follow_terminal(9, 1);
  d.place_cursor(3, 4);
  d.type("d");
  d.show_cursor();
  EXPECT_EQ(terminal.written, "\x1b[3;4H\x1b[0;36md");
}

TEST_F(TerminalRendererTest, BeepsRingTheTerminal) {
  DisplayState d(25, 1, 1, &renderer, shift_jis());
  d.write_console("\a");
  EXPECT_EQ(terminal.written, "\a\x1b[1;1H");
}

}  // namespace
}  // namespace kolmaker
