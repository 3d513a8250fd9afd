// Input files on a POSIX file system: directories are listed so that names
// can be matched without regard to letter case, and an opened file is read
// with one system read per request.
#pragma once

#include "platform/platform.h"

namespace kolmaker::platform {

class SystemFiles : public Files {
 public:
  std::optional<std::string> current_directory() override;
  Status names_in(const std::string& directory,
                  std::vector<std::string>& names) override;
  Status look_up(const std::string& path) override;
  Status open_for_input(const std::string& path, OpenedFile& file) override;
  Status open_device(const std::string& path, OpenedFile& file) override;
};

// Standard input, read as a file opened for input is, on its own
// descriptor: standard input stays open when the source goes, and no new
// descriptor is needed.
Status open_standard_input(OpenedFile& file);

// The keys typed at the controlling terminal as the bytes of an input file,
// one per read, taken through the terminal's keyboard so that the break and
// pause keys keep working.
std::unique_ptr<ByteSource> keyboard_source();

}  // namespace kolmaker::platform
