// A long table file whose letters its cells choose is read for them in parts
// side by side: the document must be the one a reading in one piece gives,
// wherever a part's first line feed falls, inside a quoted cell, after the
// table's end or in a line given back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/whole_run.h"

namespace kolmaker::convert {
namespace {

// A run of the table as a file under /utf8, by the options, on a machine
// with that many processors.
testing::TableRun convert(const std::string& table,
                          std::vector<std::string> options,
                          unsigned processors) {
  options.insert(options.begin(), "/utf8");
  return testing::run_table_file(table, options, processors);
}

// Rows up to about `bytes`, row i made by row(i).
template <typename Row>
std::string rows_of(std::size_t bytes, Row row) {
  std::string table;
  for (int i = 0; table.size() < bytes; ++i) table += row(i);
  return table;
}

constexpr std::size_t kLong = 600 * 1024;

struct PartsCase {
  const char* name;
  std::string table;
  std::vector<std::string> options;
  // The column line the cells choose.
  const char* columns;
  // Whether the file is read in parts at all, and whether each part is read
  // once, none read again for starting inside a row.
  bool in_parts;
  bool each_part_once;
  // The processors the run has, and the parts the rest of the table is
  // read in then.
  unsigned processors = 4;
  std::size_t parts = 4;
};

std::vector<PartsCase> parts_cases() {
  const std::vector<std::string> csv = {"/csv", "/align:auto"};
  const std::size_t quarter = kLong / 4;
  return {
      {"OneCellOfTextNearTheEndMakesItsColumnLeft",
       "n,x,y\n" +
           rows_of(kLong,
                   [](int i) {
                     return std::to_string(i) + ",-" + std::to_string(i % 97) +
                            ".5,w\n";
                   }) +
           "1,n/a,w\n2,3,w\n",
       csv, "{|r|l|l|}", true, true},
      {"ColumnsFixedAfterRowsOfOneCell",
       "only\n9\n" +
           rows_of(kLong, [](int i) { return std::to_string(i) + ",7\n"; }),
       csv, "{|r|r|}", true, true},
      {"QuotedCellsRunOverLineFeedsAtEveryPartsStart",
       // A part that started after the line feed inside the quote would see
       // `b"` in the first column.
       "n,q,x\n" + rows_of(kLong,
                           [](int i) {
                             return std::to_string(i) + ",\"a\nb\"," +
                                    std::to_string(i % 13) + "\n";
                           }),
       csv, "{|r|l|r|}", true, false},
      {"CellsAfterTheEndMarkAreNotSeen",
       "n,x\n" +
           rows_of(quarter * 3 / 2,
                   [](int i) { return std::to_string(i) + ",1\n"; }) +
           "\x1a" + rows_of(kLong, [](int) { return "text,more\n"; }),
       csv, "{|r|r|}", true, true},
      {"AQuoteLeftOpenGivesItsLinesBack",
       "n,x\n" +
           rows_of(quarter / 2,
                   [](int i) { return std::to_string(i) + ",1\n"; }) +
           "5,\"open\n" +
           rows_of(kLong, [](int i) { return std::to_string(i) + ",2\n"; }) +
           "x,2\n",
       csv, "{|l|l|}", true, false},
      {"LinesEndedByReturnsAlone",
       "n x\r" +
           rows_of(kLong, [](int i) { return std::to_string(i) + " 4\r"; }) +
           "x 4\r",
       {"/align:auto"},
       "{|l|r|}",
       false,
       false},
      {"LinesEndedByReturnAndLineFeed",
       "n x\r\n" + rows_of(kLong,
                           [](int i) {
                             return std::to_string(i) + " " +
                                    (i == 5000 ? "-" : "~") + "\r\n";
                           }),
       {"/align:auto"},
       "{|r|l|}",
       true,
       true},
      {"BlankSeparatedCellsAndComments",
       "a b c\n" + rows_of(kLong,
                           [](int i) {
                             return i % 50 == 0
                                        ? std::string("% note\n\n")
                                        : std::to_string(i) + " \"x y\" -" +
                                              std::to_string(i) + "\n";
                           }),
       {"/align:auto"},
       "{|r|l|r|}",
       true,
       true},
      {"AMarkAtTheFilesStart",
       "\xEF\xBB\xBFn,x\n" +
           rows_of(kLong, [](int i) { return std::to_string(i) + ",5\n"; }) +
           "6,y\n",
       csv, "{|r|l|}", true, true},
      // Two rounds of two parts of about 4 MB: the quoted cells run over
      // the rounds' edge too, and the one cell of text is in the last part.
      {"RoundsOfPartsReadOneAfterAnother",
       "n,q,x\n" +
           rows_of(9 * 1024 * 1024,
                   [](int i) {
                     return std::to_string(i) + ",\"a\nbc\",1." +
                            std::to_string(i % 7) + "\n";
                   }) +
           "1,b,x\n",
       csv, "{|r|l|l|}", true, false, 2, 4},
  };
}

void PrintTo(const PartsCase& c, std::ostream* out) { *out << c.name; }

// Where two documents first differ, as a diff of such long ones takes long.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "none";
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ": \"" + a.substr(from, 80) +
         "\" against \"" + b.substr(from, 80) + "\"";
}

class PartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(PartsTest, GiveTheDocumentOfAReadingInOnePiece) {
  const PartsCase& c = GetParam();
  const testing::TableRun whole = convert(c.table, c.options, 1);
  ASSERT_EQ(whole.status, 0);
  EXPECT_TRUE(whole.parts.empty());
  EXPECT_NE(whole.document.find(std::string("\\begin{tabular}") + c.columns),
            std::string::npos)
      << whole.document.substr(0, 300);
  const testing::TableRun parted = convert(c.table, c.options, c.processors);
  ASSERT_EQ(parted.status, 0);
  EXPECT_EQ(first_difference(parted.document, whole.document), "none");
  if (!c.in_parts) return;
  // Where each part but the first starts was looked for, and each part
  // read, some once more.
  const std::size_t once = 2 * c.parts - 1;
  if (c.each_part_once) {
    EXPECT_EQ(parted.parts.size(), once);
  } else {
    EXPECT_GT(parted.parts.size(), once);
  }
}

INSTANTIATE_TEST_SUITE_P(HeadReading, PartsTest,
                         ::testing::ValuesIn(parts_cases()),
                         [](const ::testing::TestParamInfo<PartsCase>& row) {
                           return std::string(row.param.name);
                         });

// A short table, or one whose letters are given, is read in one piece.
TEST(HeadReadingTest, NoPartsWhereTheyWouldNotPay) {
  const std::string row_of_numbers = "1,2\n";
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"short",
       "a,b\n" + rows_of(100 * 1024, [&](int) { return row_of_numbers; }),
       {"/csv", "/align:auto"}},
      {"letters given",
       "a,b\n" + rows_of(kLong, [&](int) { return row_of_numbers; }),
       {"/csv", "/align:lr"}},
      {"every column centred",
       "a,b\n" + rows_of(kLong, [&](int) { return row_of_numbers; }),
       {"/csv"}},
  };
  for (const Case& c : cases) {
    const testing::TableRun parted = convert(c.table, c.options, 4);
    EXPECT_EQ(parted.status, 0) << c.name;
    EXPECT_TRUE(parted.parts.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kolmaker::convert
