#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "services/character_set.h"

namespace kolmaker {
namespace {

struct Case {
  std::string name;
  long code_point;
  int columns;
};

std::string described(const Case& c) {
  if (c.code_point < 0)
    return c.name + " (" + std::to_string(c.code_point) + ")";
  char hex[32];
  std::snprintf(hex, sizeof hex, " (U+%04lX)",
                static_cast<unsigned long>(c.code_point));
  return c.name + hex;
}

std::vector<Case> cases() {
  std::vector<Case> all = {
      {"ASCII letter", 'A', 1},
      {"NUL", 0x0000, 1},
      {"DEL", 0x007F, 1},
      {"e with acute", 0x00E9, 1},
      {"sharp s", 0x00DF, 1},
      {"L with stroke", 0x0141, 1},
      {"kanji hyou", 0x8868, 2},
      {"katakana so", 0x30BD, 2},
      {"kanji nou", 0x80FD, 2},
      {"ideographic space", 0x3000, 2},
      {"full-width A", 0xFF21, 2},
      {"half-width ideographic full stop", 0xFF61, 1},
      {"half-width katakana a", 0xFF71, 1},
      {"combining acute", 0x0301, 0},
      {"combining enclosing circle (Me)", 0x20DD, 0},
      {"plus-minus, Ambiguous", 0x00B1, 1},
      {"circled digit one, Ambiguous", 0x2460, 1},
      {"zero width space, a format character and no mark", 0x200B, 1},
      {"private use, Ambiguous", 0xE000, 1},
      {"grinning face", 0x1F600, 2},
      {"first of CJK extension B", 0x20000, 2},
      {"last CJK unified ideograph", 0x9FFF, 2},
      {"unassigned in CJK compatibility", 0xFA6E, 2},
      {"unassigned in CJK extension B's plane", 0x2A6E0, 2},
      {"unassigned past CJK extension G", 0x3134B, 2},
      {"last of plane 3's wide default", 0x3FFFD, 2},
      {"unassigned outside the wide blocks", 0x0378, 1},
      {"unassigned noncharacter in plane 1", 0x1FFFE, 1},
      // Hangul leading consonants, the first wide range.
      {"before the Hangul leading consonants", 0x10FF, 1},
      {"first Hangul leading consonant", 0x1100, 2},
      {"last Hangul leading consonant", 0x115F, 2},
      {"Hangul vowel filler after them", 0x1160, 1},
      // Full-width forms.
      {"before the full-width forms", 0xFF00, 1},
      {"first full-width form", 0xFF01, 2},
      {"last full-width form", 0xFF60, 2},
      // Hangul syllables.
      {"before the Hangul syllables", 0xABFF, 1},
      {"first Hangul syllable", 0xAC00, 2},
      {"last Hangul syllable", 0xD7A3, 2},
      {"after the Hangul syllables", 0xD7A4, 1},
      // Planes 2 and 3, the last wide ranges.
      {"last of plane 1", 0x1FFFD, 1},
      {"last of plane 2's wide default", 0x2FFFD, 2},
      {"noncharacter closing plane 2", 0x2FFFE, 1},
      {"first of plane 3", 0x30000, 2},
      {"noncharacter closing plane 3", 0x3FFFE, 1},
      {"first of plane 4", 0x40000, 1},
      // Combining diacritical marks, the first zero-width range.
      {"before the combining diacritics", 0x02FF, 1},
      {"first combining diacritic", 0x0300, 0},
      {"last combining diacritic", 0x036F, 0},
      {"Greek letter after them", 0x0370, 1},
      // Ideographic tone marks: combining marks that are also East Asian
      // Wide, amid the wide CJK symbols; the mark stands on the character
      // before it.
      {"wide symbol before the tone marks", 0x3029, 2},
      {"first ideographic tone mark", 0x302A, 0},
      {"last ideographic tone mark", 0x302D, 0},
      {"wide symbol after the tone marks", 0x302E, 2},
      {"kana voiced sound mark, combining", 0x3099, 0},
      {"kana voiced sound mark, spacing", 0x309B, 2},
      // Variation selectors supplement, the last zero-width range.
      {"before the variation selectors supplement", 0xE00FF, 1},
      {"first of the variation selectors supplement", 0xE0100, 0},
      {"last of the variation selectors supplement", 0xE01EF, 0},
      {"after the variation selectors supplement", 0xE01F0, 1},
      // Not code points of a character.
      {"minus one", -1, 1},
      {"first surrogate", 0xD800, 1},
      {"last surrogate", 0xDFFF, 1},
      {"last code point", 0x10FFFF, 1},
      {"just past the last code point", 0x110000, 1},
      {"most negative", std::numeric_limits<long>::min(), 1},
      {"largest", std::numeric_limits<long>::max(), 1},
  };
  if constexpr (sizeof(long) > 4) {
    // Where a long is wider than 32 bits, these hold a combining acute in
    // their low bits, which a narrowing before the range check would find.
    all.push_back({"above the code points, low bits a mark",
                   static_cast<long>(0x1'0000'0301LL), 1});
    all.push_back({"below zero, low bits a mark",
                   static_cast<long>(0x0301LL - 0x1'0000'0000LL), 1});
  }
  return all;
}

TEST(CodePointColumnsTest, ColumnsAsATerminalShowsThem) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(described(c));
    EXPECT_EQ(code_point_columns(c.code_point), c.columns);
  }
}

}  // namespace
}  // namespace kolmaker
