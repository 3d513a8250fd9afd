// Finding a byte in a line eight bytes at a time, as most lines of a table
// are read: the cells of a row are short, too short for a call of the C
// library to pay, and its lines long enough that a byte at a time is slow.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kolmaker {

namespace byte_scan {
inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;
// The lowest byte of the word that the test marks is found exactly: no
// borrow reaches it from the bytes below it.
inline constexpr bool kByWords = std::endian::native == std::endian::little;

inline std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
}  // namespace byte_scan

// The first byte below 0x20 from p on, or end.
inline const char* first_control_byte(const char* p, const char* const end) {
  using namespace byte_scan;
  if constexpr (kByWords) {
    for (; end - p >= 8; p += 8) {
      const std::uint64_t word = word_at(p);
      const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighBits;
      if (below != 0) return p + std::countr_zero(below) / 8;
    }
  }
  while (p != end && static_cast<unsigned char>(*p) >= 0x20) ++p;
  return p;
}

// Where the byte first stands in s from `from` on, or s.size().
inline std::size_t find_byte(std::string_view s, char byte, std::size_t from) {
  using namespace byte_scan;
  const char* p = s.data() + from;
  const char* const end = s.data() + s.size();
  if constexpr (kByWords) {
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
    for (; end - p >= 8; p += 8) {
      const std::uint64_t word = word_at(p) ^ pattern;
      const std::uint64_t zero = (word - kOnes) & ~word & kHighBits;
      if (zero != 0) {
        return static_cast<std::size_t>(p - s.data()) +
               static_cast<std::size_t>(std::countr_zero(zero) / 8);
      }
    }
  }
  while (p != end && *p != byte) ++p;
  return static_cast<std::size_t>(p - s.data());
}

}  // namespace kolmaker
