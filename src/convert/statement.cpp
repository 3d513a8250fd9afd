/*
 * Checks the keys first, while the call site still names the statement run before.
 */
#include "convert/statement.h"

#include "services/break_keys.h"
#include "services/failure.h"

namespace kolmaker::convert {

void statement(Phase phase, std::uint16_t number) {
  check_statement();
  set_call_site(CallSite{static_cast<std::uint16_t>(phase), number});
}

}  // namespace kolmaker::convert
