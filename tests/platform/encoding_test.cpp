/*
 * Checks terminal conversion in both directions against literal tables: Encoder turns one
 * character of the text into the bytes and column width a terminal shows, and KeyEncoding turns
 * the bytes a keyboard sends into a character of the text. The codeset name given to either one
 * describes the terminal; a second argument makes the text UTF-8, and without it the text is
 * Shift-JIS. The converters are built inside the tests, so what the tests share is the process
 * locale, which the fixture sets before each one and puts back afterwards.
 */
#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

namespace kolmaker::platform {
namespace {

// Holds no data. The locale belongs to the whole process, so a test that left it changed would
// affect whatever runs next in the same program.
class EncodingTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test's body, so a system without this locale
  // reports that instead of a string of wrong widths.
  void SetUp() override {
    // Widths are the locale's: the tests read them in a UTF-8 one.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  // Runs even after SetUp has failed. It goes back to "C", the locale a program starts in, not to
  // one remembered from before.
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(EncodingTest, ShiftJisShownInUtf8) {
  Encoder encoder("UTF-8");
  struct Case {
    const char* name;
    std::string sjis;
    std::string shown;
    // Counted in columns, not bytes: half-width katakana is three bytes in UTF-8 but one column.
    // Where nothing is shown the 0 only fills the row and is not compared.
    int width;
  };
  // The second byte of a pair can look like something else: 5C alone is a backslash, and 81 81 has
  // a lead byte's value in both places. The encoder must therefore judge the pair as a whole. A
  // lead byte alone, or before 20, must give nothing rather than half a character.
  const std::vector<Case> cases = {
      {"ASCII", "A", "A", 1},
      {"hiragana", "\x82\xA0", "あ", 2},
      {"kanji with a backslash as second byte", "\x95\x5C", "表", 2},
      {"ideographic space", "\x81\x40", "\xE3\x80\x80", 2},
      {"half-width katakana", "\xB1", "ｱ", 1},
      {"full-width equals sign", "\x81\x81", "＝", 2},
      {"escape", "\x1b", "", 0},
      {"delete", "\x7f", "", 0},
      {"a byte that is no character", "\xA0", "", 0},
      {"a lead byte with a bad second byte", "\x81\x20", "", 0},
      {"a lone lead byte", "\x82", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Glyph glyph = encoder.glyph(c.sjis);
    EXPECT_EQ(glyph.bytes, c.shown);
    if (!c.shown.empty()) {
      EXPECT_EQ(glyph.width, c.width);
    }
  }
}

// U+0080 to U+009F are written in UTF-8 as C2 and then 80 to 9F, and a terminal may obey them as
// controls. Giving each high byte alone catches a conversion that turns a byte into the code point
// of the same number, such as 80 into U+0080.
TEST_F(EncodingTest, C1ControlsNeverComeOut) {
  Encoder encoder("UTF-8");
  for (int b = 0x80; b <= 0xFF; ++b) {
    const Glyph glyph = encoder.glyph(std::string(1, static_cast<char>(b)));
    SCOPED_TRACE(b);
    EXPECT_EQ(glyph.bytes.find("\xC2\x80"), std::string::npos);
    // Two bytes led by C2 are U+0080 to U+00BF, so a second byte of at least A0 leaves just the
    // half above the controls. Half-width katakana, at three bytes, passes by this check.
    if (glyph.bytes.size() == 2 &&
        static_cast<unsigned char>(glyph.bytes[0]) == 0xC2) {
      EXPECT_GE(static_cast<unsigned char>(glyph.bytes[1]), 0xA0);
    }
  }
}

// Spellings that differ in case and punctuation must all be known as Shift-JIS. The bytes go out
// unchanged, but only once they are found to form a character.
TEST_F(EncodingTest, AShiftJisTerminalGetsTheBytesAsTheyAre) {
  for (const char* codeset : {"SHIFT_JIS", "CP932", "Shift-JIS", "SJIS"}) {
    SCOPED_TRACE(codeset);
    Encoder encoder(codeset);
    EXPECT_EQ(encoder.glyph("\x95\x5C").bytes, "\x95\x5C");
    EXPECT_EQ(encoder.glyph("\x95\x5C").width, 2);
    EXPECT_EQ(encoder.glyph("\xB1").bytes, "\xB1");
    EXPECT_EQ(encoder.glyph("\x1b").bytes, "");
    EXPECT_EQ(encoder.glyph("\xFF").bytes, "");
    // A lead byte with a byte that cannot follow it is no character: the
    // terminal would take the second byte as a control of its own.
    EXPECT_EQ(encoder.glyph("\x9B\x1B").bytes, "");
    // Second bytes run from 40 to FC with a gap at 7F, so this is the gap and the 0A after it lies
    // below the range.
    EXPECT_EQ(encoder.glyph("\x81\x7F").bytes, "");
    EXPECT_EQ(encoder.glyph("\x81\x0A").bytes, "");
  }
}

TEST_F(EncodingTest, AnAsciiTerminalShowsOnlyAscii) {
  // This is the name glibc gives the codeset of the plain "C" locale, which is ASCII.
  Encoder encoder("ANSI_X3.4-1968");
  EXPECT_EQ(encoder.glyph("a").bytes, "a");
  EXPECT_EQ(encoder.glyph("\x82\xA0").bytes, "");
}

TEST_F(EncodingTest, EucJpTerminal) {
  Encoder encoder("EUC-JP");
  EXPECT_EQ(encoder.glyph("\x82\xA0").bytes, "\xA4\xA2");
  EXPECT_EQ(encoder.glyph("\x82\xA0").width, 2);
}

// A row for expect_typed. No value means the bytes are refused; an empty string would not compare
// equal to that.
struct TypedCase {
  const char* name;
  std::string typed;
  std::optional<std::string> sjis;
};

// A row for expect_lengths: how many bytes a character beginning with this byte has, and whether
// the byte can also stand later in a character. Both can hold at once, as for 81 in Shift-JIS.
struct LengthCase {
  const char* name;
  unsigned char first;
  int length;
  bool continues;
};

// One KeyEncoding serves all the rows in turn, so anything a refused sequence left behind could
// show in a later row.
void expect_typed(KeyEncoding& keys, const std::vector<TypedCase>& cases) {
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys.to_text(c.typed), c.sjis);
  }
}

void expect_lengths(KeyEncoding& keys, const std::vector<LengthCase>& cases) {
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys.length(c.first), c.length);
    EXPECT_EQ(keys.continues(c.first), c.continues);
  }
}

