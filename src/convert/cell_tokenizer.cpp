#include "convert/cell_tokenizer.h"

#include "convert/conversion_state.h"
#include "convert/statement.h"
#include "services/text_store.h"

namespace kolmaker::convert {
namespace {

constexpr int kQuote = 34;
constexpr int kByteRoom = TextStore::room_for_text(1);
// The line's first byte and the quote, made to be compared.
constexpr int kComparedRoom = 2 * kByteRoom;

}  // namespace

Int16 next_cell(ConversionState& state) {
  statement(state.run, Phase::cells, 0x0001);
  Int16 result = 1;
  // With a blank at its end the line always has one to find.
  statement(state.run, Phase::cells, 0x0002);
  append_texts(state.line_text, {" "});
  statement(state.run, Phase::cells, 0x0003);
  hold_room_briefly(state.run.texts(), kComparedRoom);
  if (state.line_text.bytes().front() != kQuote) {
    statement(state.run, Phase::cells, 0x0004);
    Int16 split = find_text(state.line_text, " ");
    statement(state.run, Phase::cells, 0x0005);
    // The first byte is kept as a text of its own until the cell is done.
    const StoreRoom first_byte_room(state.run.texts(), kByteRoom,
                                    Failure::no_room);
    const char first_byte = state.line_text.bytes().front();
    statement(state.run, Phase::cells, 0x0006);
    if (first_byte == '-') {
      replace_first_byte(state.line_text, "$-$");
      split += 2;
    } else if (first_byte == '~') {
      replace_first_byte(state.line_text, " ");
    }
    statement(state.run, Phase::cells, 0x0007);
    assign_left_of(state.cell_text, state.line_text, split - 1);
    statement(state.run, Phase::cells, 0x0008);
    cut_and_trim(state.line_text, split, state.characters());
  } else {
    statement(state.run, Phase::cells, 0x0009);
    Int16 split =
        find_text(state.line_text, char_of(state.run.texts(), kQuote), 2);
    statement(state.run, Phase::cells, 0x000A);
    if (split == 0) {
      // An unclosed quote is kept as part of the cell.
      split = find_text(state.line_text, " ");
      assign_left_of(state.cell_text, state.line_text, split - 1);
      cut_and_trim(state.line_text, split, state.characters());
    } else {
      // Whatever follows the closing quote starts the next cell.
      state.cell_text =
          mid_of(state.run.texts(), state.line_text, 2, split - 2);
      cut_and_trim(state.line_text, split + 1, state.characters());
    }
  }
  statement(state.run, Phase::cells, 0x000B);
  if (state.line_text.empty()) result = 0;
  return result;
}

bool CellSplitter::take(Cell& cell) {
  // The rest is read as if it ended in the blank next_cell puts there.
  const std::string_view rest = rest_;
  std::size_t from = 0;
  cell = {};
  if (rest.empty() || rest.front() != kQuote) {
    const std::size_t split = std::min(rest.find(' '), rest.size());
    if (split > 0 && (rest[0] == '-' || rest[0] == '~')) {
      cell.front = rest[0] == '-' ? "$-$" : " ";
      cell.rest = rest.substr(1, split - 1);
    } else {
      cell.rest = rest.substr(0, split);
    }
    from = split;
  } else {
    const std::size_t quote = rest.find(static_cast<char>(kQuote), 1);
    if (quote == std::string_view::npos) {
      const std::size_t split = std::min(rest.find(' '), rest.size());
      cell.rest = rest.substr(0, split);
      from = split;
    } else {
      cell.rest = rest.substr(1, quote - 1);
      from = quote + 1;
    }
  }
  // What follows the cell, trimmed. The blank at its end goes with the
  // trailing blanks, or, after a lone Shift-JIS lead byte, stays with it as
  // one character; either way the next cell ends at that place.
  std::string_view after = rest.substr(from);
  after = after.substr(0, without_trailing_blanks(after, set_));
  after.remove_prefix(leading_blanks(after, set_));
  rest_ = after;
  return !rest_.empty();
}

namespace {

// A byte of printable ASCII that is no quote.
bool is_plain(char c) { return c >= ' ' && c <= '~' && c != kQuote; }

// The cell of a run of plain bytes: a leading "-" or "~" stands for what
// the splitter makes of it.
CellSplitter::Cell plain_cell(const char* start, const char* end) {
  CellSplitter::Cell cell;
  const std::string_view bytes(start, static_cast<std::size_t>(end - start));
  if (!bytes.empty() && (bytes.front() == '-' || bytes.front() == '~')) {
    cell.front = bytes.front() == '-' ? "$-$" : " ";
    cell.rest = bytes.substr(1);
  } else {
    cell.rest = bytes;
  }
  return cell;
}

}  // namespace

std::size_t split_plain_line(std::string_view line, CellSplitter::Cell* cells) {
  std::size_t count = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    while (p != end && *p == ' ') ++p;
    if (p == end) break;
    const char* const start = p;
    for (; p != end && *p != ' '; ++p) {
      if (!is_plain(*p)) return 0;
    }
    cells[count++] = plain_cell(start, p);
  }
  // A line of blanks alone is one empty cell.
  if (count == 0) cells[count++] = {};
  return count;
}

std::size_t split_plain_csv_line(std::string_view line, char separator,
                                 CellSplitter::Cell* cells) {
  std::size_t count = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    const char* start = p;
    for (; p != end && *p != separator; ++p) {
      if (!is_plain(*p)) return 0;
    }
    // The blanks around a value are no part of it.
    const char* stop = p;
    while (start != stop && *start == ' ') ++start;
    while (stop != start && stop[-1] == ' ') --stop;
    cells[count++] = plain_cell(start, stop);
    if (p == end) return count;
    ++p;
  }
}

std::size_t split_plain(std::string_view line, char separator,
                        CellSplitter::Cell* cells) {
  if (separator == '\0') return 0;
  return separator == ' ' ? split_plain_line(line, cells)
                          : split_plain_csv_line(line, separator, cells);
}

}  // namespace kolmaker::convert
