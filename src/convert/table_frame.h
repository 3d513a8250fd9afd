// The rules a table gets besides those row building puts on each row: none,
// or the three rules of the booktabs package, which LaTeX writers prefer for
// print. One is chosen at the start of the run.
#pragma once

#include <string_view>

namespace kolmaker::convert {

struct TableFrame {
  // The package the rules need, named in the document's header.
  std::string_view package;
  // Lines of their own above the first row, under it and under the last.
  std::string_view top_rule;
  std::string_view rule_under_first_row;
  std::string_view bottom_rule;
  // Whether the last row keeps its row end, which a rule under it needs.
  bool keeps_last_row_end = false;
};

inline constexpr TableFrame kNoFrame{};
inline constexpr TableFrame kBooktabsFrame{"booktabs", "\\toprule", "\\midrule",
                                           "\\bottomrule", true};
// Without the rules inside the table, as /noline asks.
inline constexpr TableFrame kBooktabsOuterFrame{
    "booktabs", "\\toprule", {}, "\\bottomrule", true};

}  // namespace kolmaker::convert
