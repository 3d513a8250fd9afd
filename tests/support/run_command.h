// Runs a tool other than kolmaker (a TeX engine, a reader of its output) the
// way a user's shell would, in a folder of the test's, and keeps what it said.
#pragma once

#include <string>
#include <vector>

namespace kolmaker::testing {

struct CommandResult {
  std::string output;  // standard output and standard error, interleaved
  int status = -1;     // exit status, or -1 when ended by a signal
  int signal = 0;
};

// The full path of the program as the shell would find it on PATH, or ""
// when no folder of PATH holds it.
std::string find_on_path(const std::string& program);

// Runs the program (a full path) with the arguments in the folder, standard
// input from /dev/null. environment: NAME=VALUE entries that replace or add
// to the test's own environment.
CommandResult run_command(const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::string& directory,
                          const std::vector<std::string>& environment = {});

}  // namespace kolmaker::testing
