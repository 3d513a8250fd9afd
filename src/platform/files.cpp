#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptors.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace kolmaker::platform {
namespace {

// Whether a source's descriptor is its own, closed when the source goes, or
// standard input's, which stays open for the rest of the run.
enum class Ownership { owned, borrowed };

class DescriptorSource : public ByteSource {
 public:
  DescriptorSource(int fd, DeviceKind kind, Ownership ownership,
                   DataWaits& waits)
      : fd_(fd), kind_(kind), ownership_(ownership), waits_(waits) {
    // A terminal or serial line is read raw: every byte as it comes, RETURN
    // as a carriage return, nothing echoed back; the keys that send signals
    // still work. A disk file is none.
    if (kind_ == DeviceKind::character && isatty(fd_) &&
        tcgetattr(fd_, &found_) == 0) {
      const struct termios raw =
          key_settings(found_, /*with_signals=*/true, /*minimum_bytes=*/1);
      keep_device_settings(fd_, &found_);
      changed_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
      if (!changed_) keep_device_settings(-1, nullptr);
    }
  }
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;
  ~DescriptorSource() override {
    if (changed_) {
      tcsetattr(fd_, TCSANOW, &found_);
      keep_device_settings(-1, nullptr);
    }
    if (ownership_ == Ownership::owned) close(fd_);
  }

  Status read(std::span<char> buffer, std::size_t& delivered) override {
    delivered = 0;
    for (;;) {
      // A pipe or a device can keep the program waiting; meanwhile the
      // break and pause keys work.
      if (kind_ == DeviceKind::character) waits_.wait_for_data(fd_);
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) {
        delivered = static_cast<std::size_t>(n);
        read_so_far_ += n;
        return Status::done();
      }
      // Opened without waiting for a writer or a carrier: nothing yet.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return Status::failed(Operation::read, kind_, errno);
    }
  }

  // A file and a block device keep their bytes; each read moved the
  // offset on by what it delivered.
  bool can_read_again() const override { return kind_ == DeviceKind::disk; }
  Status read_again() override {
    if (lseek(fd_, -read_so_far_, SEEK_CUR) < 0) {
      return Status::failed(Operation::read, kind_, errno);
    }
    read_so_far_ = 0;
    return Status::done();
  }
  std::optional<std::uint64_t> length() const override {
    struct stat status {};
    const off_t begun = began();
    if (kind_ != DeviceKind::disk || begun < 0 || fstat(fd_, &status) != 0 ||
        !S_ISREG(status.st_mode) || status.st_size < begun) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size - begun);
  }
  Status part_from(std::uint64_t from,
                   std::unique_ptr<ByteSource>& part) const override;

 private:
  int fd_;
  DeviceKind kind_;
  Ownership ownership_;
  DataWaits& waits_;
  // The bytes read since the source was opened, or read again: a
  // redirected standard input may have been read from before the run
  // began, and is read again from where it stood.
  off_t read_so_far_ = 0;
  struct termios found_ {};
  bool changed_ = false;

  // Where in the file the source began; -1 where the system cannot say.
  off_t began() const {
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? -1 : at - read_so_far_;
  }
};

// The bytes of a file from an offset on, read by offset, so that the
// descriptor's own offset, which the whole file is read by, stays where it
// is. The descriptor is the whole file's source's, which outlives it.
class PartSource : public ByteSource {
 public:
  PartSource(int fd, off_t at) : fd_(fd), at_(at) {}

  Status read(std::span<char> buffer, std::size_t& delivered) override {
    delivered = 0;
    for (;;) {
      const ssize_t n = pread(fd_, buffer.data(), buffer.size(), at_);
      if (n >= 0) {
        delivered = static_cast<std::size_t>(n);
        at_ += n;
        return Status::done();
      }
      if (errno != EINTR) {
        return Status::failed(Operation::read, DeviceKind::disk, errno);
      }
    }
  }

 private:
  int fd_;
  off_t at_;
};

Status DescriptorSource::part_from(std::uint64_t from,
                                   std::unique_ptr<ByteSource>& part) const {
  part.reset();
  if (kind_ != DeviceKind::disk) {
    return Status::failed(Operation::read, kind_, ESPIPE);
  }
  const off_t begun = began();
  if (begun < 0) return Status::failed(Operation::read, kind_, errno);
  part = std::make_unique<PartSource>(fd_, begun + static_cast<off_t>(from));
  return Status::done();
}

