#include "convert/cell_tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "services/text.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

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
  std::unique_ptr<ConversionState> state = std::make_unique<ConversionState>();
};

TEST_P(CellTokenizerTest, SplitsTheLineIntoItsCells) {
  const Case& c = GetParam();
  state->line_text = Text(c.line);
  std::vector<std::string> cells;
  std::vector<int> results;
  for (int calls = 0; calls < 50; ++calls) {
    const Int16 result = next_cell(*state);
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
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::string(param.param.name);
    });

TEST(CellTokenizerRoomTest, ALineThatFillsTheStoreIsFailure14) {
  testing::FakePlatform os;
  auto state = std::make_unique<ConversionState>();
  state->line_text = Text(std::string(25000, 'a'));
  // The line fits, but not together with its copy that has a blank added.
  EXPECT_EQ(testing::failure_of([&] { next_cell(*state); }), Failure::no_room);
}

// The cells as the splitter takes them from the line cleaned of its blanks
// at both ends, each as its front and rest joined.
std::vector<std::string> split_by_splitter(std::string_view line) {
  line.remove_prefix(leading_blanks(line, shift_jis()));
  line = line.substr(0, without_trailing_blanks(line, shift_jis()));
  CellSplitter splitter(line, shift_jis());
  std::vector<std::string> cells;
  CellSplitter::Cell cell;
  bool more = true;
  while (more) {
    more = splitter.take(cell);
    cells.push_back(std::string(cell.front) + "|" + std::string(cell.rest));
  }
  return cells;
}

TEST(PlainLineTest, APlainLineSplitsAsTheSplitterSplitsIt) {
  std::vector<std::string> lines = {"",         " ",      "a",   "a b",
                                    "  a  b  ", "-",      "~",   "- ~ -3 ~x",
                                    "--2 ~~",   "a-b ~-", "% x", "@ @@"};
  // Every line of up to five bytes of blanks, letters, minus and tilde.
  const std::string alphabet = " a-~@";
  std::vector<std::string> shorter = {""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& line : shorter) {
      for (char c : alphabet) longer.push_back(line + c);
    }
    lines.insert(lines.end(), longer.begin(), longer.end());
    shorter = longer;
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE("[" + line + "]");
    std::vector<CellSplitter::Cell> cells = {{"kept", "before"}};
    ASSERT_TRUE(split_plain_line(line, cells));
    std::vector<std::string> joined;
    for (std::size_t i = 1; i < cells.size(); ++i) {
      joined.push_back(std::string(cells[i].front) + "|" +
                       std::string(cells[i].rest));
    }
    EXPECT_EQ(joined, split_by_splitter(line));
    EXPECT_EQ(cells.front().rest, "before");
  }
}

TEST(PlainLineTest, AnyOtherLineIsLeftToTheSplitter) {
  for (const std::string line :
       {"\"a b\"", "a \"b", "a\tb", "\x95\x5C", "a \x81\x40", "\x7F", "a\nb",
        "\x1B", "\xA0"}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    std::vector<CellSplitter::Cell> cells;
    EXPECT_FALSE(split_plain_line(line, cells));
    EXPECT_TRUE(cells.empty());
  }
}

}  // namespace
}  // namespace kolmaker::convert
