// Every statement of the conversion says where it is before it runs, so that
// a failure report can name the place that asked for the failing operation,
// and gives the break and pause keys their turn.
#pragma once

#include <cstdint>

#include "services/run.h"

namespace kolmaker::convert {

// The first half of a call site: which part of the conversion runs.
enum class Phase : std::uint16_t {
  start = 0x1001,
  reading = 0x1002,
  cells = 0x1003,
  rows = 0x1004,
  writing = 0x1005,
  console = 0x1006,
};

// Acts on the run's break and pause keys, then marks the statement of the
// phase that is about to run.
void statement(Run& run, Phase phase, std::uint16_t number);

}  // namespace kolmaker::convert
