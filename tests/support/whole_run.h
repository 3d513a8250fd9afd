// One whole run of the program inside the process of a test or a fuzz
// target, on a fake platform: the phases in order as the program runs them,
// a failure reported as the program reports it, and the end of the run
// caught.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "services/run.h"
#include "support/fake_platform.h"

namespace kolmaker::testing {

struct WholeRun {
  int status = -1;
  // The run, and the conversion's state that is part of it.
  std::unique_ptr<Run> run;
  std::unique_ptr<convert::ConversionState> state;
};

// A fresh run on the platform, which is left as the run left it.
WholeRun run_whole(platform::Platform& os,
                   const std::vector<std::string>& arguments);

// Ends the process at once, as a crash, when a promise is broken: a fuzz
// target knows no other way to report one.
void require(bool promise, const char* what);

}  // namespace kolmaker::testing
