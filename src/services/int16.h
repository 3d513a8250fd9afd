// Counters and positions of the conversion are signed 16-bit values, and a
// result outside -32768..32767 is the failure overflow, never a silent wrap.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace kolmaker {

class Int16 {
 public:
  constexpr Int16() = default;
  // Raises overflow for a value outside the range.
  Int16(int value);  // NOLINT(google-explicit-constructor): counters read as
                     // numbers
  static Int16 from_size(std::size_t size);

  std::int16_t value() const { return value_; }

  Int16& operator+=(Int16 other);
  Int16& operator-=(Int16 other);
  Int16& operator++();
  Int16& operator--();
  friend Int16 operator+(Int16 a, Int16 b) { return a += b; }
  friend Int16 operator-(Int16 a, Int16 b) { return a -= b; }
  friend bool operator==(Int16, Int16) = default;
  friend auto operator<=>(Int16, Int16) = default;

 private:
  std::int16_t value_ = 0;
};

}  // namespace kolmaker
