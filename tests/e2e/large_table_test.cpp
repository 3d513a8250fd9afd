// Tables of any size under /utf8: past every limit of the text store and of
// the row table, by name, redirected and through a pipe; rows that go out
// as they are read, a reader that goes away, and memory that runs short.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::finish_kolmaker;
using testing::run_filter;
using testing::RunResult;
using testing::start_kolmaker;
using testing::StartOptions;
using testing::TempFolder;
using testing::utf8_document;
using testing::Way;
using testing::way_name;

constexpr Way kWays[] = {Way::named, Way::redirected, Way::piped};

std::string repeated(std::size_t count, const std::string& unit) {
  std::string out;
  out.reserve(count * unit.size());
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// A column line with rules, and a row's end with rules, for that many
// columns.
std::string ruled_columns(std::size_t columns) {
  return "\\begin{tabular}{" + repeated(columns, "|c") + "|} \\hline % \\hline";
}
std::string ruled_end(std::size_t columns) {
  return " \\\\ \\hline % \\cline{1-" + std::to_string(columns) + "}\n";
}

// The cells, each parted from the one before by a blank, and the row they
// make.
struct Cells {
  std::string line;
  std::string row;
};
Cells numbered_cells(std::size_t count) {
  Cells cells;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string cell = "c" + std::to_string(i);
    cells.line += (i == 0 ? "" : " ") + cell;
    cells.row += (i == 0 ? " " : " & ") + cell;
  }
  return cells;
}

TEST(LargeTableTest, TablesPastTheOldLimitsConvertWhole) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string table;
    std::string document;
  };
  const std::string long_cell(70000, 'x');
  const Cells wide = numbered_cells(5000);
  const std::vector<Case> cases = {
      {"2,002 rows, one more than the row table held",
       {"/utf8", "/noline"},
       repeated(2002, "a\n"),
       utf8_document("\\begin{tabular}{c}",
                     repeated(2001, " a \\\\\n") + " a \n")},
      {"50,004 bytes of rows with rules, more than the text store held",
       {"/utf8"},
       repeated(8334, "ab cd\n"),
       utf8_document(ruled_columns(2),
                     repeated(8334, " ab & cd" + ruled_end(2)))},
      {"a line of 70,000 bytes",
       {"/utf8"},
       long_cell + " y\n1 2\n",
       utf8_document(ruled_columns(2), " " + long_cell + " & y" + ruled_end(2) +
                                           " 1 & 2" + ruled_end(2))},
      {"5,000 cells in a row",
       {"/utf8", "/noline"},
       wide.line + "\n" + wide.line + "\n",
       utf8_document("\\begin{tabular}{" + repeated(5000, "c") + "}",
                     wide.row + " \\\\\n" + wide.row + " \n")},
      {"a comma-separated export of 5,000 rows",
       {"/utf8", "/csv", "/noline"},
       "n,name\n" + repeated(5000, "12,\"Zürich, CH\"\n"),
       utf8_document("\\begin{tabular}{cc}",
                     " n & name \\\\\n" +
                         repeated(4999, " 12 & Zürich, CH \\\\\n") +
                         " 12 & Zürich, CH \n")},
  };
  for (const Case& c : cases) {
    for (const Way way : kWays) {
      SCOPED_TRACE(std::string(c.name) + ", " + way_name(way));
      const RunResult result = run_filter(way, c.options, c.table);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.errors, "");
      EXPECT_TRUE(result.output == c.document)
          << result.output.size() << " bytes written, " << c.document.size()
          << " expected";
    }
  }
}

