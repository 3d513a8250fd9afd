// Runs a conversion: the start of the run, then the phases in order. A
// failure anywhere is caught here, once, and reported.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "convert/reading_phase.h"
#include "convert/start_phase.h"
#include "convert/writing_phase.h"
#include "services/run.h"

int main(int argc, char** argv) {
  using namespace kolmaker;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0),
                                           argv + argc);
  // The state outlives every end of the run: its rows are handed to
  // standard output from where they are stored, even by a failure's report.
  std::unique_ptr<convert::ConversionState> state;
  try {
    start_run();
    state = std::make_unique<convert::ConversionState>();
    convert::start_phase(*state, arguments);
    convert::reading_phase(*state);
    convert::writing_phase(*state);
  } catch (const RunTimeError& failure) {
    report_failure(failure);
  } catch (const std::bad_alloc&) {
    report_memory_short();
  }
}
