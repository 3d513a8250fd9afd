#include "platform/system_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/descriptors.h"
#include "platform/files.h"
#include "platform/keyboard_watcher.h"
#include "platform/terminal.h"

namespace kolmaker::platform {
namespace {

// The data space the program needs besides its code: the text store and
// its working room.
constexpr std::size_t kDataSpace = 64 * 1024;
constexpr long kPauseNanoseconds = 500'000'000;

// A standard handle is the console only when it is the controlling terminal.
bool is_console(int fd) { return is_controlling_terminal(fd); }

DeviceKind device_kind(int fd) {
  struct stat status {};
  if (fstat(fd, &status) == 0 &&
      (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))) {
    return DeviceKind::disk;
  }
  return DeviceKind::character;
}

class SystemStreams : public StandardStreams {
 public:
  bool input_is_console() override { return is_console(STDIN_FILENO); }
  bool output_is_console() override { return is_console(STDOUT_FILENO); }

  std::optional<char> read_input() override {
    if (!input_is_disk_) {
      input_is_disk_ = device_kind(STDIN_FILENO) == DeviceKind::disk;
    }
    for (;;) {
      // Only a pipe or a device can keep the program waiting; meanwhile
      // the break and pause keys work.
      if (!*input_is_disk_) wait_for_data(STDIN_FILENO);
      char byte;
      const ssize_t n = read(STDIN_FILENO, &byte, 1);
      if (n == 1) return byte;
      if (n == 0) return std::nullopt;
      // A pipe handed over in non-blocking mode has nothing yet.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      // A standard input that was closed holds nothing.
      if (errno == EBADF) return std::nullopt;
      translate_read_error(device_kind(STDIN_FILENO), errno);
    }
  }

  void write_output(std::string_view bytes) override {
    if (const int error = write_fully(STDOUT_FILENO, bytes); error != 0) {
      translate_device_error(device_kind(STDOUT_FILENO), error);
    }
  }

  void write_output_unchecked(std::string_view bytes) override {
    write_fully(STDOUT_FILENO, bytes);
  }

  void close_output() override {
    const DeviceKind kind = device_kind(STDOUT_FILENO);
    if (close(STDOUT_FILENO) != 0 && errno != EINTR) {
      translate_device_error(kind, errno);
    }
  }

 private:
  std::optional<bool> input_is_disk_;
};

// A standard handle that the caller closed is held by the null device, open
// for reading only: nothing the program opens later (its input file, the
// pipes of the key watcher) takes the handle's number and is written to or
// closed as standard output, and a write to the handle still fails.
void hold_closed_standard_handles() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Filled from 0 up, the free handle of the lowest number is this one;
    // should the system give another, it is moved there.
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

class SystemProcess : public Process {
 public:
  void prepare() override {
    hold_closed_standard_handles();
    // A reader that goes away is a failure to report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // A program in the background never stops for the terminal: it reads
    // the keyboard only in the foreground, holds back what it would show in
    // the background when the terminal asks for that, and can always put
    // back the settings it changed in the foreground.
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    restore_terminal_on_signals();
  }

  bool memory_suffices() override {
    void* volatile space = std::malloc(kDataSpace);
    const bool had = space != nullptr;
    std::free(space);
    return had;
  }

  void pause_briefly() override {
    timespec pause{0, kPauseNanoseconds};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }

  [[noreturn]] void exit(int status) override { std::_Exit(status); }
};

class SystemPlatform : public Platform {
 public:
  Terminal& terminal() override { return terminal_; }
  StandardStreams& streams() override { return streams_; }
  Process& process() override { return process_; }
  Files& files() override { return files_; }

 private:
  SystemTerminal terminal_;
  SystemStreams streams_;
  SystemProcess process_;
  SystemFiles files_;
};

}  // namespace

Platform& system_platform() {
  static SystemPlatform platform;
  return platform;
}

}  // namespace kolmaker::platform
