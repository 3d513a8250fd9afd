// The table's cell syntax: cells are separated by blanks, a cell between
// double quotes may hold blanks, a leading "-" is a math minus and a leading
// "~" stands for an empty cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/character_set.h"
#include "services/int16.h"

namespace kolmaker::convert {

struct ConversionState;

// Takes the next cell off the front of line_text into cell_text and leaves
// the rest trimmed. 1 while text is left for more cells, 0 after the last.
Int16 next_cell(ConversionState& state);

// Takes cells off the front of a cleaned row line exactly as next_cell
// does, byte for byte, but without the text store: for a row whose room is
// known to be there.
class CellSplitter {
 public:
  // A cell: what stands for its first byte ("$-$" for a minus, a blank for
  // "~"), then the rest of its bytes.
  struct Cell {
    std::string_view front;
    std::string_view rest;
  };

  // The line must outlive the splitter.
  CellSplitter(std::string_view line, const CharacterSet& set)
      : rest_(line), set_(set) {}
  CellSplitter(const CellSplitter&) = delete;
  CellSplitter& operator=(const CellSplitter&) = delete;

  // The next cell; true while text is left for more cells. The cell's bytes
  // are those of the line.
  bool take(Cell& cell);

 private:
  // The text not yet split; next_cell puts a blank at its end.
  std::string_view rest_;
  const CharacterSet& set_;
};

// The most cells a line of that length can be split into.
constexpr std::size_t most_cells(std::size_t length) { return length + 1; }

// The cells of a row line of printable ASCII with no quote, the most
// common kind of line: the runs of bytes between its blanks, split in one
// pass, as the splitter takes them from the line cleaned. They are written
// to cells, which has room for most_cells(line.size()); the count, or 0 for
// any other line.
std::size_t split_plain_line(std::string_view line, CellSplitter::Cell* cells);
// The same for a line of values parted by the separator, a byte of
// printable ASCII, as split_csv_row takes them from such a line.
std::size_t split_plain_csv_line(std::string_view line, char separator,
                                 CellSplitter::Cell* cells);
// The cells of a plain line as the syntax whose plain separator it is
// (see CellSyntax::plain_separator) cuts them: by blanks, or by the
// separator of values; none for no separator.
std::size_t split_plain(std::string_view line, char separator,
                        CellSplitter::Cell* cells);

}  // namespace kolmaker::convert
