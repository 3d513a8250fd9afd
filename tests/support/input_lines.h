// The next line of an input file or channel as a text of its own, as tests
// read lines one by one; the program reads each into its one line text.
#pragma once

#include "services/input_file.h"
#include "services/run.h"

namespace kolmaker::testing {

inline Text next_line(InputFile& file) {
  Text line(file.store());
  file.read_line(line);
  return line;
}

inline Text next_line(Run& run, Int16 channel) {
  Text line(run.texts());
  read_line(run, channel, line);
  return line;
}

}  // namespace kolmaker::testing
