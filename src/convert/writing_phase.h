// The writing phase puts the stored rows into a centred tabular on standard
// output, with the lines a whole document needs left as comments: what is
// left of the run is its normal end.
#pragma once

#include "convert/conversion_state.h"

namespace kolmaker::convert {

void writing_phase(ConversionState& state);

// The document's start, with the column line of that many columns, down to
// the rule above the first row: written first, or, for a table of any
// size, as soon as its columns are known.
void write_head(ConversionState& state, std::size_t columns);

}  // namespace kolmaker::convert
