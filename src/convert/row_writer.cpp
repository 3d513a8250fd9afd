#include "convert/row_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "convert/cell_escaping.h"
#include "convert/cell_tokenizer.h"

namespace kolmaker::convert {
namespace {

// Most parts of a row are a few bytes, cheaper copied here than handed over.
// An empty part may have no bytes to point at.
[[gnu::always_inline]] inline char* put(std::string_view bytes, char* out) {
  constexpr std::size_t kShortPart = 16;
  if (bytes.size() <= kShortPart) {
    for (const char c : bytes) *out++ = c;
    return out;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// What stands before a cell's bytes: the " &" that parts it from the cell
// before, if any, and a blank.
[[gnu::always_inline]] inline char* put_cell_start(bool first, char* out) {
  if (!first) {
    out[0] = ' ';
    out[1] = '&';
    out += 2;
  }
  *out++ = ' ';
  return out;
}

// A cell as the row writes it.
[[gnu::always_inline]] inline char* put_cell(const Cell& cell, bool first,
                                             char* out) {
  out = put_cell_start(first, out);
  out = put(cell.front, out);
  return put(cell.rest, out);
}

// The few bytes of a row end copied to out in two moves that may overlap,
// cheaper for them than a call.
[[gnu::always_inline]] inline void copy_short(std::string_view bytes,
                                              char* out) {
  const std::size_t n = bytes.size();
  const char* const in = bytes.data();
  if (n >= 16 && n <= 32) {
    std::memcpy(out, in, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  } else {
    std::memcpy(out, in, n);
  }
}

}  // namespace

void RowEnd::make(int columns) {
  text_.assign(kRowEnd);
  if (!frame_.row_rule.empty()) {
    text_.append(frame_.row_rule)
        .append(std::to_string(columns))
        .append(kRowRuleEnd);
  }
  columns_ = columns;
}

RowPlan plan_row(std::span<const Cell> cells, int& reference_separators,
                 RowEnd& end) {
  RowPlan plan;
  plan.cells = cells;
  const int separators = static_cast<int>(cells.size()) - 1;
  plan.shape = shape_row(separators, reference_separators);
  plan.end = end.text(reference_separators + 1);
  plan.length = (plan.shape.too_many ? kTooManyColumns.size() : 0) +
                2 * static_cast<std::size_t>(separators) +
                static_cast<std::size_t>(plan.shape.fillers) * kFiller.size() +
                plan.end.size();
  for (const Cell& cell : cells) plan.length += 1 + cell.size();
  return plan;
}

void write_row(const RowPlan& plan, char* out) {
  if (plan.shape.too_many) out = put(kTooManyColumns, out);
  for (std::size_t i = 0; i < plan.cells.size(); ++i) {
    out = put_cell(plan.cells[i], i == 0, out);
  }
  for (int filler = 0; filler < plan.shape.fillers; ++filler) {
    out = put(kFiller, out);
  }
  put(plan.end, out);
}

namespace {

// The fronts of the table's own rules, which are known when the program is
// built: most rows of most tables are written by them, with no look at the
// run's rules and no front that waits for its cell.
struct TableFronts {
  static constexpr bool kWait = false;
  explicit TableFronts(const CellRules&) {}
  static constexpr std::string_view front_for(char first) {
    return kTypedRules.front_for(first);
  }
  static constexpr bool waits_for_cell(char) { return false; }
  static Cell unquoted(std::string_view bytes) {
    return kTypedRules.unquoted(bytes);
  }
  static constexpr bool rules_quoted() { return kTypedRules.rules_quoted(); }
};

// The fronts of exported values, known when the program is built too: a
// minus waits for its cell, which it makes the math minus where the cell
// is a number; no other byte makes a front.
struct DataFronts {
  static constexpr bool kWait = true;
  explicit DataFronts(const CellRules&) {}
  static constexpr std::string_view front_for(char first) {
    return kDataRules.front_for(first);
  }
  static constexpr bool waits_for_cell(char first) {
    return kDataRules.waits_for_cell(first);
  }
  static Cell unquoted(std::string_view bytes) {
    return kDataRules.unquoted(bytes);
  }
  static constexpr bool rules_quoted() { return kDataRules.rules_quoted(); }
};

// The fronts of the rules the run chose.
struct RunFronts {
  static constexpr bool kWait = true;
  explicit RunFronts(const CellRules& of) : rules(of) {}
  std::string_view front_for(char first) const {
    return rules.front_for(first);
  }
  bool waits_for_cell(char first) const { return rules.waits_for_cell(first); }
  Cell unquoted(std::string_view bytes) const { return rules.unquoted(bytes); }
  bool rules_quoted() const { return rules.rules_quoted(); }
  const CellRules& rules;
};

// Writes the cells of a plain line as they are cut: each after the " &"
// that parts it from the one before, if any, and a blank; its first byte as
// the cell rules make it; its bytes as they are, up to where it ends.
template <typename Fronts, bool kEscape>
class PlainCellWriter {
 public:
  PlainCellWriter(const CellRules& rules, char* out)
      : fronts_(rules), out_(out) {}

  [[gnu::always_inline]] std::size_t begin(const char* start,
                                           const char* stop) {
    out_ = put_cell_start(cells_ == 0, out_);
    ++cells_;
    std::size_t taken = 0;
    last_front_ = {};
    if (start != stop) {
      if (const std::string_view front = fronts_.front_for(*start);
          !front.empty()) {
        // The room for the cell has room for the front's room.
        std::memcpy(out_, front.data(), kFrontRoom);
        out_ += front.size();
        last_front_ = front;
        taken = 1;
      } else if constexpr (Fronts::kWait) {
        waits_ = fronts_.waits_for_cell(*start);
        cell_out_ = out_;
      }
    }
    last_ = start + taken;
    return taken;
  }
  // A quoted cell, from the byte after its quote to its closing quote:
  // ruled as an unquoted cell, or taken as typed.
  [[gnu::always_inline]] std::size_t begin_quoted(const char* start,
                                                  const char* close) {
    if (fronts_.rules_quoted()) return begin(start, close);
    out_ = put_cell_start(cells_ == 0, out_);
    ++cells_;
    last_front_ = {};
    last_ = start;
    return 0;
  }
  // Whether the escaping of a run's bytes is looked at.
  static constexpr bool kSeesEscapes = kEscape;
  [[gnu::always_inline]] void byte(char c) { *out_++ = c; }
  // A run of the line's bytes, which the escaping looks at (escaped) or
  // not.
  [[gnu::always_inline]] void bytes(const char* from, const char* to,
                                    bool escaped) {
    const auto n = static_cast<std::size_t>(to - from);
    if (kEscape && escaped) {
      out_ = escape_into(std::string_view(from, n), out_);
    } else {
      copy_short(std::string_view(from, n), out_);
      out_ += n;
    }
  }
  [[gnu::always_inline]] void end(const char* end, std::size_t dropped) {
    // A value's blanks at its end were written, and go.
    out_ -= dropped;
    last_end_ = end;
    if constexpr (Fronts::kWait) {
      if (waits_) [[unlikely]] {
        settle_front();
      }
    }
  }

  char* out() const { return out_; }
  int cells() const { return cells_; }
  Cell last() const {
    return {
        last_front_,
        std::string_view(last_, static_cast<std::size_t>(last_end_ - last_))};
  }

 private:
  // A cell whose front the rules make from the whole of it was written as
  // typed: the front, if any, takes the place of the bytes it stands for.
  [[gnu::noinline]] void settle_front() {
    waits_ = false;
    const std::string_view typed(last_,
                                 static_cast<std::size_t>(last_end_ - last_));
    const Cell cell = fronts_.unquoted(typed);
    if (cell.front.empty()) return;
    // The front stands for the cell's first byte, which was written as
    // typed, or escaped.
    const std::size_t skipped = typed.size() - cell.rest.size();
    const std::size_t written = kEscape ? escaped_first_length(typed) : skipped;
    const auto rest = static_cast<std::size_t>(out_ - cell_out_) - written;
    std::memmove(cell_out_ + cell.front.size(), cell_out_ + written, rest);
    std::memcpy(cell_out_, cell.front.data(), cell.front.size());
    out_ = cell_out_ + cell.front.size() + rest;
    last_front_ = cell.front;
    last_ += skipped;
  }

  const Fronts fronts_;
  char* out_;
  // Whether the cell being written waits for its end to be given its
  // front, and where it starts, after what stands before it.
  bool waits_ = false;
  char* cell_out_ = nullptr;
  int cells_ = 0;
  std::string_view last_front_;
  const char* last_ = nullptr;
  const char* last_end_ = nullptr;
};

template <typename Fronts, bool kWide, bool kEscape>
bool write_plain_cells(std::string_view line, char separator,
                       const CellRules& rules, int& reference_separators,
                       RowEnd& end, std::span<char> out, PlainRow& row) {
  // The most a byte of the line can make: " &", a blank and "$-$", for a
  // cell of a lone "-"; escaped, " & " and the longest escape.
  constexpr std::size_t kMostPerByte = kEscape ? 3 + kMostEscapedPerByte : 6;
  if (out.size() < kMostPerByte * (line.size() + 1)) return false;
  char* const room_end = out.data() + out.size();
  LineBytes bytes;
  PlainCellWriter<Fronts, kEscape> cells(rules, out.data());
  if (!cut_plain_line<kWide>(line, separator, bytes, cells)) {
    row.not_plain = true;
    return false;
  }
  char* o = cells.out();
  const int separators = cells.cells() - 1;
  int reference = reference_separators;
  const RowShape shape = shape_row(separators, reference);
  if (shape.too_many) return false;
  const std::string_view row_end = end.text(reference + 1);
  if (static_cast<std::size_t>(room_end - o) <
      static_cast<std::size_t>(shape.fillers) * kFiller.size() +
          row_end.size()) {
    return false;
  }
  for (int filler = 0; filler < shape.fillers; ++filler) {
    o = std::copy(kFiller.begin(), kFiller.end(), o);
  }
  copy_short(row_end, o);
  o += row_end.size();
  reference_separators = reference;
  row.length = static_cast<std::size_t>(o - out.data());
  row.separators = separators;
  row.last = cells.last();
  row.bytes = bytes;
  return true;
}

// For a run whose rows are never written the plain way.
bool write_no_row(std::string_view, char, const CellRules&, int&, RowEnd&,
                  std::span<char>, PlainRow&) {
  return false;
}

}  // namespace

PlainRowWriter::PlainRowWriter(const CellRules& rules, const CharacterSet& set,
                               const CellEscaping& escaping)
    : rules_(rules), write_(&write_no_row) {
  const bool table_rules = rules == kTypedRules;
  const bool data_rules = rules == kDataRules;
  if (!escaping.keeps_bytes()) {
    // Escaped cells are written the plain way only where every byte the
    // escaping looks at is one by itself.
    if (set.ascii_stands_alone()) {
      write_ = data_rules ? &write_plain_cells<DataFronts, true, true>
                          : &write_plain_cells<RunFronts, true, true>;
    } else {
      writes_ = false;
    }
  } else if (set.ascii_stands_alone()) {
    write_ = table_rules  ? &write_plain_cells<TableFronts, true, false>
             : data_rules ? &write_plain_cells<DataFronts, true, false>
                          : &write_plain_cells<RunFronts, true, false>;
  } else {
    write_ = table_rules ? &write_plain_cells<TableFronts, false, false>
                         : &write_plain_cells<RunFronts, false, false>;
  }
}

}  // namespace kolmaker::convert
