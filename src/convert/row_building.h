// The cells of one input line become one finished row of LaTeX text in the
// row table. The first row of two or more cells fixes the number of columns:
// shorter rows are filled up and longer ones are turned into comments.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "convert/cell_tokenizer.h"
#include "convert/conversion_state.h"

namespace kolmaker::convert {

// Appends cell_text as a cell that more cells follow.
void add_cell(ConversionState& state);
// Appends cell_text as the row's last cell.
void add_final_cell(ConversionState& state);
// Checks the columns, ends the row and moves on to the next slot.
void finish_row(ConversionState& state);

// The end of a row, " \\" and with rules the rule text and the column
// count. It is the same for every row of one column count, so it is made
// anew only when the count changes.
class RowEnd {
 public:
  std::string_view text(bool rules, int columns);

 private:
  std::string text_;
  int columns_ = -1;
  bool rules_ = false;
};

// The row those three steps make of a line's cells, on its bytes alone and
// without the text store, for a row whose room is known to be there: start
// is what the slot held, and the column count is fixed as finish_row fixes
// it. It is planned first, its length known, then written where it goes.
// The plan points into the cells and the row end it was made from.
struct RowPlan {
  std::string_view start;
  std::span<const CellSplitter::Cell> cells;
  bool too_many = false;
  int fillers = 0;
  std::string_view end;
  std::size_t length = 0;
};
RowPlan plan_row(std::string_view start,
                 std::span<const CellSplitter::Cell> cells,
                 int& reference_separators, bool rules, RowEnd& end);
// Writes the row planned to out, which has room for its length.
void write_row(const RowPlan& plan, char* out);

}  // namespace kolmaker::convert
