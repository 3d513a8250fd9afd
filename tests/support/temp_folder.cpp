#include "support/temp_folder.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace kolmaker::testing {

TempFolder::TempFolder() {
  // Lower-case letters only, so that no two folders of tests running side by
  // side differ in letter case alone: names typed to the program are found
  // without regard to it.
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> letter('a', 'z');
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "/tmp/kolmaker-test-";
    for (int i = 0; i < 8; ++i) name += static_cast<char>(letter(random));
    if (mkdir(name.c_str(), 0700) == 0) {
      path_ = name;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name,
                              const std::string& bytes) const {
  const std::filesystem::path file = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

std::string TempFolder::make_folder(const std::string& name) const {
  const std::filesystem::path folder = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace kolmaker::testing
