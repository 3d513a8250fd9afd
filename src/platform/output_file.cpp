#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/signals.h"

namespace kolmaker::platform {
namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMostLinks = 40;

Status failed(int error) {
  return Status::failed(Operation::create, DeviceKind::disk, error);
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string last_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with every symbolic link at its end followed; a link that names
// nothing yet gives the path a new file is made at.
Status followed(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0;; ++links) {
    struct stat found {};
    if (lstat(target.c_str(), &found) != 0) {
      return errno == ENOENT ? Status::done() : failed(errno);
    }
    if (!S_ISLNK(found.st_mode)) return Status::done();
    if (links == kMostLinks) return failed(ELOOP);
    char link[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
    if (length < 0) return failed(errno);
    const std::string named(link, static_cast<std::size_t>(length));
    target = named.starts_with('/') ? named : folder_of(target) + "/" + named;
  }
}

mode_t new_file_mode() {
  // The umask can only be read by setting it; the program has one thread
  // here.
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

Status OutputFile::open(const std::string& path, int& fd) {
  if (const Status status = followed(path, target_); !status.ok()) {
    return status;
  }
  struct stat found {};
  const bool exists = stat(target_.c_str(), &found) == 0;
  if (exists && S_ISDIR(found.st_mode)) return failed(EISDIR);
  if (exists && !S_ISREG(found.st_mode)) {
    fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd < 0 ? failed(errno) : Status::done();
  }
  // Hidden, and named for the file it is to become.
  std::string name = folder_of(target_) + "/." + last_name_of(target_);
  name += ".kolmaker-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return failed(errno);
  written_ = std::move(name);
  replacing_ = true;
  arm_restoring_handlers();
  note_output_file(written_.c_str());
  const mode_t mode =
      exists ? static_cast<mode_t>(found.st_mode & 07777) : new_file_mode();
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    fd = -1;
    discard();
    return failed(error);
  }
  return Status::done();
}

Status OutputFile::keep() {
  if (!replacing_) return Status::done();
  if (rename(written_.c_str(), target_.c_str()) != 0) return failed(errno);
  note_output_file(nullptr);
  replacing_ = false;
  return Status::done();
}

void OutputFile::discard() {
  if (!replacing_) return;
  note_output_file(nullptr);
  unlink(written_.c_str());
  replacing_ = false;
}

}  // namespace kolmaker::platform