// The head of the document needs the columns, fixed by the first row of
// two or more cells, and the letters of /align:auto, which need every row:
// a file is read twice for them, a pipe's rows wait for them. Either way
// the document is the same.
TEST(LargeTableTest, TheHeadIsTheSameWhereverTheRowsWaitForIt) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string table;
    std::string columns;
    std::string rows;
  };
  const std::string numbers = repeated(30000, "7 x\n");
  const std::string number_rows = repeated(30000, " 7 & x \\\\\n");
  const std::string long_numbers = repeated(300000, "7 x\n");
  const std::string long_number_rows = repeated(300000, " 7 & x \\\\\n");
  const std::vector<Case> cases = {
      {"a column of numbers to its end",
       {"/utf8", "/noline", "/align:auto"},
       "n name\n" + numbers + "8 y\n",
       "\\begin{tabular}{rl}",
       " n & name \\\\\n" + number_rows + " 8 & y \n"},
      {"a column of numbers but its last row",
       {"/utf8", "/noline", "/align:auto"},
       "n name\n" + numbers + "n/a y\n",
       "\\begin{tabular}{ll}",
       " n & name \\\\\n" + number_rows + " n/a & y \n"},
      // Long enough to be read in parts for the letters where the machine
      // has the processors: the number column's one other cell is in the
      // middle, and every other line feed is inside a quoted cell.
      {"a long column of numbers with a cell of text in the middle",
       {"/utf8", "/noline", "/align:auto"},
       "n name\n" + long_numbers + "n/a y\n" + long_numbers,
       "\\begin{tabular}{ll}",
       " n & name \\\\\n" + long_number_rows + " n/a & y \\\\\n" +
           long_number_rows.substr(0, long_number_rows.size() - 3) + "\n"},
      {"a long table whose quoted cells run over their lines",
       {"/utf8", "/noline", "/csv", "/align:auto"},
       "n,q\n" + repeated(99991, "7,\"a\nb\"\n17,\"a\nbc\"\n") + "8,c\n",
       "\\begin{tabular}{rl}",
       " n & q \\\\\n" + repeated(99991, " 7 & a b \\\\\n 17 & a bc \\\\\n") +
           " 8 & c \n"},
      {"rows of one cell, then the row that fixes the columns",
       {"/utf8", "/noline"},
       repeated(30000, "a\n") + "b c\n",
       "\\begin{tabular}{cc}",
       repeated(30000, " a \\\\\n") + " b & c \n"},
      {"one column to the end",
       {"/utf8", "/noline"},
       repeated(30000, "a\n"),
       "\\begin{tabular}{c}",
       repeated(29999, " a \\\\\n") + " a \n"},
  };
  for (const Case& c : cases) {
    for (const Way way : kWays) {
      SCOPED_TRACE(std::string(c.name) + ", " + way_name(way));
      const RunResult result = run_filter(way, c.options, c.table);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.errors, "");
      EXPECT_TRUE(result.output == utf8_document(c.columns, c.rows))
          << result.output.substr(0, 200);
    }
  }
}

// A redirected file that was read from before the run began is read twice
// from where it stood: the rows before are no part of the table.
TEST(LargeTableTest, AFileReadTwiceIsReadAgainFromWhereItStood) {
  const std::string rest = "n x\n" + repeated(3000, "1 a\n") + "2 b\n";
  TempFolder folder;
  folder.write("t.txt", "read before\n" + rest);
  StartOptions start;
  start.directory = folder.path();
  start.wrapper = {"/bin/sh", "-c",
                   "{ IFS= read -r skipped; exec \"$0\" \"$@\"; } < t.txt"};
  const std::vector<std::string> options = {"/utf8", "/noline", "/align:auto"};
  const RunResult result = finish_kolmaker(start_kolmaker(options, "", start));
  EXPECT_EQ(result.status, 0);
  const RunResult named = run_filter(Way::named, options, rest);
  EXPECT_NE(named.output.find("{rl}"), std::string::npos);
  EXPECT_TRUE(result.output == named.output) << result.output.substr(0, 300);
}

// The first and the last rows of a document, and how many rows it has.
struct Ends {
  std::string first;
  std::string last;
  std::size_t rows = 0;
  bool operator==(const Ends&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Ends& e) {
  return out << "[" << e.first << "] ... [" << e.last << "], " << e.rows
             << " rows";
}

Ends ends_of(const std::string& document) {
  Ends ends;
  const std::size_t start =
      document.find('\n', document.find("{tabular}{")) + 1;
  const std::size_t end = document.find("\\end{tabular}");
  if (start == 0 || end == std::string::npos) return ends;
  ends.first = document.substr(start, document.find('\n', start) - start);
  const std::size_t last = document.rfind('\n', end - 2) + 1;
  ends.last = document.substr(last, end - 1 - last);
  for (std::size_t at = start; at < end; at = document.find('\n', at) + 1) {
    ++ends.rows;
  }
  return ends;
}

// A checked build runs many times slower: it gets a tenth of the table.
constexpr std::size_t kScale = testing::kSanitized ? 10 : 1;

TEST(LargeTableTest, ATableOfAHundredMegabytesConvertsByNameAndThroughAPipe) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string head;
    std::string unit;
    std::size_t count;
    Ends ends;
  };
  const std::size_t rows = 3000000 / kScale;
  const std::size_t csv_rows = 2500000 / kScale;
  const std::vector<Case> cases = {
      {"a comma-separated export",
       {"/utf8", "/csv", "/noline"},
       "id,name,value,city\n",
       "1234,\"Dvořák, Zoë\",-352.334,Kraków\n",
       csv_rows,
       {" id & name & value & city \\\\",
        " 1234 & Dvořák, Zoë & $-$352.334 & Kraków ", csv_rows + 1}},
      {"3,000,000 rows parted by blanks",
       {"/utf8"},
       "",
       "1 -2.5 Łódź\n",
       rows,
       {" 1 & $-$2.5 & Łódź \\\\ \\hline % \\cline{1-3}",
        " 1 & $-$2.5 & Łódź \\\\ \\hline % \\cline{1-3}", rows}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string table = c.head + repeated(c.count, c.unit);
    folder.write("t.txt", table);
    for (const Way way : {Way::named, Way::piped}) {
      SCOPED_TRACE(std::string(c.name) + ", " + way_name(way));
      StartOptions start;
      start.directory = folder.path();
      if (way == Way::piped) {
        start.wrapper = {"/bin/sh", "-c", "cat t.txt | \"$0\" \"$@\""};
      }
      std::vector<std::string> arguments = c.options;
      if (way == Way::named) arguments.push_back("t.txt");
      const RunResult result =
          finish_kolmaker(start_kolmaker(arguments, "", start));
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.errors, "");
      EXPECT_EQ(ends_of(result.output), c.ends);
    }
  }
}

