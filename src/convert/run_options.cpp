#include "convert/run_options.h"

#include <utility>

namespace kolmaker::convert {
namespace {

// The values, in capitals: the separators of CSV, a tab among them by name,
// and the alignment chosen by the cells.
constexpr std::string_view kTabValue = "TAB";
constexpr std::string_view kCsvValues = ",;|";
constexpr std::string_view kAutoValue = "AUTO";

}  // namespace

std::optional<char> csv_separator_named(std::optional<std::string_view> value) {
  if (!value) return ',';
  if (*value == kTabValue) return '\t';
  if (value->size() == 1 &&
      kCsvValues.find(value->front()) != std::string_view::npos) {
    return value->front();
  }
  return std::nullopt;
}

std::optional<ColumnAlignment> alignment_named(
    std::optional<std::string_view> value) {
  if (!value || value->empty()) return std::nullopt;
  if (*value == kAutoValue) return ColumnAlignment::by_cells();
  std::string letters;
  for (const char c : *value) {
    const char small = static_cast<char>(c - 'A' + 'a');
    if (c < 'A' || c > 'Z' ||
        ColumnAlignment::kLetters.find(small) == std::string_view::npos) {
      return std::nullopt;
    }
    letters += small;
  }
  return ColumnAlignment::given(std::move(letters));
}

}  // namespace kolmaker::convert
