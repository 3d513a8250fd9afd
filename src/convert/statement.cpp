#include "convert/statement.h"

#include "services/failure.h"

namespace kolmaker::convert {

void statement(Phase phase, std::uint16_t number) {
  set_call_site(CallSite{static_cast<std::uint16_t>(phase), number});
}

}  // namespace kolmaker::convert
