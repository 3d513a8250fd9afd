#include "convert/number_grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolmaker::convert {
namespace {

TEST(NumberGrammarTest, WhatIsANumber) {
  struct Case {
    std::string text;
    bool number;
  };
  const std::vector<Case> cases = {
      // Plain integers and decimals, either decimal mark.
      {"0", true},
      {"12", true},
      {"3.14", true},
      {"-0,37", true},
      {".5", true},
      {"5.", true},
      {"1234,567", true},
      // Signs.
      {"+5", true},
      {"-3", true},
      {"--3", false},
      {"+-3", false},
      {"-", false},
      {"+", false},
      // Thousands groups of three, one mark throughout, the other mark
      // for the decimals.
      {"1,234.5", true},
      {"1.234,5", true},
      {"1'234", true},
      {"1'234'567.25", true},
      {"12,345,678", true},
      {"1,23,4", false},
      {"1,234,5", false},
      {"1.234.5", false},
      {"1,2345,678", false},
      {"1234,567,890", false},
      {"1'23", false},
      {",5", true},
      {",", false},
      {".", false},
      // Exponents.
      {"1.2e-5", true},
      {"3E+8", true},
      {"6e23", true},
      {"1e", false},
      {"1e+", false},
      {"e5", false},
      {".e5", false},
      {"1e5.5", false},
      // Percentages.
      {"12%", true},
      {"-4.5%", true},
      {"12%%", false},
      {"%", false},
      {"%12", false},
      // What is not a finite number.
      {"NaN", true},
      {"nan", true},
      {"inf", true},
      {"-Inf", true},
      {"INFINITY", true},
      {"infin", false},
      {"nana", false},
      // Other text.
      {"", false},
      {"12a", false},
      {"1 000", false},
      {" 7", false},
      {"N/A", false},
      {"$-$3", false},
      {"0x1F", false},
      {"\xEF\xBC\x91", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    EXPECT_EQ(is_number(c.text, utf8()), c.number);
    EXPECT_EQ(is_number(c.text, shift_jis()), c.number);
  }
}

// U+2212 is a minus sign where the table is read as UTF-8; in Shift-JIS
// its bytes are other characters.
TEST(NumberGrammarTest, TheMinusSignIsASignInUtf8Only) {
  const std::string minus_three =
      "\xE2\x88\x92"
      "3";
  EXPECT_TRUE(is_number(minus_three, utf8()));
  EXPECT_EQ(sign_length(minus_three, utf8()), 3u);
  EXPECT_FALSE(is_number(minus_three, shift_jis()));
  EXPECT_EQ(sign_length(minus_three, shift_jis()), 0u);
  EXPECT_FALSE(is_number("\xE2\x88\x92-3", utf8()));
  EXPECT_FALSE(is_number("\xE2\x88\x92", utf8()));
  EXPECT_FALSE(is_unsigned_number(minus_three));
}

}  // namespace
}  // namespace kolmaker::convert
