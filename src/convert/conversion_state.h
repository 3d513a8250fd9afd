// The one record of the conversion's state, set up by the start phase and
// carried through reading and writing, with the table of finished rows.
#pragma once

#include <vector>

#include "services/int16.h"
#include "services/text.h"

namespace kolmaker::convert {

// The finished rows, indexed 0 to 2000; any other index is failure 9. A
// slot is made when it is first reached for writing (with some after it),
// so a short table touches no more
// memory than its rows need; the place for every slot is set aside at once,
// so a row once made never moves.
class RowTable {
 public:
  static constexpr int kSlots = 2001;

  RowTable() { rows_.reserve(kSlots); }
  RowTable(const RowTable&) = delete;
  RowTable& operator=(const RowTable&) = delete;

  Text& operator[](Int16 index) {
    const std::size_t slot = checked_slot(index);
    return slot < rows_.size() ? rows_[slot] : made(slot);
  }
  // A slot not yet made reads as an empty row.
  const Text& operator[](Int16 index) const;

 private:
  // The slot of the index; failure 9 for one outside the table.
  static std::size_t checked_slot(Int16 index) {
    if (index.value() < 0 || index.value() >= kSlots) fail_for_index();
    return static_cast<std::size_t>(index.value());
  }
  [[noreturn]] static void fail_for_index();
  // Makes the slot, and those before it.
  Text& made(std::size_t slot);

  std::vector<Text> rows_;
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
