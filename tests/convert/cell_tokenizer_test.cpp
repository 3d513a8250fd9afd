#include "convert/cell_tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "convert/csv_tokenizer.h"
#include "services/run.h"
#include "services/text.h"
#include "support/every_line.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"
#include "support/row_operations.h"

namespace kolmaker::convert {
namespace {

struct Case {
  const char* name;
  std::string line;
  std::vector<std::string> cells;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CellTokenizerTest : public ::testing::TestWithParam<Case> {
 protected:
  testing::FakePlatform os;
  kolmaker::Run run{os};
  std::unique_ptr<ConversionState> state =
      std::make_unique<ConversionState>(run);
};

TEST_P(CellTokenizerTest, SplitsTheLineIntoItsCells) {
  const Case& c = GetParam();
  state->line_text = Text(run.texts(), c.line);
  std::vector<std::string> cells;
  std::vector<int> results;
  for (int calls = 0; calls < 50; ++calls) {
    const Int16 result = testing::next_cell(*state);
    cells.emplace_back(state->cell_text.bytes());
    results.push_back(result.value());
    if (result != 1) break;
  }
  EXPECT_EQ(cells, c.cells);
  // 1 while cells are left, 0 with the last.
  std::vector<int> expected(c.cells.size(), 1);
  expected.back() = 0;
  EXPECT_EQ(results, expected);
  EXPECT_EQ(state->line_text.bytes(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellTokenizerTest,
    ::testing::Values(
        Case{"Blanks", "a b c", {"a", "b", "c"}},
        Case{"RunOfBlanks", "a   b", {"a", "b"}},
        Case{"Quoted", "\"x y\" z", {"x y", "z"}},
        Case{"EmptyQuoted", "\"\" z", {"", "z"}},
        Case{"TextAfterClosingQuote", "\"q\"r s", {"q", "r", "s"}},
        Case{"UnclosedQuote", "\"open end", {"\"open", "end"}},
        Case{"QuoteInside", "a\"b c", {"a\"b", "c"}},
        Case{"MathMinus", "-5 - x-y", {"$-$5", "$-$", "x-y"}},
        Case{"SecondMinusKept", "--1", {"$-$-1"}},
        Case{"Tilde", "~ ~x \"~\"", {" ", " x", "~"}},
        Case{"QuotedMinusKept", "\"-1\" a", {"-1", "a"}},
        Case{"EmptyLine", "", {""}},
        Case{"QuotedLast", "a \"b c\"", {"a", "b c"}},
        Case{"LatexBytesCopied",
             "$x$ & \\\\ 100%",
             {"$x$", "&", "\\\\", "100%"}},
        // The ideographic space separates nothing, but goes where it
        // stands next to a separating blank.
        Case{"WideBlank",
             "a\x81\x40"
             "b c \x81\x40"
             "d",
             {"a\x81\x40"
              "b",
              "c", "d"}},
        Case{"DoubleByteCells", "\x95\x5C \x83\x5C", {"\x95\x5C", "\x83\x5C"}}),
    [&](const ::testing::TestParamInfo<Case>& param) {
      return std::string(param.param.name);
    });

TEST(CellTokenizerRoomTest, ALineThatFillsTheStoreIsFailure14) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  auto state = std::make_unique<ConversionState>(run);
  state->line_text = Text(run.texts(), std::string(25000, 'a'));
  // The line fits, but not together with its copy that has a blank added.
  EXPECT_EQ(testing::failure_of([&] { testing::next_cell(*state); }),
            Failure::no_room);
}

// The cells as the splitter takes them from the line cleaned of its blanks
// at both ends, each as its front and rest joined.
std::vector<std::string> split_by_splitter(std::string_view line,
                                           const CellRules& rules) {
  line.remove_prefix(leading_blanks(line, shift_jis()));
  line = line.substr(0, without_trailing_blanks(line, shift_jis()));
  CellSplitter splitter(line, shift_jis(), rules);
  std::vector<std::string> cells;
  Cell cell;
  bool more = true;
  while (more) {
    more = splitter.take(cell);
    cells.push_back(std::string(cell.front) + "|" + std::string(cell.rest));
  }
  return cells;
}

// Every line of up to `longest` bytes of the alphabet, and the lines given.
std::vector<std::string> lines_of(std::string_view alphabet, int longest,
                                  std::vector<std::string> lines) {
  const std::vector<std::string> every = testing::every_line(alphabet, longest);
  lines.insert(lines.end(), every.begin(), every.end());
  return lines;
}

std::vector<std::string> joined(std::span<const Cell> cells) {
  std::vector<std::string> texts;
  for (const Cell& cell : cells) {
    texts.push_back(std::string(cell.front) + "|" + std::string(cell.rest));
  }
  return texts;
}

struct NamedRules {
  const char* name;
  const CellRules& rules;
};
const NamedRules kRules[] = {
    {"typed", kTypedRules}, {"printed", kPrintedRules}, {"data", kDataRules}};

TEST(PlainLineTest, APlainLineSplitsAsTheSplitterSplitsIt) {
  // Every line of up to five bytes of blanks, letters, a digit, minus and
  // tilde.
  const std::vector<std::string> lines =
      lines_of(" a5-~", 5,
               {"", " ", "a", "a b", "  a  b  ", "-", "~", "- ~ -3 ~x",
                "--2 ~~", "a-b ~-", "% x", "@ @@", "-1.5e-3 -12% -nan"});
  for (const NamedRules& r : kRules) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(std::string(r.name) + " [" + line + "]");
      std::vector<Cell> cells(most_cells(line.size()));
      const std::size_t count =
          split_plain(line, ' ', r.rules, shift_jis(), cells.data());
      ASSERT_GT(count, 0u);
      EXPECT_EQ(joined(std::span(cells).first(count)),
                split_by_splitter(line, r.rules));
    }
  }
}

TEST(PlainLineTest, EachRulesMakeTheirFronts) {
  const std::string line = "-3 -x - ~ ~x \"-3\" \"~\"";
  struct RulesCase {
    const char* name;
    const CellRules& rules;
    std::vector<std::string> cells;
  };
  const std::vector<RulesCase> cases = {
      {"typed",
       kTypedRules,
       {"$-$|3", "$-$|x", "$-$|", " |", " |x", "|-3", "|~"}},
      {"printed",
       kPrintedRules,
       {"$-$|3", "|-x", "|-", " |", "|~x", "|-3", "|~"}},
      {"data", kDataRules, {"$-$|3", "|-x", "|-", "|~", "|~x", "$-$|3", "|~"}},
  };
  for (const RulesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_by_splitter(line, c.rules), c.cells);
  }
}

TEST(PlainLineTest, APlainLineOfValuesSplitsAsAnyRowOfValues) {
  for (const char separator : {',', ';', '|'}) {
    const std::string alphabet = std::string(" 5-~") + separator;
    for (const std::string& line :
         lines_of(alphabet, 5, {" - 5 , ~x ,, ", "a b ,c  d"})) {
      std::string shown = line;
      std::replace(shown.begin(), shown.end(), separator, ',');
      SCOPED_TRACE(std::string(1, separator) + " [" + shown + "]");
      std::vector<Cell> cells(most_cells(line.size()));
      const std::size_t count =
          split_plain(line, separator, kDataRules, shift_jis(), cells.data());
      ASSERT_GT(count, 0u);
      RowCells whole;
      split_csv_row(line, separator, shift_jis(), kDataRules, whole);
      EXPECT_EQ(joined(std::span(cells).first(count)), joined(whole.cells()));
    }
  }
}

TEST(PlainLineTest, AnyOtherLineIsLeftToTheSplitter) {
  for (const std::string line :
       {"\"a b\"", "a \"b", "a\tb", "\x95\x5C", "a \x81\x40", "\x7F", "a\nb",
        "\x1B", "\xA0", "a,\"b\""}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    std::vector<Cell> cells(most_cells(line.size()));
    EXPECT_EQ(split_plain(line, ' ', kTypedRules, shift_jis(), cells.data()),
              0u);
    EXPECT_EQ(split_plain(line, ',', kDataRules, shift_jis(), cells.data()),
              0u);
  }
}

}  // namespace
}  // namespace kolmaker::convert
