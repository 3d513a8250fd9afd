/*
 * Drives the conversion phases in order against a given platform and turns the way they end into a
 * status. An inner try settles how the run ends, and an outer one catches the exception that
 * stands for leaving the process. The table helper builds a fake platform around one in-memory
 * file and passes it through the same path.
 */
#include "support/whole_run.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "convert/reading_phase.h"
#include "convert/start_phase.h"
#include "convert/writing_phase.h"
#include "support/memory_files.h"

namespace kolmaker::testing {

WholeRun run_whole(platform::Platform& os,
                   const std::vector<std::string>& arguments) {
  WholeRun whole;
  whole.run = std::make_unique<Run>(os);
  Run& run = *whole.run;
  // The state is built on the Run, whose heap allocation keeps its address unchanged when the
  // result is moved out.
  whole.state = std::make_unique<convert::ConversionState>(run);
  try {
    RunEnd end;
    try {
      start_run(run);
      switch (convert::start_phase(*whole.state, arguments)) {
        case convert::StartEnd::go_on:
          convert::reading_phase(*whole.state);
          convert::writing_phase(*whole.state);
          end = end_normally(run);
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
    // Outside the inner try, so a failure while finishing is not reported a second time by the
    // handlers above.
    platform::exit_process(os, finish_run(run, end));
  } catch (const Exited& exited) {
    whole.status = exited.status;
  }
  // Every run ends through the program's own end.
  require(whole.status >= 0, "the run ended without leaving");
  return whole;
}

void require(bool promise, const char* what) {
  if (promise) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

TableRun run_table_file(const std::string& table,
                        std::vector<std::string> arguments,
                        unsigned processors) {
  // Declared before the run, so it outlives the Run built on it.
  FakePlatform platform;
  platform.terminal_fake.present = false;
  platform.process_fake.processor_count = processors;
  MemoryFiles files;
  files.directory = "/tables";
  files.add_file("/tables/t.txt", table);
  platform.other_files = &files;
  arguments.push_back("t.txt");
  const WholeRun run = run_whole(platform, arguments);
  return {run.status, platform.streams_fake.output,
          files.reading("/tables/t.txt").parts};
}

}  // namespace kolmaker::testing
