// One whole run of the program inside the process of a test or a fuzz
// target, on a fake platform: the phases in order as the program runs them,
// a failure reported as the program reports it, and the end of the run
// caught.
#pragma once

#include <cstdint>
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

// What a whole run of a table file wrote, and where the sources of parts of
// the file, read beside it, began.
struct TableRun {
  int status = -1;
  std::string document;
  std::vector<std::uint64_t> parts;
};
// A whole run without a terminal, by the arguments, of the table as a file
// named after them, on a machine with that many processors.
TableRun run_table_file(const std::string& table,
                        std::vector<std::string> arguments,
                        unsigned processors);

// Ends the process at once, as a crash, when a promise is broken: a fuzz
// target knows no other way to report one.
void require(bool promise, const char* what);

}  // namespace kolmaker::testing
