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

namespace kolmaker::testing {
namespace {

constexpr auto kLongestRun = std::chrono::seconds(30);

std::string temporary_path(const char* stem) {
  std::string pattern = std::string("/tmp/kolmaker-") + stem + "-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("no temporary file");
  close(fd);
  return pattern;
}

}  // namespace

const char* kolmaker_binary() { return KOLMAKER_BINARY; }

std::string quoted_kolmaker_binary() {
  return std::string("'") + kolmaker_binary() + "'";
}

namespace {

StartedRun start(const std::vector<std::string>& arguments,
                 const std::string& input, const char* stdout_path,
                 const StartOptions& options) {
  StartedRun run;
  run.in_path = temporary_path("in");
  run.out_path = temporary_path("out");
  std::ofstream(run.in_path, std::ios::binary) << input;

  std::vector<char*> argv;
  std::string program = kolmaker_binary();
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string in_path =
      options.stdin_path.empty() ? run.in_path : options.stdin_path;
  const std::string out_path = stdout_path ? stdout_path : run.out_path;
  run.pid = fork();
  if (run.pid == 0) {
    setsid();
    // The interrupt as the test asks, whatever the test was started with.
    signal(SIGINT, options.interrupt_ignored ? SIG_IGN : SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
      _exit(126);
    }
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int null = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return run;
}

}  // namespace

StartedRun start_kolmaker(const std::vector<std::string>& arguments,
                          const std::string& input,
                          const StartOptions& options) {
  return start(arguments, input, nullptr, options);
}

RunResult finish_kolmaker(const StartedRun& run) {
  RunResult result;
  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  while (waitpid(run.pid, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(run.pid, SIGKILL);
      waitpid(run.pid, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  std::ifstream out_file(run.out_path, std::ios::binary);
  result.output.assign(std::istreambuf_iterator<char>(out_file), {});
  unlink(run.in_path.c_str());
  unlink(run.out_path.c_str());
  return result;
}

RunResult run_kolmaker(const std::vector<std::string>& arguments,
                       const std::string& input, const char* stdout_path,
                       const std::string& directory) {
  StartOptions options;
  options.directory = directory;
  return finish_kolmaker(start(arguments, input, stdout_path, options));
}

}  // namespace kolmaker::testing
