/*
 * Writes bytes to file descriptors until they are out or an error stops it, and tells whether a
 * descriptor is the controlling terminal. Several pieces go out in one system call where possible,
 * with write_fully finishing what is left.
 */
#include "platform/descriptors.h"

#include <poll.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
      // Waits without a time limit; the write tried next shows whether the descriptor is ready or
      // failed.
      poll(&p, 1, -1);
    } else {
      // A write that takes nothing sets no errno, so EIO is returned and the loop can't spin.
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

int write_pieces_fully(int fd, std::span<const std::string_view> pieces) {
  // The system takes so many pieces in one write at most.
  constexpr std::size_t kMostPieces = 16;
  while (!pieces.empty()) {
    iovec vectors[kMostPieces];
    std::size_t count = 0;
    std::size_t total = 0;
    for (; count < pieces.size() && count < kMostPieces; ++count) {
      vectors[count].iov_base = const_cast<char*>(pieces[count].data());
      vectors[count].iov_len = pieces[count].size();
      total += pieces[count].size();
    }
    const ssize_t n = ::writev(fd, vectors, static_cast<int>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || static_cast<std::size_t>(n) != total) {
      // A short or refused write is finished piece by piece, as any write.
      std::size_t written = n < 0 ? 0 : static_cast<std::size_t>(n);
      for (std::size_t i = 0; i < count; ++i) {
        std::string_view piece = pieces[i];
        // With pieces of 4 and 6 bytes and 5 written, the first is skipped whole and the second
        // goes on after its first byte.
        const std::size_t done = std::min(written, piece.size());
        written -= done;
        piece.remove_prefix(done);
        if (const int error = write_fully(fd, piece); error != 0) return error;
      }
    }
    pieces = pieces.subspan(count);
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
