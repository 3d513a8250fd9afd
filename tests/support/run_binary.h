// Runs the built kolmaker as a user's shell would: standard input from given
// bytes, standard output into a file, in a session of its own with no
// controlling terminal, so that nothing reaches the tester's screen.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kolmaker::testing {

struct RunResult {
  std::string output;  // every byte that reached standard output
  std::string errors;  // every byte that reached standard error
  int status = -1;     // exit status, or -1 when ended by a signal
  int signal = 0;
};

// stdout_path: where standard output goes instead of a file that is read
// back (such as /dev/full); directory: where the program runs.
RunResult run_kolmaker(const std::vector<std::string>& arguments,
                       const std::string& input = "",
                       const char* stdout_path = nullptr,
                       const std::string& directory = "");

// A run that is going on, for a test that acts on it meanwhile.
struct StartedRun {
  pid_t pid = -1;
  std::string in_path;
  std::string out_path;
  std::string err_path;
};

struct StartOptions {
  std::string directory;
  // Standard input from this path instead of a file of the input bytes.
  std::string stdin_path;
  // Started the way a shell starts a job in the background of a script.
  bool interrupt_ignored = false;
  // Standard output to this path (such as /dev/full) instead of a file
  // that is read back.
  std::string stdout_path;
  // Standard output on this descriptor of the test (the write end of a
  // pipe, say) instead of a file that is read back.
  int stdout_fd = -1;
  // Started with no standard input, or no standard output, at all.
  bool stdin_closed = false;
  bool stdout_closed = false;
  // A program that runs kolmaker (a tracer, a shell script that gets the
  // path of kolmaker as $0), with its arguments, ahead of kolmaker's path.
  std::vector<std::string> wrapper;
  // Variables (NAME=VALUE) set over the test's own environment, such as
  // the locale the run is to have; an empty VALUE counts as not set for
  // most programs. Without them a run has LANG=C.UTF-8 and no other locale
  // variable.
  std::vector<std::string> environment;
};

// Starts the program as run_kolmaker does, standard output and standard
// error into files; finish_kolmaker waits for its end and reads them.
StartedRun start_kolmaker(const std::vector<std::string>& arguments,
                          const std::string& input,
                          const StartOptions& options);
RunResult finish_kolmaker(const StartedRun& run);

// The number of the system call the process is held in, as the system
// tells it; -1 while it runs, or once it has gone.
long system_call_of(pid_t pid);

// The ways a filter is handed its table.
enum class Way { named, redirected, piped };
const char* way_name(Way way);

// Runs the program on the table, handed over the way given, in a folder of
// its own. A pipe is a real one: a shell's cat feeds it from the bytes.
RunResult run_filter(Way way, const std::vector<std::string>& options,
                     const std::string& table);

// The path of the built program.
const char* kolmaker_binary();
// The same, quoted for a shell script.
std::string quoted_kolmaker_binary();

}  // namespace kolmaker::testing
