// Input files on a POSIX file system: directories are listed so that names
// can be matched without regard to letter case, and an opened file is read
// with one system read per request.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "platform/platform.h"

namespace kolmaker::platform {

// How a read of a pipe or a device waits for its data: while the keyboard
// is watched, the watcher's, so that the keyboard's requests are acted on
// meanwhile; else the system's own.
class DataWaits {
 public:
  virtual ~DataWaits() = default;
  // Waits until the descriptor can be read.
  virtual void wait_for_data(int fd) = 0;
  // One read of the descriptor, which may wait as long as the data takes;
  // what read gives, errno with it, never EINTR. No other system call is
  // made unless a request of the keyboard comes.
  virtual ssize_t read_watched(int fd, char* buffer, std::size_t size) = 0;
};

// The system's own waits, where no keyboard is watched.
DataWaits& unwatched_waits();

class SystemFiles : public Files {
 public:
  // keyboard: the controlling terminal, whose keys a file that names it is
  // read through; waits: how the reads of a pipe or a device wait.
  SystemFiles(Terminal& keyboard, DataWaits& waits)
      : keyboard_(keyboard), waits_(waits) {}

  std::optional<std::string> current_directory() override;
  Status names_in(const std::string& directory,
                  std::vector<std::string>& names) override;
  Status look_up(const std::string& path) override;
  Status open_for_input(const std::string& path, OpenedFile& file) override;
  Status open_device(const std::string& path, OpenedFile& file) override;

 private:
  Terminal& keyboard_;
  DataWaits& waits_;
};

// Standard input, read as a file opened for input is, on its own
// descriptor: standard input stays open when the source goes, and no new
// descriptor is needed. The controlling terminal is read through its
// keyboard, and a pipe or a device waits as waits has it.
Status open_standard_input(Terminal& keyboard, DataWaits& waits,
                           OpenedFile& file);

// The keys typed at the controlling terminal as the bytes of an input file,
// one per read, taken through the terminal's keyboard so that the break and
// pause keys keep working.
std::unique_ptr<ByteSource> keyboard_source(Terminal& keyboard);

}  // namespace kolmaker::platform
