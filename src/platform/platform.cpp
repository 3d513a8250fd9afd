#include "platform/platform.h"

#include <cstdlib>

namespace kolmaker::platform {

void exit_process(Platform& os, int status) {
  os.streams().hand_back_input();
  os.process().exit(status);
  std::abort();  // no platform's exit comes back
}

}  // namespace kolmaker::platform
