// Shows the display model on a terminal that cannot move its cursor: text,
// carriage returns, line ends and the bell, never an escape sequence nor a
// colour. The terminal's last line shows one row of the display, and its
// cursor goes back along that line by a carriage return and the row's text.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "services/terminal_renderer.h"

namespace kolmaker {

class PlainRenderer : public Renderer {
 public:
  // The terminal's cursor stands at the start of a line, which shows the
  // display's row start_row; rows: the whole display, as the model has it.
  PlainRenderer(platform::Terminal& terminal, int rows, int start_row);

  // Shown at once on the row the terminal's line shows; on any other row
  // kept until the cursor comes to it.
  void put(int row, int column, std::string_view character, int width,
           int colour, Spelling spelling) override;
  void scroll_window(int window_rows) override;
  void beep() override;
  // Also hands what was drawn to the terminal, in one write.
  void show_cursor(int row, int column) override;
  // The terminal's line, wherever the cursor was left on it, is gone back
  // along by a carriage return, and shows the row from now on.
  void terminal_moved(int row, int column) override;
  // Nothing to put back: no colour was ever changed.
  void finish() override;

 private:
  // One cell as the terminal was or would be given it: the bytes of the
  // character that starts there, blanks making up the display's width.
  struct Cell {
    std::string bytes;
    int width = 1;
    bool second_half = false;
  };

  Cell& cell(int row, int column);
  // The terminal's line goes to another row: a line of its own below, with
  // the row's text on it, since the terminal cannot go back up.
  void go_to_row(int row);
  void go_to_column(int column);
  // The text of the terminal's row from one column up to another.
  void write_cells(int from, int to);
  void flush();

  platform::Terminal& terminal_;
  int rows_;
  std::vector<Cell> cells_;
  std::string pending_;
  // The row the terminal's line shows, and the column of its cursor there.
  int row_;
  int column_ = 1;
};

}  // namespace kolmaker
