// The writing phase puts the stored rows into a centred tabular on standard
// output, with the lines a whole document needs left as comments: what is
// left of the run is its normal end.
#pragma once

#include "convert/conversion_state.h"

namespace kolmaker::convert {

void writing_phase(ConversionState& state);

}  // namespace kolmaker::convert
