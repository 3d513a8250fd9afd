/*
 * Checks the keys before marking, so during that check the run still carries the previous call
 * site.
 */
#include "convert/statement.h"

namespace kolmaker::convert {

void statement(Run& run, Phase phase, std::uint16_t number) {
  run.keys().check_statement();
  run.set_call_site(CallSite{static_cast<std::uint16_t>(phase), number});
}

}  // namespace kolmaker::convert
