#include "convert/cell_tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
  EXPECT_EQ(testing::failure_of([&] { next_cell(*state); }), 14);
}

}  // namespace
}  // namespace kolmaker::convert
