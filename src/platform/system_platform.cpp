#include "platform/system_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/descriptors.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/keyboard_watcher.h"
#include "platform/signals.h"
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

  Status read_input(std::optional<char>& byte) override {
    if (!input_is_disk_) {
      input_is_disk_ = device_kind(STDIN_FILENO) == DeviceKind::disk;
    }
    byte.reset();
    for (;;) {
      // Only a pipe or a device can keep the program waiting; meanwhile
      // the break and pause keys work.
      if (!*input_is_disk_) wait_for_data(STDIN_FILENO);
      char read_byte;
      const ssize_t n = read(STDIN_FILENO, &read_byte, 1);
      if (n == 1) byte = read_byte;
      if (n >= 0) return Status::done();
      // A pipe handed over in non-blocking mode has nothing yet.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      // A standard input that was closed holds nothing.
      if (errno == EBADF) return Status::done();
      const int error = errno;
      return Status::failed(Operation::read, device_kind(STDIN_FILENO), error);
    }
  }

  Status write_output(std::string_view bytes) override {
    if (const int error = write_fully(STDOUT_FILENO, bytes); error != 0) {
      return Status::failed(Operation::write, device_kind(STDOUT_FILENO),
                            error);
    }
    return Status::done();
  }

  bool error_is_console() override { return is_console(STDERR_FILENO); }

  Status write_error(std::string_view bytes) override {
    if (const int error = write_fully(STDERR_FILENO, bytes); error != 0) {
      return Status::failed(Operation::write, device_kind(STDERR_FILENO),
                            error);
    }
    return Status::done();
  }

  Status open_input(OpenedFile& file) override {
    return open_standard_input(file);
  }

  Status close_output() override {
    const DeviceKind kind = device_kind(STDOUT_FILENO);
    if (close(STDOUT_FILENO) != 0 && errno != EINTR) {
      return Status::failed(Operation::close, kind, errno);
    }
    return Status::done();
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
    install_signal_handlers();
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

  std::optional<std::string> environment_variable(const char* name) override {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  bool locale_shows_japanese() override {
    return can_show_japanese(Encoder::locale_codeset());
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
