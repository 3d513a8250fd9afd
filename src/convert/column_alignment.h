// The letter each column is set with in the tabular's column line: c for
// every column, the letters the user gave, or letters chosen by the cells,
// r for a column of numbers and l for any other. One is chosen at the start
// and sees the cells of each row as it is stored.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_rules.h"
#include "services/character_set.h"

namespace kolmaker::convert {

class ColumnAlignment {
 public:
  static constexpr char kCentred = 'c';
  // The letters a user may give, which the column line takes as they are.
  static constexpr std::string_view kLetters = "lcr";

  // Every column centred.
  ColumnAlignment() = default;
  // The columns in the letters' order, the last letter for any beyond them.
  static ColumnAlignment given(std::string letters);
  // A column whose cells below the first row are numbers (see
  // number_grammar.h) is set right, any other left.
  static ColumnAlignment by_cells();

  // A cell of the row being stored, in its column counted from 0, as it was
  // cut from its line, before any escaping.
  void cell(std::size_t column, const Cell& cell, const CharacterSet& set) {
    if (by_cells_) note_cell(column, cell, set);
  }
  // The row's cells are all there. They count only for a row below the
  // first that is not written as a comment.
  void row_done(bool counts) {
    if (by_cells_) note_row(counts);
  }
  // The cells seen of a row that is to be seen afresh go.
  void drop_row() { row_.clear(); }
  // Whether a cell in that column, counted from 0, can still change its
  // letter: a column that holds a cell of another kind is set left.
  bool looks_at(std::size_t column) const {
    return by_cells_ && (column >= columns_.size() || !columns_[column].other);
  }
  // A whole row's cells at once, as row building sees them.
  void row(std::span<const Cell> cells, const CharacterSet& set, bool counts) {
    if (!by_cells_) return;
    for (std::size_t column = 0; column < cells.size(); ++column) {
      note_cell(column, cells[column], set);
    }
    note_row(counts);
  }

  // The cells another alignment has seen, of other rows of the same
  // table, seen here as well: a column's letter is the same whichever saw
  // its cells.
  void take_in(const ColumnAlignment& other);

  char letter(std::size_t column) const;
  // The letters as the cells seen so far have chosen them, for every
  // column, with no more cells to be seen.
  ColumnAlignment fixed() const;
  // Whether the cells of the rows are to be seen at all.
  bool sees_cells() const { return by_cells_; }

 private:
  // What the cells of a column below the first row were: a cell that is
  // empty, or a lone minus, as a missing value is often marked, is neither.
  struct Seen {
    bool number = false;
    bool other = false;
  };
  void note_cell(std::size_t column, const Cell& cell, const CharacterSet& set);
  void note_row(bool counts);
  // What each column's cells in `from` were, seen in `into` as well.
  static void see_also(std::vector<Seen>& into, const std::vector<Seen>& from);

  std::string letters_{kCentred};
  bool by_cells_ = false;
  std::vector<Seen> columns_;
  std::vector<Seen> row_;
};

}  // namespace kolmaker::convert
