#include "convert/row_building.h"

#include "convert/statement.h"

namespace kolmaker::convert {

void add_cell(ConversionState& state) {
  statement(Phase::rows, 0x0001);
  Text& row = state.rows[state.row_count];
  row = join_text(join_text(join_text(row, " "), state.cell_text), " &");
  statement(Phase::rows, 0x0002);
  state.row_separators += 1;
}

void add_final_cell(ConversionState& state) {
  statement(Phase::rows, 0x0011);
  Text& row = state.rows[state.row_count];
  row = join_text(join_text(row, " "), state.cell_text);
}

void finish_row(ConversionState& state) {
  statement(Phase::rows, 0x0021);
  Text& row = state.rows[state.row_count];
  statement(Phase::rows, 0x0022);
  if (state.reference_separators == 0) {
    // A row of one cell leaves the choice to the next row.
    state.reference_separators = state.row_separators;
  } else if (state.row_separators > state.reference_separators) {
    statement(Phase::rows, 0x0023);
    row = join_text("% <<< Too many columns >>> % ", row);
  } else if (state.row_separators < state.reference_separators) {
    statement(Phase::rows, 0x0024);
    const Int16 missing = state.reference_separators - state.row_separators;
    for (Int16 filler = 1; filler <= missing; ++filler) {
      statement(Phase::rows, 0x0025);
      row = join_text(row, " & ???");
    }
  }
  statement(Phase::rows, 0x0026);
  row = join_text(row, " \\\\");
  statement(Phase::rows, 0x0027);
  if (state.rules_enabled == 1) {
    // The column count of the moment; the \cline is left commented out for
    // the user who wants partial rules.
    row = join_text(
        join_text(
            join_text(row, " \\hline % \\cline{1-"),
            trim_blanks_left(number_image(state.reference_separators + 1))),
        "}");
  }
  statement(Phase::rows, 0x0028);
  state.row_count += 1;
}

}  // namespace kolmaker::convert
