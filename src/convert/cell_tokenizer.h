// The table's own cell syntax: cells are separated by blanks, and a cell
// between double quotes may hold blanks. The cell rules make a cell's first
// byte; a quoted cell is taken as they take it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/cell_escaping.h"
#include "convert/cell_rules.h"
#include "convert/latex_bytes.h"
#include "services/byte_scan.h"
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
// with no quote, the most common kind, is cut in one pass. Where no byte
// below 0x80 is part of another character (UTF-8), a plain line may also
// hold the bytes of other characters, and quoted cells (see
// cut_plain_line): a 0xE3 may begin the ideographic space, a blank to the
// trims, which such a line does not hold.
enum class PlainByte : unsigned char {
  other,
  blank,
  special,
  text,
  wide_text,
  wide_blank_lead
};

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
  for (int c = 0x80; c <= 0xFF; ++c) {
    kinds[static_cast<std::size_t>(c)] = PlainByte::wide_text;
  }
  kinds[0xE3] = PlainByte::wide_blank_lead;
  return kinds;
}
inline constexpr std::array<PlainByte, 256> kPlainBytes = plain_bytes();

// The bytes that end a plain line's cutting, or need a closer look: those
// that are never plain, and, where the bytes of other characters are
// (wide), the lead byte of the ideographic space.
constexpr std::array<bool, 256> plain_stops(bool wide) {
  std::array<bool, 256> stops{};
  for (std::size_t c = 0; c < 256; ++c) {
    const PlainByte kind = kPlainBytes[c];
    stops[c] = kind == PlainByte::other ||
               (wide ? kind == PlainByte::wide_blank_lead
                     : kind == PlainByte::wide_text ||
                           kind == PlainByte::wide_blank_lead);
  }
  return stops;
}
inline constexpr std::array<bool, 256> kNarrowPlainStops = plain_stops(false);
inline constexpr std::array<bool, 256> kWidePlainStops = plain_stops(true);

// What a byte of a run of a line of other characters is, as flags: one
// that ends the cutting or needs a closer look, or a byte of a special. In
// a quoted cell only control bytes end it.
inline constexpr unsigned char kRunStop = 1;
inline constexpr unsigned char kRunSpecial = 2;
// A byte the escaping escapes, and one that makes a ligature twice (see
// cell_escaping.h).
inline constexpr unsigned char kRunEscaped = 4;
inline constexpr unsigned char kRunLigature = 8;
constexpr std::array<unsigned char, 256> run_flags(bool quoted) {
  std::array<unsigned char, 256> flags{};
  for (std::size_t c = 0; c < 256; ++c) {
    const bool stops = quoted ? c < 0x20 : kWidePlainStops[c];
    flags[c] = static_cast<unsigned char>(
        (stops ? kRunStop : 0) | (kIsSpecialByte[c] ? kRunSpecial : 0));
  }
  for (const char c : kEscapedBytes) {
    flags[static_cast<unsigned char>(c)] |= kRunEscaped;
  }
  for (const char c : kLigatureBytes) {
    flags[static_cast<unsigned char>(c)] |= kRunLigature;
  }
  return flags;
}
inline constexpr std::array<unsigned char, 256> kWideRunFlags =
    run_flags(false);
inline constexpr std::array<unsigned char, 256> kQuotedRunFlags =
    run_flags(true);

// Whether the byte at p ends a plain line's cutting: one that is never
// plain, or, where the bytes of other characters are (kWide), the
// ideographic space; else it is marked in bytes. Most bytes take two
// lookups and no branch of their own.
template <bool kWide>
[[gnu::always_inline]] inline bool ends_plain_cut(const char* p,
                                                  const char* stop,
                                                  LineBytes& bytes) {
  const auto b = static_cast<unsigned char>(*p);
  bytes.special |= kIsSpecialByte[b];
  if constexpr (kWide) {
    bytes.high |= b >= 0x80;
    if (kWidePlainStops[b]) [[unlikely]] {
      return b != 0xE3 || (stop - p >= 3 && p[1] == '\x80' && p[2] == '\x80');
    }
  } else if (kNarrowPlainStops[b]) [[unlikely]] {
    return true;
  }
  return false;
}

