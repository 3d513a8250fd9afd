// The reading phase takes the table one line at a time, drops comment lines,
// and stores each row line as a finished row; a table of any size has each
// row handed on to standard output as soon as it is finished.
#pragma once

#include <cstdint>

#include "convert/conversion_state.h"

namespace kolmaker::convert {

// The table's line source is opened, read to the end of the table and
// closed.
void reading_phase(ConversionState& state);

// The statements of the reading phase that a row line makes whichever way it
// is read, and that a failure report names: its test for a comment, and the
// storing of its row.
inline constexpr std::uint16_t kTestStatement = 0x0012;
inline constexpr std::uint16_t kStoreStatement = 0x0021;

}  // namespace kolmaker::convert
