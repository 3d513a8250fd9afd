// What the table's rules make of a cell's first byte: a leading "-" is a math
// minus and a leading "~" stands for an empty cell. This is the one place
// they are written; every way a line is cut into cells asks it, and the
// plain rows of most tables ask it for each cell, where it is made in place.
#pragma once

#include <string_view>

namespace kolmaker::convert {

// A cell as its row writes it: what stands for its first byte, if the rules
// made anything of it, then the rest of its bytes.
struct Cell {
  std::string_view front;
  std::string_view rest;

  std::size_t size() const { return front.size() + rest.size(); }
};

// The fronts lie here, each with room behind it, so that the writer of a
// plain row may copy kFrontRoom bytes of one at once, whatever its length.
inline constexpr std::size_t kFrontRoom = 4;
inline constexpr char kFronts[2 * kFrontRoom] = {'$', '-', '$', 0,
                                                 ' ', 0,   0,   0};
inline constexpr std::string_view kMathMinus(kFronts, 3);
// A "~" leaves its cell empty but for this blank, where the byte stood.
inline constexpr std::string_view kEmptyCellFront(kFronts + kFrontRoom, 1);

// What the rules write for a cell's first byte; empty for a byte they leave.
[[gnu::always_inline]] constexpr std::string_view front_for(char first) {
  if (first == '-') return kMathMinus;
  if (first == '~') return kEmptyCellFront;
  return {};
}

// The cell of bytes cut from a line, with the rule of its first byte. A
// cell taken as typed, such as a quoted one, is Cell{{}, bytes} instead.
[[gnu::always_inline]] constexpr Cell ruled_cell(std::string_view bytes) {
  const std::string_view front =
      bytes.empty() ? std::string_view() : front_for(bytes.front());
  return front.empty() ? Cell{{}, bytes}
                       : Cell{front, std::string_view(bytes.data() + 1,
                                                      bytes.size() - 1)};
}

// Whether the cell's first byte was a minus that the rules made the math
// minus, so that its rest holds the digits of a number if it is one.
constexpr bool starts_with_math_minus(const Cell& cell) {
  return cell.front == kMathMinus;
}

}  // namespace kolmaker::convert
