// A row's cells become its LaTeX text: the cells parted by " &", the fillers
// and the mark of its shape, the row end and the frame's rule under it. The
// text is planned first, its length known, then written where it goes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "convert/cell_escaping.h"
#include "convert/cell_rules.h"
#include "convert/latex_bytes.h"
#include "convert/row_shaper.h"
#include "convert/table_frame.h"
#include "services/character_set.h"

namespace kolmaker::convert {

inline constexpr std::string_view kTooManyColumns =
    "% <<< Too many columns >>> % ";
inline constexpr std::string_view kFiller = " & ???";
inline constexpr std::string_view kRowEnd = " \\\\";

// The end of a row, " \\" and the frame's rule with the column count. It is
// the same for every row of one column count, so it is made anew only when
// the count changes.
class RowEnd {
 public:
  explicit RowEnd(const TableFrame& frame) : frame_(frame) {}

  std::string_view text(int columns) {
    if (columns_ != columns) make(columns);
    return text_;
  }

 private:
  void make(int columns);

  const TableFrame& frame_;
  std::string text_;
  int columns_ = -1;
};

// The row of a line's cells. The plan points into the cells and the row end
// it was made from.
struct RowPlan {
  std::span<const Cell> cells;
  RowShape shape;
  std::string_view end;
  std::size_t length = 0;
};
RowPlan plan_row(std::span<const Cell> cells, int& reference_separators,
                 RowEnd& end);
// Writes the row planned to out, which has room for its length.
void write_row(const RowPlan& plan, char* out);

// The row of a plain line (see cut_plain_line), written straight to out in
// one pass over the line, byte for byte as plan_row and write_row write it
// from the line's cells. False, with out of no use, for any other line, for
// a row that does not fit in out, and for a row of more cells than the
// table's columns, whose mark only the whole plan puts before it; the column
// count is fixed as plan_row fixes it only when the row is written.
struct PlainRow {
  std::size_t length = 0;
  int separators = 0;
  // The last cell, whose bytes lie in the line.
  Cell last;
  // Whether the line holds a byte of a LaTeX special at all, and one above
  // 0x7F.
  LineBytes bytes;
  // Set where the line was found to be no plain line, until the caller
  // clears it.
  bool not_plain = false;
};
// The writer of such rows by one set of rules, chosen once: the table's own
// rules, which most rows are written by, are then never asked row by row.
class PlainRowWriter {
 public:
  // Where the set's bytes below 0x80 stand alone, a plain line may hold the
  // bytes of other characters and quoted cells (see cut_plain_line), and
  // its cells may be escaped as they are written; elsewhere escaped cells
  // are never written the plain way.
  PlainRowWriter(const CellRules& rules, const CharacterSet& set,
                 const CellEscaping& escaping);
  // Whether any row is written the plain way.
  bool writes() const { return writes_; }
  bool write(std::string_view line, char separator, int& reference_separators,
             RowEnd& end, std::span<char> out, PlainRow& row) const {
    return write_(line, separator, rules_, reference_separators, end, out, row);
  }

 private:
  using Write = bool (*)(std::string_view, char, const CellRules&, int&,
                         RowEnd&, std::span<char>, PlainRow&);
  const CellRules& rules_;
  Write write_;
  bool writes_ = true;
};

}  // namespace kolmaker::convert
