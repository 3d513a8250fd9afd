#include "platform/system_platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/descriptors.h"
#include "platform/encoding.h"
#include "platform/files.h"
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

}  // namespace

Status StandardInput::ahead(std::string_view& bytes) {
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

void StandardInput::take(std::size_t count) {
  begin_ += count;
  // A plain store: a signal that ends the run now finds the offset the
  // bytes taken so far end at.
  if (kind_ == Kind::file) note_input_taken(block_offset_ + to_offset(begin_));
}

void StandardInput::hand_back() {
  if (kind_ != Kind::file) return;
  const off_t taken = block_offset_ + to_offset(begin_);
  if (begin_ < end_) lseek(STDIN_FILENO, taken, SEEK_SET);
  forget_input_offset();
  block_offset_ = taken;
  begin_ = end_ = 0;
}

off_t StandardInput::to_offset(std::size_t count) {
  return static_cast<off_t>(count);
}

StandardInput::Kind StandardInput::kind_found() {
  if (device_kind(STDIN_FILENO) != DeviceKind::disk) return Kind::stream;
  // A file whose offset cannot be had is read as it delivers.
  block_offset_ = lseek(STDIN_FILENO, 0, SEEK_CUR);
  return block_offset_ < 0 ? Kind::stream : Kind::file;
}

Status StandardInput::read_block() {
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

Status StandardInput::read_byte() {
  begin_ = end_ = 0;
  for (;;) {
    // Only a pipe or a device can keep the program waiting; meanwhile the
    // break and pause keys work.
    const ssize_t n = waits_.read_watched(STDIN_FILENO, buffer_, 1);
    if (n >= 0) {
      end_ = static_cast<std::size_t>(n);
      return Status::done();
    }
    // A pipe handed over in non-blocking mode has nothing yet.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waits_.wait_for_data(STDIN_FILENO);
      continue;
    }
    return failed_read();
  }
}

Status StandardInput::failed_read() {
  // A standard input that was closed holds nothing.
  if (errno == EBADF) return Status::done();
  const int error = errno;
  return Status::failed(Operation::read, device_kind(STDIN_FILENO), error);
}

bool SystemStreams::input_is_console() {
  return known(input_console_, STDIN_FILENO);
}

bool SystemStreams::output_is_console() {
  return known(output_console_, STDOUT_FILENO);
}

Status SystemStreams::input_ahead(std::string_view& bytes) {
  return input_.ahead(bytes);
}

void SystemStreams::take_input(std::size_t count) { input_.take(count); }

void SystemStreams::hand_back_input() { input_.hand_back(); }

void SystemStreams::widen_output_pipe(std::size_t write_size) {
  // Writes of a whole block or more; a document of the old systems' size is
  // smaller.
  constexpr std::size_t kLargeWrite = 64 * 1024;
  constexpr int kPipeSize = 1024 * 1024;
  if (pipe_widened_ || write_size < kLargeWrite) return;
  pipe_widened_ = true;
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) {
    static_cast<void>(fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeSize));
  }
}

Status SystemStreams::write_output(std::string_view bytes) {
  widen_output_pipe(bytes.size());
  if (const int error = write_fully(STDOUT_FILENO, bytes); error != 0) {
    return Status::failed(Operation::write, device_kind(STDOUT_FILENO), error);
  }
  return Status::done();
}

Status SystemStreams::write_output_pieces(
    std::span<const std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  widen_output_pipe(size);
  if (const int error = write_pieces_fully(STDOUT_FILENO, pieces); error != 0) {
    return Status::failed(Operation::write, device_kind(STDOUT_FILENO), error);
  }
  return Status::done();
}

bool SystemStreams::error_is_console() {
  return known(error_console_, STDERR_FILENO);
}

Status SystemStreams::write_error(std::string_view bytes) {
  if (const int error = write_fully(STDERR_FILENO, bytes); error != 0) {
    return Status::failed(Operation::write, device_kind(STDERR_FILENO), error);
  }
  return Status::done();
}

Status SystemStreams::open_input(OpenedFile& file) {
  // What was read ahead and not taken is read again through the file.
  input_.hand_back();
  return open_standard_input(terminal_, terminal_, file);
}

