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

// Standard input as the console's line editor reads it. A file is read
// ahead in blocks, and its offset is kept where every end of the run sets it
// back to, just after the last byte taken; a pipe or a device, which cannot
// be given anything back, is read a byte at a time.
class StandardInput {
 public:
  Status ahead(std::string_view& bytes) {
    if (begin_ < end_) {
      bytes = std::string_view(buffer_ + begin_, end_ - begin_);
      return Status::done();
    }
    bytes = {};
    if (kind_ == Kind::unknown) kind_ = kind_found();
    const Status read = kind_ == Kind::file ? read_block() : read_byte();
    if (read.ok()) bytes = std::string_view(buffer_, end_);
    return read;
  }

  void take(std::size_t count) {
    begin_ += count;
    // A plain store: a signal that ends the run now finds the offset the
    // bytes taken so far end at.
    if (kind_ == Kind::file)
      note_input_taken(block_offset_ + to_offset(begin_));
  }

  void hand_back() {
    if (kind_ != Kind::file) return;
    const off_t taken = block_offset_ + to_offset(begin_);
    if (begin_ < end_) lseek(STDIN_FILENO, taken, SEEK_SET);
    forget_input_offset();
    block_offset_ = taken;
    begin_ = end_ = 0;
  }

 private:
  enum class Kind { unknown, file, stream };

  // Large enough that a table comes in a read or two; only what a read
  // fills is ever touched.
  static constexpr std::size_t kBlockSize = 16 * 1024;

  static off_t to_offset(std::size_t count) {
    return static_cast<off_t>(count);
  }

  Kind kind_found() {
    if (device_kind(STDIN_FILENO) != DeviceKind::disk) return Kind::stream;
    // A file whose offset cannot be had is read as it delivers.
    block_offset_ = lseek(STDIN_FILENO, 0, SEEK_CUR);
    return block_offset_ < 0 ? Kind::stream : Kind::file;
  }

  Status read_block() {
    const off_t taken = block_offset_ + to_offset(end_);
    // Before the offset passes the bytes taken, the handlers that set it
    // back are in place.
    keep_input_offset(taken);
    begin_ = end_ = 0;
    block_offset_ = taken;
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (n >= 0) {
        end_ = static_cast<std::size_t>(n);
        return Status::done();
      }
      if (errno == EINTR) continue;
      return failed_read();
    }
  }

  Status read_byte() {
    begin_ = end_ = 0;
    for (;;) {
      // Only a pipe or a device can keep the program waiting; meanwhile the
      // break and pause keys work.
      const ssize_t n = read_watched(STDIN_FILENO, buffer_, 1);
      if (n >= 0) {
        end_ = static_cast<std::size_t>(n);
        return Status::done();
      }
      // A pipe handed over in non-blocking mode has nothing yet.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_for_data(STDIN_FILENO);
        continue;
      }
      return failed_read();
    }
  }

  static Status failed_read() {
    // A standard input that was closed holds nothing.
    if (errno == EBADF) return Status::done();
    const int error = errno;
    return Status::failed(Operation::read, device_kind(STDIN_FILENO), error);
  }

  Kind kind_ = Kind::unknown;
  // The file's offset of the buffer's first byte.
  off_t block_offset_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  char buffer_[kBlockSize];
};

class SystemStreams : public StandardStreams {
 public:
  // A standard handle stays what it was for the whole run.
  bool input_is_console() override {
    return known(input_console_, STDIN_FILENO);
  }
  bool output_is_console() override {
    return known(output_console_, STDOUT_FILENO);
  }

  Status input_ahead(std::string_view& bytes) override {
    return input_.ahead(bytes);
  }
  void take_input(std::size_t count) override { input_.take(count); }
  void hand_back_input() override { input_.hand_back(); }

  Status write_output(std::string_view bytes) override {
    if (const int error = write_fully(STDOUT_FILENO, bytes); error != 0) {
      return Status::failed(Operation::write, device_kind(STDOUT_FILENO),
                            error);
    }
    return Status::done();
  }

  Status write_output_pieces(
      std::span<const std::string_view> pieces) override {
    if (const int error = write_pieces_fully(STDOUT_FILENO, pieces);
        error != 0) {
      return Status::failed(Operation::write, device_kind(STDOUT_FILENO),
                            error);
    }
    return Status::done();
  }

  bool error_is_console() override {
    return known(error_console_, STDERR_FILENO);
  }

  Status write_error(std::string_view bytes) override {
    if (const int error = write_fully(STDERR_FILENO, bytes); error != 0) {
      return Status::failed(Operation::write, device_kind(STDERR_FILENO),
                            error);
    }
    return Status::done();
  }

  Status open_input(OpenedFile& file) override {
    // What was read ahead and not taken is read again through the file.
    input_.hand_back();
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
  static bool known(std::optional<bool>& answer, int fd) {
    if (!answer) answer = is_console(fd);
    return *answer;
  }

  std::optional<bool> input_console_;
  std::optional<bool> output_console_;
  std::optional<bool> error_console_;
  StandardInput input_;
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
