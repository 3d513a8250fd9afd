// Shift-JIS characters (code page 932) and the Unicode code points they stand
// for, by a table read off the C library's converter when the program is
// built: a UTF-8 terminal needs no converter loaded at run time.
#pragma once

#include <string>
#include <string_view>

namespace kolmaker::platform::cp932 {

// The first byte of a double-byte character, and the bytes that may follow
// it as its second.
constexpr bool is_lead_byte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool is_trail_byte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The code point of one character, a single byte or a lead byte and a second
// byte; -1 when the bytes stand for no character.
long to_unicode(std::string_view character);
// The Shift-JIS bytes of a code point; empty when Shift-JIS has none.
std::string from_unicode(long code_point);

// The UTF-8 bytes of a code point.
std::string utf8_of(long code_point);
// The code point of exactly one UTF-8 sequence, or -1 for a byte missing or
// left over, a longer form than needed or a surrogate, which the C library's
// converter refuses too, and for a point beyond U+10FFFF, where Shift-JIS has
// nothing either.
long utf8_code_point(std::string_view sequence);

}  // namespace kolmaker::platform::cp932