Status SystemStreams::write_output_to(const std::string& path) {
  int fd = -1;
  if (const Status status = output_file_.open(path, fd); !status.ok()) {
    return status;
  }
  if (dup2(fd, STDOUT_FILENO) < 0) {
    const int error = errno;
    close(fd);
    output_file_.discard();
    return Status::failed(Operation::create, DeviceKind::disk, error);
  }
  close(fd);
  output_console_ = false;
  to_output_file_ = true;
  return Status::done();
}

Status SystemStreams::keep_output_file() { return output_file_.keep(); }

void SystemStreams::discard_output_file() { output_file_.discard(); }

Status SystemStreams::close_output() {
  const DeviceKind kind = device_kind(STDOUT_FILENO);
  // A file that is to replace another is on the disk before it does.
  if (to_output_file_ && fsync(STDOUT_FILENO) != 0 && errno != EINVAL) {
    return Status::failed(Operation::write, kind, errno);
  }
  if (close(STDOUT_FILENO) != 0 && errno != EINTR) {
    return Status::failed(Operation::close, kind, errno);
  }
  return Status::done();
}

bool SystemStreams::known(std::optional<bool>& answer, int fd) {
  if (!answer) answer = is_console(fd);
  return *answer;
}

void SystemProcess::prepare() {
  hold_closed_standard_handles();
  install_signal_handlers();
}

bool SystemProcess::memory_suffices() {
  void* volatile space = std::malloc(kDataSpace);
  const bool had = space != nullptr;
  std::free(space);
  return had;
}

void SystemProcess::pause_briefly() {
  timespec pause{0, kPauseNanoseconds};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

std::optional<std::string> SystemProcess::environment_variable(
    const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool SystemProcess::locale_shows_japanese() {
  return can_show_japanese(Encoder::locale_codeset());
}

unsigned SystemProcess::processors() {
  // The processors the process may run on, which a container or taskset
  // may make fewer than the machine's.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

namespace {

// What one thread of side_by_side runs.
struct SideWork {
  const std::function<void(std::size_t)>* work;
  std::size_t index;
};

void* run_side_work(void* side) {
  const auto* given = static_cast<const SideWork*>(side);
  (*given->work)(given->index);
  return nullptr;
}

// The work of a thread takes little of its stack: a small one leaves room
// in the address space for the data, under a limit on it too.
constexpr std::size_t kSideStack = 256 * 1024;
// The most threads side_by_side starts at once.
constexpr std::size_t kMostSideThreads = 16;

}  // namespace

void SystemProcess::side_by_side(std::size_t count,
                                 const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  // Nothing is allocated: the threads are kept here, and work beyond them
  // runs afterwards, as work no thread could be started for does.
  SideWork sides[kMostSideThreads];
  pthread_t threads[kMostSideThreads];
  bool started[kMostSideThreads] = {};
  const std::size_t on_threads = std::min(count - 1, kMostSideThreads);
  // The signals stay the program's thread's: each new thread starts with
  // them all held off, as they are while it is made.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attributes;
  const bool made = pthread_attr_init(&attributes) == 0;
  const bool sized =
      made && pthread_attr_setstacksize(&attributes, kSideStack) == 0;
  for (std::size_t t = 0; t < on_threads; ++t) {
    sides[t] = {&work, t + 1};
    started[t] = pthread_create(&threads[t], sized ? &attributes : nullptr,
                                run_side_work, &sides[t]) == 0;
  }
  if (made) pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  work(0);
  for (std::size_t t = 0; t < on_threads; ++t) {
    if (started[t]) pthread_join(threads[t], nullptr);
  }
  for (std::size_t t = 0; t < on_threads; ++t) {
    if (!started[t]) work(t + 1);
  }
  for (std::size_t i = on_threads + 1; i < count; ++i) work(i);
}

void SystemProcess::exit(int status) { std::_Exit(status); }

Terminal& SystemPlatform::terminal() { return terminal_; }

StandardStreams& SystemPlatform::streams() { return streams_; }

Process& SystemPlatform::process() { return process_; }

Files& SystemPlatform::files() { return files_; }

}  // namespace kolmaker::platform
