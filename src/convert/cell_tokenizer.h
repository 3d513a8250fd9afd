// The table's own cell syntax: cells are separated by blanks, and a cell
// between double quotes may hold blanks. The cell rules make a cell's first
// byte; a quoted cell is taken as they take it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/cell_rules.h"
#include "convert/latex_bytes.h"
#include "services/character_set.h"

namespace kolmaker::convert {

// What a cell taken off the front of a line leaves, as the statements that
// cut a line into cells hold it on the way: lengths only, for the room the
// texts take. Before each cell a blank is put at the line's end, so that a
// blank always ends the cell.
struct CellCut {
  enum class Kind {
    // A cell up to the blank, its first byte left as it is, made the math
    // minus or made a blank.
    plain,
    minus,
    tilde,
    // A cell between quotes, and a quote that no quote closes, whose cell
    // goes up to the blank.
    quoted,
    open_quote,
  };
  Kind kind = Kind::plain;
  // The line with that blank at its end.
  std::size_t line = 0;
  // The cell, its front included.
  std::size_t cell = 0;
  // What follows the cell; that without its blanks at the end; and without
  // those at its start too, which is the line left for the next cell.
  std::size_t rest = 0;
  std::size_t right = 0;
  std::size_t left = 0;
};

// Takes cells off the front of a row line cleaned of its blanks at both
// ends, one after another.
class CellSplitter {
 public:
  // The line must outlive the splitter.
  CellSplitter(std::string_view line, const CharacterSet& set,
               const CellRules& rules)
      : rest_(line), set_(set), rules_(rules) {}
  CellSplitter(const CellSplitter&) = delete;
  CellSplitter& operator=(const CellSplitter&) = delete;

  // The next cell; true while text is left for more cells. The cell's bytes
  // are those of the line.
  bool take(Cell& cell);
  // What the cell just taken left.
  const CellCut& cut() const { return cut_; }

 private:
  // The line not yet cut into cells. After a lone Shift-JIS lead byte, the
  // blank put at the line's end stays with it as one character: the line
  // then goes on with that blank, which no cell takes.
  std::string_view rest_;
  bool blank_kept_ = false;
  const CharacterSet& set_;
  const CellRules& rules_;
  CellCut cut_;
  // What follows a cell with its blanks, where its end needs a closer look.
  std::string follows_;
};

// How the cutting of a plain line sees a byte: a line of printable ASCII
// with no quote, the most common kind, is cut in one pass.
enum class PlainByte : unsigned char { other, blank, special, text };

constexpr std::array<PlainByte, 256> plain_bytes() {
  std::array<PlainByte, 256> kinds{};
  for (int c = '!'; c <= '~'; ++c) {
    kinds[static_cast<std::size_t>(c)] = PlainByte::text;
  }
  kinds[' '] = PlainByte::blank;
  kinds['"'] = PlainByte::other;
  for (const char c : kSpecialBytes) {
    kinds[static_cast<unsigned char>(c)] = PlainByte::special;
  }
  return kinds;
}
inline constexpr std::array<PlainByte, 256> kPlainBytes = plain_bytes();

// The cells of a plain line, cut in one pass and told to the sink as they
// are cut: by runs of blanks when kByBlanks, else by each separator, with
// the blanks around a value dropped. For each cell, sink.begin(p, stop) at
// its first byte, which gives how many of its bytes the sink has taken
// (the cell rules take a first byte they make something of); sink.byte(c)
// for each byte after those, blanks inside a value included; and
// sink.end(e, dropped) where the cell's own bytes end, with the count of the
// blanks given after them that are no part of it. False, part way through, for
// any other line. special tells whether the line holds a byte of a LaTeX
// special.
template <bool kByBlanks, typename Sink>
inline bool cut_plain_line(std::string_view line, char separator, bool& special,
                           Sink& sink) {
  const char* p = line.data();
  const char* const stop = p + line.size();
  const auto kind_of = [](char c) {
    return kPlainBytes[static_cast<unsigned char>(c)];
  };
  if constexpr (kByBlanks) {
    while (p != stop && *p == ' ') ++p;
    // A line of blanks alone is one empty cell.
    if (p == stop) {
      sink.begin(stop, stop);
      sink.end(stop, 0);
      return true;
    }
    for (;;) {
      p += sink.begin(p, stop);
      for (; p != stop && *p != ' '; ++p) {
        const PlainByte kind = kind_of(*p);
        if (kind == PlainByte::other) return false;
        special |= kind == PlainByte::special;
        sink.byte(*p);
      }
      sink.end(p, 0);
      while (p != stop && *p == ' ') ++p;
      if (p == stop) return true;
    }
  } else {
    // The end of a line of values is one more value, empty after its last
    // separator.
    for (;;) {
      while (p != stop && *p == ' ') ++p;
      p += sink.begin(p, stop);
      const char* end = p;
      for (; p != stop && *p != separator; ++p) {
        const PlainByte kind = kind_of(*p);
        if (kind == PlainByte::other) return false;
        special |= kind == PlainByte::special;
        sink.byte(*p);
        if (kind != PlainByte::blank) end = p + 1;
      }
      sink.end(end, static_cast<std::size_t>(p - end));
      if (p == stop) return true;
      ++p;
    }
  }
}

// The same, by the separator: a blank parts cells by runs of blanks.
template <typename Sink>
inline bool cut_plain_line(std::string_view line, char separator, bool& special,
                           Sink& sink) {
  return separator == ' '
             ? cut_plain_line<true>(line, separator, special, sink)
             : cut_plain_line<false>(line, separator, special, sink);
}

// The most cells a line of that length can be cut into.
constexpr std::size_t most_cells(std::size_t length) { return length + 1; }

// The cells of a plain line, with the cell rules, written to cells, which
// has room for most_cells(line.size()); the count, or 0 for any other line
// and for no separator (see CellSyntax::plain_separator).
std::size_t split_plain(std::string_view line, char separator,
                        const CellRules& rules, Cell* cells);

}  // namespace kolmaker::convert
