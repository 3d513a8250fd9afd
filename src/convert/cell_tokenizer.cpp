#include "convert/cell_tokenizer.h"

#include "convert/statement.h"

namespace kolmaker::convert {
namespace {

constexpr int kQuote = 34;

Text trimmed(Text&& t) {
  return trim_blanks_left(trim_blanks_right(std::move(t)));
}

}  // namespace

Int16 next_cell(ConversionState& state) {
  statement(Phase::cells, 0x0001);
  Int16 result = 1;
  // With a blank at its end the line always has one to find.
  statement(Phase::cells, 0x0002);
  state.line_text = join_text(state.line_text, " ");
  statement(Phase::cells, 0x0003);
  if (!same_text(left_of(state.line_text, 1), char_of(kQuote))) {
    statement(Phase::cells, 0x0004);
    Int16 split = find_text(state.line_text, " ");
    statement(Phase::cells, 0x0005);
    const Text first_byte = left_of(state.line_text, 1);
    statement(Phase::cells, 0x0006);
    if (same_text(first_byte, "-")) {
      state.line_text = join_text("$-$", mid_of(state.line_text, 2));
      split += 2;
    } else if (same_text(first_byte, "~")) {
      state.line_text = join_text(" ", mid_of(state.line_text, 2));
    }
    statement(Phase::cells, 0x0007);
    state.cell_text = left_of(state.line_text, split - 1);
    statement(Phase::cells, 0x0008);
    state.line_text = trimmed(mid_of(state.line_text, split));
  } else {
    statement(Phase::cells, 0x0009);
    Int16 split = find_text(state.line_text, char_of(kQuote), 2);
    statement(Phase::cells, 0x000A);
    if (split == 0) {
      // An unclosed quote is kept as part of the cell.
      split = find_text(state.line_text, " ");
      state.cell_text = left_of(state.line_text, split - 1);
      state.line_text = trimmed(mid_of(state.line_text, split));
    } else {
      // Whatever follows the closing quote starts the next cell.
      state.cell_text = mid_of(state.line_text, 2, split - 2);
      state.line_text = trimmed(mid_of(state.line_text, split + 1));
    }
  }
  statement(Phase::cells, 0x000B);
  if (state.line_text.empty()) result = 0;
  return result;
}

}  // namespace kolmaker::convert
