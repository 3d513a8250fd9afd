#include "convert/reading_phase.h"

#include <algorithm>
#include <deque>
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

// Only a "%" as the line's very first byte makes a comment. The line's
// first byte is made to be compared.
bool is_comment(std::string_view line) {
  hold_room_briefly(
      TextStore::room_for_text(std::min<std::size_t>(1, line.size())));
  return line.substr(0, 1) == "%";
}

// The row line in line_text is stored, and noted for what the rules do to
// it.
void store_noted_row(ConversionState& state, BuiltRow& built) {
  state.notices.row_line(state.line_text.bytes(), state.characters());
  store_row(state, built);
  state.notices.row_stored(state.row_separators.value(),
                           state.reference_separators.value());
}

// The line just read is stored as a row unless it is a comment.
void test_and_store(ConversionState& state, BuiltRow& built) {
  statement(Phase::reading, kTestStatement);
  if (state.input_ended != 0) return;
  if (!is_comment(state.line_text.bytes())) store_noted_row(state, built);
}

// More room than the operations of store_row can ever hold at once for a
// line of that length and the row it makes: the line and three copies of
// it, three of the row, and the few bytes of first bytes, quotes and the
// column count.
int ample_room(std::size_t line_length, std::size_t row_length) {
  return 4 * TextStore::room_for_text(line_length + 3) +
         3 * TextStore::room_for_text(row_length) + 64;
}

// Plans the row of the line on plain bytes: its cells, as the syntax cuts
// them and the escaping writes them, and the row they make.
void plan_built_row(ConversionState& state, std::string_view read,
                    BuiltRow& built) {
  std::vector<CellSplitter::Cell>& cells = built.cells;
  cells.clear();
  const CharacterSet& set = state.characters();
  state.syntax->split(read, set, cells, built.bytes);
  state.escaping->apply(cells, set, built.escaped);
  built.reference = state.reference_separators.value();
  built.plan = plan_row(state.rows.bytes(state.row_count), cells,
                        built.reference, state.rules_enabled == 1, built.end);
}

// Builds the row of the line on plain bytes, with the very result the
// operations give one by one; false, with the state unchanged, when the store
// may not have the room for every operation of it, besides the room given.
bool build_row(ConversionState& state, std::string_view read, int spare,
               BuiltRow& built) {
  if (state.row_count >= RowTable::kSlots) return false;
  plan_built_row(state, read, built);
  return ample_room(read.size(), built.plan.length) + spare <=
         text_store().free_room();
}

