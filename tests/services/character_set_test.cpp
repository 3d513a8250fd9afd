/*
 * Checks how the UTF-8 and Shift-JIS character sets measure, convert and count the columns of
 * characters, and how the trimming and capitals helpers behave when given the UTF-8 set. Each test
 * runs a table of byte strings through utf8() or shift_jis() and compares exact bytes or numbers.
 * Helpers that make a Text need the store of a Run, so those tests build one over a fake platform.
 * Literals are split where a letter after a hex escape would otherwise be read as part of it.
 */
#include "services/character_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/run.h"
#include "services/text.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

using namespace std::string_literals;

TEST(CharacterSetTest, AUtf8CharacterIsOneWholeSequenceElseOneByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;
  };
  // Malformed input counts as one byte, so a scan moves on and can find the next good character:
  // in E8 A1 E8 A1 A8 the first two bytes count singly and the last three form a character. The
  // refused forms include ED A0 80, which would be U+D800, and F4 90 80 80, which would be
  // U+110000.
  const std::vector<Case> cases = {
      {"Ascii", "a", 1},
      {"TwoBytes", "\xC3\xA9", 2},              // é
      {"ThreeBytes", "\xE8\xA1\xA8", 3},        // 表
      {"FourBytes", "\xF0\x9F\x98\x80", 4},     // U+1F600
      {"HighestPoint", "\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"LeadAtTheEnd", "\xC3", 1},
      {"LeadBeforeAscii",
       "\xC3"
       "a",
       1},
      {"CutShortByTheEnd", "\xE8\xA1", 1},
      {"CutShortByALead", "\xE8\xA1\xE8\xA1\xA8", 1},
      {"LongerFormThanNeeded", "\xC0\x80", 1},
      {"LongerThreeByteForm", "\xE0\x80\x80", 1},
      {"LongerFourByteForm", "\xF0\x80\x80\x80", 1},
      {"Surrogate", "\xED\xA0\x80", 1},
      {"PastTheLastPoint", "\xF4\x90\x80\x80", 1},
      {"NoLeadAtAll", "\xFF\xBF", 1},
      {"AContinuationAlone", "\x80\x80", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8().length_at(c.bytes, 0), c.length);
    EXPECT_EQ(utf8().whole_length_at(c.bytes, 0), c.length);
  }
}

TEST(CharacterSetTest, AShiftJisLeadByteTakesAnyByteButInANameOnlyASecond) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;
    std::size_t whole_length;
  };
  // The two lengths part where a lead byte is followed by a byte that cannot be a second one: 0x95
  // and a return are 2 to length_at but 1 to whole_length_at. 0x5C is a valid second byte although
  // alone it is the ASCII backslash. A lead byte at the end has nothing to pair with and counts 1
  // in both.
  const std::vector<Case> cases = {
      {"Ascii", "a", 1, 1},
      {"SecondByte5C", "\x95\x5C", 2, 2},  // 表
      {"HalfWidthKatakana", "\xB1", 1, 1},
      {"LeadAtTheEnd", "\x95", 1, 1},
      {"LeadBeforeAReturn", "\x95\r", 2, 1},
      {"LeadBeforeABlank", "\x81 ", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shift_jis().length_at(c.bytes, 0), c.length);
    EXPECT_EQ(shift_jis().whole_length_at(c.bytes, 0), c.whole_length);
  }
}

// The wide blank goes with the trims only as a whole character; its bytes
// alone, or inside another character, are kept.
TEST(CharacterSetTest, TheIdeographicSpaceIsTrimmedOnlyWhole) {
  struct Case {
    const char* name;
    std::string text;
    // What remains after trimming the left end alone; right is the same for the other end.
    std::string left;
    std::string right;
  };
  const std::string wide = "\xE3\x80\x80";
  // ASCII and wide blanks are trimmed in any mixture. E2 80 80 is U+2000, which shares its last
  // two bytes with the wide blank, so trimming byte by byte from the right would damage it.
  const std::vector<Case> cases = {
      {"Whole", wide + " a " + wide, "a " + wide, wide + " a"},
      {"OnlyBlanks", wide + " " + wide, "", ""},
      {"CutShortAtTheEnd", "a \xE3\x80", "a \xE3\x80", "a \xE3\x80"},
      {"CutShortAtTheStart", "\xE3\x80 a", "\xE3\x80 a", "\xE3\x80 a"},
      {"ItsLastBytesAlone", "a\x80\x80", "a\x80\x80", "a\x80\x80"},
      {"AnotherSpaceOfThreeBytes",
       "\xE2\x80\x80"
       "a\xE2\x80\x80",
       "\xE2\x80\x80"
       "a\xE2\x80\x80",
       "\xE2\x80\x80"
       "a\xE2\x80\x80"},
      // The Shift-JIS wide blank is no blank in UTF-8.
      {"ShiftJisWideBlank",
       "\x81\x40"
       "a",
       "\x81\x40"
       "a",
       "\x81\x40"
       "a"},
  };
  testing::FakePlatform os;
  kolmaker::Run run{os};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_blanks_left(run.texts(), c.text, utf8()).bytes(), c.left);
    EXPECT_EQ(trim_blanks_right(run.texts(), c.text, utf8()).bytes(), c.right);
  }
}

