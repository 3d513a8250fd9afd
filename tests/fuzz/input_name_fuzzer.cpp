// Fuzzes the command tail and the completion of the input file's name
// against a folder tree in memory: names in every letter case, long names
// with their short forms, Japanese names in Shift-JIS, names with blanks and
// dots, and folders at several depths. A NUL byte of the input separates the
// program's arguments. A tail that names a file by plain components must
// open the very file the lookup rules choose.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"
#include "support/memory_files.h"
#include "support/whole_run.h"

namespace kolmaker::fuzzing {
namespace {

using testing::MemoryFiles;
using testing::require;
using testing::run_whole;
using testing::WholeRun;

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

std::string capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The components of a tail that names a file below the current folder by
// plain names of up to eight letters, digits or underscores, a dot and three,
// after the option /noline: names that no rule refuses, shortens or takes
// for a device. Nothing for any other tail.
std::optional<std::vector<std::string>> plain_components(
    const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    tail += (tail.empty() ? "" : " ") + argument;
  }
  // Well inside the room the store has for the tail.
  if (tail.size() > 255) return std::nullopt;
  tail = capitals(tail);
  const std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  tail.erase(0, start);
  if (tail.starts_with("/NOLINE")) tail.erase(0, 7);
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  tail.erase(tail.find_last_not_of(' ') + 1);
  static const std::regex component("[A-Z0-9_]{1,8}(\\.[A-Z0-9_]{1,3})?");
  std::vector<std::string> components;
  for (std::size_t from = 0;;) {
    const std::size_t to = tail.find_first_of("\\/", from);
    const std::string name = tail.substr(from, to - from);
    if (!std::regex_match(name, component)) return std::nullopt;
    const std::string stem = name.substr(0, name.find('.'));
    if (stem == "NUL" || stem == "CON") return std::nullopt;
    components.push_back(name);
    if (to == std::string::npos) return components;
    from = to + 1;
  }
}

// The file the components name, found as the lookup finds each component:
// the entry of exactly the typed bytes, else the first in byte order that
// differs only in letter case. Nothing when one is missing, or is a file
// where a folder is needed or the other way round.
std::optional<std::string> chosen_file(MemoryFiles& files,
                                       const std::vector<std::string>& names) {
  std::string path = files.directory;
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::vector<std::string> entries;
    require(files.names_in(path, entries).ok(), "a folder on the way is there");
    std::sort(entries.begin(), entries.end());
    const auto exact = std::find(entries.begin(), entries.end(), names[n]);
    const auto like = std::find_if(
        entries.begin(), entries.end(),
        [&](const std::string& entry) { return capitals(entry) == names[n]; });
    const auto found = exact != entries.end() ? exact : like;
    if (found == entries.end()) return std::nullopt;
    path += "/" + *found;
    const bool last = n + 1 == names.size();
    if (files.is_file(path) != last) return std::nullopt;
  }
  return path;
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
  const std::optional<std::vector<std::string>> names =
      plain_components(arguments);
  const std::optional<std::string> expected =
      names ? chosen_file(files, *names) : std::nullopt;
  const WholeRun run = run_whole(platform, arguments);
  if (!names) return;
  if (expected) {
    require(files.opened() == std::vector<std::string>{*expected},
            "not the file the name finds");
    require(run.status == 0, "the file the name finds not converted");
  } else {
    require(files.opened().empty(), "a file opened for a name that has none");
    require(run.status != 0, "a name that finds no file ends normally");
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
