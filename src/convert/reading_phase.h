// The reading phase takes the table one line at a time, drops comment lines,
// cleans each row line and stores it as a finished row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "convert/cell_syntax.h"
#include "convert/cell_tokenizer.h"
#include "convert/conversion_state.h"
#include "convert/row_building.h"

namespace kolmaker::convert {

// In file mode the file named by line_text is opened as channel 3, read to
// its end and closed; in console mode lines are taken from the console up to
// an empty one.
void reading_phase(ConversionState& state);

// The statements of the reading phase that a row line makes whichever way it
// is read, and that a failure report names: its test for a comment, and the
// storing of its row.
inline constexpr std::uint16_t kTestStatement = 0x0012;
inline constexpr std::uint16_t kStoreStatement = 0x0021;

// A row built at once from a line, with everything its plan points into:
// the cells, the line with its tabs made blanks, and the row end. The cells'
// bytes lie in the line or in that copy. One record serves the rows of a
// reading phase in turn, each stored before the next is built, so that its
// lists are made once.
struct BuiltRow {
  BuiltRow() = default;
  BuiltRow(const BuiltRow&) = delete;
  BuiltRow& operator=(const BuiltRow&) = delete;

  // Lines shorter than this are split the plain way when they are plain,
  // into a list of their own; a longer one is split the whole way.
  static constexpr std::size_t kPlainLine = 64;

  // The row's cells, in one of the two lists below.
  std::span<CellSplitter::Cell> cells;
  std::array<CellSplitter::Cell, most_cells(kPlainLine - 1)> plain_cells;
  std::vector<CellSplitter::Cell> split_cells;
  CellBytes bytes;
  std::string escaped;
  RowEnd end;
  // The byte that parts the cells of a plain line, whose row is then
  // written the plain way; none where every row is planned from its cells.
  char plain_separator = '\0';
  // The row of a plain line, written where it is to be kept; or the plan of
  // any other.
  bool written = false;
  PlainRow plain;
  RowPlan plan;
  std::size_t length = 0;
  int reference = 0;

  const CellSplitter::Cell& last_cell() const {
    return written ? plain.last : cells.back();
  }
};

// Where the rows of plain lines are written the plain way, the byte that
// parts their cells (see BuiltRow::plain_separator).
char plain_separator_of(const ConversionState& state);

// Splits one line read, already known to be a table row, into cells and
// stores the row.
void store_row(ConversionState& state, BuiltRow& built);

// The two ways store_row builds a row, which must give the same row, state
// and room: at once on plain bytes, when the room is certainly there (false,
// with nothing changed, when it may not be), and operation by operation.
bool store_row_at_once(ConversionState& state, BuiltRow& built);
void store_row_by_operations(ConversionState& state);
// A row of comma-separated values, or of escaped cells, has no operations:
// near the store's limit it is built at once all the same, and needs the
// room of the row and of its last cell (no_room when it is not there).
void store_row_whole(ConversionState& state, BuiltRow& built);

}  // namespace kolmaker::convert