// The command line is put in capitals with its full-width letters; a file's
// name, as the directory lists it, only with its single-byte ones.
TEST(CharacterSetTest, UpperCasingTakesAsciiAndFullWidthLettersOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string upper;
    // What single_byte_capitals gives; it differs from upper just in the row of small full-width
    // letters.
    std::string single_byte;
  };
  // A full-width capital lies 0x20 below its small letter, which changes two bytes: U+FF41, EF BD
  // 81, becomes U+FF21, EF BC A1. The backtick, U+FF40, stands just before the small letters and
  // guards the lower bound of their range.
  const std::vector<Case> cases = {
      {"Ascii", "/utf8 table.txt", "/UTF8 TABLE.TXT", "/UTF8 TABLE.TXT"},
      {"FullWidthSmall", "\xEF\xBD\x81\xEF\xBD\x9A",  // ａｚ
       "\xEF\xBC\xA1\xEF\xBC\xBA",                    // ＡＺ
       "\xEF\xBD\x81\xEF\xBD\x9A"},
      {"FullWidthCapitalsStay", "\xEF\xBC\xA1", "\xEF\xBC\xA1", "\xEF\xBC\xA1"},
      {"FullWidthBacktickStays", "\xEF\xBD\x80", "\xEF\xBD\x80",
       "\xEF\xBD\x80"},
      {"AccentedStay", "\xC3\xA9\xC3\x9F", "\xC3\xA9\xC3\x9F",
       "\xC3\xA9\xC3\x9F"},  // éß
      {"KanjiStays", "\xE8\xA1\xA8", "\xE8\xA1\xA8", "\xE8\xA1\xA8"},
      // Read as Shift-JIS, 0xE3 0x81 and 0x81 0x62 would be characters, and
      // the "b" would stay small.
      {"LetterAfterAKana",
       "\xE3\x81\x81"
       "b",
       "\xE3\x81\x81"
       "B",
       "\xE3\x81\x81"
       "B"},
      {"CutShortFullWidth", "\xEF\xBD", "\xEF\xBD", "\xEF\xBD"},
  };
  testing::FakePlatform os;
  kolmaker::Run run{os};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(upper_case(run.texts(), c.text, utf8()).bytes(), c.upper);
    EXPECT_EQ(single_byte_capitals(c.text, utf8()), c.single_byte);
  }
}

TEST(CharacterSetTest, ColumnsAsATerminalShowsThem) {
  struct Case {
    const char* name;
    std::string character;
    int utf8_columns;
  };
  // Columns do not follow the byte count: the kanji and the half-width katakana both take three
  // bytes, but two columns and one. A byte that is no character still takes a column.
  const std::vector<Case> cases = {
      {"Ascii", "a", 1},
      {"Accented", "\xC3\xA9", 1},
      {"Kanji", "\xE8\xA1\xA8", 2},
      {"IdeographicSpace", "\xE3\x80\x80", 2},
      {"FullWidthLetter", "\xEF\xBC\xA1", 2},
      {"HalfWidthKatakana", "\xEF\xBD\xB1", 1},
      {"AmbiguousPlusMinus", "\xC2\xB1", 1},
      {"CombiningAcute", "\xCC\x81", 0},
      {"Emoji", "\xF0\x9F\x98\x80", 2},
      {"NoCharacter", "\xFF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8().columns(c.character), c.utf8_columns);
  }
  // A Shift-JIS character takes as many columns as bytes.
  EXPECT_EQ(shift_jis().columns("\x95\x5C"), 2);
  EXPECT_EQ(shift_jis().columns("\xB1"), 1);
}

TEST(CharacterSetTest, MessagesInEachSet) {
  // "表 ｱ ü" and a line end: Shift-JIS has no ü.
  const std::string message = "\xE8\xA1\xA8 \xEF\xBD\xB1 \xC3\xBC\r\n";
  EXPECT_EQ(utf8().from_utf8(message), message);
  EXPECT_EQ(shift_jis().from_utf8(message), "\x95\x5C \xB1 ?\r\n");
  // Made in place, a text is cut where the room ends, never inside a
  // character it has room for.
  char room[5];
  // The kanji takes 3 bytes and the blank 1; the katakana needs 3 more and 1 is left, so 4 is
  // returned and the fifth byte stays unused.
  EXPECT_EQ(utf8().from_utf8_into(message, room), 4u);
  EXPECT_EQ(std::string(room, 4), "\xE8\xA1\xA8 ");
  // Room is counted in bytes of the result: the kanji now takes 2 and the blank 1, which fills it
  // exactly.
  EXPECT_EQ(shift_jis().from_utf8_into(message, std::span(room, 3)), 3u);
  EXPECT_EQ(std::string(room, 3), "\x95\x5C ");
  EXPECT_EQ(utf8().byte_order_mark(), "\xEF\xBB\xBF");
  EXPECT_EQ(shift_jis().byte_order_mark(), "");
}

TEST(CharacterSetTest, WhatWasTypedIsCarriedInUtf8) {
  struct Case {
    const char* name;
    const CharacterSet& set;
    std::string typed;
    std::string carried;
  };
  // Shift-JIS bytes that form no character become "?" one at a time, and the b after 0xA0 is kept.
  // UTF-8 input is not checked: its stray 0xFF comes through unchanged.
  const Case cases[] = {
      {"ShiftJisCharacters", shift_jis(),
       "\x95\x5C\xB1"
       "a",
       "\xE8\xA1\xA8\xEF\xBD\xB1"
       "a"},
      {"ShiftJisByteOfNoCharacter", shift_jis(),
       "a\xA0"
       "b",
       "a?b"},
      {"ShiftJisLeadByteAtTheEnd", shift_jis(), "a\x95", "a?"},
      {"Utf8AsItIs", utf8(),
       "M\xC3\xBC"
       "ller \xFF",
       "M\xC3\xBC"
       "ller \xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.set.to_utf8(c.typed), c.carried);
  }
}

}  // namespace
}  // namespace kolmaker
