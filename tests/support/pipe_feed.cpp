/*
 * Makes a named pipe and holds its write end, with one polling loop serving both the wait for a
 * reader and the wait for an empty pipe. open_when_read has to succeed before any line is written,
 * and close_end gives the reader its end of file. They share fd_, which is -1 while no end is
 * open.
 */
#include "support/pipe_feed.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kolmaker::testing {
namespace {

constexpr auto kLongestWait = std::chrono::seconds(10);

template <typename Condition>
bool wait_for(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

PipeFeed::PipeFeed(std::string path) : path_(std::move(path)) {
  if (mkfifo(path_.c_str(), 0600) != 0) {
    throw std::runtime_error("no named pipe at " + path_);
  }
}

PipeFeed::~PipeFeed() { close_end(); }

bool PipeFeed::open_when_read() {
  // Opening for writing without blocking fails until there is a reader.
  return wait_for([&] {
    // O_NONBLOCK stays on the descriptor, so a line too big for the room left makes write_line
    // throw instead of hanging the test.
    fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
  });
}

void PipeFeed::write_line(const std::string& line) {
  if (write(fd_, line.data(), line.size()) !=
      static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("the pipe took less than the line");
  }
}

int PipeFeed::unread() const {
  int count = -1;
  if (ioctl(fd_, FIONREAD, &count) != 0) return -1;
  return count;
}

bool PipeFeed::wait_until_read() const {
  return wait_for([&] { return unread() == 0; });
}

void PipeFeed::close_end() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace kolmaker::testing
