// A file system held in memory for the fuzz targets and the tests that run
// whole conversions: a tree of folders and files that a run looks names up
// in and reads from, and that remembers how much of each file was read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kolmaker::testing {

class MemoryFiles : public platform::Files {
 public:
  // How far a run read one file.
  struct Reading {
    std::size_t delivered = 0;
    // A read found nothing more.
    bool ended = false;
    // Where each source of a part of the file, read beside the whole,
    // began, in the order they were made.
    std::vector<std::uint64_t> parts;
  };

  std::string directory = "/";
  // The most bytes a read of a file delivers, however many it asks for: 1
  // makes every file trickle in as a slow device's bytes do.
  std::size_t most_per_read = SIZE_MAX;

  // Adds a file, and every folder above it; path is absolute.
  void add_file(const std::string& path, std::string bytes);
  void add_folder(const std::string& path);
  // The folder (added first) may still be searched by name, but no longer
  // listed, as one whose mode gives no read permission.
  void refuse_listing(const std::string& folder) { unlisted_.insert(folder); }

  // The files opened, in order, and how far each was read.
  const std::vector<std::string>& opened() const { return opened_; }
  const Reading& reading(const std::string& path) const {
    return readings_.at(path);
  }
  bool is_file(const std::string& path) const { return files_.count(path); }
  // The paths asked for by name alone, in order.
  const std::vector<std::string>& looked_up() const { return looked_up_; }

  std::optional<std::string> current_directory() override { return directory; }
  platform::Status names_in(const std::string& folder,
                            std::vector<std::string>& names) override;
  platform::Status look_up(const std::string& path) override;
  platform::Status open_for_input(const std::string& path,
                                  platform::OpenedFile& file) override;
  platform::Status open_device(const std::string& path,
                               platform::OpenedFile& file) override;

 private:
  std::map<std::string, std::string> files_;
  std::map<std::string, std::vector<std::string>> folders_{{"/", {}}};
  std::set<std::string> unlisted_;
  std::map<std::string, Reading> readings_;
  std::vector<std::string> opened_;
  std::vector<std::string> looked_up_;
};

}  // namespace kolmaker::testing
