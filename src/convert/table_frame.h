// The rules a table gets: the classic rules between its columns and under
// each row, none (as /noline asks), or the three rules of the booktabs
// package, which LaTeX writers prefer for print. One is chosen at the start
// of the run.
#pragma once

#include <string_view>

namespace kolmaker::convert {

struct TableFrame {
  // The package the rules need, named in the document's header.
  std::string_view package = {};
  // What stands before each column's letter in the column line, and what
  // ends that line.
  std::string_view column_rule = {};
  std::string_view column_line_end = {};
  // What follows each row's end, before the column count and
  // kRowRuleEnd; none for a frame without rules under the rows.
  std::string_view row_rule = {};
  // Lines of their own above the first row, under it and under the last.
  std::string_view top_rule = {};
  std::string_view rule_under_first_row = {};
  std::string_view bottom_rule = {};
  // Whether the last row keeps its row end, which a rule under it needs.
  bool keeps_last_row_end = false;
};

// A row rule's \cline is left commented out for the user who wants partial
// rules; the count is that of the row's moment.
inline constexpr std::string_view kRowRuleEnd = "}";

inline constexpr TableFrame kRuledFrame{
    .column_rule = "|",
    .column_line_end = "|} \\hline % \\hline",
    .row_rule = " \\hline % \\cline{1-",
    .keeps_last_row_end = true};
// Without the rules inside the table, as /noline asks.
inline constexpr TableFrame kNoFrame{.column_line_end = "}"};
// The booktabs rules stand in for the classic ones.
inline constexpr TableFrame kBooktabsFrame{.package = "booktabs",
                                           .column_line_end = "}",
                                           .top_rule = "\\toprule",
                                           .rule_under_first_row = "\\midrule",
                                           .bottom_rule = "\\bottomrule",
                                           .keeps_last_row_end = true};
inline constexpr TableFrame kBooktabsOuterFrame{.package = "booktabs",
                                                .column_line_end = "}",
                                                .top_rule = "\\toprule",
                                                .bottom_rule = "\\bottomrule",
                                                .keeps_last_row_end = true};

}  // namespace kolmaker::convert
