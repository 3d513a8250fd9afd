// Input files on a POSIX file system: directories are listed so that names
// can be matched without regard to letter case, and an opened file is read
// with one system read per request.
#pragma once

#include "platform/platform.h"

namespace kolmaker::platform {

class SystemFiles : public Files {
 public:
  std::optional<std::string> current_directory() override;
  std::optional<std::vector<std::string>> names_in(
      const std::string& directory) override;
  OpenedFile open_for_input(const std::string& path) override;
  OpenedFile open_device(const std::string& path) override;
};

}  // namespace kolmaker::platform
