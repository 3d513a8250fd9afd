// Finding a byte in a line eight bytes at a time, as most lines of a table
// are read: the cells of a row are short, too short for a call of the C
// library to pay, and its lines long enough that a byte at a time is slow.
// And sixteen bytes looked at together, for a line's every byte of a kind
// at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Sixteen bytes of a text, each test giving a bit for each byte, the first
// byte's the lowest: by the processor's vector instructions where it has
// them (SSE2, which every x86-64 processor has), else a byte at a time,
// with the same bits.
class ByteBlock {
 public:
  static constexpr std::size_t kSize = 16;

  // The `count` bytes from p on, at most kSize; the block holds zeros after
  // them, and no byte after them is read.
  ByteBlock(const char* p, std::size_t count) {
#if defined(__SSE2__)
    if (count == kSize) {
      v_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      return;
    }
    alignas(16) char bytes[kSize] = {};
    std::memcpy(bytes, p, count);
    v_ = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
#else
    std::memcpy(bytes_, p, count);
#endif
  }

  // The bytes equal to c.
  std::uint32_t equal(unsigned char c) const {
#if defined(__SSE2__)
    return mask(_mm_cmpeq_epi8(v_, splat(c)));
#else
    return select([c](unsigned char b) { return b == c; });
#endif
  }
  // The bytes from low to high, both included.
  std::uint32_t within(unsigned char low, unsigned char high) const {
#if defined(__SSE2__)
    // b - low, wrapped, is at most high - low just where b is in the range.
    const __m128i shifted = _mm_sub_epi8(v_, splat(low));
    return mask(_mm_cmpeq_epi8(
        _mm_min_epu8(shifted, splat(static_cast<unsigned char>(high - low))),
        shifted));
#else
    return select(
        [low, high](unsigned char b) { return b >= low && b <= high; });
#endif
  }
  // The bytes of 0x80 and above.
  std::uint32_t high_bytes() const {
#if defined(__SSE2__)
    return mask(v_);
#else
    return select([](unsigned char b) { return b >= 0x80; });
#endif
  }

 private:
#if defined(__SSE2__)
  static __m128i splat(unsigned char c) {
    return _mm_set1_epi8(static_cast<char>(c));
  }
  static std::uint32_t mask(__m128i v) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
  }
  __m128i v_;
#else
  template <typename Test>
  std::uint32_t select(Test test) const {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kSize; ++i) {
      if (test(static_cast<unsigned char>(bytes_[i]))) bits |= 1u << i;
    }
    return bits;
  }
  char bytes_[kSize] = {};
#endif
};

}  // namespace kolmaker
