// The failure number an action raises, or 0 when it raises none.
#pragma once

#include <functional>

#include "services/failure.h"

namespace kolmaker::testing {

inline int failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& failure) {
    return failure.code();
  }
  return 0;
}

}  // namespace kolmaker::testing
