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
  std::size_t i = std::min(from, s.size());
  while (i < s.size() && !single_byte_at(s, i, separator, set)) {
    i += set.length_at(s, i);
  }
  return i;
}

// The bytes without the blanks at their start and end.
std::string_view trimmed(std::string_view s, const CharacterSet& set) {
  s = s.substr(0, without_trailing_blanks(s, set));
  return s.substr(leading_blanks(s, set));
}

// Where the closing quote of the quoted cell that starts after the opening
// quote at `from` stands, or the end of the text when it has none; the
// cell's bytes, its "" made one quote, are appended to out when it is given.
std::size_t take_quoted(std::string_view s, std::size_t from,
                        const CharacterSet& set, std::string* out) {
  std::size_t i = from;
  while (i < s.size()) {
    const std::size_t length = set.length_at(s, i);
    if (length == 1 && s[i] == kQuote) {
      if (i + 1 < s.size() && s[i + 1] == kQuote) {
        if (out != nullptr) *out += kQuote;
        i += 2;
        continue;
      }
      return i;
    }
    if (out != nullptr) out->append(s.substr(i, length));
    i += length;
  }
  return i;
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
      i += leading_blanks(text.substr(i), set);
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
    i += leading_blanks(row.substr(i), set);
    std::size_t end = 0;
    if (i < row.size() && single_byte_at(row, i, kQuote, set)) {
      cells.begin_own();
      const std::size_t closing =
          take_quoted(row, i + 1, set, &cells.own_bytes());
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
