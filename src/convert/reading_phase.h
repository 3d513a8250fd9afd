// The reading phase takes the table one line at a time, drops comment lines,
// cleans each row line and stores it as a finished row.
#pragma once

#include "convert/conversion_state.h"

namespace kolmaker::convert {

// In file mode the file named by line_text is opened as channel 3, read to
// its end and closed; in console mode lines are taken from the console up to
// an empty one.
void reading_phase(ConversionState& state);

// Splits one line read, already known to be a table row, into cells and
// stores the row.
void store_row(ConversionState& state);

// The two ways store_row builds a row, which must give the same row, state
// and room: at once on plain bytes, when the room is certainly there (false,
// with nothing changed, when it may not be), and operation by operation.
bool store_row_at_once(ConversionState& state);
void store_row_by_operations(ConversionState& state);

}  // namespace kolmaker::convert
