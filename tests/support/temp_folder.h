// A fresh folder for a test's files, removed with everything in it when the
// test ends.
#pragma once

#include <string>

namespace kolmaker::testing {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  // Writes the file (folders on the way are made) and gives its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  std::string make_folder(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace kolmaker::testing
