// The start phase: the two output channels opened, the command tail read, and
// then either the help screen shown (which ends the run) or the option
// /noline and the source of the table (a named file or the console) fixed.
#pragma once

#include <span>
#include <string>

#include "convert/conversion_state.h"

namespace kolmaker::convert {

// arguments: the program's arguments, without its own name.
void start_phase(ConversionState& state,
                 std::span<const std::string> arguments);

}  // namespace kolmaker::convert