TEST_F(EncodingTest, CharactersTypedInUtf8) {
  KeyEncoding keys("UTF-8");
  // The bytes must be exactly one character. Two half-width katakana would become B1 B1, which by
  // its size alone could pass for a pair, so counting the converted bytes is not enough to refuse
  // them.
  expect_typed(
      keys, {
                {"kanji with a backslash as trail byte", "表", "\x95\x5C"},
                {"katakana with a backslash as trail byte", "ソ", "\x83\x5C"},
                {"hiragana", "あ", "\x82\xA0"},
                {"half-width katakana", "ｱ", "\xB1"},
                {"ASCII", "A", "A"},
                {"a sign Shift-JIS lacks", "€", std::nullopt},
                {"an emoji", "😀", std::nullopt},
                {"a control", "\x01", std::nullopt},
                {"DEL", "\x7F", std::nullopt},
                {"a C1 control", "\xC2\x85", std::nullopt},
                {"cut short", "\xE8\xA1", std::nullopt},
                {"a byte too many", "\xE8\xA1\xA8\xA8", std::nullopt},
                {"a lone trail byte", "\x80", std::nullopt},
                {"two characters", "ｱｱ", std::nullopt},
                {"two kanji", "表表", std::nullopt},
                {"an overlong slash", "\xC0\xAF", std::nullopt},
                {"nothing", "", std::nullopt},
            });
  // C0 and C1 could begin only overlong forms, and F5 and above would go past U+10FFFF, so they
  // count as one byte, as a stray trail byte does. The length is never 0, so a caller stepping by
  // it moves on.
  expect_lengths(keys, {
                           {"ASCII", 'A', 1, false},
                           {"lowest two-byte lead", 0xC2, 2, false},
                           {"highest two-byte lead", 0xDF, 2, false},
                           {"lowest three-byte lead", 0xE0, 3, false},
                           {"highest three-byte lead", 0xEF, 3, false},
                           {"lowest four-byte lead", 0xF0, 4, false},
                           {"highest four-byte lead", 0xF4, 4, false},
                           {"lowest trail byte", 0x80, 1, true},
                           {"highest trail byte", 0xBF, 1, true},
                           {"an overlong lead", 0xC1, 1, false},
                           {"beyond Unicode", 0xF5, 1, false},
                           {"never UTF-8", 0xFF, 1, false},
                           {"DEL", 0x7F, 1, false},
                       });
}

