#include "convert/row_building.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "convert/statement.h"

namespace kolmaker::convert {
namespace {

constexpr std::string_view kTooManyColumns = "% <<< Too many columns >>> % ";
constexpr std::string_view kFiller = " & ???";
constexpr std::string_view kRowEnd = " \\\\";
constexpr std::string_view kRuleText = " \\hline % \\cline{1-";

}  // namespace

void add_cell(ConversionState& state) {
  statement(state.run, Phase::rows, 0x0001);
  Text& row = state.rows[state.row_count];
  append_texts(row, {" ", state.cell_text.bytes(), " &"});
  state.alignment.cell(static_cast<std::size_t>(state.row_separators.value()),
                       {}, state.cell_text.bytes());
  statement(state.run, Phase::rows, 0x0002);
  state.row_separators += 1;
}

void add_final_cell(ConversionState& state) {
  statement(state.run, Phase::rows, 0x0011);
  Text& row = state.rows[state.row_count];
  append_texts(row, {" ", state.cell_text.bytes()});
  state.alignment.cell(static_cast<std::size_t>(state.row_separators.value()),
                       {}, state.cell_text.bytes());
}

void finish_row(ConversionState& state) {
  statement(state.run, Phase::rows, 0x0021);
  Text& row = state.rows[state.row_count];
  statement(state.run, Phase::rows, 0x0022);
  if (state.reference_separators == 0) {
    // A row of one cell leaves the choice to the next row.
    state.reference_separators = state.row_separators;
  } else if (state.row_separators > state.reference_separators) {
    statement(state.run, Phase::rows, 0x0023);
    row = join_text(state.run.texts(), kTooManyColumns, row);
  } else if (state.row_separators < state.reference_separators) {
    statement(state.run, Phase::rows, 0x0024);
    const Int16 missing = state.reference_separators - state.row_separators;
    for (Int16 filler = 1; filler <= missing; ++filler) {
      statement(state.run, Phase::rows, 0x0025);
      append_texts(row, {kFiller});
    }
  }
  statement(state.run, Phase::rows, 0x0026);
  append_texts(row, {kRowEnd});
  statement(state.run, Phase::rows, 0x0027);
  if (state.rules_enabled == 1) {
    // The column count of the moment; the \cline is left commented out for
    // the user who wants partial rules.
    append_number(row, kRuleText, state.reference_separators + 1, "}");
  }
  statement(state.run, Phase::rows, 0x0028);
  state.alignment.row_done(state.row_count > 0 &&
                           state.row_separators <= state.reference_separators);
  state.row_count += 1;
}

void RowEnd::make(bool rules, int columns) {
  text_.assign(kRowEnd);
  if (rules) {
    text_.append(kRuleText).append(std::to_string(columns)).append("}");
  }
  columns_ = columns;
  rules_ = rules;
}

RowPlan plan_row(std::string_view start,
                 std::span<const CellSplitter::Cell> cells,
                 int& reference_separators, bool rules, RowEnd& end) {
  RowPlan plan;
  plan.start = start;
  plan.cells = cells;
  const int separators = static_cast<int>(cells.size()) - 1;
  if (reference_separators == 0) {
    reference_separators = separators;
  } else if (separators > reference_separators) {
    plan.too_many = true;
  } else {
    plan.fillers = reference_separators - separators;
  }
  plan.end = end.text(rules, reference_separators + 1);
  plan.length = start.size() + (plan.too_many ? kTooManyColumns.size() : 0) +
                2 * static_cast<std::size_t>(separators) +
                static_cast<std::size_t>(plan.fillers) * kFiller.size() +
                plan.end.size();
  for (const CellSplitter::Cell& cell : cells) {
    plan.length += 1 + cell.front.size() + cell.rest.size();
  }
  return plan;
}

void write_row(const RowPlan& plan, char* out) {
  const auto put = [&out](std::string_view bytes) {
    // Most parts are a few bytes, cheaper copied here than handed over.
    // An empty part may have no bytes to point at.
    constexpr std::size_t kShortPart = 16;
    if (bytes.size() <= kShortPart) {
      for (const char c : bytes) *out++ = c;
      return;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  };
  if (plan.too_many) put(kTooManyColumns);
  put(plan.start);
  for (std::size_t i = 0; i < plan.cells.size(); ++i) {
    if (i > 0) {
      *out++ = ' ';
      *out++ = '&';
    }
    *out++ = ' ';
    put(plan.cells[i].front);
    put(plan.cells[i].rest);
  }
  for (int filler = 0; filler < plan.fillers; ++filler) put(kFiller);
  put(plan.end);
}

namespace {

// How write_plain_row sees a byte of the line.
enum class PlainByte : unsigned char { other, blank, special, text };

constexpr std::array<PlainByte, 256> plain_bytes() {
  std::array<PlainByte, 256> kinds{};
  for (int c = '!'; c <= '~'; ++c) {
    kinds[static_cast<std::size_t>(c)] = PlainByte::text;
  }
  kinds[' '] = PlainByte::blank;
  kinds['"'] = PlainByte::other;
  for (const char c : {'#', '%', '&'}) {
    kinds[static_cast<unsigned char>(c)] = PlainByte::special;
  }
  return kinds;
}
constexpr std::array<PlainByte, 256> kPlainBytes = plain_bytes();

PlainByte kind_of(char c) { return kPlainBytes[static_cast<unsigned char>(c)]; }

// The few bytes of a row end copied to out in two moves that may overlap,
// cheaper for them than a call.
void copy_short(std::string_view bytes, char* out) {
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

namespace {

// The cells of a plain line written to o, as write_plain_row writes them;
// the count of separators (-1 for a line of blanks alone), or false for a
// line of other bytes. The last cell is left as it stands in the line, its
// first byte at cell and its bytes kept ending at cell_end.
template <bool kByBlanks>
bool write_plain_cells(std::string_view line, char separator, char*& o,
                       int& separators, bool& special, const char*& cell,
                       const char*& cell_end) {
  const char* p = line.data();
  const char* const stop = p + line.size();
  separators = -1;
  for (;;) {
    while (p != stop && *p == ' ') ++p;
    // Blanks end a line of cells; the end of a line of values is one more
    // value, empty after its last separator.
    if (kByBlanks && p == stop) return true;
    if (separators >= 0) {
      o[0] = ' ';
      o[1] = '&';
      o += 2;
    }
    ++separators;
    *o++ = ' ';
    cell = p;
    if (p != stop && *p == '-') {
      o[0] = '$';
      o[1] = '-';
      o[2] = '$';
      o += 3;
      ++p;
    } else if (p != stop && *p == '~') {
      *o++ = ' ';
      ++p;
    }
    cell_end = p;
    if constexpr (kByBlanks) {
      for (; p != stop && *p != ' '; ++p) {
        const PlainByte kind = kind_of(*p);
        if (kind == PlainByte::other) return false;
        special |= kind == PlainByte::special;
        *o++ = *p;
      }
      cell_end = p;
      if (p == stop) return true;
    } else {
      char* kept_end = o;
      for (; p != stop && *p != separator; ++p) {
        const PlainByte kind = kind_of(*p);
        if (kind == PlainByte::other) return false;
        special |= kind == PlainByte::special;
        *o++ = *p;
        // A value's blanks at its end are dropped.
        if (kind != PlainByte::blank) {
          kept_end = o;
          cell_end = p + 1;
        }
      }
      o = kept_end;
      if (p == stop) return true;
      ++p;
    }
  }
}

}  // namespace

bool write_plain_row(std::string_view line, char separator,
                     int& reference_separators, bool rules, RowEnd& end,
                     std::span<char> out, PlainRow& row) {
  // The most a byte of the line can make: " &", a blank and "$-$", for a
  // cell of a lone "-".
  constexpr std::size_t kMostPerByte = 6;
  if (out.size() < kMostPerByte * (line.size() + 1)) return false;
  char* o = out.data();
  char* const room_end = o + out.size();
  int separators = -1;
  bool special = false;
  const char* cell = line.data() + line.size();
  const char* cell_end = cell;
  const bool written =
      separator == ' '
          ? write_plain_cells<true>(line, separator, o, separators, special,
                                    cell, cell_end)
          : write_plain_cells<false>(line, separator, o, separators, special,
                                     cell, cell_end);
  if (!written) return false;
  std::string_view front;
  if (separators < 0) {
    // A line of blanks alone is one empty cell.
    *o++ = ' ';
    separators = 0;
  } else if (cell != cell_end && (*cell == '-' || *cell == '~')) {
    front = *cell == '-' ? std::string_view("$-$") : std::string_view(" ");
    ++cell;
  }
  const char* const rest = cell;
  const char* const rest_end = cell_end;
  int fillers = 0;
  if (reference_separators == 0) {
    reference_separators = separators;
  } else if (separators > reference_separators) {
    return false;
  } else {
    fillers = reference_separators - separators;
  }
  const std::string_view row_end = end.text(rules, reference_separators + 1);
  if (static_cast<std::size_t>(room_end - o) <
      static_cast<std::size_t>(fillers) * kFiller.size() + row_end.size()) {
    return false;
  }
  for (int filler = 0; filler < fillers; ++filler) {
    o = std::copy(kFiller.begin(), kFiller.end(), o);
  }
  copy_short(row_end, o);
  o += row_end.size();
  row.length = static_cast<std::size_t>(o - out.data());
  row.separators = separators;
  row.last = {
      front, std::string_view(rest, static_cast<std::size_t>(rest_end - rest))};
  row.special_byte = special;
  return true;
}

}  // namespace kolmaker::convert
