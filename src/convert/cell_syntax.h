// How a row's line is cut into cells: by blanks, the table's own syntax, or
// by a separator, as spreadsheets export comma-separated values. One is
// chosen at the start of the run.
#pragma once

#include <string_view>

#include "convert/cell_escaping.h"
#include "convert/cell_rules.h"
#include "convert/row_cells.h"
#include "services/character_set.h"

namespace kolmaker::convert {

// What a line that starts a row is to the reading of the table.
enum class LineKind {
  row,
  // A line the table's own syntax takes as a LaTeX comment, and leaves out.
  comment,
  // A line of no value at all, which values exported by other programs
  // never mean as a row: it is left out, and the user told.
  empty,
};

class CellSyntax {
 public:
  virtual ~CellSyntax() = default;

  // The rules the cells of this syntax are written by, with that escaping.
  virtual const CellRules& rules(const CellEscaping& escaping) const = 0;
  // What the line, read as the first of a row, is.
  virtual LineKind kind_of(std::string_view line,
                           const CharacterSet& set) const = 0;
  // Whether the line is a row by its first byte alone, as most lines are,
  // so that the rows of a buffer are taken without a call for each; a line
  // this leaves open is one for kind_of.
  bool certainly_row(std::string_view line) const {
    if (line.empty()) return blank_lines_are_rows_;
    const auto first = static_cast<unsigned char>(line.front());
    if (first == comment_mark_) return false;
    return blank_lines_are_rows_ || (first > ' ' && first < 0x80);
  }
  // Adds the cells of a row's line, as read, to cells, each by the rules;
  // their bytes lie in the line or in the list. Tabs are blanks, unless
  // they part the cells.
  virtual void split(std::string_view line, const CharacterSet& set,
                     const CellRules& rules, RowCells& cells) const = 0;
  // Whether the empty cells at the end of a row, beyond the table's
  // columns, are no cells of it, as a spreadsheet ends a row with empty
  // fields; otherwise each is a cell too many.
  virtual bool drops_empty_cells_beyond_columns() const = 0;
  // The byte that parts the cells of a line of printable ASCII with no
  // quote, the most common kind, for cut_plain_line; none ('\0') where such
  // lines are split the whole way.
  virtual char plain_separator() const = 0;
  // Whether a quoted cell is still open at the end of the text, which starts
  // a row, or goes on with such a cell when open_at_start: the row's next
  // line then belongs to it.
  virtual bool quote_open_at_end(std::string_view text, const CharacterSet& set,
                                 bool open_at_start) const = 0;
  // Whether a quoted cell may hold line ends, so that a row may take more
  // than one line.
  virtual bool quotes_run_over_lines() const = 0;
  // Whether a row's room in the text store is taken as the statements of
  // the table's own syntax take it, cell by cell (see row_room.h), rather
  // than for the row and its last cell as a whole.
  virtual bool takes_room_cell_by_cell() const = 0;

 protected:
  // The byte that makes a comment of a line it starts ('\0' for none, as no
  // line holds one), and whether a line of blanks alone is a row.
  constexpr CellSyntax(char comment_mark, bool blank_lines_are_rows)
      : comment_mark_(static_cast<unsigned char>(comment_mark)),
        blank_lines_are_rows_(blank_lines_are_rows) {}

 private:
  unsigned char comment_mark_;
  bool blank_lines_are_rows_;
};

const CellSyntax& blank_separated();
// The syntax of values parted by the separator, one of kCsvSeparators.
const CellSyntax& csv_separated(char separator);
inline constexpr std::string_view kCsvSeparators = ",;|\t";

// The line with every tab made one blank, in the copy when it has any.
std::string_view untabbed(std::string_view line, std::string& copy);

}  // namespace kolmaker::convert
