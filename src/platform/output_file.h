// The file a document replaces only once it is whole: written as a new file
// in the same folder, which is put in the file's place by rename(2) when the
// run succeeds and removed at any other end, a signal's and a crash's too.
#pragma once

#include <string>

#include "platform/status.h"

namespace kolmaker::platform {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // Makes the new file for the path and gives its descriptor. A symbolic
  // link at the path is followed: the file it names is replaced, and the
  // link stays. The new file has the permission bits of the file it
  // replaces, or those the umask gives a new one. A path that names no
  // regular file (a device such as /dev/null, a pipe) is written as it
  // is, as nothing could take its place.
  Status open(const std::string& path, int& fd);
  // The document is whole and its descriptor closed: the new file takes the
  // path's place.
  Status keep();
  // Any other end: the new file goes, and the path stays as it was.
  void discard();

 private:
  // The file the document is for, its links followed, and the new one.
  std::string target_;
  std::string written_;
  bool replacing_ = false;
};

}  // namespace kolmaker::platform
