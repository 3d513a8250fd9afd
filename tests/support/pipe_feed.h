// The write end of a named pipe that the program reads as its table or its
// standard input, fed by the test a line at a time, so that a test can act
// on the program while it waits for more.
#pragma once

#include <string>

namespace kolmaker::testing {

class PipeFeed {
 public:
  // Makes the named pipe.
  explicit PipeFeed(std::string path);
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;
  ~PipeFeed();

  const std::string& path() const { return path_; }
  // Opens the pipe once the program has opened it for reading; false when
  // it did not within ten seconds.
  bool open_when_read();
  void write_line(const std::string& line);
  // Bytes in the pipe that the program has not read.
  int unread() const;
  // Waits until the program has read everything written; false when it did
  // not within ten seconds.
  bool wait_until_read() const;
  // The end of the data, for the program.
  void close_end();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace kolmaker::testing
