#include "services/int16.h"

#include "services/failure.h"

namespace kolmaker {
Int16::Int16(int value) {
  if (value < INT16_MIN || value > INT16_MAX)
    throw RunTimeError(Failure::overflow);
  value_ = static_cast<std::int16_t>(value);
}

Int16 Int16::from_size(std::size_t size) {
  if (size > static_cast<std::size_t>(INT16_MAX))
    throw RunTimeError(Failure::overflow);
  return Int16(static_cast<int>(size));
}

Int16& Int16::operator+=(Int16 other) {
  *this = Int16(int{value_} + int{other.value_});
  return *this;
}

Int16& Int16::operator-=(Int16 other) {
  *this = Int16(int{value_} - int{other.value_});
  return *this;
}

Int16& Int16::operator++() { return *this += 1; }
Int16& Int16::operator--() { return *this -= 1; }

}  // namespace kolmaker
