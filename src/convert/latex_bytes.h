// The bytes of the LaTeX specials that the notices look for in a row as
// typed: most rows hold none of them, and are read no further.
#pragma once

#include <array>
#include <string_view>

namespace kolmaker::convert {

// "%", "&" and "#", which LaTeX takes as a comment, a column and a
// parameter, and "_", "^" and "$", which stop it outside math.
inline constexpr std::string_view kSpecialBytes = "#$%&^_";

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

inline LineBytes line_bytes(std::string_view text) {
  LineBytes bytes;
  for (const char c : text) {
    bytes.special |= is_special_byte(c);
    bytes.high |= (static_cast<unsigned char>(c) & 0x80) != 0;
  }
  return bytes;
}

}  // namespace kolmaker::convert
