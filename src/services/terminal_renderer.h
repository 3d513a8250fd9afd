// Shows the display model on a terminal with ANSI escape sequences: cursor
// placement, the window's scrolling and the colours. Characters are shown in
// the terminal's own encoding; control bytes and bytes that stand for no
// character are shown as "?", so nothing from the data can steer the terminal.
#pragma once

#include <string>

#include "platform/platform.h"
#include "services/display.h"

namespace kolmaker {

// What shows the display on the terminal, chosen once for the run by what
// the terminal can do.
class Renderer : public DisplaySink {
 public:
  // At the end of a run: the terminal as it was found, colours and all.
  virtual void finish() = 0;
};

// How a character of the display shows on the terminal in its width of
// columns: question marks for a control byte, for a character the terminal
// cannot show and for one that would take more columns; a glyph narrower
// than the display's cells, or of a width the terminal does not tell, comes
// as it is.
platform::Glyph shown_glyph(platform::Terminal& terminal,
                            std::string_view character, int width,
                            Spelling spelling);

class TerminalRenderer : public Renderer {
 public:
  explicit TerminalRenderer(platform::Terminal& terminal)
      : terminal_(terminal) {}

  void put(int row, int column, std::string_view character, int width,
           int colour, Spelling spelling) override;
  void scroll_window(int window_rows) override;
  void beep() override;
  // Also hands what was drawn to the terminal, in one write.
  void show_cursor(int row, int column) override;
  void terminal_moved(int row, int column) override;

  // The terminal's own colours back.
  void finish() override;

  // The escape sequence that selects a colour of the display.
  static std::string colour_sequence(int colour);

 private:
  void move_to(int row, int column);
  void use_colour(int colour);
  void flush();

  platform::Terminal& terminal_;
  std::string pending_;
  // Where the terminal's cursor is known to stand; 0 when not known.
  int row_ = 0;
  int column_ = 0;
  // The colour the terminal is set to; 7 is its own, and kColourUnknown
  // none that is known.
  static constexpr int kColourUnknown = -1;
  int colour_ = 7;
};

}  // namespace kolmaker
