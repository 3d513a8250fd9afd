/*
 * Checks how the letters l, c and r are chosen for a table's columns. Where cells decide, a test
 * hands over a row cell by cell and closes it with row_done, whose flag says whether the row
 * counts. Only then are the letters read back, one per column, and joined to a string to compare.
 * Alignments with given or default letters are read without any cells.
 */
#include "convert/column_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolmaker::convert {
namespace {

std::string letters(const ColumnAlignment& alignment, std::size_t columns);

// A column of a header and one cell is set right exactly when the cell is a
// number, with the sign its front or its text gives it.
TEST(ColumnAlignmentTest, ACellBelowTheHeadIsANumberByTheGrammar) {
  struct Case {
    std::string front;
    std::string text;
    bool number;
  };
  // A front and a sign in the text make two signs, so $-$ with -3 is no number, while $-$ with 3
  // is one. Comma and point may each be the decimal mark, but 1,23,4 fits neither reading.
  const std::vector<Case> cases = {
      {"", "12", true},
      {"", "-3", true},
      {"$-$", "3", true},
      {"", "$-$3", true},
      {"", "+5", true},
      {"", "1.2e-5", true},
      {"", "1,234.5", true},
      {"", "1.234,5", true},
      {"", "12%", true},
      {"", "NaN", true},
      {"", "-Inf", true},
      {"", " 7 ", true},
      {"$-$", "1,5", true},
      {"",
       "\xE2\x88\x92"
       "3",
       true},
      {"$-$", "-3", false},
      {"$-$", "+3", false},
      {"", "--4", false},
      {"", "1,23,4", false},
      {"", "12a", false},
      {"", "N/A", false},
      {"", "12\\%", false},
      {" ", "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.front + "|" + c.text + "]");
    ColumnAlignment alignment = ColumnAlignment::by_cells();
    // The head is text and would make the column l if it counted, so an r below also shows that
    // row_done(false) leaves it out.
    alignment.cell(0, {"", "head"}, utf8());
    alignment.row_done(false);
    alignment.cell(0, {c.front, c.text}, utf8());
    alignment.row_done(true);
    EXPECT_EQ(letters(alignment, 1), c.number ? "r" : "l");
  }
}

// U+2212 is a sign only where the table is read as UTF-8.
TEST(ColumnAlignmentTest, TheMinusSignCountsInUtf8Only) {
  for (const bool in_utf8 : {true, false}) {
    const CharacterSet& set = in_utf8 ? utf8() : shift_jis();
    ColumnAlignment alignment = ColumnAlignment::by_cells();
    // The literal is cut after \x92 because a hex escape takes in all hex digits that follow, and
    // the 3 would become part of it.
    alignment.cell(0,
                   {"",
                    "\xE2\x88\x92"
                    "3"},
                   set);
    alignment.row_done(true);
    EXPECT_EQ(letters(alignment, 1), in_utf8 ? "r" : "l");
  }
}

std::string letters(const ColumnAlignment& alignment, std::size_t columns) {
  std::string out;
  for (std::size_t i = 0; i < columns; ++i) out += alignment.letter(i);
  return out;
}

// Columns past the given letters take the last one, so lr over 5 columns is lrrrr. Letters past
// the columns asked for do not show, so lcrl over 2 is lc.
TEST(ColumnAlignmentTest, GivenLettersRepeatTheLast) {
  EXPECT_EQ(letters(ColumnAlignment(), 3), "ccc");
  EXPECT_EQ(letters(ColumnAlignment::given("lrr"), 3), "lrr");
  EXPECT_EQ(letters(ColumnAlignment::given("lr"), 5), "lrrrr");
  EXPECT_EQ(letters(ColumnAlignment::given("lcrl"), 2), "lc");
}

struct Row {
  // Each cell as row building sees it: the front and the rest.
  std::vector<std::pair<std::string, std::string>> cells;
  bool counts = true;
};

TEST(ColumnAlignmentTest, ByCellsRightAlignsColumnsOfNumbers) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::size_t columns;
    std::string letters;
  };
  // A column is r when its counted cells hold a number and no other text. In the third case column
  // 0 has 1, a lone $-$ and 2 and is r, while column 1 has only z besides empty cells and is l.
  const std::vector<Case> cases = {
      {"a header over numbers",
       {{{{"", "Name"}, {"", "Age"}, {"", "Score"}}, false},
        {{{"", "Taro"}, {"", "20"}, {"", "3.5"}}},
        {{{"", "Hanako"}, {"$-$", "3"}, {"", "-0,25"}}}},
       3,
       "lrr"},
      {"one word among numbers",
       {{{{"", "x"}, {"", "y"}}, false},
        {{{"", "1"}, {"", "2"}}},
        {{{"", "n/a"}, {"", "3"}}}},
       2,
       "lr"},
      {"empty cells and lone minus signs count for nothing",
       {{{{"", "x"}, {"", "y"}}, false},
        {{{"", "1"}, {" ", ""}}},
        {{{"$-$", ""}, {"", ""}}},
        {{{"", "2"}, {"", "z"}}}},
       2,
       "rl"},
      {"a column with no number at all",
       {{{{"", "x"}, {"", "y"}}, false}, {{{"", ""}, {"", "1"}}}},
       2,
       "lr"},
      {"the first row does not count",
       {{{{"", "12"}, {"", "name"}}, false}, {{{"", "a"}, {"", "3"}}}},
       2,
       "lr"},
      {"a row written as a comment does not count",
       {{{{"", "x"}, {"", "y"}}, false},
        {{{"", "1"}, {"", "2"}}},
        {{{"", "a"}, {"", "b"}, {"", "c"}}, false}},
       2,
       "rr"},
      {"a column beyond every row",
       {{{{"", "x"}}, false}, {{{"", "1"}}}},
       2,
       "rl"},
      {"the written minus of a cell built by operations",
       {{{{"", "x"}}, false}, {{{"", "$-$12"}}}, {{{"", " 3"}}}},
       1,
       "r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnAlignment alignment = ColumnAlignment::by_cells();
    for (const Row& row : c.rows) {
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        alignment.cell(i, {row.cells[i].first, row.cells[i].second},
                       shift_jis());
      }
      // Whether a row counts is told only after its cells, so they must not settle a letter before
      // this call.
      alignment.row_done(row.counts);
    }
    EXPECT_EQ(letters(alignment, c.columns), c.letters);
  }
}

}  // namespace
}  // namespace kolmaker::convert
