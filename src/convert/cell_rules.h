// What the table's rules make of a cell's first byte: a leading "-" may be
// a math minus and a leading "~" may stand for an empty cell. This is the
// one place they are written; every way a line is cut into cells asks the
// rules the run chose, and the plain rows of most tables ask them for each
// cell, where the cell is made in place.
#pragma once

#include <string_view>

#include "convert/number_grammar.h"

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

// The rules of one run, chosen with its cell syntax and escaping.
class CellRules {
 public:
  // When a leading "-" is the math minus: always, as the table's own
  // syntax has it, or only before a number (see number_grammar.h), so that
  // "-x" and "--help" stay as typed.
  enum class Minus { always, before_number };
  // When a leading "~" makes the cell empty: always, only where it is the
  // whole cell, or never, where a "~" is data like any other byte.
  enum class Tilde { always, alone, never };
  // Whether the rules look at a quoted cell's bytes too, or take it as
  // typed.
  enum class Quoted { as_typed, ruled };

  constexpr CellRules(Minus minus, Tilde tilde, Quoted quoted)
      : minus_(minus), tilde_(tilde), quoted_(quoted) {}
  constexpr bool operator==(const CellRules&) const = default;

  // The cell of unquoted bytes cut from a line, with the rule of its
  // first byte.
  [[gnu::always_inline]] Cell unquoted(std::string_view bytes) const {
    const std::string_view front = bytes.empty() ? std::string_view()
                                   : waits_for_cell(bytes.front())
                                       ? front_of_cell(bytes)
                                       : front_for(bytes.front());
    return front.empty() ? Cell{{}, bytes} : Cell{front, bytes.substr(1)};
  }
  // The cell of a quoted cell's bytes, without its quotes.
  Cell quoted(std::string_view bytes) const {
    return rules_quoted() ? unquoted(bytes) : Cell{{}, bytes};
  }
  // Whether a quoted cell's bytes are ruled as an unquoted cell's are.
  constexpr bool rules_quoted() const { return quoted_ == Quoted::ruled; }

  // What the rules write for an unquoted cell's first byte where that byte
  // alone decides (see waits_for_cell); empty for a byte they leave.
  [[gnu::always_inline]] constexpr std::string_view front_for(
      char first) const {
    if (first == '-' && minus_ == Minus::always) return kMathMinus;
    if (first == '~' && tilde_ == Tilde::always) return kEmptyCellFront;
    return {};
  }
  // Whether the front of a cell that starts with the byte depends on the
  // rest of the cell: a minus before a number, a tilde that is the whole
  // cell.
  [[gnu::always_inline]] constexpr bool waits_for_cell(char first) const {
    return (first == '-' && minus_ == Minus::before_number) ||
           (first == '~' && tilde_ == Tilde::alone);
  }

 private:
  std::string_view front_of_cell(std::string_view bytes) const {
    if (bytes.front() == '-') {
      return is_unsigned_number(bytes.substr(1)) ? kMathMinus
                                                 : std::string_view();
    }
    return bytes.size() == 1 ? kEmptyCellFront : std::string_view();
  }

  Minus minus_;
  Tilde tilde_;
  Quoted quoted_;
};

// The table's own rules: a leading "-" is the math minus, a leading "~" the
// empty cell, and a quoted cell is taken as typed.
inline constexpr CellRules kTypedRules(CellRules::Minus::always,
                                       CellRules::Tilde::always,
                                       CellRules::Quoted::as_typed);
// The rules for cells that print as typed: a "-" is the math minus only
// before a number, and only a lone "~" is the empty cell.
inline constexpr CellRules kPrintedRules(CellRules::Minus::before_number,
                                         CellRules::Tilde::alone,
                                         CellRules::Quoted::as_typed);
// The rules for values exported by other programs, which are data: a "-"
// is the math minus only before a number, quoted or not, and a "~" is text.
inline constexpr CellRules kDataRules(CellRules::Minus::before_number,
                                      CellRules::Tilde::never,
                                      CellRules::Quoted::ruled);

// Whether the cell's first byte was a minus that the rules made the math
// minus, so that its rest holds the digits of a number if it is one.
constexpr bool starts_with_math_minus(const Cell& cell) {
  return cell.front.size() == kMathMinus.size() && cell.front == kMathMinus;
}

}  // namespace kolmaker::convert
