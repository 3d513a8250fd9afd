// The table's cell syntax: cells are separated by blanks, a cell between
// double quotes may hold blanks, a leading "-" is a math minus and a leading
// "~" stands for an empty cell.
#pragma once

#include "convert/conversion_state.h"

namespace kolmaker::convert {

// Takes the next cell off the front of line_text into cell_text and leaves
// the rest trimmed. 1 while text is left for more cells, 0 after the last.
Int16 next_cell(ConversionState& state);

}  // namespace kolmaker::convert
