// The writing phase puts the stored rows into a centred tabular on standard
// output, with the lines a whole document needs left as comments, and ends
// the run.
#pragma once

#include "convert/conversion_state.h"

namespace kolmaker::convert {

[[noreturn]] void writing_phase(ConversionState& state);

}  // namespace kolmaker::convert
