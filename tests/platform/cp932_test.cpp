#include "platform/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/encoding.h"

namespace kolmaker::platform {
namespace {

// The C library's converter, which the built-in table must agree with.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> operator()(const std::string& in) {
    std::string source = in;
    char out[16];
    char* src = source.data();
    char* dst = out;
    std::size_t src_left = source.size();
    std::size_t dst_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) ==
            static_cast<std::size_t>(-1) ||
        src_left != 0 || dst == out) {
      return std::nullopt;
    }
    return std::string(out, dst);
  }

 private:
  iconv_t cd_;
};

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

bool is_lead(int b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Every single byte and every lead byte with every byte after it.
std::vector<std::string> all_shift_jis() {
  std::vector<std::string> all;
  for (int b = 0; b < 256; ++b) all.push_back(bytes({b}));
  for (int lead = 0; lead < 256; ++lead) {
    if (!is_lead(lead)) continue;
    for (int trail = 0; trail < 256; ++trail)
      all.push_back(bytes({lead, trail}));
  }
  return all;
}

TEST(Cp932Test, EveryCharacterMeansWhatTheCLibraryReads) {
  Iconv to_utf8("UTF-8", "CP932");
  ASSERT_TRUE(to_utf8.ok());
  int characters = 0;
  for (const std::string& sjis : all_shift_jis()) {
    const std::optional<std::string> expected = to_utf8(sjis);
    const long cp = cp932::to_unicode(sjis);
    SCOPED_TRACE(testing::PrintToString(sjis));
    ASSERT_EQ(cp >= 0, expected.has_value());
    if (cp < 0) continue;
    ASSERT_EQ(cp932::utf8_of(cp), *expected);
    ++characters;
  }
  // Single bytes, half-width katakana and the double-byte sets.
  EXPECT_GT(characters, 7000);
  // Two bytes are one character only after a lead byte.
  for (const std::string& pair : {bytes({0xA1, 0x40}), bytes({0x41, 0x41}),
                                  bytes({0x80, 0x40}), bytes({0xFD, 0x40})}) {
    EXPECT_EQ(cp932::to_unicode(pair), -1) << testing::PrintToString(pair);
  }
  EXPECT_EQ(cp932::to_unicode(""), -1);
  EXPECT_EQ(cp932::to_unicode("\x95\x5C\x95"), -1);
}

TEST(Cp932Test, EveryCodePointGoesBackAsTheCLibraryWrites) {
  Iconv from_utf8("CP932", "UTF-8");
  ASSERT_TRUE(from_utf8.ok());
  int found = 0;
  for (long cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::optional<std::string> expected = from_utf8(cp932::utf8_of(cp));
    const std::string sjis = cp932::from_unicode(cp);
    SCOPED_TRACE(cp);
    ASSERT_EQ(sjis, expected.value_or(""));
    if (!sjis.empty()) ++found;
  }
  EXPECT_GT(found, 7000);
  EXPECT_EQ(cp932::from_unicode(-1), "");
  EXPECT_EQ(cp932::from_unicode(0x110000), "");
}

TEST(Cp932Test, Utf8SequencesAreReadAsTheCLibraryReadsThem) {
  Iconv to_ucs4("UCS-4BE", "UTF-8");
  ASSERT_TRUE(to_ucs4.ok());
  const auto check = [&to_ucs4](const std::string& sequence) {
    const std::optional<std::string> expected = to_ucs4(sequence);
    long expected_cp = -1;
    if (expected && expected->size() == 4) {
      expected_cp = 0;
      for (char c : *expected) {
        expected_cp = (expected_cp << 8) | static_cast<unsigned char>(c);
      }
    }
    // The C library reads four bytes beyond U+10FFFF too, where Shift-JIS
    // has nothing either.
    if (expected_cp > 0x10FFFF) expected_cp = -1;
    SCOPED_TRACE(testing::PrintToString(sequence));
    ASSERT_EQ(cp932::utf8_code_point(sequence), expected_cp);
  };
  check("");
  // Every sequence of one to three bytes whose later bytes look like
  // continuations, or are ASCII (cut short or left over).
  std::vector<int> later;
  for (int b = 0x80; b <= 0xBF; ++b) later.push_back(b);
  later.push_back('A');
  for (int b0 = 0; b0 < 256; ++b0) {
    check(bytes({b0}));
    for (int b1 : later) {
      check(bytes({b0, b1}));
      if (b0 < 0xE0) continue;
      for (int b2 : later) check(bytes({b0, b1, b2}));
    }
  }
  // Four bytes: every lead, with second bytes about the edges of the
  // range, and too many bytes.
  for (int b0 = 0xF0; b0 <= 0xFF; ++b0) {
    for (int b1 : {0x80, 0x8F, 0x90, 0xBF}) {
      for (int b3 : {0x80, 0xBF}) check(bytes({b0, b1, 0x80, b3}));
    }
  }
  check("\xE8\xA1\xA8\xA8");
}

class Cp932EncodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// What a UTF-8 terminal shows is what the C library's converter gives, for
// every character, controls and widths included; a pair that is no
// character shows nothing.
TEST_F(Cp932EncodingTest, AUtf8TerminalShowsWhatTheCLibraryConverts) {
  Encoder encoder("UTF-8");
  Iconv to_utf8("UTF-8", "CP932");
  for (const std::string& sjis : all_shift_jis()) {
    const Glyph glyph = encoder.glyph(sjis);
    const std::optional<std::string> converted = to_utf8(sjis);
    SCOPED_TRACE(testing::PrintToString(sjis));
    if (!converted) {
      ASSERT_EQ(glyph.bytes, "");
      continue;
    }
    // One character makes one code point, and controls are never shown.
    const long cp = cp932::utf8_code_point(*converted);
    ASSERT_GE(cp, 0);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    ASSERT_EQ(glyph.bytes, control ? "" : *converted);
    if (control) continue;
    const int width = wcwidth(static_cast<wchar_t>(cp));
    ASSERT_EQ(glyph.width, width < 0 ? -1 : width);
  }
}

TEST_F(Cp932EncodingTest, KeysTypedInUtf8AreTakenAsTheCLibraryConverts) {
  KeyEncoding keys("UTF-8");
  Iconv from_utf8("CP932", "UTF-8");
  for (long cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string typed = cp932::utf8_of(cp);
    const std::optional<std::string> converted = from_utf8(typed);
    // Only characters that can be typed into a line are taken: printable
    // ASCII, half-width katakana and the pairs (the C library writes only
    // whole pairs).
    bool typeable = false;
    if (converted) {
      const auto b0 = static_cast<unsigned char>((*converted)[0]);
      typeable = converted->size() == 2 || (b0 >= 0x20 && b0 <= 0x7E) ||
                 (b0 >= 0xA1 && b0 <= 0xDF);
    }
    ASSERT_EQ(keys.to_text(typed), typeable ? converted : std::nullopt);
  }
}

}  // namespace
}  // namespace kolmaker::platform
