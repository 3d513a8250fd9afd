// The row of a line built the long way, one statement at a time on texts in
// the text store, as the table's own syntax describes it: each statement
// takes and gives back the room its texts need, and marks its place. The
// row pipeline must store every row as these statements would, with the
// same bytes, the same room and the same failure at the same place.
#pragma once

#include "convert/conversion_state.h"
#include "services/int16.h"

namespace kolmaker::testing {

// Takes the next cell off the front of line_text into cell_text and leaves
// the rest trimmed. 1 while text is left for more cells, 0 after the last.
Int16 next_cell(convert::ConversionState& state);
// Appends cell_text to the row as a cell that more cells follow.
void add_cell(convert::ConversionState& state);
// Appends cell_text as the row's last cell.
void add_final_cell(convert::ConversionState& state);
// Checks the columns, ends the row and moves on to the next slot.
void finish_row(convert::ConversionState& state);

// The row of the line in line_text, built by those statements into its slot
// of the row table, a text of its own.
void store_row_by_operations(convert::ConversionState& state);

}  // namespace kolmaker::testing