TEST_F(EncodingTest, CharactersTypedInShiftJisPassAsTheyAre) {
  for (const char* codeset : {"SHIFT_JIS", "CP932", "WINDOWS-31J", "SJIS"}) {
    SCOPED_TRACE(codeset);
    KeyEncoding keys(codeset);
    // 3F, 7F and FD each lie just outside the trail ranges, 40 to 7E and 80 to FC. FC FC passes by
    // its ranges alone, as CP932 assigns it no character. B1 is complete by itself, so B1 40 is
    // two characters.
    expect_typed(keys,
                 {
                     {"a pair", "\x95\x5C", "\x95\x5C"},
                     {"the highest pair", "\xFC\xFC", "\xFC\xFC"},
                     {"half-width katakana", "\xB1", "\xB1"},
                     {"ASCII", "A", "A"},
                     {"a trail byte below the range", "\x81\x3F", std::nullopt},
                     {"DEL as trail byte", "\x81\x7F", std::nullopt},
                     {"a trail byte above the range", "\x81\xFD", std::nullopt},
                     {"a lone lead byte", "\x82", std::nullopt},
                     {"a pair without a lead byte", "\xB1\x40", std::nullopt},
                     {"a byte that is no character", "\xA0", std::nullopt},
                     {"another", "\x80", std::nullopt},
                     {"a byte above every lead", "\xFD", std::nullopt},
                     {"a control", "\x1B", std::nullopt},
                 });
    // Lead and trail ranges overlap, so a byte's place decides its part: 81 begins a pair or ends
    // one. Even the letter A, 41, can be a second byte.
    expect_lengths(keys, {
                             {"ASCII", 'A', 1, true},
                             {"lowest lead", 0x81, 2, true},
                             {"highest lead of the first range", 0x9F, 2, true},
                             {"lowest lead of the second range", 0xE0, 2, true},
                             {"highest lead", 0xFC, 2, true},
                             {"half-width katakana", 0xA1, 1, true},
                             {"no character", 0xA0, 1, true},
                             {"lowest trail byte", 0x40, 1, true},
                             {"below the trail bytes", 0x3F, 1, false},
                             {"DEL", 0x7F, 1, false},
                             {"above the trail bytes", 0xFD, 1, false},
                         });
  }
}

TEST_F(EncodingTest, CharactersTypedInAnAsciiLocale) {
  KeyEncoding keys("ANSI_X3.4-1968");
  expect_typed(keys, {
                         {"ASCII", "a", "a"},
                         {"a byte above ASCII", "\xE8", std::nullopt},
                         {"UTF-8 bytes are not taken whole", "\xE8\xA1\xA8",
                          std::nullopt},
                         {"a control", "\x0D", std::nullopt},
                     });
  // Both bytes would begin a longer character in another codeset; here nothing is guessed from
  // their values.
  expect_lengths(keys, {{"a UTF-8 lead byte", 0xE8, 1, false},
                        {"a Shift-JIS lead byte", 0x95, 1, false}});
}

TEST_F(EncodingTest, CharactersTypedInEucJp) {
  KeyEncoding keys("EUC-JP");
  // Lengths need not match across the conversion: half-width katakana is two bytes here, 8E B1,
  // and one in Shift-JIS.
  expect_typed(
      keys,
      {
          {"hiragana", "\xA4\xA2", "\x82\xA0"},
          {"kanji with a backslash as second byte", "\xC9\xBD", "\x95\x5C"},
          {"half-width katakana", "\x8E\xB1", "\xB1"},
          {"ASCII", "a", "a"},
          {"a pair that is no character", "\xA9\xA1", std::nullopt},
      });
  // Main-set bytes use the same range in both places, so A4 can begin or continue. The prefixes 8E
  // and 8F only begin, with one and two bytes to follow.
  expect_lengths(keys, {{"a main-set byte", 0xA4, 2, true},
                        {"the katakana prefix", 0x8E, 2, false},
                        {"the supplementary prefix", 0x8F, 3, false},
                        {"ASCII", 'a', 1, false}});
}

