// The bytes of the LaTeX specials that the notices look for in a row as
// typed: most rows hold none of them, and are read no further.
#pragma once

#include <array>
#include <string_view>

namespace kolmaker::convert {

// "%", "&" and "#", which LaTeX takes as a comment, a column and a
// parameter, and "_", "^" and "$", which stop it outside math.
inline constexpr std::string_view kSpecialBytes = "#$%&^_";
static_assert(kSpecialBytes == "\x23\x24\x25\x26\x5E\x5F");

// Each byte's place in a table, looked up as every byte of a row is read.
inline constexpr std::array<bool, 256> kIsSpecialByte = [] {
  std::array<bool, 256> is{};
  for (const char c : kSpecialBytes) is[static_cast<unsigned char>(c)] = true;
  return is;
}();

constexpr bool is_special_byte(char c) {
  return kIsSpecialByte[static_cast<unsigned char>(c)];
}

// What the bytes of a row's line are, as far as the notices ask.
struct LineBytes {
  // A byte of a special.
  bool special = false;
  // A byte above 0x7F.
  bool high = false;
};

// Every byte is looked at by arithmetic alone, which the compiler does many
// bytes at a time: the specials are 0x23 to 0x26, 0x5E and 0x5F.
inline LineBytes line_bytes(std::string_view text) {
  unsigned char special = 0;
  unsigned char all = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    special |=
        static_cast<unsigned char>(static_cast<unsigned char>(b - 0x23) < 4 ||
                                   static_cast<unsigned char>(b - 0x5E) < 2);
    all |= b;
  }
  return {special != 0, (all & 0x80) != 0};
}

}  // namespace kolmaker::convert