class KeyboardSource : public ByteSource {
 public:
  explicit KeyboardSource(Terminal& keyboard) : keyboard_(keyboard) {}

  Status read(std::span<char> buffer, std::size_t& delivered) override {
    delivered = 0;
    const std::optional<char> key = keyboard_.read_key();
    if (key && !buffer.empty()) {
      buffer[0] = *key;
      delivered = 1;
    }
    return Status::done();
  }

 private:
  Terminal& keyboard_;
};

// The controlling terminal, under whatever name, is read through its
// keyboard: two readers of one terminal would take each other's keys.
OpenedFile device_opened(int fd, Ownership ownership, Terminal& keyboard,
                         DataWaits& waits) {
  if (is_controlling_terminal(fd)) {
    if (ownership == Ownership::owned) close(fd);
    return {keyboard_source(keyboard), DeviceKind::character};
  }
  return {std::make_unique<DescriptorSource>(fd, DeviceKind::character,
                                             ownership, waits),
          DeviceKind::character};
}

}  // namespace

Status open_standard_input(Terminal& keyboard, DataWaits& waits,
                           OpenedFile& file) {
  // Read on its own descriptor, which the run has whatever its limit of
  // open files: a copy of it may be more than the limit allows.
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) == 0 &&
      (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))) {
    file = {std::make_unique<DescriptorSource>(STDIN_FILENO, DeviceKind::disk,
                                               Ownership::borrowed, waits),
            DeviceKind::disk};
  } else {
    file = device_opened(STDIN_FILENO, Ownership::borrowed, keyboard, waits);
  }
  return Status::done();
}

std::unique_ptr<ByteSource> keyboard_source(Terminal& keyboard) {
  return std::make_unique<KeyboardSource>(keyboard);
}

std::optional<std::string> SystemFiles::current_directory() {
  std::string path(256, '\0');
  for (;;) {
    if (getcwd(path.data(), path.size()) != nullptr) {
      path.resize(path.find('\0'));
      return path;
    }
    if (errno != ERANGE) return std::nullopt;
    path.resize(path.size() * 2);
  }
}

Status SystemFiles::names_in(const std::string& directory,
                             std::vector<std::string>& names) {
  names.clear();
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) {
    return Status::failed(Operation::list, DeviceKind::disk, errno);
  }
  for (;;) {
    // The end of the listing and a failed read both come as no entry; only
    // errno tells them apart.
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  closedir(listing);
  if (error != 0) {
    names.clear();
    return Status::failed(Operation::read, DeviceKind::disk, error);
  }
  return Status::done();
}

Status SystemFiles::look_up(const std::string& path) {
  // The entry itself, a link that leads nowhere included, as a listing
  // would show it.
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    return Status::failed(Operation::open, DeviceKind::disk, errno);
  }
  return Status::done();
}

Status SystemFiles::open_for_input(const std::string& path, OpenedFile& file) {
  const auto refused = [](int error) {
    return Status::failed(Operation::open, DeviceKind::disk, error);
  };
  // A named pipe would hold the open until a writer comes, where no key
  // could break it; the reads wait for the data instead.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refused(errno);
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return refused(error);
  }
  // A directory opens for reading on this system, but holds no lines.
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    return refused(EISDIR);
  }
  // Only files and block devices keep their bytes; anything else delivers
  // them as they come.
  if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) {
    file = device_opened(fd, Ownership::owned, keyboard_, waits_);
  } else {
    file = {std::make_unique<DescriptorSource>(fd, DeviceKind::disk,
                                               Ownership::owned, waits_),
            DeviceKind::disk};
  }
  return Status::done();
}

Status SystemFiles::open_device(const std::string& path, OpenedFile& file) {
  // A serial line would hold the open until its carrier comes; the reads
  // wait for the data instead.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return Status::failed(Operation::open_device, DeviceKind::character, errno);
  }
  file = device_opened(fd, Ownership::owned, keyboard_, waits_);
  return Status::done();
}

}  // namespace kolmaker::platform