// Stores the row built. Only the room of the row and of its last cell can
// be missing, and only for a row stored whole, which ends the run there;
// so the room is taken and given back in an order of its own. The row, the
// last cell and the alignment's look at the cells come before the line
// goes, as their bytes may be the line's.
void store_built_row(ConversionState& state, const BuiltRow& built) {
  char* const row = state.rows.place(state.row_count, built.plan.length);
  state.row_separators = static_cast<int>(built.cells.size()) - 1;
  state.reference_separators = built.reference;
  write_row(built.plan, row);
  const CellSplitter::Cell& last = built.cells.back();
  assign_text(state.cell_text, last.front, last.rest);
  state.alignment.row(built.cells, state.row_count > 0 && !built.plan.too_many);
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

// The lines of a table whose quoted cells may run over line ends, from the
// file or the console: first the lines given back to be read again, then
// those not read yet.
class TableLines {
 public:
  TableLines(ConversionState& state, bool from_file)
      : state_(state), from_file_(from_file) {}

  // Whether the next line may lie whole in the file's buffer.
  bool may_be_buffered() const {
    return from_file_ && given_back_.empty() && !ended_;
  }
  // That line was read and stored at once.
  void buffered_line_taken() { started_ = true; }

  // The next line into line_text, as the first of a row; false at the end
  // of the table.
  bool next_row_line() {
    if (!given_back_.empty()) {
      state_.line_text = std::move(given_back_.front().line);
      state_.notices.line_read_again(given_back_.front().number);
      given_back_.pop_front();
      return true;
    }
    if (!read_new_line(state_.line_text)) return false;
    state_.notices.line_read(state_.line_text.bytes());
    return true;
  }

  // Joins to line_text, with a blank, each line that goes on with its
  // quoted cell. A quote still open at the end of the table is taken as
  // closed at the end of the row's first line: the lines joined after it are
  // given back, to be read again as rows.
  void join_quoted_lines() {
    const CellSyntax& syntax = *state_.syntax;
    const CharacterSet& set = state_.characters();
    if (!syntax.quote_open_at_end(state_.line_text.bytes(), set, false)) {
      return;
    }
    const long first_number = state_.notices.row_line_number();
    std::vector<std::size_t> lengths{state_.line_text.bytes().size()};
    Text line;
    for (bool open = true; open;) {
      statement(Phase::reading, 0x0014);
      if (!next_line(line)) {
        give_back(first_number, lengths);
        return;
      }
      lengths.push_back(line.bytes().size());
      open = syntax.quote_open_at_end(line.bytes(), set, true);
      append_texts(state_.line_text, {" ", line.bytes()});
    }
  }

 private:
  struct GivenBack {
    long number = 0;
    Text line;
  };

  // A line that goes on with a row: given back, or read and counted.
  bool next_line(Text& line) {
    if (!given_back_.empty()) {
      line = std::move(given_back_.front().line);
      given_back_.pop_front();
      return true;
    }
    if (!read_new_line(line)) return false;
    state_.notices.line_joined(line.bytes());
    return true;
  }

  // A line not read yet. At the console an empty line ends the table.
  bool read_new_line(Text& line) {
    if (ended_) return false;
    if (from_file_) {
      if (started_) {
        statement(Phase::reading, 0x0013);
        if (at_end(kInputChannel) != 0) ended_ = true;
        if (ended_) return false;
      }
      started_ = true;
      statement(Phase::reading, 0x0011);
      read_line(kInputChannel, line);
      return true;
    }
    statement(Phase::console, 0x0001);
    line = console_read_line();
    statement(Phase::console, 0x0002);
    if (line.empty()) ended_ = true;
    return !ended_;
  }

  // The lines joined after the row's first, each by the number it was
  // read as, are read again before any given back already; the row keeps
  // its first line.
  void give_back(long first_number, const std::vector<std::size_t>& lengths) {
    state_.notices.quote_left_open();
    const std::string_view joined = state_.line_text.bytes();
    std::deque<GivenBack> lines;
    std::size_t at = lengths.front() + 1;
    for (std::size_t i = 1; i < lengths.size(); ++i) {
      lines.push_back({first_number + static_cast<long>(i),
                       Text(joined.substr(at, lengths[i]))});
      at += lengths[i] + 1;
    }
    state_.line_text =
        left_of(state_.line_text, Int16::from_size(lengths.front()));
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      given_back_.push_front(std::move(*line));
    }
  }

  ConversionState& state_;
  const bool from_file_;
  std::deque<GivenBack> given_back_;
  bool started_ = false;
  bool ended_ = false;
};

// A table whose quoted cells may run over line ends is read a row at a
// time, the lines of a row joined as its cells need them.
void read_rows_over_lines(ConversionState& state, BuiltRow& built,
                          bool from_file) {
  TableLines lines(state, from_file);
  for (;;) {
    // A line whose quote runs over its end is read through the loop.
    std::string_view buffered;
    if (lines.may_be_buffered() && buffered_line(kInputChannel, buffered) &&
        !state.syntax->quote_open_at_end(buffered, state.characters(), false)) {
      statement(Phase::reading, 0x0011);
      if (read_and_store_at_once(state, built)) {
        lines.buffered_line_taken();
        continue;
      }
    }
    if (!lines.next_row_line()) return;
    statement(Phase::reading, kTestStatement);
    if (is_comment(state.line_text.bytes())) continue;
    lines.join_quoted_lines();
    store_noted_row(state, built);
  }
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
  if (store_row_at_once(state, built)) return;
  if (state.syntax->has_operations() && state.escaping->keeps_bytes()) {
    store_row_by_operations(state);
  } else {
    store_row_whole(state, built);
  }
}

void store_row_whole(ConversionState& state, BuiltRow& built) {
  // A full row table fails here as the operations would, with bad_index.
  plan_built_row(state, state.line_text.bytes(), built);
  store_built_row(state, built);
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
  state.notices.watch_specials(state.escaping->keeps_bytes());
  BuiltRow built;
  if (state.syntax->quotes_run_over_lines()) {
    read_rows_over_lines(state, built, from_file);
    if (from_file) {
      statement(Phase::reading, 0x0003);
      close_channel(kInputChannel);
    }
    return;
  }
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
