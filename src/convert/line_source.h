// Where the table's lines come from: a file named on the command line, a
// redirected standard input read as a table file, or lines typed at the
// console. One is chosen at the start of the run; the reading phase takes
// the lines through it.
#pragma once

#include <string_view>

#include "services/input_file.h"
#include "services/run.h"
#include "services/text.h"

namespace kolmaker::convert {

class LineSource {
 public:
  virtual ~LineSource() = default;

  // Opens the table: a file on the input channel, named by name (as_typed:
  // its spelling on the command line); the console has nothing to open.
  virtual void open(Run& run, const Text& name,
                    std::string_view as_typed) const = 0;
  // The next line into line; false at the end of the table. A file has an
  // end to test for before each line but its first; at the console an
  // empty line ends the table.
  virtual bool read(Run& run, Text& line, bool first) const = 0;
  // The file open for the table, whose buffer may hold lines whole; none
  // at the console.
  virtual InputFile* file(Run& run) const = 0;
  virtual void close(Run& run) const = 0;
  // Whether the lines are typed at the console, where what was typed may
  // stand above the document.
  virtual bool typed_at_console() const = 0;
};

const LineSource& named_file_lines();
const LineSource& standard_input_lines();
const LineSource& console_lines();

}  // namespace kolmaker::convert
