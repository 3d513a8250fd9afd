// Runs a conversion: the start of the run, then the phases in order. A
// phase ends the run by returning or by raising a failure, which is caught
// here, once, and reported; the way the run ended becomes its exit status.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "convert/reading_phase.h"
#include "convert/start_phase.h"
#include "convert/writing_phase.h"
#include "platform/system_platform.h"
#include "services/run.h"

int main(int argc, char** argv) {
  using namespace kolmaker;
  // Made before anything is allocated, so that memory short from the very
  // first allocation on is reported by the run.
  platform::SystemPlatform os;
  Run run(os);
  // The state outlives every end of the run: its rows are handed to
  // standard output from where they are stored, even by a failure's report.
  std::unique_ptr<convert::ConversionState> state;
  RunEnd end;
  try {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0),
                                             argv + argc);
    start_run(run);
    state = std::make_unique<convert::ConversionState>(run);
    switch (convert::start_phase(*state, arguments)) {
      case convert::StartEnd::go_on:
        convert::reading_phase(*state);
        convert::writing_phase(*state);
        end = state->strict && state->notices.any() ? end_for_data_error(run)
                                                    : end_normally(run);
        break;
      case convert::StartEnd::done:
        end = end_normally(run);
        break;
      case convert::StartEnd::usage:
        end = end_for_usage();
        break;
    }
  } catch (const RunTimeError& failure) {
    end = report_failure(run, failure);
  } catch (const std::bad_alloc&) {
    end = report_memory_short(run);
  }
  platform::exit_process(os, finish_run(run, end));
}
