// The start phase: the two output channels opened, the command tail read, and
// then either the help screen shown (which ends the run) or the option
// /noline and the source of the table (a named file or the console) fixed.
#pragma once

#include <span>
#include <string>

#include "convert/conversion_state.h"

namespace kolmaker::convert {

// How the start phase leaves the run.
enum class StartEnd {
  // The table is read and written.
  go_on,
  // The help screen or the version was shown: the run ends normally.
  done,
  // The command line cannot be taken, and the user was told why: the run
  // ends with the usage status.
  usage,
};

// arguments: the program's arguments, without its own name.
StartEnd start_phase(ConversionState& state,
                     std::span<const std::string> arguments);

}  // namespace kolmaker::convert
