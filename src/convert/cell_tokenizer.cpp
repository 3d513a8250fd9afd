#include "convert/cell_tokenizer.h"

#include <algorithm>

#include "services/text.h"

namespace kolmaker::convert {
namespace {

constexpr char kQuote = '"';

}  // namespace

bool CellSplitter::take(Cell& cell) {
  const std::string_view rest = rest_;
  cut_.line = rest.size() + (blank_kept_ ? 1 : 0) + 1;
  std::size_t from = 0;
  if (rest.empty() || rest.front() != kQuote) {
    const std::size_t split = std::min(rest.find(' '), rest.size());
    cell = rules_.unquoted(rest.substr(0, split));
    cut_.kind = cell.front.empty()             ? CellCut::Kind::plain
                : starts_with_math_minus(cell) ? CellCut::Kind::minus
                                               : CellCut::Kind::tilde;
    from = split;
  } else {
    const std::size_t quote = rest.find(kQuote, 1);
    if (quote == std::string_view::npos) {
      // An unclosed quote is kept as part of the cell.
      const std::size_t split = std::min(rest.find(' '), rest.size());
      cell = {{}, rest.substr(0, split)};
      cut_.kind = CellCut::Kind::open_quote;
      from = split;
    } else {
      // Whatever follows the closing quote starts the next cell.
      cell = rules_.quoted(rest.substr(1, quote - 1));
      cut_.kind = CellCut::Kind::quoted;
      from = quote + 1;
    }
  }
  cut_.cell = cell.size();
  cut_.rest = cut_.line - from;
  // What follows the cell is trimmed with the blanks after it: the one kept
  // before, if any, and the one put at the end. A last byte that neither is
  // nor ends a blank, and that no byte can go on, ends a character that
  // stays, and those blanks go.
  const std::string_view after = rest.substr(from);
  const std::string_view wide = set_.wide_blank();
  std::size_t right = after.size();
  std::size_t blanks = 0;
  if (!after.empty() && !blank_kept_ && after.back() != ' ' &&
      after.back() != wide.back() &&
      set_.sequence_length(static_cast<unsigned char>(after.back())) == 1) {
    blanks = leading_blanks(after, set_);
  } else {
    follows_.assign(after);
    if (blank_kept_) follows_ += ' ';
    follows_ += ' ';
    right = without_trailing_blanks(follows_, set_);
    blanks = leading_blanks(std::string_view(follows_).substr(0, right), set_);
  }
  cut_.right = right;
  cut_.left = right - blanks;
  blank_kept_ = right > after.size();
  rest_ = after.substr(blanks, std::min(right, after.size()) - blanks);
  return !rest_.empty();
}

namespace {

// Gathers the cells of a plain line, each with the cell rules.
class PlainCells : public PlainCellStart {
 public:
  PlainCells(const CellRules& rules, Cell* cells)
      : rules_(rules), cells_(cells) {}

  void end(const char* end, std::size_t) {
    const std::string_view bytes = cell_bytes(end);
    cells_[count_++] = quoted() ? rules_.quoted(bytes) : rules_.unquoted(bytes);
  }
  std::size_t count() const { return count_; }

 private:
  const CellRules& rules_;
  Cell* cells_;
  std::size_t count_ = 0;
};

}  // namespace

std::size_t split_plain(std::string_view line, char separator,
                        const CellRules& rules, const CharacterSet& set,
                        Cell* cells) {
  if (separator == '\0') return 0;
  LineBytes bytes;
  PlainCells plain(rules, cells);
  const bool cut = set.ascii_stands_alone()
                       ? cut_plain_line<true>(line, separator, bytes, plain)
                       : cut_plain_line<false>(line, separator, bytes, plain);
  return cut ? plain.count() : 0;
}

}  // namespace kolmaker::convert
