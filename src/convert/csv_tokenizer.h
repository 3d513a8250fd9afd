// Comma-separated values as spreadsheets export them: cells parted by a
// separator, and a cell in double quotes that may hold separators, blanks,
// line ends and "" for one quote. A row's lines are joined with a blank
// where a quoted cell runs over a line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_tokenizer.h"
#include "services/character_set.h"

namespace kolmaker::convert {

// Whether a quoted cell is still open at the end of the text, read from the
// start of a row, or from inside a quoted cell when open_at_start: the text
// is then the next line of that cell.
bool quote_open_at_end(std::string_view text, char separator,
                       const CharacterSet& set, bool open_at_start = false);

// Appends the cells of a row to cells. The blanks around a cell go; an
// unquoted cell's leading "-" and "~" are the minus and the empty cell, as
// in the table's own syntax, and a quoted cell is taken as typed, with what
// follows its closing quote up to the separator added to it. A quote still
// open at the end of the row ends there. A cell's bytes lie in the row, or
// in `unquoted`, which is made afresh and never outgrows the row, so the
// cells stay valid while both live.
void split_csv_row(std::string_view row, char separator,
                   const CharacterSet& set,
                   std::vector<CellSplitter::Cell>& cells,
                   std::string& unquoted);

}  // namespace kolmaker::convert
