// Fuzzes the command tail and the completion of the input file's name
// against a folder tree in memory: names in every letter case, long names
// with their short forms, Japanese names in Shift-JIS, names with blanks and
// dots, and folders at several depths. A NUL byte of the input separates the
// program's arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_files.h"
#include "fuzz/whole_run.h"
#include "support/fake_platform.h"

namespace kolmaker::fuzzing {
namespace {

const char kTable[] = "a b\r\nc d\r\n";

void add_tree(MemoryFiles& files) {
  files.directory = "/home/Kol";
  for (const char* path : {
           "/home/Kol/table.txt",
           "/home/Kol/Table.txt",
           "/home/Kol/TABLE.TXT",
           "/home/Kol/abcdefgh.ij",
           "/home/Kol/abcdefghij",
           "/home/Kol/long name.txt",
           "/home/Kol/a.b.c",
           "/home/Kol/x",
           "/home/Kol/sub/t.txt",
           "/home/Kol/sub/Deep/T.TXT",
           "/home/Kol/sub/deep/t.txt",
           "/home/Kol/\x95\x5C.txt",              // a name of "表"
           "/home/Kol/\x83\x5C\x94\x5C\x82\xA0",  // "ソ能あ"
           "/home/t.txt",
           "/t.txt",
       }) {
    files.add_file(path, kTable);
  }
  files.add_folder("/home/Kol/empty");
  files.add_folder("/home/Kol/dir.txt");
}

void complete(std::string_view input) {
  testing::FakePlatform platform;
  platform.terminal_fake.present = false;
  MemoryFiles files;
  add_tree(files);
  platform.other_files = &files;
  std::vector<std::string> arguments;
  for (std::size_t from = 0;;) {
    const std::size_t to = input.find('\0', from);
    arguments.emplace_back(input.substr(from, to - from));
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
  run_whole(arguments);
  for (const std::string& path : files.opened()) {
    require(files.is_file(path), "something other than a file opened");
  }
}

}  // namespace
}  // namespace kolmaker::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kolmaker::fuzzing::complete(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
