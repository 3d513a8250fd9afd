// Comma-separated values as spreadsheets export them: cells parted by a
// separator, and a cell in double quotes that may hold separators, blanks,
// line ends and "" for one quote. A row's lines are joined with a blank
// where a quoted cell runs over a line end.
#pragma once

#include <string_view>

#include "convert/row_cells.h"
#include "services/character_set.h"

namespace kolmaker::convert {

// Whether a quoted cell is still open at the end of the text, read from the
// start of a row, or from inside a quoted cell when open_at_start: the text
// is then the next line of that cell.
bool quote_open_at_end(std::string_view text, char separator,
                       const CharacterSet& set, bool open_at_start = false);

// Adds the cells of a row to cells. The blanks around a cell go; a quoted
// cell is the bytes between its quotes, "" made one quote, with what
// follows its closing quote up to the separator added to it, and the cell
// rules make the first byte of each cell, as they take quoted cells. A
// quote still open at the end of the row ends there. A quoted cell's bytes
// are the list's own; any other cell's lie in the row.
void split_csv_row(std::string_view row, char separator,
                   const CharacterSet& set, const CellRules& rules,
                   RowCells& cells);

}  // namespace kolmaker::convert
