// The head of the document of a table of any size, found by reading the
// table once without writing it: the columns, fixed by the first row of two
// or more cells, and the letters chosen by the cells, which need every row.
// A long table file is read in parts side by side for the letters.
#pragma once

#include <cstddef>

#include "convert/conversion_state.h"
#include "convert/whole_lines.h"

namespace kolmaker::convert {

struct Head {
  // The column count, as separators; 0 where no row fixed it.
  int reference = 0;
  // 0 where the table has no row at all.
  std::size_t rows = 0;
};

// Reads the lines from where they stand, nothing of it told, until both are
// known, and leaves the cells' view of the columns in state.alignment.
Head find_head(ConversionState& state, WholeLines& lines);

}  // namespace kolmaker::convert
