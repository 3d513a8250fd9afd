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
  // Raises overflow for a value outside the range. Counters change at every
  // row, so the test is made where they are counted.
  Int16(int value) {  // NOLINT(google-explicit-constructor): counters read as
                      // numbers
    if (value < INT16_MIN || value > INT16_MAX) [[unlikely]] {
      fail_for_overflow();
    }
    value_ = static_cast<std::int16_t>(value);
  }
  static Int16 from_size(std::size_t size) {
    if (size > static_cast<std::size_t>(INT16_MAX)) [[unlikely]] {
      fail_for_overflow();
    }
    return Int16(static_cast<int>(size));
  }

  std::int16_t value() const { return value_; }

  Int16& operator+=(Int16 other) {
    return *this = Int16(int{value_} + int{other.value_});
  }
  Int16& operator-=(Int16 other) {
    return *this = Int16(int{value_} - int{other.value_});
  }
  Int16& operator++() { return *this += 1; }
  Int16& operator--() { return *this -= 1; }
  friend Int16 operator+(Int16 a, Int16 b) { return a += b; }
  friend Int16 operator-(Int16 a, Int16 b) { return a -= b; }
  friend bool operator==(Int16, Int16) = default;
  friend auto operator<=>(Int16, Int16) = default;

 private:
  [[noreturn]] static void fail_for_overflow();

  std::int16_t value_ = 0;
};

}  // namespace kolmaker
