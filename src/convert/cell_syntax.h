// How a row's line is cut into cells: by blanks, the table's own syntax, or
// by a separator, as spreadsheets export comma-separated values. One is
// chosen at the start of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_tokenizer.h"
#include "services/character_set.h"

namespace kolmaker::convert {

// Where a line's cells may lie besides the line: its copy with tabs made
// blanks, and the cells taken out of their quotes.
struct CellBytes {
  std::string untabbed;
  std::string unquoted;
};

class CellSyntax {
 public:
  virtual ~CellSyntax() = default;

  // Appends the cells of a row's line, as read, to cells; their bytes lie in
  // the line or in `bytes`.
  virtual void split(std::string_view line, const CharacterSet& set,
                     std::vector<CellSplitter::Cell>& cells,
                     CellBytes& bytes) const = 0;
  // The byte that parts the cells of a line of printable ASCII with no
  // quote, the most common kind, for split_plain and write_plain_row; none
  // ('\0') where such lines are split the whole way.
  virtual char plain_separator() const = 0;
  // Whether a quoted cell is still open at the end of the text, which starts
  // a row, or goes on with such a cell when open_at_start: the row's next
  // line then belongs to it.
  virtual bool quote_open_at_end(std::string_view text, const CharacterSet& set,
                                 bool open_at_start) const = 0;
  // Whether a quoted cell may hold line ends, so that a row may take more
  // than one line.
  virtual bool quotes_run_over_lines() const = 0;
  // Whether a row can be built by the operations of the table's own syntax,
  // as it is near the store's limit.
  virtual bool has_operations() const = 0;
};

const CellSyntax& blank_separated();
// The syntax of values parted by the separator, one of kCsvSeparators.
const CellSyntax& csv_separated(char separator);
inline constexpr std::string_view kCsvSeparators = ",;|\t";

}  // namespace kolmaker::convert
