#include "convert/cell_syntax.h"

#include <algorithm>
#include <array>

#include "convert/cell_tokenizer.h"
#include "convert/csv_tokenizer.h"
#include "services/text.h"

namespace kolmaker::convert {
namespace {

constexpr char kTab = '\t';

constexpr char kCommentMark = '%';

class BlankSeparated : public CellSyntax {
 public:
  BlankSeparated() : CellSyntax(kCommentMark, true) {}

  // Cells escaped to print as typed keep only the rules that no typed text
  // can mean otherwise.
  const CellRules& rules(const CellEscaping& escaping) const override {
    return escaping.keeps_bytes() ? kTypedRules : kPrintedRules;
  }
  // Only a "%" as the line's very first byte makes a comment.
  LineKind kind_of(std::string_view line, const CharacterSet&) const override {
    return line.starts_with(kCommentMark) ? LineKind::comment : LineKind::row;
  }
  void split(std::string_view line, const CharacterSet& set,
             const CellRules& rules, RowCells& cells) const override {
    std::string_view cleaned = untabbed(line, cells.line_copy());
    cleaned.remove_prefix(leading_blanks(cleaned, set));
    cleaned = cleaned.substr(0, without_trailing_blanks(cleaned, set));
    CellSplitter splitter(cleaned, set, rules);
    Cell cell;
    while (splitter.take(cell)) cells.add(cell);
    cells.add(cell);
  }
  char plain_separator() const override { return ' '; }
  // A quote the line leaves open is part of its cell.
  bool quote_open_at_end(std::string_view, const CharacterSet&,
                         bool) const override {
    return false;
  }
  bool quotes_run_over_lines() const override { return false; }
  bool takes_room_cell_by_cell() const override { return true; }
  bool drops_empty_cells_beyond_columns() const override { return false; }
};

class CsvSeparated : public CellSyntax {
 public:
  explicit CsvSeparated(char separator)
      : CellSyntax('\0', false), separator_(separator) {}

  // Exported values are data, escaped or not.
  const CellRules& rules(const CellEscaping&) const override {
    return kDataRules;
  }
  // No line is a comment: a first value may well start with "%". A line
  // of blanks alone, tabs among them where they do not part the values,
  // holds no value.
  LineKind kind_of(std::string_view line,
                   const CharacterSet& set) const override {
    std::string copy;
    const std::string_view cleaned =
        separator_ == kTab ? line : untabbed(line, copy);
    return leading_blanks(cleaned, set) == cleaned.size() ? LineKind::empty
                                                          : LineKind::row;
  }
  void split(std::string_view line, const CharacterSet& set,
             const CellRules& rules, RowCells& cells) const override {
    // Tabs are blanks unless they part the cells.
    const std::string_view cleaned =
        separator_ == kTab ? line : untabbed(line, cells.line_copy());
    split_csv_row(cleaned, separator_, set, rules, cells);
  }
  // A tab that parts the cells is no plain byte: such lines go the whole
  // way.
  char plain_separator() const override {
    return separator_ == kTab ? '\0' : separator_;
  }
  bool quote_open_at_end(std::string_view text, const CharacterSet& set,
                         bool open_at_start) const override {
    return convert::quote_open_at_end(text, separator_, set, open_at_start);
  }
  bool quotes_run_over_lines() const override { return true; }
  bool takes_room_cell_by_cell() const override { return false; }
  bool drops_empty_cells_beyond_columns() const override { return true; }

 private:
  char separator_;
};

}  // namespace

// The line with every tab made one blank, in its copy when it has any.
std::string_view untabbed(std::string_view line, std::string& copy) {
  // Without a tab the copy still holds whatever an earlier line left there, so only the view
  // returned may be read.
  if (line.find(kTab) == std::string_view::npos) return line;
  copy.assign(line);
  std::replace(copy.begin(), copy.end(), kTab, ' ');
  return copy;
}

const CellSyntax& blank_separated() {
  static const BlankSeparated syntax;
  return syntax;
}

const CellSyntax& csv_separated(char separator) {
  // The order must be that of kCsvSeparators, whose index picks the syntax. A separator added
  // there needs an entry here, or this does not compile, as CsvSeparated has no default
  // constructor.
  static const std::array<CsvSeparated, kCsvSeparators.size()> syntaxes = {
      CsvSeparated(kCsvSeparators[0]), CsvSeparated(kCsvSeparators[1]),
      CsvSeparated(kCsvSeparators[2]), CsvSeparated(kCsvSeparators[3])};
  // A ';' is found at 1 and gets the second syntax; a byte not in the list gives npos and falls
  // back to the first, the comma's.
  const std::size_t at = kCsvSeparators.find(separator);
  return syntaxes[at < syntaxes.size() ? at : 0];
}

}  // namespace kolmaker::convert
