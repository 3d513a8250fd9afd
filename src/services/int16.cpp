/*
 * Raises the overflow failure for Int16's inline range checks.
 */
#include "services/int16.h"

#include "services/failure.h"

namespace kolmaker {
// Throwing here leaves the target of += or -= unchanged.
void Int16::fail_for_overflow() { throw RunTimeError(Failure::overflow); }

}  // namespace kolmaker
