/*
 * Turns the line in line_text into one row of the table. The line is first cleaned of tabs and
 * outer blanks, then cells are cut off its front and appended to the slot at row_count until
 * nothing is left, and at last the row is evened out against the reference column count and
 * closed. The marks and the rooms taken between them are part of the behaviour, so their order
 * matters as much as the text produced.
 */
#include "support/row_operations.h"

#include <string_view>

#include "convert/cell_rules.h"
#include "convert/row_room.h"
#include "convert/row_writer.h"
#include "convert/statement.h"
#include "services/text.h"
#include "services/text_store.h"

namespace kolmaker::testing {
namespace {

using convert::Phase;
using convert::statement;
using namespace convert::statements;

constexpr int kTab = 9;
constexpr int kQuote = 34;
constexpr int kByteRoom = TextStore::room_for_text(1);
// The line's first byte and the quote, made to be compared.
constexpr int kComparedRoom = 2 * kByteRoom;

}  // namespace

Int16 next_cell(convert::ConversionState& state) {
  statement(state.run, Phase::cells, kCellStart);
  Int16 result = 1;
  // With a blank at its end the line always has one to find.
  statement(state.run, Phase::cells, kAddBlank);
  // The blank also gives an empty line a first byte to test; such a line yields one empty cell.
  append_texts(state.line_text, {" "});
  statement(state.run, Phase::cells, kTestQuote);
  hold_room_briefly(state.run.texts(), kComparedRoom);
  if (state.line_text.bytes().front() != kQuote) {
    statement(state.run, Phase::cells, kFindBlank);
    Int16 split = find_text(state.line_text, " ");
    statement(state.run, Phase::cells, kKeepFirstByte);
    // The first byte is kept as a text of its own until the cell is done.
    const StoreRoom first_byte_room(state.run.texts(), kByteRoom,
                                    Failure::no_room);
    const char first_byte = state.line_text.bytes().front();
    statement(state.run, Phase::cells, kRuleFirstByte);
    if (first_byte == '-') {
      replace_first_byte(state.line_text, convert::kMathMinus);
      // The blank was found before the minus was replaced, so its place moves by the two bytes
      // gained: in "-5 " from 3 to 5. A replacement of another length needs another shift.
      split += 2;
    } else if (first_byte == '~') {
      replace_first_byte(state.line_text, convert::kEmptyCellFront);
    }
    statement(state.run, Phase::cells, kTakeCell);
    assign_left_of(state.cell_text, state.line_text, split - 1);
    statement(state.run, Phase::cells, kCutCell);
    cut_and_trim(state.line_text, split, state.characters());
  } else {
    statement(state.run, Phase::cells, kFindQuote);
    // Places count from 1, and the search starts at 2 to pass over the opening quote. In "a b"
    // with its quotes the closing one is at 5, so the cell is the 5 - 2 = 3 bytes from place 2.
    Int16 split =
        find_text(state.line_text, char_of(state.run.texts(), kQuote), 2);
    statement(state.run, Phase::cells, kTakeQuoted);
    if (split == 0) {
      // An unclosed quote is kept as part of the cell.
      split = find_text(state.line_text, " ");
      assign_left_of(state.cell_text, state.line_text, split - 1);
      cut_and_trim(state.line_text, split, state.characters());
    } else {
      // Whatever follows the closing quote starts the next cell.
      state.cell_text =
          mid_of(state.run.texts(), state.line_text, 2, split - 2);
      // The rest starts right after the closing quote. For a plain cell it starts at the blank
      // itself, which the trim then removes.
      cut_and_trim(state.line_text, split + 1, state.characters());
    }
  }
  statement(state.run, Phase::cells, kTestRest);
  // Empty after the trim means that this cell was the last, and the caller must add it without a
  // separator.
  if (state.line_text.empty()) result = 0;
  return result;
}

void add_cell(convert::ConversionState& state) {
  statement(state.run, Phase::rows, kAddCell);
  Text& row = state.rows[state.row_count];
  append_texts(row, {" ", state.cell_text.bytes(), " &"});
  state.alignment.cell(static_cast<std::size_t>(state.row_separators.value()),
                       {{}, state.cell_text.bytes()}, state.characters());
  statement(state.run, Phase::rows, kCellAdded);
  // Raised only now, because until here the count served as the index of the cell for the
  // alignment.
  state.row_separators += 1;
}

void add_final_cell(convert::ConversionState& state) {
  statement(state.run, Phase::rows, kAddLastCell);
  Text& row = state.rows[state.row_count];
  append_texts(row, {" ", state.cell_text.bytes()});
  // The count is not raised here, so it ends one below the number of cells: three cells leave 2.
  state.alignment.cell(static_cast<std::size_t>(state.row_separators.value()),
                       {{}, state.cell_text.bytes()}, state.characters());
}

void finish_row(convert::ConversionState& state) {
  statement(state.run, Phase::rows, kFinishRow);
  Text& row = state.rows[state.row_count];
  statement(state.run, Phase::rows, kCompareColumns);
  // Zero means that no row has fixed the columns yet; the first row with two or more cells does.
  // Later rows with more are marked and keep all their cells, and rows with fewer are filled.
  if (state.reference_separators == 0) {
    // A row of one cell leaves the choice to the next row.
    state.reference_separators = state.row_separators;
  } else if (state.row_separators > state.reference_separators) {
    statement(state.run, Phase::rows, kMarkRow);
    row = join_text(state.run.texts(), convert::kTooManyColumns, row);
  } else if (state.row_separators < state.reference_separators) {
    statement(state.run, Phase::rows, kFillRow);
    // A reference of 3 and a row with 1 separator give two fillers.
    const Int16 missing = state.reference_separators - state.row_separators;
    for (Int16 filler = 1; filler <= missing; ++filler) {
      statement(state.run, Phase::rows, kAddFiller);
      append_texts(row, {convert::kFiller});
    }
  }
  statement(state.run, Phase::rows, kEndRow);
  append_texts(row, {convert::kRowEnd});
  statement(state.run, Phase::rows, kAddRule);
  if (!state.frame->row_rule.empty()) {
    // Columns are one more than separators: a reference of 2 writes 3.
    append_number(row, state.frame->row_rule, state.reference_separators + 1,
                  convert::kRowRuleEnd);
  }
  statement(state.run, Phase::rows, kRowDone);
  // Must come before row_count is raised: the row in slot 0 passes false, as does a row with too
  // many columns.
  state.alignment.row_done(state.row_count > 0 &&
                           state.row_separators <= state.reference_separators);
  state.row_count += 1;
}

void store_row_by_operations(convert::ConversionState& state) {
  state.row_separators = 0;
  // Every tab becomes exactly one blank; the line keeps its length.
  for (;;) {
    statement(state.run, Phase::reading, kFindTab);
    // The tab character is made to be looked for.
    hold_room_briefly(state.run.texts(), TextStore::room_for_text(1));
    // Each round searches from the front again and removes one tab, so the loop ends when none is
    // left.
    const std::size_t found = state.line_text.bytes().find(char{kTab});
    if (found == std::string_view::npos) break;
    const Int16 tab = Int16::from_size(found + 1);
    statement(state.run, Phase::reading, kReplaceTab);
    replace_mid(state.line_text, tab, 1, " ");
  }
  statement(state.run, Phase::reading, kTrimLine);
  trim_left_in_place(state.line_text, state.characters());
  trim_right_in_place(state.line_text, state.characters());
  for (;;) {
    statement(state.run, Phase::reading, kNextCell);
    // A line of three cells runs add_cell twice and leaves the third in cell_text for
    // add_final_cell.
    if (next_cell(state) != 1) break;
    add_cell(state);
  }
  add_final_cell(state);
  finish_row(state);
}

}  // namespace kolmaker::testing
