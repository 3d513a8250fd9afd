#include "convert/column_alignment.h"

#include <algorithm>

namespace kolmaker::convert {
namespace {

constexpr char kRight = 'r';
constexpr char kLeft = 'l';

std::string_view without_blanks(std::string_view s) {
  // Most cells have none.
  if (!s.empty() && s.front() != ' ' && s.back() != ' ') return s;
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

ColumnAlignment ColumnAlignment::given(std::string letters) {
  ColumnAlignment alignment;
  // Empty letters keep the default "c", as letter() needs at least one.
  if (!letters.empty()) alignment.letters_ = std::move(letters);
  return alignment;
}

ColumnAlignment ColumnAlignment::by_cells() {
  ColumnAlignment alignment;
  alignment.by_cells_ = true;
  return alignment;
}

void ColumnAlignment::note_cell(std::size_t column, const Cell& cell,
                                const CharacterSet& set) {
  if (row_.size() <= column) row_.resize(column + 1);
  // A column that holds a cell of another kind is set left whatever its
  // other cells are: they need no look.
  if (column < columns_.size() && columns_[column].other) return;
  // A cell the rules gave the math minus has had its sign; any other may
  // still have one, typed as a sign or as the math minus's LaTeX.
  const std::string_view text = without_blanks(cell.rest);
  const std::size_t sign = starts_with_math_minus(cell) ? 0
                           : !text.empty() &&
                                   text.front() == kMathMinus.front() &&
                                   text.starts_with(kMathMinus)
                               ? kMathMinus.size()
                               : sign_length(text, set);
  const std::string_view digits = text.substr(sign);
  // An empty cell, or a lone sign, as a missing value is often marked.
  if (digits.empty()) return;
  if (is_unsigned_number(digits)) {
    row_[column].number = true;
  } else {
    row_[column].other = true;
  }
}

void ColumnAlignment::see_also(std::vector<Seen>& into,
                               const std::vector<Seen>& from) {
  if (into.size() < from.size()) into.resize(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    into[i].number = into[i].number || from[i].number;
    into[i].other = into[i].other || from[i].other;
  }
}

void ColumnAlignment::note_row(bool counts) {
  if (counts) see_also(columns_, row_);
  row_.clear();
}

void ColumnAlignment::take_in(const ColumnAlignment& other) {
  see_also(columns_, other.columns_);
}

ColumnAlignment ColumnAlignment::fixed() const {
  if (!by_cells_) return *this;
  std::string letters;
  for (std::size_t column = 0; column < columns_.size(); ++column) {
    letters += letter(column);
  }
  // Columns no cell of a row below the first reached.
  letters += kLeft;
  return given(std::move(letters));
}

char ColumnAlignment::letter(std::size_t column) const {
  if (by_cells_) {
    // One cell that is no number makes the whole column left, and so does having no number at all.
    const bool numbers = column < columns_.size() && columns_[column].number &&
                         !columns_[column].other;
    return numbers ? kRight : kLeft;
  }
  // With the letters "lr", column 5 gives min(5, 1) = 1, the last letter "r".
  return letters_[std::min(column, letters_.size() - 1)];
}

}  // namespace kolmaker::convert