// The bytes of a cell from p to end, looked at all at once and handed to
// the sink in one piece, as the bytes of a line of other characters go
// (where kWide): false where one of them ends a plain line's cutting, or,
// in a quoted cell, where one is a control byte, which the whole way makes
// a blank or keeps.
template <bool kQuoted, typename Sink>
[[gnu::always_inline]] inline bool take_wide_run(const char* p, const char* end,
                                                 const char* stop,
                                                 LineBytes& bytes, Sink& sink) {
  const std::array<unsigned char, 256>& flags_of =
      kQuoted ? kQuotedRunFlags : kWideRunFlags;
  unsigned char flags = 0;
  unsigned char all = 0;
  for (const char* q = p; q != end; ++q) {
    const auto b = static_cast<unsigned char>(*q);
    flags |= flags_of[b];
    all |= b;
  }
  if ((flags & kRunStop) != 0) [[unlikely]] {
    if (kQuoted) return false;
    for (const char* q = p; q != end; ++q) {
      if (ends_plain_cut<true>(q, stop, bytes)) return false;
    }
  }
  bytes.special |= (flags & kRunSpecial) != 0;
  bytes.high |= (all & 0x80) != 0;
  sink.bytes(p, end,
             (flags & kRunEscaped) != 0 ||
                 ((flags & kRunLigature) != 0 &&
                  holds_ligature(
                      std::string_view(p, static_cast<std::size_t>(end - p)))));
  return true;
}

// The bytes of a short line that the cutting of a plain line of other
// characters looks at, a bit for each, the first byte's the lowest, all
// found at once, sixteen bytes at a time: the cells' separator, the quotes,
// and the bytes that end a run, outside a quoted cell (kWidePlainStops) and
// in one (the control bytes); whether a byte of a special, or of another
// character, stands anywhere but in the separators; and, where the escaping
// is looked at (kEscapes), the bytes it escapes and the ligature bytes that
// stand twice in a row.
template <bool kEscapes>
class WideLineBits {
 public:
  static constexpr std::size_t kMostBytes = 64;

  // The line holds at most kMostBytes bytes; the separator is no quote.
  [[gnu::always_inline]] WideLineBits(std::string_view line, char separator) {
    const std::size_t size = line.size();
    if (size < ByteBlock::kSize) {
      // The block's zeros after the line are no control bytes of it.
      add(ByteBlock(line.data(), size), separator, 0, below(size));
    } else {
      std::size_t at = 0;
      for (; size - at > ByteBlock::kSize; at += ByteBlock::kSize) {
        add(ByteBlock(line.data() + at, ByteBlock::kSize), separator, at,
            ~std::uint64_t{0});
      }
      // The last block ends where the line ends, over bytes seen already.
      const std::size_t last = size - ByteBlock::kSize;
      add(ByteBlock(line.data() + last, ByteBlock::kSize), separator, last,
          ~below(at));
    }
    if constexpr (kEscapes) {
      pairs_ = (dashes_ & dashes_ >> 1) | (apostrophes_ & apostrophes_ >> 1) |
               (commas_ & commas_ >> 1);
    }
  }

  // Where the separator, or the quote, first stands from `from` on, or the
  // line's size, which is past every bit.
  [[gnu::always_inline]] std::size_t find(char byte, std::size_t from,
                                          std::size_t size) const {
    const std::uint64_t bits =
        (byte == '"' ? quotes_ : separators_) & ~below(from);
    return bits == 0 ? size : static_cast<std::size_t>(std::countr_zero(bits));
  }
  // Whether a byte from `from` up to `to` ends a run, outside a quoted cell
  // or in one (kQuoted).
  template <bool kQuoted>
  [[gnu::always_inline]] bool stops_between(std::size_t from,
                                            std::size_t to) const {
    return ((kQuoted ? controls_ : stops_) & between(from, to)) != 0;
  }
  // Whether the escaping changes a byte from `from` up to `to` (see
  // cell_escaping.h).
  [[gnu::always_inline]] bool escaped_between(std::size_t from,
                                              std::size_t to) const {
    static_assert(kEscapes);
    return (escaped_ & between(from, to)) != 0 ||
           (to - from >= 2 && (pairs_ & between(from, to - 1)) != 0);
  }
  bool special() const { return (specials_ & ~separators_) != 0; }
  bool high() const { return high_; }

