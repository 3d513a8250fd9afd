/*
 * Pins down where a signed 16-bit number stops: sums, steps, conversions and sizes just inside
 * -32768 to 32767 pass, and those outside raise the overflow failure.
 */
#include "services/int16.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/failure_of.h"

namespace kolmaker {
namespace {

using testing::failure_of;

TEST(Int16Test, ArithmeticOutsideTheRangeIsFailure6) {
  struct Case {
    const char* name;
    std::function<void()> action;
    std::optional<Failure> failure;
  };
  // An empty optional means the action must end without a failure. The rows come in pairs around
  // an edge: 32766 + 1 gives 32767 and passes, 32767 + 1 does not.
  const std::vector<Case> cases = {
      {"up to the top", [] { Int16(32766) + 1; }, std::nullopt},
      {"past the top", [] { Int16(32767) + 1; }, Failure::overflow},
      {"down to the bottom", [] { Int16(-32767) - 1; }, std::nullopt},
      {"past the bottom", [] { Int16(-32768) - 1; }, Failure::overflow},
      {"increment past the top",
       [] {
         Int16 n = 32767;
         ++n;
       },
       Failure::overflow},
      {"decrement past the bottom",
       [] {
         Int16 n = -32768;
         --n;
       },
       Failure::overflow},
      {"a value out of range",
       [] {
         // 40000 fits an int, so it is the conversion into Int16 that must raise the failure,
         // before any arithmetic.
         Int16 n = 40000;
         (void)n;
       },
       Failure::overflow},
      {"a size out of range", [] { Int16::from_size(32768); },
       Failure::overflow},
      {"a size in range", [] { Int16::from_size(32767); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.action), c.failure);
  }
}

TEST(Int16Test, CountsAndCompares) {
  Int16 n = 5;
  n += 3;
  n -= 1;
  EXPECT_EQ(n, 7);
  // A result below zero is in range: 7 - 10 gives -3.
  EXPECT_EQ((n - 10).value(), -3);
  EXPECT_LT(n, 8);
  EXPECT_GT(n, -1);
}

}  // namespace
}  // namespace kolmaker
