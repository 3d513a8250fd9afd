#include "platform/descriptors.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace kolmaker::platform {

int write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

void write_note(int fd, char note) {
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, &note, 1);
  }
}

bool is_controlling_terminal(int fd) {
  return isatty(fd) == 1 && tcgetsid(fd) == getsid(0);
}

}  // namespace kolmaker::platform
