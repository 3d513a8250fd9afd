/*
 * Keeps a tree of folders and files in maps and serves it through the platform's file interface.
 * Adding a file or folder builds the tree from the root down; opening a file hands out a source
 * that borrows the stored bytes and writes its progress into the record kept for that path. The
 * sources hold references into the maps, so the MemoryFiles object must outlive them, and a file's
 * bytes must not be replaced while one is in use. Refusals are reported as errno values.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kolmaker::testing {
namespace {

// Reads a file's bytes as a disk file delivers them: as many as asked for,
// up to the most a read is to deliver.
class MemorySource : public platform::ByteSource {
 public:
  MemorySource(const std::string& bytes, MemoryFiles::Reading& reading,
               std::size_t most_per_read)
      : bytes_(bytes), reading_(reading), most_per_read_(most_per_read) {}

  platform::Status read(std::span<char> buffer,
                        std::size_t& delivered) override {
    // With 10 bytes stored, 8 delivered and a buffer of 4, the count is 2. The subtraction relies
    // on the bytes staying the same while the source reads them.
    const std::size_t count = std::min(
        {buffer.size(), bytes_.size() - reading_.delivered, most_per_read_});
    std::memcpy(buffer.data(), bytes_.data() + reading_.delivered, count);
    reading_.delivered += count;
    // The read that takes the last byte does not set this; the reader has to ask once more and get
    // nothing.
    if (count == 0) reading_.ended = true;
    delivered = count;
    return platform::Status::done();
  }
  bool can_read_again() const override { return true; }
  // Clears the count and the end but keeps the list of parts, which so covers every pass since the
  // file was opened.
  platform::Status read_again() override {
    reading_.delivered = 0;
    reading_.ended = false;
    return platform::Status::done();
  }
  std::optional<std::uint64_t> length() const override { return bytes_.size(); }
  platform::Status part_from(
      std::uint64_t from,
      std::unique_ptr<platform::ByteSource>& part) const override;

 private:
  const std::string& bytes_;
  MemoryFiles::Reading& reading_;
  std::size_t most_per_read_;
};

// The bytes of a file from an offset on, read beside the whole file.
class MemoryPart : public platform::ByteSource {
 public:
  MemoryPart(const std::string& bytes, std::size_t at,
             std::size_t most_per_read)
      : bytes_(bytes), at_(at), most_per_read_(most_per_read) {}

  platform::Status read(std::span<char> buffer,
                        std::size_t& delivered) override {
    const std::size_t count =
        std::min({buffer.size(), bytes_.size() - std::min(at_, bytes_.size()),
                  most_per_read_});
    std::memcpy(buffer.data(), bytes_.data() + at_, count);
    at_ += count;
    delivered = count;
    return platform::Status::done();
  }

 private:
  const std::string& bytes_;
  std::size_t at_;
  std::size_t most_per_read_;
};

// A const method can still add to the list, as reading_ is a reference. The part keeps a position
// of its own, so reading it leaves the whole file's count and end untouched.
platform::Status MemorySource::part_from(
    std::uint64_t from, std::unique_ptr<platform::ByteSource>& part) const {
  reading_.parts.push_back(from);
  part = std::make_unique<MemoryPart>(bytes_, from, most_per_read_);
  return platform::Status::done();
}

// "/a/b" gives "/a", and "/a" gives "/" where the substring would be empty. A path without a slash
// would be its own parent, and add_folder would never reach the root.
std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_of(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

void MemoryFiles::add_folder(const std::string& path) {
  if (path == "/" || folders_.count(path)) return;
  // Parents first: the recursion stops at a folder already held, at the latest the root, which is
  // there from the start.
  add_folder(parent_of(path));
  folders_[parent_of(path)].push_back(last_of(path));
  folders_[path];
}

void MemoryFiles::add_file(const std::string& path, std::string bytes) {
  add_folder(parent_of(path));
  // A path added again gets new bytes, but its name is not listed twice.
  if (!files_.count(path)) folders_[parent_of(path)].push_back(last_of(path));
  files_[path] = std::move(bytes);
}

platform::Status MemoryFiles::names_in(const std::string& folder,
                                       std::vector<std::string>& names) {
  const auto found = folders_.find(folder);
  if (found == folders_.end()) {
    return platform::Status::failed(platform::Operation::list,
                                    platform::DeviceKind::disk, ENOENT);
  }
  if (unlisted_.count(folder)) {
    return platform::Status::failed(platform::Operation::list,
                                    platform::DeviceKind::disk, EACCES);
  }
  names = found->second;
  return platform::Status::done();
}

platform::Status MemoryFiles::look_up(const std::string& path) {
  looked_up_.push_back(path);
  if (files_.count(path) || folders_.count(path)) {
    return platform::Status::done();
  }
  // With a file "/t", looking up "/t/x" gives ENOTDIR. Only the direct parent is asked about, so
  // "/t/x/y" gives ENOENT.
  const int error = files_.count(parent_of(path)) ? ENOTDIR : ENOENT;
  return platform::Status::failed(platform::Operation::open,
                                  platform::DeviceKind::disk, error);
}

platform::Status MemoryFiles::open_for_input(const std::string& path,
                                             platform::OpenedFile& file) {
  const auto refused = [](int error) {
    return platform::Status::failed(platform::Operation::open,
                                    platform::DeviceKind::disk, error);
  };
  if (folders_.count(path)) return refused(EISDIR);
  const auto found = files_.find(path);
  if (found == files_.end()) return refused(ENOENT);
  opened_.push_back(path);
  // Each opening starts the record over. References to a map's values stay valid as other paths
  // are added, so earlier sources keep theirs.
  Reading& reading = readings_[path] = Reading{};
  file = {std::make_unique<MemorySource>(found->second, reading, most_per_read),
          platform::DeviceKind::disk};
  return platform::Status::done();
}

platform::Status MemoryFiles::open_device(const std::string&,
                                          platform::OpenedFile&) {
  // No serial ports here.
  return platform::Status::failed(platform::Operation::open_device,
                                  platform::DeviceKind::character, ENODEV);
}

}  // namespace kolmaker::testing
