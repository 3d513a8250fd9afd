// One whole run of the program inside the process of a test or a fuzz
// target, on a fake platform: the phases in order as the program runs them,
// a failure reported as the program reports it, and the end of the run
// caught.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "support/fake_platform.h"

namespace kolmaker::testing {

struct WholeRun {
  int status = -1;
  std::unique_ptr<convert::ConversionState> state;
};

// The platform must be in use; it is left as the run left it.
WholeRun run_whole(const std::vector<std::string>& arguments);

// Ends the process at once, as a crash, when a promise is broken: a fuzz
// target knows no other way to report one.
void require(bool promise, const char* what);

}  // namespace kolmaker::testing
