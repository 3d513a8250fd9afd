#include "services/conventions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/input_file.h"
#include "services/run.h"
#include "services/text_store.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"
#include "support/input_lines.h"

namespace kolmaker {
namespace {

using testing::failure_of;
using testing::next_line;

constexpr std::size_t kOldDiskRead = 512;
constexpr std::size_t kBlock = 64 * 1024;

TEST(ConventionsTest, ReadSizes) {
  struct Case {
    const char* name;
    const Conventions& rules;
    std::size_t disk;
    std::size_t device;
  };
  const std::vector<Case> cases = {
      {"classic", classic_conventions(), kBlock, 1},
      {"classic, any line ends", with_any_line_ends(classic_conventions()),
       kBlock, 1},
      {"Unix", unix_conventions(), kBlock, kBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rules.disk_read_size(), c.disk);
    EXPECT_EQ(c.rules.device_read_size(), c.device);
  }
}

// Other conventions with the disk reads of another size, as the classic
// ones were with 512 bytes.
class ReadInBlocksOf : public ConventionsOf {
 public:
  ReadInBlocksOf(const Conventions& base, std::size_t size)
      : ConventionsOf(base), size_(size) {}
  std::size_t disk_read_size() const override { return size_; }

 private:
  std::size_t size_;
};

// A disk file's bytes, at most `most` of them a read, with the size of each
// read asked for kept.
class DiskBytes : public platform::ByteSource {
 public:
  DiskBytes(const std::string& bytes, std::size_t most,
            std::vector<std::size_t>& asked)
      : bytes_(bytes), most_(most), asked_(asked) {}

  platform::Status read(std::span<char> buffer,
                        std::size_t& delivered) override {
    asked_.push_back(buffer.size());
    delivered = std::min({buffer.size(), bytes_.size() - at_, most_});
    std::memcpy(buffer.data(), bytes_.data() + at_, delivered);
    at_ += delivered;
    return platform::Status::done();
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  std::size_t most_;
  std::vector<std::size_t>& asked_;
};

// Everything reading a table's lines shows: each line, what the store holds
// with it, whether the file is at its end after it, and the failure at the
// end.
struct Read {
  int record = 0;
  std::vector<std::string> lines;
  std::vector<int> used;
  std::vector<bool> at_end;
  std::optional<Failure> last;
  std::vector<std::size_t> asked;
  bool operator==(const Read& other) const {
    return record == other.record && lines == other.lines &&
           used == other.used && at_end == other.at_end && last == other.last;
  }
};

Read read_all(const std::string& table, const Conventions& rules,
              std::size_t most_per_read) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  Read read;
  InputFile file(std::make_unique<DiskBytes>(table, most_per_read, read.asked),
                 InputFile::Source::disk, 12, rules, run.texts());
  read.record = run.texts().used();
  for (;;) {
    std::string line;
    read.last = failure_of([&] { line = next_line(file).bytes(); });
    if (read.last) break;
    read.lines.push_back(line);
    read.used.push_back(run.texts().used());
    read.at_end.push_back(file.at_end());
  }
  return read;
}

// Lines of filler that take exactly `bytes`, the last one without its end,
// so that what follows starts at that offset of the file.
std::string filler(std::size_t bytes) {
  std::string out;
  constexpr std::size_t kLine = 50;
  while (bytes - out.size() >= kLine) {
    out += std::string(kLine - 2, 'p') + "\r\n";
  }
  out.append(bytes - out.size(), 'q');
  return out;
}

// Every rule of a line, a 0x1A and a NUL, placed where a buffer of 512
// bytes and one of 64 KiB end, reads the same whatever the size of the
// reads.
TEST(ConventionsTest, TablesAcrossTheEdgesOfTheBuffersReadTheSame) {
  struct Case {
    std::string name;
    std::string table;
  };
  const std::string rows = [&] {
    std::string out;
    for (int i = 0; i < 14000; ++i) out += "a b\r\n";
    return out;
  }();
  std::vector<Case> cases = {
      {"rows across both edges", rows},
      {"rows with a 0x1A after them", rows + "\x1A" + "c d\r\n"},
      {"rows without a last line end", rows + "c d"},
  };
  for (const std::size_t edge : {kOldDiskRead, kBlock}) {
    for (const std::size_t before :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      const std::string head = filler(edge - before);
      const std::string at =
          " at " + std::to_string(edge) + "-" + std::to_string(before);
      const std::string more = "x y\r\n" + filler(300) + "\r\nz\r\n";
      cases.push_back(
          {"a return and its line feed" + at, head + "r\r\n" + more});
      cases.push_back({"a return and another byte" + at, head + "r\rs" + more});
      cases.push_back({"a return at the end of the file" + at, head + "r\r"});
      cases.push_back(
          {"a line feed inside a line" + at, head + "f\ng\r\n" + more});
      cases.push_back(
          {"a return after a line feed" + at, head + "f\n\rg\r\n" + more});
      cases.push_back({"a 0x1A" + at, head + "e\x1A" + "after\r\n"});
      cases.push_back({"a 0x1A after a return" + at, head + "e\r\x1A" + "x"});
      cases.push_back(
          {"a NUL" + at, head + std::string("n\0u\0\r\0\n", 7) + more});
      cases.push_back({"a line of 300 bytes" + at,
                       head + std::string(300, 'l') + "\r\n" + more});
      cases.push_back({"a line of 255 bytes" + at,
                       head + std::string(255, 'l') + "\r\n" + more});
      cases.push_back({"an empty line" + at, head + "\r\n\r\n" + more});
    }
  }
  // Comma-separated values end their lines at any line end.
  for (const Conventions* rules :
       {&classic_conventions(), &with_any_line_ends(classic_conventions())}) {
    SCOPED_TRACE(rules->input_line_ends() == InputLineEnds::any
                     ? "any line ends"
                     : "returns");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Read as_it_was =
          read_all(c.table, ReadInBlocksOf(*rules, kOldDiskRead), SIZE_MAX);
      ASSERT_FALSE(as_it_was.lines.empty());
      for (const std::size_t most :
           {SIZE_MAX, std::size_t{7}, std::size_t{1}}) {
        SCOPED_TRACE("at most " + std::to_string(most) + " bytes a read");
        const Read read = read_all(c.table, *rules, most);
        EXPECT_EQ(read, as_it_was);
        // A read asks for a whole block.
        EXPECT_EQ(read.asked.front(), kBlock);
      }
    }
  }
}

}  // namespace
}  // namespace kolmaker
