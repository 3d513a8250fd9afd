// The line being edited at the console, shown in place on the display from
// where the cursor stood when editing began. Each change re-writes the line
// from the first character that differs and blanks what the line no longer
// covers; moving right re-writes the characters passed over, moving left only
// places the cursor.
#pragma once

#include <string>

#include "services/display.h"

namespace kolmaker {

class LineView {
 public:
  explicit LineView(DisplayState& display);

  // The line as it now is, with its cursor (a byte position).
  void show(const std::string& line, int cursor);
  // The line is done: the cursor goes to the start of the next row.
  void finish();
  // The line again, whole, from where the display's cursor now stands: what
  // showed it before is no longer there.
  void redraw(const std::string& line, int cursor);

 private:
  struct Place {
    int row;
    int column;
  };
  // Where the display's cursor stands after the bytes before the position
  // are written (its column may be 81); drawn: where the character at the
  // position itself stands, once it has moved to the next row if it does
  // not fit. Rows count from the line's first row.
  Place layout(const std::string& line, int start_column, int position,
               bool drawn) const;
  // Cells from the start of the line's first row to that place.
  static int cells_to(Place place);
  void go_to(const std::string& line, int position, bool drawn);
  void write(const std::string& line, int from, int to);
  void follow_scrolling();

  DisplayState& display_;
  int start_row_;
  int start_column_;
  int scrolls_seen_;
  std::string shown_;
  int cursor_ = 0;
};

}  // namespace kolmaker
