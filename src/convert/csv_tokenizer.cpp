#include "convert/csv_tokenizer.h"

#include <algorithm>

#include "services/text.h"

namespace kolmaker::convert {
namespace {

constexpr char kQuote = '"';

// Whether the character at i is the single byte c: a Shift-JIS character
// whose second byte is that byte is no such character.
bool single_byte_at(std::string_view s, std::size_t i, char c,
                    const CharacterSet& set) {
  return s[i] == c && set.length_at(s, i) == 1;
}

// Where the separator that ends a cell starting at `from` stands, or the
// end of the text.
std::size_t separator_after(std::string_view s, std::size_t from,
                            char separator, const CharacterSet& set) {
  return set.find_character(s, separator, std::min(from, s.size()));
}

// The bytes without the blanks at their start and end. Most cells have no
// blank at either end, which a look at their first and last bytes tells:
// the trims are asked only where one may stand.
bool may_start_with_blank(std::string_view s, const CharacterSet& set) {
  return !s.empty() && (s.front() == ' ' || s.front() == set.wide_blank()[0]);
}
bool may_end_with_blank(std::string_view s, const CharacterSet& set) {
  return !s.empty() && (s.back() == ' ' || s.back() == set.wide_blank().back());
}
std::size_t blanks_at_start(std::string_view s, const CharacterSet& set) {
  return may_start_with_blank(s, set) ? leading_blanks(s, set) : 0;
}
std::string_view trimmed(std::string_view s, const CharacterSet& set) {
  if (may_end_with_blank(s, set))
    s = s.substr(0, without_trailing_blanks(s, set));
  return s.substr(blanks_at_start(s, set));
}

// Where the closing quote of the quoted cell that starts after the opening
// quote at `from` stands, or the end of the text when it has none; the
// cell's bytes, its "" made one quote, are appended to out when it is given.
std::size_t take_quoted(std::string_view s, std::size_t from,
                        const CharacterSet& set, std::string* out) {
  for (std::size_t i = from;;) {
    const std::size_t quote = set.find_character(s, kQuote, i);
    if (out != nullptr) out->append(s.substr(i, quote - i));
    if (quote + 1 >= s.size() || s[quote + 1] != kQuote) return quote;
    if (out != nullptr) *out += kQuote;
    i = quote + 2;
  }
}

// Whether the quoted cell whose opening quote stands at `at` has no "" in
// it and nothing but blanks after its closing quote; closing and end are
// then where its closing quote (or the row's end) and its separator stand.
bool lies_in_row(std::string_view row, std::size_t at, char separator,
                 const CharacterSet& set, std::size_t& closing,
                 std::size_t& end) {
  closing = set.find_character(row, kQuote, at + 1);
  if (closing + 1 < row.size() && row[closing + 1] == kQuote) return false;
  end = separator_after(row, closing + 1, separator, set);
  return closing + 1 >= end ||
         trimmed(row.substr(closing + 1, end - closing - 1), set).empty();
}

}  // namespace

bool quote_open_at_end(std::string_view text, char separator,
                       const CharacterSet& set, bool open_at_start) {
  // Most lines hold no quote byte at all, so no quote either way.
  if (text.find(kQuote) == std::string_view::npos) return open_at_start;
  // Inside a quoted cell, `i` stands where the cell's bytes go on.
  std::size_t i = 0;
  bool quoted = open_at_start;
  for (;;) {
    if (!quoted) {
      // The start of a cell: only a quote after its blanks opens one.
      i += blanks_at_start(text.substr(i), set);
      if (i >= text.size()) return false;
      if (!single_byte_at(text, i, kQuote, set)) {
        i = separator_after(text, i, separator, set) + 1;
        if (i > text.size()) return false;
        continue;
      }
      ++i;
    }
    const std::size_t closing = take_quoted(text, i, set, nullptr);
    if (closing >= text.size()) return true;
    quoted = false;
    i = separator_after(text, closing + 1, separator, set) + 1;
    if (i > text.size()) return false;
  }
}

void split_csv_row(std::string_view row, char separator,
                   const CharacterSet& set, const CellRules& rules,
                   RowCells& cells) {
  std::size_t i = 0;
  for (;;) {
    i += blanks_at_start(row.substr(i), set);
    std::size_t end = 0;
    const bool quoted = i < row.size() && single_byte_at(row, i, kQuote, set);
    std::size_t closing = 0;
    if (quoted && lies_in_row(row, i, separator, set, closing, end)) {
      // Most quoted cells hold no quote of their own, and nothing after
      // their closing quote: their bytes are the row's.
      cells.add(rules.quoted(row.substr(i + 1, closing - i - 1)));
    } else if (quoted) {
      cells.begin_own();
      closing = take_quoted(row, i + 1, set, &cells.own_bytes());
      end = separator_after(row, closing + 1, separator, set);
      if (closing + 1 < end) {
        cells.own_bytes().append(
            trimmed(row.substr(closing + 1, end - closing - 1), set));
      }
      const std::string_view bytes = cells.own_cell_bytes();
      const Cell cell = rules.quoted(bytes);
      cells.end_own(cell.front, bytes.size() - cell.rest.size());
    } else {
      end = separator_after(row, i, separator, set);
      cells.add(rules.unquoted(trimmed(row.substr(i, end - i), set)));
    }
    if (end >= row.size()) return;
    i = end + 1;
  }
}

}  // namespace kolmaker::convert
