/*
 * Finds a program on PATH and runs it to its end, gathering both of its output streams through one
 * pipe. run_command builds the argument and environment arrays, forks, reads until the pipe has no
 * writer left, and only then collects the exit status. A child that cannot be set up ends with
 * 126, and one whose exec fails with 127, so both reach the caller as ordinary statuses.
 */
#include "support/run_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace kolmaker::testing {
namespace {

bool is_program(const std::string& path) {
  struct stat info {};
  // A folder can pass the X_OK test too, as that permission means searching it, so only regular
  // files count.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// The test's environment with the given entries put over it.
std::vector<std::string> merged_environment(
    const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& o : overrides) {
      if (o.substr(0, o.find('=')) == name) replaced = true;
    }
    if (!replaced) merged.push_back(text);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

}  // namespace

std::string find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  const std::string folders = path;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing colon counts as an empty last entry: for "/bin:"
  // start becomes 5, the size, and "./" is tried before the loop ends.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry of PATH is the current folder. The path is appended
    // to piece by piece: gcc 12 warns wrongly about a literal copied into a
    // string.
    std::string candidate =
        end > start ? folders.substr(start, end - start) : std::string(1, '.');
    candidate += '/';
    candidate += program;
    if (is_program(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

CommandResult run_command(const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::string& directory,
                          const std::vector<std::string>& environment) {
  std::vector<std::string> argv_copies = {program};
  argv_copies.insert(argv_copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copies = merged_environment(environment);
  std::vector<char*> envp;
  for (std::string& e : env_copies) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipe_ends[2];
  // The exec closes both original ends in the child; the copies dup2 makes on 1 and 2 do not
  // inherit the flag and stay open.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("no process");
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(pipe_ends[1], 1);
    dup2(pipe_ends[1], 2);
    if (in > 2) close(in);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While this process held a write end, the read below would never see the end of the data.
  close(pipe_ends[1]);
  CommandResult result;
  char buffer[4096];
  // Reading comes before waitpid because a child that fills the pipe blocks until it is drained,
  // and would never exit.
  for (;;) {
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_ends[0]);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}

}  // namespace kolmaker::testing
