// A table of ASCII gives under /utf8 the very document the default mode
// gives, but for the header's lines and the line ends, wherever the default
// mode's limits let it: the rows of a filter take another way through the
// program, which must end at the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "services/failure.h"
#include "support/whole_run.h"

namespace kolmaker::convert {
namespace {

// A run of the table as a file, by the options, in a mode.
testing::TableRun convert(const std::string& table,
                          std::vector<std::string> options, bool utf8) {
  if (utf8) options.insert(options.begin(), "/utf8");
  return testing::run_table_file(table, options, 1);
}

// The document without the lines that name its class and packages, each
// line ended by a line feed.
std::string comparable(const std::string& document) {
  std::string out;
  for (std::size_t at = 0; at < document.size();) {
    std::size_t end = document.find('\n', at);
    if (end == std::string::npos) end = document.size();
    std::string line = document.substr(at, end - at);
    if (line.ends_with('\r')) line.pop_back();
    if (!line.starts_with("% \\document") &&
        !line.starts_with("% \\usepackage")) {
      out += line + "\n";
    }
    at = end + 1;
  }
  return out;
}

// Holds the two modes to each other on the table, by the options.
void expect_same_document(const std::string& table,
                          const std::vector<std::string>& options) {
  const testing::TableRun by_default = convert(table, options, false);
  const testing::TableRun filter = convert(table, options, true);
  // The limits of the text store and the row table are the default mode's.
  if (by_default.status == static_cast<int>(Failure::no_room) ||
      by_default.status == static_cast<int>(Failure::bad_index)) {
    EXPECT_EQ(filter.status, 0);
    return;
  }
  ASSERT_EQ(filter.status, by_default.status);
  if (by_default.status != 0) return;
  EXPECT_EQ(comparable(filter.document), comparable(by_default.document));
}

// Lines of random cells from bytes that each rule reads: blanks, tabs,
// quotes, separators, signs, tildes, comment marks, specials, numbers,
// with CR LF line ends, which both modes end a line at.
std::string random_table(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "a",    "bc", "12", "-3.5", "-",  "~",    "~x", "%", "\"",  "\"q r\"",
      "\"\"", ",",  ";",  "|",    "\t", "  ",   "#",  "&", "$x$", "_",
      "1,5",  "x-", "--", "'",    "`",  "\\\\", "{",  "}", "5.",  "+7"};
  const std::size_t lines = std::uniform_int_distribution<std::size_t>(
      0, random() % 8 == 0 ? 2100 : 30)(random);
  std::string table;
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t cells = random() % 7;
    for (std::size_t cell = 0; cell < cells; ++cell) {
      if (cell > 0) table += random() % 4 == 0 ? "," : " ";
      table += pieces[random() % pieces.size()];
    }
    table += "\r\n";
  }
  return table;
}

TEST(FilterModeTest, RandomTablesOfAsciiGiveTheDefaultModesDocument) {
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"/noline"},
      {"/csv"},
      {"/csv:;", "/noline"},
      {"/escape"},
      {"/csv", "/escape", "/align:auto"},
      {"/align:auto", "/booktabs"},
      {"/align:lrc", "/noline", "/booktabs"},
  };
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const std::string table = random_table(random);
    for (const std::vector<std::string>& options : option_sets) {
      std::string name = "seed " + std::to_string(seed);
      for (const std::string& option : options) name += " " + option;
      SCOPED_TRACE(name);
      expect_same_document(table, options);
    }
  }
}

TEST(FilterModeTest, TheFuzzCorpusGivesTheDefaultModesDocument) {
  const std::filesystem::path corpus = KOLMAKER_CONVERSION_CORPUS;
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Only a table of ASCII whose lines end at CR LF alone reads alike.
    bool alike = true;
    for (std::size_t i = 0; i < bytes.size() && alike; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      alike = b < 0x80 && b != 0x1A &&
              (b != '\r' || (i + 1 < bytes.size() && bytes[i + 1] == '\n')) &&
              (b != '\n' || (i > 0 && bytes[i - 1] == '\r'));
    }
    if (!alike) continue;
    ++tables;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"/noline"},
          std::vector<std::string>{"/escape", "/align:auto"}}) {
      SCOPED_TRACE(entry.path().filename().string());
      expect_same_document(bytes, options);
    }
  }
  EXPECT_GT(tables, 10);
}

}  // namespace
}  // namespace kolmaker::convert
