/*
 * Takes one ConversionState through the three phases in order, with a RunTimeError reported and
 * the Exited exception turned into the run's status.
 */
#include "support/whole_run.h"

#include <cstdio>
#include <cstdlib>

#include "convert/reading_phase.h"
#include "convert/start_phase.h"
#include "convert/writing_phase.h"
#include "services/run.h"

namespace kolmaker::testing {

WholeRun run_whole(const std::vector<std::string>& arguments) {
  WholeRun run;
  run.state = std::make_unique<convert::ConversionState>();
  try {
    // Nested because a handler does not catch what a handler beside it throws: an Exited leaving
    // report_failure still reaches the outer catch.
    try {
      start_run();
      convert::start_phase(*run.state, arguments);
      convert::reading_phase(*run.state);
      convert::writing_phase(*run.state);
    } catch (const RunTimeError& failure) {
      report_failure(failure);
    }
  } catch (const Exited& exited) {
    run.status = exited.status;
  }
  // Every run ends through the program's own end.
  require(run.status >= 0, "the run ended without leaving");
  return run;
}

void require(bool promise, const char* what) {
  if (promise) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace kolmaker::testing