// A reader that goes away ends the run at the first block it cannot take:
// the rest of the table is never read, and the run tells of the failed
// write by its status.
TEST(LargeTableTest, AReaderThatGoesAwayEndsTheRunAtOnce) {
  TempFolder folder;
  folder.write("t.txt", repeated(1000000 / kScale, "a b c d e f g h\n"));
  StartOptions start;
  start.directory = folder.path();
  // The table comes through a pipe whose writer marks its own end; the
  // program's status is kept by the shell.
  start.wrapper = {
      "/bin/bash", "-c",
      "{ cat t.txt && : > all_written; } | \"$0\" \"$@\" | head -c 100 > "
      "head.out; echo \"${PIPESTATUS[1]}\" > status"};
  const RunResult shell = finish_kolmaker(start_kolmaker({"/utf8"}, "", start));
  EXPECT_EQ(shell.status, 0);
  const auto text_of = [&](const char* name) {
    std::ifstream in(folder.path() + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(text_of("head.out").size(), 100u);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/all_written"));
  // The failed write's report went to standard error; its status is the
  // failure's (57, a device fault), not a signal's.
  EXPECT_EQ(text_of("status"), "57\n");
  EXPECT_NE(shell.errors.find("(ERR=57)"), std::string::npos) << shell.errors;
}

// Memory that runs short ends a run with failure 7 and its report, never a
// signal; whatever reached standard output is the document's beginning.
TEST(LargeTableTest, MemoryShortEndsTheRunWithItsFailureAtAnyLimit) {
  if (testing::kSanitized) {
    GTEST_SKIP() << "a checked build cannot start under a small address space";
  }
  TempFolder folder;
  // 10 MB of rows.
  const std::string table = repeated(460000, "1,\"a, b\",-0.5,Malmö\n");
  folder.write("t.csv", table);
  int documents = 0;
  int failures = 0;
  // Through a pipe, the rows of /align:auto wait in memory for the letters.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"/utf8", "/csv"},
        std::vector<std::string>{"/utf8", "/csv", "/align:auto"}}) {
    const RunResult whole = run_filter(Way::piped, options, table);
    ASSERT_EQ(whole.status, 0);
    for (int limit_mb = 2; limit_mb <= 40; limit_mb += 2) {
      SCOPED_TRACE(options.back() + ", " + std::to_string(limit_mb) + " MB");
      StartOptions start;
      start.directory = folder.path();
      start.wrapper = {"/bin/sh", "-c",
                       "cat t.csv | (ulimit -v " +
                           std::to_string(limit_mb * 1024) +
                           "; exec \"$0\" \"$@\")"};
      const RunResult result =
          finish_kolmaker(start_kolmaker(options, "", start));
      EXPECT_EQ(result.signal, 0);
      if (result.status == 0) {
        ++documents;
        EXPECT_TRUE(result.output == whole.output);
      } else {
        ++failures;
        EXPECT_EQ(result.status, 7) << result.errors;
        EXPECT_TRUE(whole.output.starts_with(result.output))
            << result.output.substr(0, 200);
      }
    }
  }
  // The sweep reaches both ends.
  EXPECT_GT(documents, 0);
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kolmaker
