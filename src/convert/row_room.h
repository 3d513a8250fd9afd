// The room a row takes in the text store on its way in, worked out from the
// row's line, and the statement at which a store too full for it fails. A
// row of the table's own syntax is built cell by cell by statements that
// each hold copies of the line, the cell and the row for a moment; where
// the store runs out among them, the run fails at that statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/table_frame.h"
#include "services/character_set.h"
#include "services/run.h"
#include "services/text_store.h"

namespace kolmaker::convert {

// The statements that build a row cell by cell, by the numbers a failure
// report names them: those of the reading phase that clean the line and
// take each cell, those that cut a cell off the line, and those that add it
// to the row and end the row.
namespace statements {
inline constexpr std::uint16_t kFindTab = 0x0022;
inline constexpr std::uint16_t kReplaceTab = 0x0023;
inline constexpr std::uint16_t kTrimLine = 0x0024;
inline constexpr std::uint16_t kNextCell = 0x0025;

inline constexpr std::uint16_t kCellStart = 0x0001;
inline constexpr std::uint16_t kAddBlank = 0x0002;
inline constexpr std::uint16_t kTestQuote = 0x0003;
inline constexpr std::uint16_t kFindBlank = 0x0004;
inline constexpr std::uint16_t kKeepFirstByte = 0x0005;
inline constexpr std::uint16_t kRuleFirstByte = 0x0006;
inline constexpr std::uint16_t kTakeCell = 0x0007;
inline constexpr std::uint16_t kCutCell = 0x0008;
inline constexpr std::uint16_t kFindQuote = 0x0009;
inline constexpr std::uint16_t kTakeQuoted = 0x000A;
inline constexpr std::uint16_t kTestRest = 0x000B;

inline constexpr std::uint16_t kAddCell = 0x0001;
inline constexpr std::uint16_t kCellAdded = 0x0002;
inline constexpr std::uint16_t kAddLastCell = 0x0011;
inline constexpr std::uint16_t kFinishRow = 0x0021;
inline constexpr std::uint16_t kCompareColumns = 0x0022;
inline constexpr std::uint16_t kMarkRow = 0x0023;
inline constexpr std::uint16_t kFillRow = 0x0024;
inline constexpr std::uint16_t kAddFiller = 0x0025;
inline constexpr std::uint16_t kEndRow = 0x0026;
inline constexpr std::uint16_t kAddRule = 0x0027;
inline constexpr std::uint16_t kRowDone = 0x0028;
}  // namespace statements

// More room than storing a row can ever hold at once, for a line of that
// length and the row it makes: the line and three copies of it, three of
// the row, and the few bytes of first bytes, quotes and the column count.
// Where this much is free the row is stored at once, and no statement of
// it can fail.
inline int ample_room(std::size_t line_length, std::size_t row_length) {
  return 4 * TextStore::room_for_text(line_length + 3) +
         3 * TextStore::room_for_text(row_length) + 64;
}

// What the room of a row built cell by cell depends on.
struct RowOfLine {
  // The line as read, which holds its own room.
  std::string_view line;
  const CharacterSet& set;
  // The cell kept from the row before, which holds its room until the
  // row's first cell takes its place.
  std::size_t kept_cell = 0;
  // The column count (as separators) before the row.
  int reference_separators = 0;
  // Whether the row table has no slot left for the row.
  bool table_full = false;
  const TableFrame& frame;
};

// Goes through the statements that build the row cell by cell, marking
// each in the run, with the room they take and give back in a store that has
// free_room: raises no_room at the statement that finds too little, or
// bad_index at the one that asks a full table for the row's slot. Returns
// the room left free once the row is built, its line given back, and its
// last cell kept in place of the one before.
[[gnu::cold]] int check_room_cell_by_cell(Run& run, const RowOfLine& row,
                                          int free_room);

}  // namespace kolmaker::convert