 private:
  // The bits of the bytes before the nth, and of those from `from` up to
  // `to`.
  static std::uint64_t below(std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  }
  static std::uint64_t between(std::size_t from, std::size_t to) {
    return below(to) & ~below(from);
  }
  // The block's bytes in any of the runs.
  template <std::size_t kRuns>
  [[gnu::always_inline]] static std::uint32_t within(
      const ByteBlock& block, const std::array<ByteRun, kRuns>& runs) {
    std::uint32_t bits = 0;
    for (const ByteRun& run : runs) bits |= block.within(run.low, run.high);
    return bits;
  }
  // The bits of the block whose first byte is the line's byte at, for the
  // line's bytes that `kept` marks.
  [[gnu::always_inline]] void add(const ByteBlock& block, char separator,
                                  std::size_t at, std::uint64_t kept) {
    const auto bits = [at, kept](std::uint32_t of_block) {
      return (std::uint64_t{of_block} << at) & kept;
    };
    const std::uint32_t controls = block.within(0x00, 0x1F);
    const std::uint32_t quotes = block.equal('"');
    separators_ |= bits(block.equal(static_cast<unsigned char>(separator)));
    quotes_ |= bits(quotes);
    controls_ |= bits(controls);
    stops_ |= bits(controls | quotes | block.equal(0x7F) | block.equal(0xE3));
    specials_ |= bits(within(block, kSpecialRuns));
    high_ |= bits(block.high_bytes()) != 0;
    if constexpr (kEscapes) {
      escaped_ |= bits(within(block, kEscapedRuns));
      dashes_ |= bits(block.equal('-'));
      apostrophes_ |= bits(block.equal('\''));
      commas_ |= bits(block.equal(','));
    }
  }

  std::uint64_t separators_ = 0;
  std::uint64_t quotes_ = 0;
  std::uint64_t controls_ = 0;
  std::uint64_t stops_ = 0;
  std::uint64_t specials_ = 0;
  bool high_ = false;
  std::uint64_t escaped_ = 0;
  std::uint64_t dashes_ = 0;
  std::uint64_t apostrophes_ = 0;
  std::uint64_t commas_ = 0;
  // A bit where the byte and the one after it are the same ligature byte.
  std::uint64_t pairs_ = 0;
};
// The bytes those bits look for, beside the specials' and the escaped
// bytes' runs.
static_assert(kLigatureBytes == "-',");
static_assert([] {
  for (std::size_t c = 0; c < 256; ++c) {
    const bool stop = c < 0x20 || c == '"' || c == 0x7F || c == 0xE3;
    if (kWidePlainStops[c] != stop) return false;
  }
  return true;
}());

