#include "convert/reading_phase.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_tokenizer.h"
#include "convert/row_building.h"
#include "convert/statement.h"
#include "services/channels.h"
#include "services/console_input.h"
#include "services/conventions.h"
#include "services/input_file.h"
#include "services/text_store.h"

namespace kolmaker::convert {
namespace {

constexpr int kTab = 9;

void read_console_line(ConversionState& state) {
  // At the console an empty line is the end of the table, never a row.
  statement(Phase::console, 0x0001);
  state.line_text = console_read_line();
  state.notices.line_read(state.line_text.bytes());
  statement(Phase::console, 0x0002);
  if (state.line_text.empty()) state.input_ended = 1;
}

// The line just read is stored as a row unless it is a comment. Only a "%"
// as the line's very first byte makes a comment.
void test_and_store(ConversionState& state, BuiltRow& built) {
  statement(Phase::reading, kTestStatement);
  if (state.input_ended != 0) return;
  // The line's first byte is made to be compared.
  const std::string_view line = state.line_text.bytes();
  hold_room_briefly(
      TextStore::room_for_text(std::min<std::size_t>(1, line.size())));
  if (line.substr(0, 1) != "%") {
    state.notices.row_line(line, state.characters());
    store_row(state, built);
    state.notices.row_stored(state.row_separators.value(),
                             state.reference_separators.value());
  }
}

// More room than the operations of store_row can ever hold at once for a
// line of that length and the row it makes: the line and three copies of
// it, three of the row, and the few bytes of first bytes, quotes and the
// column count.
int ample_room(std::size_t line_length, std::size_t row_length) {
  return 4 * TextStore::room_for_text(line_length + 3) +
         3 * TextStore::room_for_text(row_length) + 64;
}

// Builds the row of the line on plain bytes, with the very result the
// operations give one by one; false, with the state unchanged, when the store
// may not have the room for every operation of it, besides the room given.
bool build_row(ConversionState& state, std::string_view read, int spare,
               BuiltRow& built) {
  if (state.row_count >= RowTable::kSlots) return false;
  std::vector<CellSplitter::Cell>& cells = built.cells;
  cells.clear();
  if (!split_plain_line(read, cells)) {
    // Every tab becomes one blank.
    std::string_view cleaned = read;
    if (read.find(static_cast<char>(kTab)) != std::string_view::npos) {
      built.untabbed.assign(read);
      std::replace(built.untabbed.begin(), built.untabbed.end(),
                   static_cast<char>(kTab), ' ');
      cleaned = built.untabbed;
    }
    const CharacterSet& set = state.characters();
    cleaned.remove_prefix(leading_blanks(cleaned, set));
    cleaned = cleaned.substr(0, without_trailing_blanks(cleaned, set));
    CellSplitter splitter(cleaned, set);
    CellSplitter::Cell cell;
    while (splitter.take(cell)) cells.push_back(cell);
    cells.push_back(cell);
  }
  built.reference = state.reference_separators.value();
  built.plan = plan_row(state.rows.bytes(state.row_count), cells,
                        built.reference, state.rules_enabled == 1, built.end);
  return ample_room(read.size(), built.plan.length) + spare <=
         text_store().free_room();
}

// Stores the row built; nothing here can fail, so the room is taken and
// given back in an order of its own. The row and the last cell are made
// before the line goes, as their bytes may be the line's.
void store_built_row(ConversionState& state, const BuiltRow& built) {
  state.row_separators = static_cast<int>(built.cells.size()) - 1;
  state.reference_separators = built.reference;
  write_row(built.plan, state.rows.place(state.row_count, built.plan.length));
  const CellSplitter::Cell& last = built.cells.back();
  assign_text(state.cell_text, last.front, last.rest);
  state.line_text.release();
  state.row_count += 1;
}

// A row line that lies whole in the file's buffer is read and stored at
// once, with the statements of reading, testing and storing it made in
// their order; the line is then never copied. False, with nothing read,
// for any other line: a comment, which stays in the line text, a line the
// buffer does not hold, or one near the store's limit.
bool read_and_store_at_once(ConversionState& state, BuiltRow& built) {
  std::string_view line;
  if (!buffered_line(kInputChannel, line)) return false;
  if (!line.empty() && line.front() == '%') return false;
  // Room for the line as read, and for its first byte when it is compared,
  // on top of what storing it needs: more than the reading loop would need,
  // a margin that costs nothing.
  const int spare =
      TextStore::room_for_text(line.size()) +
      TextStore::room_for_text(std::min<std::size_t>(1, line.size()));
  if (!build_row(state, line, spare, built)) return false;
  statement(Phase::reading, kTestStatement);
  statement(Phase::reading, kStoreStatement);
  pass_buffered_line(kInputChannel, line);
  state.notices.whole_line_read();
  state.notices.row_line(line, state.characters());
  store_built_row(state, built);
  state.notices.row_stored(state.row_separators.value(),
                           state.reference_separators.value());
  return true;
}

}  // namespace

// Most rows are built far from the store's limit. Such a row is built at
// once on plain bytes, with the very result the operations give one by one,
// and its room is taken as a whole; so many operations cannot fail where
// this much room is free. Near the limit, where the store may run out in
// the middle of a row, the row is built operation by operation instead.
bool store_row_at_once(ConversionState& state, BuiltRow& built) {
  if (!build_row(state, state.line_text.bytes(), 0, built)) return false;
  store_built_row(state, built);
  return true;
}

void store_row(ConversionState& state, BuiltRow& built) {
  statement(Phase::reading, kStoreStatement);
  if (!store_row_at_once(state, built)) store_row_by_operations(state);
}

void store_row_by_operations(ConversionState& state) {
  state.row_separators = 0;
  // Every tab becomes exactly one blank; the line keeps its length.
  for (;;) {
    statement(Phase::reading, 0x0022);
    // The tab character is made to be looked for.
    hold_room_briefly(TextStore::room_for_text(1));
    const std::size_t found = state.line_text.bytes().find(char{kTab});
    if (found == std::string_view::npos) break;
    const Int16 tab = Int16::from_size(found + 1);
    statement(Phase::reading, 0x0023);
    replace_mid(state.line_text, tab, 1, " ");
  }
  statement(Phase::reading, 0x0024);
  trim_left_in_place(state.line_text, state.characters());
  trim_right_in_place(state.line_text, state.characters());
  for (;;) {
    statement(Phase::reading, 0x0025);
    if (next_cell(state) != 1) break;
    add_cell(state);
  }
  add_final_cell(state);
  finish_row(state);
}

void reading_phase(ConversionState& state) {
  const bool from_file = state.input_mode != kConsoleMode;
  statement(Phase::reading, 0x0001);
  if (state.input_mode == kFileMode) {
    open_input(kInputChannel, state.line_text, state.typed_name);
  } else if (state.input_mode == kStandardInputMode) {
    open_standard_input(kInputChannel);
  }
  statement(Phase::reading, 0x0002);
  state.row_count = 0;
  state.reference_separators = 0;
  state.input_ended = 0;
  state.notices.watch_line_feeds(conventions().input_line_ends() ==
                                 InputLineEnds::returns);
  BuiltRow built;
  do {
    if (from_file) {
      statement(Phase::reading, 0x0011);
      if (!read_and_store_at_once(state, built)) {
        read_line(kInputChannel, state.line_text);
        state.notices.line_read(state.line_text.bytes());
        test_and_store(state, built);
      }
    } else {
      read_console_line(state);
      test_and_store(state, built);
    }
    // Only a file has an end to test for.
    if (from_file) {
      statement(Phase::reading, 0x0013);
      if (at_end(kInputChannel) != 0) state.input_ended = 1;
    }
  } while (state.input_ended != 1);
  if (from_file) {
    statement(Phase::reading, 0x0003);
    close_channel(kInputChannel);
  }
}

}  // namespace kolmaker::convert
