#include "services/terminal_renderer.h"

#include <algorithm>

namespace kolmaker {
namespace {

constexpr int kPlainColour = 7;

// The display's colours by number, as ANSI foreground colours; white is the
// terminal's own text colour.
constexpr int kForeground[8] = {30, 34, 32, 36, 31, 35, 33, 39};

bool is_plain_ascii(std::string_view character) {
  return character.size() == 1 && character[0] >= 0x20 && character[0] < 0x7F;
}

}  // namespace

platform::Glyph shown_glyph(platform::Terminal& terminal,
                            std::string_view character, int width,
                            Spelling spelling) {
  platform::Glyph glyph;
  if (spelling == Spelling::utf8) {
    // The terminal's codeset has it or shows "?": the display counted the
    // columns.
    glyph = {terminal.locale_text(character), width};
  } else if (is_plain_ascii(character)) {
    glyph = {std::string(character), 1};
  } else if (character.size() == 1 &&
             (static_cast<unsigned char>(character[0]) < 0x20 ||
              character[0] == 0x7F)) {
    glyph = {};
  } else {
    glyph = terminal.glyph(character);
  }
  if (glyph.bytes.empty() || glyph.width == 0 || glyph.width > width) {
    glyph = {std::string(static_cast<std::size_t>(width), '?'), width};
  }
  return glyph;
}

std::string TerminalRenderer::colour_sequence(int colour) {
  // The leading 0 clears reverse and blink left by the colour before. Colour 12 is 8 + 4, so it
  // gives ESC[0;31;7m.
  std::string sequence = "\x1b[0";
  const int base = colour & 7;
  if (base != kPlainColour) {
    sequence += ';';
    sequence += std::to_string(kForeground[base]);
  }
  if ((colour & 8) != 0) sequence += ";7";
  if ((colour & 16) != 0) sequence += ";5";
  return sequence + "m";
}

void TerminalRenderer::move_to(int row, int column) {
  if (row == row_ && column == column_) return;
  pending_ += "\x1b[";
  pending_ += std::to_string(row);
  pending_ += ';';
  pending_ += std::to_string(column);
  pending_ += 'H';
  row_ = row;
  column_ = column;
}

void TerminalRenderer::use_colour(int colour) {
  if (colour == colour_) return;
  pending_ += colour_sequence(colour);
  colour_ = colour;
}

void TerminalRenderer::put(int row, int column, std::string_view character,
                           int width, int colour, Spelling spelling) {
  const platform::Glyph glyph =
      shown_glyph(terminal_, character, width, spelling);
  move_to(row, column);
  use_colour(colour);
  if (glyph.width != width) {
    // The terminal may give this character fewer columns than the display
    // does: blank the cells first, and place the cursor anew afterwards.
    pending_ += std::string(static_cast<std::size_t>(width), ' ');
    row_ = 0;
    move_to(row, column);
    pending_ += glyph.bytes;
    row_ = 0;
    return;
  }
  pending_ += glyph.bytes;
  column_ += width;
}

void TerminalRenderer::scroll_window(int window_rows) {
  // The row that comes in takes the terminal's own colours.
  use_colour(kPlainColour);
  // Scrolling is confined to rows 1 to window_rows, so a line feed on the last of them leaves the
  // rows below alone. Lifting the limits moves the cursor, hence the unknown row afterwards.
  const std::string bottom = std::to_string(window_rows);
  pending_ += "\x1b[1;";
  pending_ += bottom;
  pending_ += "r\x1b[";
  pending_ += bottom;
  pending_ +=
      ";1H\x1b"
      "D\x1b[r";
  row_ = 0;
}

void TerminalRenderer::beep() { pending_ += '\a'; }

void TerminalRenderer::terminal_moved(int, int) {
  // The place may only be guessed, where the terminal did not tell it: the
  // next character is placed there outright. A stop puts the terminal's own
  // colours back, but whoever had it meanwhile may have set others.
  row_ = 0;
  colour_ = kColourUnknown;
}

void TerminalRenderer::show_cursor(int row, int column) {
  // After a character in the last column, the column asked for may lie past the edge.
  move_to(row, std::min(column, DisplayState::kColumns));
  flush();
}

void TerminalRenderer::finish() {
  use_colour(kPlainColour);
  flush();
}

void TerminalRenderer::flush() {
  if (pending_.empty()) return;
  terminal_.write(pending_);
  pending_.clear();
}

}  // namespace kolmaker