// How the cutting of a plain line of other characters finds the bytes it
// looks for: in the line itself, a word at a time, and each run's bytes
// looked at; or, for a short line, by its bits, found once.
struct BytesOfLine {
  // Each run tells what its bytes are.
  void tell(LineBytes&) const {}
  [[gnu::always_inline]] std::size_t find(std::string_view line, char byte,
                                          std::size_t from) const {
    return find_byte(line, byte, from);
  }
  template <bool kQuoted, typename Sink>
  [[gnu::always_inline]] bool run(std::string_view, const char* p,
                                  const char* end, const char* stop,
                                  LineBytes& bytes, Sink& sink) const {
    return take_wide_run<kQuoted>(p, end, stop, bytes, sink);
  }
};
template <bool kEscapes>
struct BitsOfLine {
  // The line's specials and bytes of other characters, told at once.
  void tell(LineBytes& bytes) const {
    bytes.special |= bits.special();
    bytes.high |= bits.high();
  }
  [[gnu::always_inline]] std::size_t find(std::string_view line, char byte,
                                          std::size_t from) const {
    return bits.find(byte, from, line.size());
  }
  // A run with a byte that ends it is looked at byte by byte.
  template <bool kQuoted, typename Sink>
  [[gnu::always_inline]] bool run(std::string_view line, const char* p,
                                  const char* end, const char* stop,
                                  LineBytes& bytes, Sink& sink) const {
    const auto from = static_cast<std::size_t>(p - line.data());
    const auto to = static_cast<std::size_t>(end - line.data());
    if (bits.template stops_between<kQuoted>(from, to)) [[unlikely]] {
      return take_wide_run<kQuoted>(p, end, stop, bytes, sink);
    }
    if constexpr (kEscapes) {
      sink.bytes(p, end, bits.escaped_between(from, to));
    } else {
      sink.bytes(p, end, false);
    }
    return true;
  }
  WideLineBits<kEscapes> bits;
};

