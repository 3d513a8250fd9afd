// The failure an action raises, or nothing when it raises none.
#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "services/failure.h"

namespace kolmaker {

// A failure in a test's message shows its number.
inline void PrintTo(Failure failure, std::ostream* out) {
  *out << "failure " << static_cast<int>(failure);
}

namespace testing {

inline std::optional<Failure> failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& failure) {
    return failure.failure();
  }
  return std::nullopt;
}

}  // namespace testing
}  // namespace kolmaker
