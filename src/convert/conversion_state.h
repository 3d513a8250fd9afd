// The one record of the conversion's state, set up by the start phase and
// carried through reading and writing, with the table of finished rows.
#pragma once

#include <array>

#include "services/int16.h"
#include "services/text.h"

namespace kolmaker::convert {

// The finished rows, indexed 0 to 2000; any other index is failure 9.
class RowTable {
 public:
  static constexpr int kSlots = 2001;

  Text& operator[](Int16 index);
  const Text& operator[](Int16 index) const;

 private:
  std::array<Text, kSlots> rows_;
};

inline constexpr int kConsoleMode = 0;
inline constexpr int kFileMode = 1;

struct ConversionState {
  Text version_text;
  // The command tail, then the current input line and the part of it not
  // yet split into cells.
  Text line_text;
  Int16 rules_enabled = 1;
  Int16 input_mode = kFileMode;
  Int16 row_count = 0;
  // Columns minus one, fixed by the first row of two or more cells.
  Int16 reference_separators = 0;
  Int16 input_ended = 0;
  Int16 row_separators = 0;
  Text cell_text;
  RowTable rows;
};

}  // namespace kolmaker::convert