TEST_F(EncodingTest, CharactersTypedInAnotherSingleByteLocale) {
  // Each byte is a character, converted as the codeset reads.
  KeyEncoding keys("KOI8-R");
  // One typed byte can become a pair: E1 is U+0410, which Shift-JIS writes as 84 40.
  expect_typed(keys,
               {
                   {"Cyrillic A", "\xE1", "\x84\x40"},
                   {"a no-break space Shift-JIS lacks", "\x9A", std::nullopt},
               });
  // E1 begins two bytes in Shift-JIS and three in UTF-8, so a length of 1 shows that neither rule
  // is applied here.
  EXPECT_EQ(keys.length(0xE1), 1);
}

}  // namespace
}  // namespace kolmaker::platform

namespace kolmaker::platform {
namespace {

// A UTF-8 text is shown on each kind of terminal: as it is on a UTF-8 one,
// converted on the others; whatever the terminal cannot show, and anything
// that is no character, gives no glyph.
TEST_F(EncodingTest, Utf8TextShownOnEachTerminal) {
  struct Case {
    const char* name;
    const char* codeset;
    std::string character;
    std::string shown;
    int width;
  };
  // The letter with its mark is two code points handled as one character: the bytes are joined and
  // the mark adds no column, so the width is 1 + 0 = 1.
  const std::vector<Case> cases = {
      {"accented on UTF-8", "UTF-8", "\xC3\xA9", "\xC3\xA9", 1},
      {"kanji on UTF-8", "UTF-8", "\xE8\xA1\xA8", "\xE8\xA1\xA8", 2},
      {"a letter and its mark on UTF-8", "UTF-8", "e\xCC\x81", "e\xCC\x81", 1},
      {"no character on UTF-8", "UTF-8", "\xFF", "", 0},
      {"a C1 control on UTF-8", "UTF-8", "\xC2\x85", "", 0},
      {"a cut sequence on UTF-8", "UTF-8", "\xE8\xA1", "", 0},
      {"kanji on Shift-JIS", "SHIFT_JIS", "\xE8\xA1\xA8", "\x95\x5C", 2},
      {"accented on Shift-JIS, which has none", "SHIFT_JIS", "\xC3\xA9", "", 0},
      {"kanji on EUC-JP", "EUC-JP", "\xE8\xA1\xA8", "\xC9\xBD", 2},
      {"accented on ASCII", "ANSI_X3.4-1968", "\xC3\xA9", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The codeset names the terminal and the second argument the text, so the same three bytes of
    // a kanji can come out as 95 5C or C9 BD.
    Encoder encoder(c.codeset, TextCodeset::utf8);
    const Glyph glyph = encoder.glyph(c.character);
    EXPECT_EQ(glyph.bytes, c.shown);
    if (!c.shown.empty()) {
      EXPECT_EQ(glyph.width, c.width);
    }
  }
}

// Typed on each kind of terminal, a character comes into a UTF-8 text,
// those Shift-JIS cannot hold too.
TEST_F(EncodingTest, CharactersTypedIntoAUtf8Text) {
  struct Case {
    const char* name;
    const char* codeset;
    std::string typed;
    std::optional<std::string> text;
  };
  // ED A0 80 has the shape of a three-byte character but would be U+D800, a surrogate, which UTF-8
  // excludes. Controls stay refused, though the text could hold them. From a Shift-JIS keyboard
  // the single byte B1 grows to three.
  const std::vector<Case> cases = {
      {"accented on UTF-8", "UTF-8", "\xC3\xA9", "\xC3\xA9"},
      {"sharp s on UTF-8", "UTF-8", "\xC3\x9F", "\xC3\x9F"},
      {"L with stroke on UTF-8", "UTF-8", "\xC5\x81", "\xC5\x81"},
      {"a surrogate on UTF-8", "UTF-8", "\xED\xA0\x80", std::nullopt},
      {"a C1 control on UTF-8", "UTF-8", "\xC2\x85", std::nullopt},
      {"kanji on Shift-JIS", "SHIFT_JIS", "\x95\x5C", "\xE8\xA1\xA8"},
      {"half-width katakana on Shift-JIS", "SHIFT_JIS", "\xB1", "\xEF\xBD\xB1"},
      {"kanji on EUC-JP", "EUC-JP", "\xC9\xBD", "\xE8\xA1\xA8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyEncoding keys(c.codeset, TextCodeset::utf8);
    EXPECT_EQ(keys.to_text(c.typed), c.text);
  }
}

}  // namespace
}  // namespace kolmaker::platform
