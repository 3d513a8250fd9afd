#include "services/character_set.h"

#include <algorithm>

#include "platform/cp932.h"

namespace kolmaker {
namespace {

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Copies as much of the bytes as the room left takes.
std::size_t put(std::string_view bytes, std::span<char> out, std::size_t at) {
  const std::size_t taken = std::min(bytes.size(), out.size() - at);
  std::copy_n(bytes.begin(), taken, out.begin() + static_cast<long>(at));
  return at + taken;
}

// The program's own character set. A lead byte takes the byte after it,
// whatever it is, and every character takes as many columns as bytes.
class ShiftJis : public CharacterSet {
 public:
  // The wide blank is 0x81 0x40.
  ShiftJis() : CharacterSet("\x81\x40", false) {}
  int sequence_length(unsigned char first) const override {
    return platform::cp932::is_lead_byte(first) ? 2 : 1;
  }
  bool continues(unsigned char, std::size_t, unsigned char) const override {
    return true;
  }
  std::size_t whole_length_at(std::string_view s,
                              std::size_t i) const override {
    return platform::cp932::is_lead_byte(byte_at(s, i)) && i + 1 < s.size() &&
                   platform::cp932::is_trail_byte(byte_at(s, i + 1))
               ? 2
               : 1;
  }
  void capitalise_wide(std::span<char> character) const override {
    // Full-width a to z are 0x82 0x81 to 0x82 0x9A, their capitals 0x21
    // below.
    if (character.size() != 2 || byte_at({character.data(), 2}, 0) != 0x82) {
      return;
    }
    const unsigned char trail = byte_at({character.data(), 2}, 1);
    if (trail >= 0x81 && trail <= 0x9A) {
      character[1] = static_cast<char>(trail - 0x21);
    }
  }
  int columns(std::string_view character) const override {
    return static_cast<int>(character.size());
  }
  std::string_view nul_character() const override { return "\xFE"; }
  std::string_view byte_order_mark() const override { return {}; }
  std::size_t from_utf8_into(std::string_view text,
                             std::span<char> out) const override {
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = utf8().length_at(text, i);
      const std::string sjis = platform::cp932::from_unicode(
          platform::cp932::utf8_code_point(text.substr(i, n)));
      const std::string_view character =
          sjis.empty() ? std::string_view("?") : std::string_view(sjis);
      if (character.size() > out.size() - at) break;
      at = put(character, out, at);
      i += n;
    }
    return at;
  }
  std::size_t to_utf8_into(std::string_view text,
                           std::span<char> out) const override {
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = whole_length_at(text, i);
      const long code_point = platform::cp932::to_unicode(text.substr(i, n));
      const std::string character =
          code_point < 0 ? "?" : platform::cp932::utf8_of(code_point);
      if (character.size() > out.size() - at) break;
      at = put(character, out, at);
      i += n;
    }
    return at;
  }
  platform::TextCodeset codeset() const override {
    return platform::TextCodeset::shift_jis;
  }
};

// UTF-8 as the standard has it: no longer forms than needed, no
// surrogates, nothing past U+10FFFF. A byte that begins no such sequence is
// a character of its own.
class Utf8 : public CharacterSet {
 public:
  // The wide blank is U+3000. Every byte of a character of several bytes is
  // 0x80 or above.
  Utf8() : CharacterSet("\xE3\x80\x80", true) {}
  int sequence_length(unsigned char first) const override {
    if (first >= 0xC2 && first <= 0xDF) return 2;
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xF0 && first <= 0xF4) return 4;
    return 1;
  }
  bool continues(unsigned char first, std::size_t at,
                 unsigned char byte) const override {
    if (at == 1) {
      // The second byte rules out the longer forms, the surrogates and
      // what lies past U+10FFFF.
      switch (first) {
        case 0xE0:
          return byte >= 0xA0 && byte <= 0xBF;
        case 0xED:
          return byte >= 0x80 && byte <= 0x9F;
        case 0xF0:
          return byte >= 0x90 && byte <= 0xBF;
        case 0xF4:
          return byte >= 0x80 && byte <= 0x8F;
        default:
          break;
      }
    }
    return byte >= 0x80 && byte <= 0xBF;
  }
  std::size_t whole_length_at(std::string_view s,
                              std::size_t i) const override {
    return length_at(s, i);
  }
  void capitalise_wide(std::span<char> character) const override {
    // Full-width a to z are U+FF41 to U+FF5A, EF BD 81 to EF BD 9A; their
    // capitals U+FF21 to U+FF3A are EF BC A1 to EF BC BA.
    const std::string_view c(character.data(), character.size());
    if (c.size() != 3 || c[0] != '\xEF' || c[1] != '\xBD') return;
    const unsigned char last = byte_at(c, 2);
    if (last < 0x81 || last > 0x9A) return;
    character[1] = '\xBC';
    character[2] = static_cast<char>(last + 0x20);
  }
  int columns(std::string_view character) const override {
    const long code_point = platform::cp932::utf8_code_point(character);
    return code_point < 0 ? 1 : code_point_columns(code_point);
  }
  // 0xFE is no UTF-8, and a NUL would end the line's text for LaTeX.
  std::string_view nul_character() const override { return {}; }
  // U+FEFF.
  std::string_view byte_order_mark() const override { return "\xEF\xBB\xBF"; }
  std::size_t from_utf8_into(std::string_view text,
                             std::span<char> out) const override {
    // Only whole characters: a cut one would be no UTF-8.
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t n = length_at(text, at);
      if (n > out.size() - at) break;
      at += n;
    }
    std::copy_n(text.begin(), at, out.begin());
    return at;
  }
  std::size_t to_utf8_into(std::string_view text,
                           std::span<char> out) const override {
    return from_utf8_into(text, out);
  }
  platform::TextCodeset codeset() const override {
    return platform::TextCodeset::utf8;
  }
};

}  // namespace

std::size_t CharacterSet::length_of_several(std::string_view s,
                                            std::size_t i) const {
  const unsigned char first = byte_at(s, i);
  const auto expected = static_cast<std::size_t>(sequence_length(first));
  std::size_t length = 1;
  while (length < expected && i + length < s.size() &&
         continues(first, length, byte_at(s, i + length))) {
    ++length;
  }
  return length == expected ? expected : 1;
}

std::string CharacterSet::from_utf8(std::string_view text) const {
  // No set takes more bytes for a character than UTF-8, bar the "?" of a
  // byte that is no character, which takes one.
  std::string out(text.size(), '\0');
  out.resize(from_utf8_into(text, out));
  return out;
}

std::string CharacterSet::to_utf8(std::string_view text) const {
  // A character of one byte takes at most three in UTF-8.
  std::string out(text.size() * 3, '\0');
  out.resize(to_utf8_into(text, out));
  return out;
}

const CharacterSet& shift_jis() {
  static const ShiftJis set;
  return set;
}

const CharacterSet& utf8() {
  static const Utf8 set;
  return set;
}

}  // namespace kolmaker
