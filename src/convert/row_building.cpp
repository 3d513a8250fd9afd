#include "convert/row_building.h"

#include <cstring>
#include <string>

#include "convert/statement.h"

namespace kolmaker::convert {
namespace {

constexpr std::string_view kTooManyColumns = "% <<< Too many columns >>> % ";
constexpr std::string_view kFiller = " & ???";
constexpr std::string_view kRowEnd = " \\\\";
constexpr std::string_view kRuleText = " \\hline % \\cline{1-";

}  // namespace

void add_cell(ConversionState& state) {
  statement(Phase::rows, 0x0001);
  Text& row = state.rows[state.row_count];
  append_texts(row, {" ", state.cell_text.bytes(), " &"});
  state.alignment.cell(static_cast<std::size_t>(state.row_separators.value()),
                       {}, state.cell_text.bytes());
  statement(Phase::rows, 0x0002);
  state.row_separators += 1;
}

void add_final_cell(ConversionState& state) {
  statement(Phase::rows, 0x0011);
  Text& row = state.rows[state.row_count];
  append_texts(row, {" ", state.cell_text.bytes()});
  state.alignment.cell(static_cast<std::size_t>(state.row_separators.value()),
                       {}, state.cell_text.bytes());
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
    row = join_text(kTooManyColumns, row);
  } else if (state.row_separators < state.reference_separators) {
    statement(Phase::rows, 0x0024);
    const Int16 missing = state.reference_separators - state.row_separators;
    for (Int16 filler = 1; filler <= missing; ++filler) {
      statement(Phase::rows, 0x0025);
      append_texts(row, {kFiller});
    }
  }
  statement(Phase::rows, 0x0026);
  append_texts(row, {kRowEnd});
  statement(Phase::rows, 0x0027);
  if (state.rules_enabled == 1) {
    // The column count of the moment; the \cline is left commented out for
    // the user who wants partial rules.
    append_number(row, kRuleText, state.reference_separators + 1, "}");
  }
  statement(Phase::rows, 0x0028);
  state.alignment.row_done(state.row_count > 0 &&
                           state.row_separators <= state.reference_separators);
  state.row_count += 1;
}

std::string_view RowEnd::text(bool rules, int columns) {
  if (columns_ != columns || rules_ != rules) {
    text_.assign(kRowEnd);
    if (rules) {
      text_.append(kRuleText).append(std::to_string(columns)).append("}");
    }
    columns_ = columns;
    rules_ = rules;
  }
  return text_;
}

RowPlan plan_row(std::string_view start,
                 std::span<const CellSplitter::Cell> cells,
                 int& reference_separators, bool rules, RowEnd& end) {
  RowPlan plan;
  plan.start = start;
  plan.cells = cells;
  const int separators = static_cast<int>(cells.size()) - 1;
  if (reference_separators == 0) {
    reference_separators = separators;
  } else if (separators > reference_separators) {
    plan.too_many = true;
  } else {
    plan.fillers = reference_separators - separators;
  }
  plan.end = end.text(rules, reference_separators + 1);
  plan.length = start.size() + (plan.too_many ? kTooManyColumns.size() : 0) +
                2 * static_cast<std::size_t>(separators) +
                static_cast<std::size_t>(plan.fillers) * kFiller.size() +
                plan.end.size();
  for (const CellSplitter::Cell& cell : cells) {
    plan.length += 1 + cell.front.size() + cell.rest.size();
  }
  return plan;
}

void write_row(const RowPlan& plan, char* out) {
  const auto put = [&out](std::string_view bytes) {
    // An empty part may have no bytes to point at.
    if (bytes.empty()) return;
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  };
  if (plan.too_many) put(kTooManyColumns);
  put(plan.start);
  for (std::size_t i = 0; i < plan.cells.size(); ++i) {
    if (i > 0) {
      *out++ = ' ';
      *out++ = '&';
    }
    *out++ = ' ';
    put(plan.cells[i].front);
    put(plan.cells[i].rest);
  }
  for (int filler = 0; filler < plan.fillers; ++filler) put(kFiller);
  put(plan.end);
}

}  // namespace kolmaker::convert
