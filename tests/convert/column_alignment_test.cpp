#include "convert/column_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolmaker::convert {
namespace {

TEST(ColumnAlignmentTest, WhatCountsAsANumber) {
  struct Case {
    std::string text;
    bool number;
  };
  const std::vector<Case> cases = {
      {"12", true},         {"-3", true},
      {"$-$3", true},       {"3.14", true},
      {"-0,5", true},       {".5", true},
      {"5.", true},         {" 7 ", true},
      {"1,234,567", false}, {"1.2.3", false},
      {"1e5", false},       {"+4", false},
      {"--4", false},       {"-", false},
      {"", false},          {".", false},
      {"12a", false},       {"$-$", false},
      {"N/A", false},       {"\xEF\xBC\x91", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    EXPECT_EQ(looks_like_number(c.text), c.number);
  }
}

std::string letters(const ColumnAlignment& alignment, std::size_t columns) {
  std::string out;
  for (std::size_t i = 0; i < columns; ++i) out += alignment.letter(i);
  return out;
}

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
        alignment.cell(i, {row.cells[i].first, row.cells[i].second});
      }
      alignment.row_done(row.counts);
    }
    EXPECT_EQ(letters(alignment, c.columns), c.letters);
  }
}

}  // namespace
}  // namespace kolmaker::convert
