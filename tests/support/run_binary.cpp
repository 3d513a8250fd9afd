/*
 * Runs the program as a child process with its standard streams on temporary files and gathers how
 * it ended and what it wrote. Starting returns at once with the process id and the paths, so a
 * test can act on the running program; finishing waits for it, reads the output back and removes
 * the files. Each started run should therefore be finished exactly once. The remaining helpers
 * join the two halves for the common cases.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/temp_folder.h"

namespace kolmaker::testing {
namespace {

// A run that takes longer is killed, so a program that hangs cannot hold up the tests for good.
constexpr auto kLongestRun = std::chrono::seconds(30);

std::string temporary_path(const char* stem) {
  std::string pattern = std::string("/tmp/kolmaker-") + stem + "-XXXXXX";
  // mkstemp creates the file and writes its name over the X's in place. Only the name is kept; the
  // child opens the file anew.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("no temporary file");
  close(fd);
  return pattern;
}

}  // namespace

long system_call_of(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  // The file starts with the number of the call the process is blocked in. For a running process
  // it holds a word instead, so the read fails and gives -1, as it does when the process is gone.
  return call >> number ? number : -1;
}

const char* kolmaker_binary() { return KOLMAKER_BINARY; }

std::string quoted_kolmaker_binary() {
  return std::string("'") + kolmaker_binary() + "'";
}

namespace {

// The locale every run has unless a test gives its own: the messages in
// the program's own Japanese, whatever the tester's locale is.
const std::vector<std::string> kFixedLocale = {
    "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LC_CTYPE=", "LANG=C.UTF-8"};

// The test's environment with the fixed locale and the entries given put
// over it.
std::vector<std::string> environment_with(
    const std::vector<std::string>& given) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    variables.emplace_back(*variable);
  }
  std::vector<std::string> entries = kFixedLocale;
  entries.insert(entries.end(), given.begin(), given.end());
  for (const std::string& entry : entries) {
    // The equals sign stays in the name, so "LANG=" removes "LANG=de_DE" but leaves "LANGUAGE=en"
    // alone. Entries given come after the fixed ones and replace them.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(variables, [&](const std::string& variable) {
      return variable.starts_with(name);
    });
    variables.push_back(entry);
  }
  return variables;
}

StartedRun start(const std::vector<std::string>& arguments,
                 const std::string& input, const StartOptions& options) {
  StartedRun run;
  run.in_path = temporary_path("in");
  run.out_path = temporary_path("out");
  run.err_path = temporary_path("err");
  std::ofstream(run.in_path, std::ios::binary) << input;

  // A wrapper's words come first, so its program is the one started and gets the binary's path and
  // the arguments as its own.
  std::vector<std::string> copies = options.wrapper;
  copies.push_back(kolmaker_binary());
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  // These arrays point into the strings of copies and variables, which must not change or go away
  // before execve. Building them ahead of the fork leaves the child nothing to allocate.
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment_with(options.environment);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string in_path =
      options.stdin_path.empty() ? run.in_path : options.stdin_path;
  const std::string out_path =
      options.stdout_path.empty() ? run.out_path : options.stdout_path;
  run.pid = fork();
  if (run.pid == 0) {
    // In a session of its own the child gets no interrupt typed at the tester's terminal, only
    // those a test sends.
    setsid();
    // The interrupt as the test asks, whatever the test was started with,
    // and a broken pipe as a shell leaves it.
    signal(SIGINT, options.interrupt_ignored ? SIG_IGN : SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, SIGINT);
    sigaddset(&unblocked, SIGPIPE);
    // Blocked and ignored signals both carry over an execve, so the mask has to be cleared as well
    // as the handling set.
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    // Comes before the files are opened, so relative stream paths in the options are taken from
    // this folder. Status 126 tells this failure from 127, a program that could not be started.
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
      _exit(126);
    }
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = options.stdout_fd >= 0
                        ? options.stdout_fd
                        : open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(run.err_path.c_str(), O_WRONLY | O_TRUNC);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // A spare copy of a pipe's write end would keep its reader from ever seeing the end of the
    // data.
    for (int fd : {in, out, err}) {
      if (fd > 2) close(fd);
    }
    // Closed only after dup2, which would otherwise fill the descriptor again.
    if (options.stdin_closed) close(0);
    if (options.stdout_closed) close(1);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return run;
}

// The bytes of the file, which is removed.
std::string read_back(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(file), {});
  unlink(path.c_str());
  return bytes;
}

}  // namespace

StartedRun start_kolmaker(const std::vector<std::string>& arguments,
                          const std::string& input,
                          const StartOptions& options) {
  return start(arguments, input, options);
}

RunResult finish_kolmaker(const StartedRun& run) {
  RunResult result;
  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  while (waitpid(run.pid, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(run.pid, SIGKILL);
      // Collects the killed child, so no zombie is left and the result shows SIGKILL as its
      // signal.
      waitpid(run.pid, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  // Read only once the child has ended. If the options sent standard output elsewhere, this file
  // was never written and output is empty.
  result.output = read_back(run.out_path);
  result.errors = read_back(run.err_path);
  unlink(run.in_path.c_str());
  return result;
}

RunResult run_kolmaker(const std::vector<std::string>& arguments,
                       const std::string& input, const char* stdout_path,
                       const std::string& directory) {
  StartOptions options;
  options.directory = directory;
  if (stdout_path != nullptr) options.stdout_path = stdout_path;
  return finish_kolmaker(start(arguments, input, options));
}

const char* way_name(Way way) {
  switch (way) {
    case Way::named:
      return "the file named";
    case Way::redirected:
      return "the file redirected on standard input";
    case Way::piped:
      return "a pipe on standard input";
  }
  return "";
}

RunResult run_filter(Way way, const std::vector<std::string>& options,
                     const std::string& table) {
  TempFolder folder;
  StartOptions start;
  start.directory = folder.path();
  std::vector<std::string> arguments = options;
  std::string input;
  switch (way) {
    case Way::named:
      folder.write("t.txt", table);
      arguments.push_back("t.txt");
      break;
    case Way::redirected:
      input = table;
      break;
    case Way::piped:
      input = table;
      // The shell takes the binary's path, the first word after the script, as $0 and the
      // arguments as $@. The pipeline's status is that of its last command, the program, not of
      // cat.
      start.wrapper = {"/bin/sh", "-c", "cat | \"$0\" \"$@\""};
      break;
  }
  // The result is complete before the folder is destroyed, so the table is there for the whole
  // run.
  return finish_kolmaker(start_kolmaker(arguments, input, start));
}

}  // namespace kolmaker::testing
