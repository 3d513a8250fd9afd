#include "convert/column_alignment.h"

#include <algorithm>

namespace kolmaker::convert {
namespace {

constexpr char kRight = 'r';
constexpr char kLeft = 'l';

std::string_view without_blanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Digits with at most one decimal point or comma among them.
bool unsigned_number(std::string_view s) {
  bool digit = false;
  bool point = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// A minus typed, or the math minus typed as its LaTeX, is a sign.
std::string_view without_sign(std::string_view s) {
  if (s.starts_with(kMathMinus)) return s.substr(kMathMinus.size());
  if (s.starts_with('-')) return s.substr(1);
  return s;
}

}  // namespace

bool looks_like_number(std::string_view text) {
  return unsigned_number(without_sign(without_blanks(text)));
}

ColumnAlignment ColumnAlignment::given(std::string letters) {
  ColumnAlignment alignment;
  if (!letters.empty()) alignment.letters_ = std::move(letters);
  return alignment;
}

ColumnAlignment ColumnAlignment::by_cells() {
  ColumnAlignment alignment;
  alignment.by_cells_ = true;
  return alignment;
}

void ColumnAlignment::note_cell(std::size_t column, const Cell& cell) {
  if (row_.size() <= column) row_.resize(column + 1);
  // A cell the rules gave the math minus has had its sign; any other may
  // still have one.
  const std::string_view text = without_blanks(cell.rest);
  const std::string_view digits =
      starts_with_math_minus(cell) ? text : without_sign(text);
  // An empty cell, or a lone minus, as a missing value is often marked.
  if (digits.empty()) return;
  if (unsigned_number(digits)) {
    row_[column].number = true;
  } else {
    row_[column].other = true;
  }
}

void ColumnAlignment::note_row(bool counts) {
  if (counts) {
    if (columns_.size() < row_.size()) columns_.resize(row_.size());
    for (std::size_t i = 0; i < row_.size(); ++i) {
      columns_[i].number = columns_[i].number || row_[i].number;
      columns_[i].other = columns_[i].other || row_[i].other;
    }
  }
  row_.clear();
}

char ColumnAlignment::letter(std::size_t column) const {
  if (by_cells_) {
    const bool numbers = column < columns_.size() && columns_[column].number &&
                         !columns_[column].other;
    return numbers ? kRight : kLeft;
  }
  return letters_[std::min(column, letters_.size() - 1)];
}

}  // namespace kolmaker::convert
