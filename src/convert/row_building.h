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

// The row those three steps make of a line's cells, on its bytes alone and
// without the text store, for a row whose room is known to be there: start
// is what the slot held, and the column count is fixed as finish_row fixes
// it. It is planned first, its length known, then written where it goes.
struct RowPlan {
  std::string_view start;
  std::span<const CellSplitter::Cell> cells;
  bool too_many = false;
  int fillers = 0;
  // The end of the row, with rules the rule text and the column count; it
  // is good until the next row is planned.
  std::string_view end;
  std::size_t length = 0;
};
RowPlan plan_row(std::string_view start,
                 std::span<const CellSplitter::Cell> cells,
                 int& reference_separators, bool rules);
// Writes the row planned to out, which has room for its length.
void write_row(const RowPlan& plan, char* out);

}  // namespace kolmaker::convert
