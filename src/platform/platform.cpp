/*
 * Keeps the platform in use behind one unowned pointer, filled with the system's on first demand.
 */
#include "platform/platform.h"

#include <cstdlib>

#include "platform/system_platform.h"

namespace kolmaker::platform {
namespace {
Platform* in_use = nullptr;
}

Platform& current() {
  if (in_use == nullptr) in_use = &system_platform();
  return *in_use;
}

void exit_process(int status) {
  // Input goes back first, as the exit does not return.
  current().streams().hand_back_input();
  current().process().exit(status);
  std::abort();  // no platform's exit comes back
}

Platform* use(Platform* platform) {
  // May be null; passing that back restores the lazy choice in current().
  Platform* previous = in_use;
  in_use = platform;
  return previous;
}

}  // namespace kolmaker::platform
