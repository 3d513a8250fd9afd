#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace kolmaker::platform {
namespace {

class EncodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Widths are the locale's: the tests read them in a UTF-8 one.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(EncodingTest, ShiftJisShownInUtf8) {
  Encoder encoder("UTF-8");
  struct Case {
    const char* name;
    std::string sjis;
    std::string shown;
    int width;
  };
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

TEST_F(EncodingTest, C1ControlsNeverComeOut) {
  Encoder encoder("UTF-8");
  for (int b = 0x80; b <= 0xFF; ++b) {
    const Glyph glyph = encoder.glyph(std::string(1, static_cast<char>(b)));
    SCOPED_TRACE(b);
    EXPECT_EQ(glyph.bytes.find("\xC2\x80"), std::string::npos);
    if (glyph.bytes.size() == 2 &&
        static_cast<unsigned char>(glyph.bytes[0]) == 0xC2) {
      EXPECT_GE(static_cast<unsigned char>(glyph.bytes[1]), 0xA0);
    }
  }
}

TEST_F(EncodingTest, AShiftJisTerminalGetsTheBytesAsTheyAre) {
  for (const char* codeset : {"SHIFT_JIS", "CP932", "Shift-JIS", "SJIS"}) {
    SCOPED_TRACE(codeset);
    Encoder encoder(codeset);
    EXPECT_EQ(encoder.glyph("\x95\x5C").bytes, "\x95\x5C");
    EXPECT_EQ(encoder.glyph("\x95\x5C").width, 2);
    EXPECT_EQ(encoder.glyph("\xB1").bytes, "\xB1");
    EXPECT_EQ(encoder.glyph("\x1b").bytes, "");
    EXPECT_EQ(encoder.glyph("\xFF").bytes, "");
  }
}

TEST_F(EncodingTest, AnAsciiTerminalShowsOnlyAscii) {
  Encoder encoder("ANSI_X3.4-1968");
  EXPECT_EQ(encoder.glyph("a").bytes, "a");
  EXPECT_EQ(encoder.glyph("\x82\xA0").bytes, "");
}

TEST_F(EncodingTest, EucJpTerminal) {
  Encoder encoder("EUC-JP");
  EXPECT_EQ(encoder.glyph("\x82\xA0").bytes, "\xA4\xA2");
  EXPECT_EQ(encoder.glyph("\x82\xA0").width, 2);
}

}  // namespace
}  // namespace kolmaker::platform