// The cells of a plain line, cut in one pass and told to the sink as they
// are cut: by runs of blanks when kByBlanks, else by each separator, with
// the blanks around a value dropped. For each cell, sink.begin(p, stop) at
// its first byte, which gives how many of its bytes the sink has taken
// (the cell rules take a first byte they make something of); sink.byte(c)
// for each byte after those, blanks inside a value included, or, where
// kWide, sink.bytes(from, to, escaped) for them all, with whether the
// escaping changes any of them; and
// sink.end(e, dropped) where the cell's own bytes end, with the count of the
// blanks given after them that are no part of it. False, part way through, for
// any other line. bytes tells whether the line holds a byte of a LaTeX
// special, and one above 0x7F.
//
// Where kWide, the line may hold the bytes of other characters, and a cell
// that starts with a quote is a quoted cell: sink.begin_quoted(p, close)
// at the first byte after the quote, its bytes up to the closing quote, and
// sink.end(close, 0). By blanks, what follows the closing quote starts the
// next cell; by a separator, only blanks may stand before the separator,
// and the cell holds no doubled quote. A quote that no quote closes leaves
// the line to the whole way.
template <bool kByBlanks, bool kWide, typename Sink, typename Scan>
inline bool cut_plain_line(std::string_view line, char separator,
                           LineBytes& bytes, Sink& sink, const Scan& scan) {
  const char* p = line.data();
  const char* const stop = p + line.size();
  constexpr char kQuote = '"';
  if constexpr (kWide) scan.tell(bytes);
  if constexpr (kByBlanks) {
    while (p != stop && *p == ' ') ++p;
    // A line of blanks alone is one empty cell.
    if (p == stop) {
      sink.begin(stop, stop);
      sink.end(stop, 0);
      return true;
    }
    for (;;) {
      if constexpr (kWide) {
        if (*p == kQuote) {
          const auto quote = static_cast<std::size_t>(p - line.data());
          const char* const close =
              line.data() + scan.find(line, kQuote, quote + 1);
          if (close == stop) return false;
          const std::size_t taken = sink.begin_quoted(p + 1, close);
          if (!scan.template run<true>(line, p + 1 + taken, close, stop, bytes,
                                       sink)) {
            return false;
          }
          sink.end(close, 0);
          p = close + 1;
          while (p != stop && *p == ' ') ++p;
          if (p == stop) return true;
          continue;
        }
      }
      p += sink.begin(p, stop);
      if constexpr (kWide) {
        const char* const blank =
            line.data() +
            scan.find(line, ' ', static_cast<std::size_t>(p - line.data()));
        if (!scan.template run<false>(line, p, blank, stop, bytes, sink)) {
          return false;
        }
        p = blank;
      } else {
        for (; p != stop && *p != ' '; ++p) {
          if (ends_plain_cut<kWide>(p, stop, bytes)) return false;
          sink.byte(*p);
        }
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
      if constexpr (kWide) {
        if (p != stop && *p == kQuote) {
          const auto quote = static_cast<std::size_t>(p - line.data());
          const char* const close =
              line.data() + scan.find(line, kQuote, quote + 1);
          if (close == stop || (close + 1 != stop && close[1] == kQuote)) {
            return false;
          }
          const char* after = close + 1;
          while (after != stop && *after == ' ') ++after;
          if (after != stop && *after != separator) return false;
          const std::size_t taken = sink.begin_quoted(p + 1, close);
          if (!scan.template run<true>(line, p + 1 + taken, close, stop, bytes,
                                       sink)) {
            return false;
          }
          sink.end(close, 0);
          if (after == stop) return true;
          p = after + 1;
          continue;
        }
      }
      p += sink.begin(p, stop);
      const char* end = p;
      if constexpr (kWide) {
        const char* const next =
            line.data() + scan.find(line, separator,
                                    static_cast<std::size_t>(p - line.data()));
        if (!scan.template run<false>(line, p, next, stop, bytes, sink)) {
          return false;
        }
        end = next;
        while (end != p && end[-1] == ' ') --end;
        p = next;
      } else {
        for (; p != stop && *p != separator; ++p) {
          if (ends_plain_cut<kWide>(p, stop, bytes)) return false;
          sink.byte(*p);
          if (*p != ' ') end = p + 1;
        }
      }
      sink.end(end, static_cast<std::size_t>(p - end));
      if (p == stop) return true;
      ++p;
    }
  }
}

// The same, by the separator: a blank parts cells by runs of blanks. A
// short line of other characters is cut by its bits.
template <bool kWide, typename Sink>
inline bool cut_plain_line(std::string_view line, char separator,
                           LineBytes& bytes, Sink& sink) {
  if constexpr (kWide) {
    constexpr bool kEscapes = Sink::kSeesEscapes;
    if (line.size() <= WideLineBits<kEscapes>::kMostBytes) {
      const BitsOfLine<kEscapes> scan{WideLineBits<kEscapes>(line, separator)};
      return separator == ' ' ? cut_plain_line<true, true>(line, separator,
                                                           bytes, sink, scan)
                              : cut_plain_line<false, true>(line, separator,
                                                            bytes, sink, scan);
    }
  }
  const BytesOfLine scan;
  return separator == ' '
             ? cut_plain_line<true, kWide>(line, separator, bytes, sink, scan)
             : cut_plain_line<false, kWide>(line, separator, bytes, sink, scan);
}

// What a sink of cut_plain_line that looks at whole cells, not at their
// bytes, keeps of the cell being cut: where it starts, and whether it is
// quoted, until its end gives its bytes.
class PlainCellStart {
 public:
  std::size_t begin(const char* start, const char*) {
    start_ = start;
    quoted_ = false;
    return 0;
  }
  std::size_t begin_quoted(const char* start, const char*) {
    start_ = start;
    quoted_ = true;
    return 0;
  }
  // The runs' bytes are not looked at, nor whether they are escaped.
  static constexpr bool kSeesEscapes = false;
  void byte(char) {}
  void bytes(const char*, const char*, bool) {}

 protected:
  // The bytes of the cell that ends there.
  std::string_view cell_bytes(const char* end) const {
    return {start_, static_cast<std::size_t>(end - start_)};
  }
  bool quoted() const { return quoted_; }

 private:
  const char* start_ = nullptr;
  bool quoted_ = false;
};

// The most cells a line of that length can be cut into.
constexpr std::size_t most_cells(std::size_t length) { return length + 1; }

// The cells of a plain line, with the cell rules, written to cells, which
// has room for most_cells(line.size()); the count, or 0 for any other line
// and for no separator (see CellSyntax::plain_separator). A line of the
// set's other characters and quoted cells is plain where the set's bytes
// below 0x80 stand alone.
std::size_t split_plain(std::string_view line, char separator,
                        const CellRules& rules, const CharacterSet& set,
                        Cell* cells);

}  // namespace kolmaker::convert
