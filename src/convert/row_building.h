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
  std::string_view text(bool rules, int columns) {
    if (columns_ != columns || rules_ != rules) make(rules, columns);
    return text_;
  }

 private:
  void make(bool rules, int columns);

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

// The row of a line of printable ASCII with no quote, the most common kind,
// written straight to out in one pass over the line, byte for byte as
// plan_row and write_row write it from the line's cells. The cells are
// parted as the syntax parts them: by runs of blanks when the separator is
// a blank, else by each separator, with the blanks around a value dropped.
// Gives false, with out of no use, for any other line, for a row that does
// not fit in out, and for a row of more cells than the table's columns,
// whose mark only the whole plan puts before it; the column count is fixed
// as plan_row fixes it only when the row is written.
struct PlainRow {
  std::size_t length = 0;
  int separators = 0;
  // The last cell, whose bytes lie in the line.
  CellSplitter::Cell last;
  // Whether the line holds a byte of a LaTeX special at all.
  bool special_byte = false;
};
bool write_plain_row(std::string_view line, char separator,
                     int& reference_separators, bool rules, RowEnd& end,
                     std::span<char> out, PlainRow& row);

}  // namespace kolmaker::convert
