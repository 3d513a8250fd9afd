// The bytes of the LaTeX specials that the notices look for in a row as
// typed: most rows hold none of them, and are read no further.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kolmaker::convert {

// A run of byte values, low to high, both included: a set of bytes given so
// is found by arithmetic, many bytes at a time.
struct ByteRun {
  unsigned char low;
  unsigned char high;
  constexpr bool holds(unsigned char b) const {
    return static_cast<unsigned char>(b - low) <= high - low;
  }
};
// Whether the bytes of `set` are just those of the runs.
template <std::size_t kRuns>
constexpr bool bytes_are(std::string_view set,
                         const std::array<ByteRun, kRuns>& runs) {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    bool in_runs = false;
    for (const ByteRun& run : runs) in_runs = in_runs || run.holds(b);
    if (in_runs != (set.find(static_cast<char>(b)) != std::string_view::npos)) {
      return false;
    }
  }
  return true;
}

// "%", "&" and "#", which LaTeX takes as a comment, a column and a
// parameter, and "_", "^" and "$", which stop it outside math: 0x23 to
// 0x26, 0x5E and 0x5F.
inline constexpr std::string_view kSpecialBytes = "#$%&^_";
inline constexpr std::array<ByteRun, 2> kSpecialRuns = {
    {{0x23, 0x26}, {0x5E, 0x5F}}};
static_assert(bytes_are(kSpecialBytes, kSpecialRuns));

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
// bytes at a time.
inline LineBytes line_bytes(std::string_view text) {
  unsigned char special = 0;
  unsigned char all = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    special |= static_cast<unsigned char>(kSpecialRuns[0].holds(b) ||
                                          kSpecialRuns[1].holds(b));
    all |= b;
  }
  return {special != 0, (all & 0x80) != 0};
}

}  // namespace kolmaker::convert
