// How a row stands to the table's columns. The first row of two or more
// cells fixes the number of columns: shorter rows are filled up, longer ones
// are kept whole but marked, so that LaTeX reads them as comments.
#pragma once

namespace kolmaker::convert {

struct RowShape {
  bool too_many = false;
  int fillers = 0;
};

// The shape of a row of that many cell separators, with the table's column
// count (as separators) fixed by it when it is the first to fix it: a row of
// one cell leaves the choice to the next row.
constexpr RowShape shape_row(int separators, int& reference_separators) {
  if (reference_separators == 0) {
    reference_separators = separators;
    return {};
  }
  if (separators > reference_separators) return {true, 0};
  return {false, reference_separators - separators};
}

}  // namespace kolmaker::convert
