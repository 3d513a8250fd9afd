// The platform of a real run: the process's own terminal, standard handles
// and exit.
#pragma once

#include "platform/platform.h"

namespace kolmaker::platform {

Platform& system_platform();

}  // namespace kolmaker::platform
