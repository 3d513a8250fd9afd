#include "convert/reading_phase.h"

#include "convert/cell_tokenizer.h"
#include "convert/row_building.h"
#include "convert/statement.h"
#include "services/channels.h"
#include "services/console_input.h"
#include "services/input_file.h"

namespace kolmaker::convert {
namespace {

constexpr int kInput = 3;
constexpr int kTab = 9;

void read_next_line(ConversionState& state) {
  if (state.input_mode == kFileMode) {
    statement(Phase::reading, 0x0011);
    state.line_text = read_line(kInput);
    return;
  }
  // At the console an empty line is the end of the table, never a row.
  statement(Phase::console, 0x0001);
  state.line_text = console_read_line();
  statement(Phase::console, 0x0002);
  if (state.line_text.empty()) state.input_ended = 1;
}

}  // namespace

void store_row(ConversionState& state) {
  statement(Phase::reading, 0x0021);
  state.row_separators = 0;
  // Every tab becomes exactly one blank; the line keeps its length.
  for (;;) {
    statement(Phase::reading, 0x0022);
    const Int16 tab = find_text(state.line_text, char_of(kTab));
    if (tab == 0) break;
    statement(Phase::reading, 0x0023);
    replace_mid(state.line_text, tab, 1, " ");
  }
  statement(Phase::reading, 0x0024);
  state.line_text = trim_blanks_left(state.line_text);
  state.line_text = trim_blanks_right(state.line_text);
  for (;;) {
    statement(Phase::reading, 0x0025);
    if (next_cell(state) != 1) break;
    add_cell(state);
  }
  add_final_cell(state);
  finish_row(state);
}

void reading_phase(ConversionState& state) {
  const bool from_file = state.input_mode == kFileMode;
  statement(Phase::reading, 0x0001);
  if (from_file) open_input(kInput, state.line_text);
  statement(Phase::reading, 0x0002);
  state.row_count = 0;
  state.reference_separators = 0;
  state.input_ended = 0;
  do {
    read_next_line(state);
    // Only a "%" as the line's very first byte makes a comment.
    statement(Phase::reading, 0x0012);
    if (state.input_ended == 0 &&
        !same_text(left_of(state.line_text, 1), "%")) {
      store_row(state);
    }
    // Only a file has an end to test for.
    if (from_file) {
      statement(Phase::reading, 0x0013);
      if (at_end(kInput) != 0) state.input_ended = 1;
    }
  } while (state.input_ended != 1);
  if (from_file) {
    statement(Phase::reading, 0x0003);
    close_channel(kInput);
  }
}

}  // namespace kolmaker::convert
