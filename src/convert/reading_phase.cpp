#include "convert/reading_phase.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_tokenizer.h"
#include "convert/row_building.h"
#include "convert/statement.h"
#include "services/break_keys.h"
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
  statement(state.run, Phase::console, 0x0001);
  state.line_text = console_read_line(state.run);
  state.notices.line_read(state.line_text.bytes());
  statement(state.run, Phase::console, 0x0002);
  if (state.line_text.empty()) state.input_ended = 1;
}

// Only a "%" as the line's very first byte makes a comment. The line's
// first byte is made to be compared.
bool is_comment(Run& run, std::string_view line) {
  hold_room_briefly(run.texts(), TextStore::room_for_text(
                                     std::min<std::size_t>(1, line.size())));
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
  statement(state.run, Phase::reading, kTestStatement);
  if (state.input_ended != 0) return;
  if (!is_comment(state.run, state.line_text.bytes())) {
    store_noted_row(state, built);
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

// The plan of a row from the line's cells, as the syntax cuts them and the
// escaping writes them.
void plan_from_cells(ConversionState& state, std::string_view read,
                     BuiltRow& built) {
  const CharacterSet& set = state.characters();
  const std::size_t plain =
      read.size() < BuiltRow::kPlainLine
          ? split_plain(read, state.syntax->plain_separator(),
                        built.plain_cells.data())
          : 0;
  if (plain > 0) {
    built.cells = std::span(built.plain_cells).first(plain);
  } else {
    built.split_cells.clear();
    state.syntax->split(read, set, built.split_cells, built.bytes);
    built.cells = built.split_cells;
  }
  std::span<CellSplitter::Cell> cells = built.cells;
  state.escaping->apply(cells, set, built.escaped);
  built.reference = state.reference_separators.value();
  built.plan = plan_row(state.rows.bytes(state.row_count), cells,
                        built.reference, state.rules_enabled == 1, built.end);
  built.length = built.plan.length;
}

// Plans the row of the line on plain bytes. A plain line, the bulk of most
// tables, has its row written straight where it is to be kept, in one pass
// over the line, unless its cells are escaped or seen by the alignment; any
// other line is planned from its cells.
inline void plan_built_row(ConversionState& state, std::string_view read,
                           BuiltRow& built) {
  // A row is built in a slot no row has used: nothing stands before its
  // cells.
  assert(state.rows.bytes(state.row_count).empty());
  built.reference = state.reference_separators.value();
  built.written = built.plain_separator != '\0' &&
                  write_plain_row(read, built.plain_separator, built.reference,
                                  state.rules_enabled == 1, built.end,
                                  state.rows.next_place(), built.plain);
  if (built.written) {
    built.length = built.plain.length;
  } else {
    plan_from_cells(state, read, built);
  }
}

}  // namespace

char plain_separator_of(const ConversionState& state) {
  return state.escaping->keeps_bytes() && !state.alignment.sees_cells()
             ? state.syntax->plain_separator()
             : '\0';
}

namespace {

// Builds the row of the line on plain bytes, with the very result the
// operations give one by one; false, with the state unchanged, when the store
// may not have the room for every operation of it, besides the room given
// (which may be less than none).
inline bool build_row(ConversionState& state, std::string_view read, int spare,
                      BuiltRow& built) {
  if (state.row_count >= RowTable::kSlots) return false;
  plan_built_row(state, read, built);
  return ample_room(read.size(), built.length) + spare <=
         state.run.texts().free_room();
}

// Places the row built in its slot, and lets the alignment see its cells:
// all of storing it but its last cell, its line and the count.
inline void place_built_row(ConversionState& state, const BuiltRow& built) {
  char* const row = state.rows.place(state.row_count, built.length);
  state.reference_separators = built.reference;
  if (built.written) {
    // Written where it was placed.
    state.row_separators = built.plain.separators;
    return;
  }
  state.row_separators = static_cast<int>(built.cells.size()) - 1;
  write_row(built.plan, row);
  state.alignment.row(built.cells, state.row_count > 0 && !built.plan.too_many);
}

// Stores the row built. Only the room of the row and of its last cell can
// be missing, and only for a row stored whole, which ends the run there;
// so the room is taken and given back in an order of its own. The row, the
// last cell and the alignment's look at the cells come before the line
// goes, as their bytes may be the line's.
void store_built_row(ConversionState& state, const BuiltRow& built) {
  place_built_row(state, built);
  const CellSplitter::Cell& last = built.last_cell();
  assign_text(state.cell_text, last.front, last.rest);
  state.line_text.release();
  state.row_count += 1;
}

// Plans the row of a line that lies whole in the file's buffer; false, with
// nothing changed, for a comment, which stays in the buffer, and for a line
// near the store's limit. held: the room the store is to be taken as holding
// besides what it holds.
inline bool plan_buffered_row(ConversionState& state, std::string_view line,
                              BuiltRow& built, int held = 0) {
  if (!line.empty() && line.front() == '%') return false;
  // Room for the line as read, and for its first byte when it is compared,
  // on top of what storing it needs: more than the reading loop would need,
  // a margin that costs nothing.
  const int spare =
      TextStore::room_for_text(line.size()) +
      TextStore::room_for_text(std::min<std::size_t>(1, line.size()));
  return build_row(state, line, spare + held, built);
}

// Takes the line planned from the buffer, as the reading loop would have
// read and tested it, and notes its row.
inline void take_buffered_line(ConversionState& state, InputFile& file,
                               std::string_view line, const BuiltRow& built) {
  file.pass_buffered_line(line);
  state.notices.whole_line_read();
  // A row written the plain way has seen its line's bytes already.
  state.notices.row_line(
      line, state.characters(),
      built.written ? built.plain.special_byte : holds_special_byte(line));
}

void note_stored_row(ConversionState& state) {
  state.notices.row_stored(state.row_separators.value(),
                           state.reference_separators.value());
}

// A row line that lies whole in the file's buffer is read and stored at
// once, with the statements of reading, testing and storing it made in
// their order; the line is then never copied. False, with nothing read,
// for any other line: a comment, which stays in the line text, a line the
// buffer does not hold, or one near the store's limit.
bool read_and_store_at_once(ConversionState& state, InputFile& file,
                            BuiltRow& built) {
  std::string_view line;
  if (!file.buffered_line(line) || !plan_buffered_row(state, line, built)) {
    return false;
  }
  statement(state.run, Phase::reading, kTestStatement);
  statement(state.run, Phase::reading, kStoreStatement);
  take_buffered_line(state, file, line, built);
  store_built_row(state, built);
  note_stored_row(state);
  return true;
}

// A quoted cell that the line leaves open takes the next line too.
bool quote_runs_over(const ConversionState& state, std::string_view line) {
  return state.syntax->quotes_run_over_lines() &&
         state.syntax->quote_open_at_end(line, state.characters(), false);
}

// The rows that follow one read at once, most of a table, are taken in one
// loop while their lines lie whole in the buffer: each as that row was, but
// without the statements and the channel's lookup, as nothing can fail
// where the room is known to be there and the buffer holds the line. The
// break and pause keys still have their turn before each row, and a failure
// after the loop is named by the storing statement, as after that row.
//
// Only the last row's last cell is kept in cell_text, once the loop is
// over; meanwhile each row's room is judged as if the cell before were
// kept. The cell text is given back before the last cell takes its room:
// the store holds no more then than after that row, which had room. Until
// then the store still holds the cell kept before the loop: where that cell
// is the larger, the row must find its room beside it as well, or the loop
// ends and the row is stored once the cells are as they would be.
void store_buffered_rows(ConversionState& state, InputFile& file,
                         BuiltRow& built) {
  if (!file.takes_buffered_lines()) return;
  const int kept_cell_room =
      TextStore::room_for_text(state.cell_text.bytes().size());
  CellSplitter::Cell last_cell;
  // The last cell of a row planned from its cells may lie in the row's
  // working copies, which the next row's plan writes over: it is kept here.
  std::string last_bytes;
  int last_cell_room = kept_cell_room;
  bool stored = false;
  std::string_view line;
  // A plain line holds no quote, so none of it can run over.
  while (file.next_buffered_line(line) &&
         plan_buffered_row(state, line, built,
                           std::max(0, last_cell_room - kept_cell_room)) &&
         (built.written || !quote_runs_over(state, line))) {
    state.run.keys().check_statement();
    take_buffered_line(state, file, line, built);
    place_built_row(state, built);
    state.line_text.release();
    state.row_count += 1;
    note_stored_row(state);
    last_cell = built.last_cell();
    if (!built.written) {
      last_bytes.assign(last_cell.front).append(last_cell.rest);
      last_cell = {{}, last_bytes};
    }
    last_cell_room = TextStore::room_for_text(last_cell.front.size() +
                                              last_cell.rest.size());
    stored = true;
  }
  if (stored) {
    state.cell_text.release();
    assign_text(state.cell_text, last_cell.front, last_cell.rest);
  }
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
    Text line(state_.run.texts());
    for (bool open = true; open;) {
      statement(state_.run, Phase::reading, 0x0014);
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
        statement(state_.run, Phase::reading, 0x0013);
        if (at_end(state_.run, kInputChannel) != 0) ended_ = true;
        if (ended_) return false;
      }
      started_ = true;
      statement(state_.run, Phase::reading, 0x0011);
      read_line(state_.run, kInputChannel, line);
      return true;
    }
    statement(state_.run, Phase::console, 0x0001);
    line = console_read_line(state_.run);
    statement(state_.run, Phase::console, 0x0002);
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
      lines.push_back(
          {first_number + static_cast<long>(i),
           Text(state_.run.texts(), joined.substr(at, lengths[i]))});
      at += lengths[i] + 1;
    }
    state_.line_text = left_of(state_.run.texts(), state_.line_text,
                               Int16::from_size(lengths.front()));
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
                          InputFile* file) {
  TableLines lines(state, file != nullptr);
  for (;;) {
    // A line whose quote runs over its end is read through the loop.
    std::string_view buffered;
    if (lines.may_be_buffered() && file->buffered_line(buffered) &&
        !quote_runs_over(state, buffered)) {
      statement(state.run, Phase::reading, 0x0011);
      if (read_and_store_at_once(state, *file, built)) {
        lines.buffered_line_taken();
        store_buffered_rows(state, *file, built);
        continue;
      }
    }
    if (!lines.next_row_line()) return;
    statement(state.run, Phase::reading, kTestStatement);
    if (is_comment(state.run, state.line_text.bytes())) continue;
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
  statement(state.run, Phase::reading, kStoreStatement);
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
    statement(state.run, Phase::reading, 0x0022);
    // The tab character is made to be looked for.
    hold_room_briefly(state.run.texts(), TextStore::room_for_text(1));
    const std::size_t found = state.line_text.bytes().find(char{kTab});
    if (found == std::string_view::npos) break;
    const Int16 tab = Int16::from_size(found + 1);
    statement(state.run, Phase::reading, 0x0023);
    replace_mid(state.line_text, tab, 1, " ");
  }
  statement(state.run, Phase::reading, 0x0024);
  trim_left_in_place(state.line_text, state.characters());
  trim_right_in_place(state.line_text, state.characters());
  for (;;) {
    statement(state.run, Phase::reading, 0x0025);
    if (next_cell(state) != 1) break;
    add_cell(state);
  }
  add_final_cell(state);
  finish_row(state);
}

void reading_phase(ConversionState& state) {
  const bool from_file = state.input_mode != kConsoleMode;
  statement(state.run, Phase::reading, 0x0001);
  if (state.input_mode == kFileMode) {
    open_input(state.run, kInputChannel, state.line_text, state.typed_name);
  } else if (state.input_mode == kStandardInputMode) {
    open_standard_input(state.run, kInputChannel);
  }
  statement(state.run, Phase::reading, 0x0002);
  state.row_count = 0;
  state.rows.end_rows_with(state.run.conventions().line_end());
  state.reference_separators = 0;
  state.input_ended = 0;
  state.notices.watch_line_feeds(state.run.conventions().input_line_ends() ==
                                 InputLineEnds::returns);
  state.notices.watch_specials(state.escaping->keeps_bytes());
  BuiltRow built;
  built.plain_separator = plain_separator_of(state);
  InputFile* const file =
      from_file ? input_file(state.run, kInputChannel) : nullptr;
  if (state.syntax->quotes_run_over_lines()) {
    read_rows_over_lines(state, built, file);
    if (from_file) {
      statement(state.run, Phase::reading, 0x0003);
      close_channel(state.run, kInputChannel);
    }
    return;
  }
  do {
    if (from_file) {
      statement(state.run, Phase::reading, 0x0011);
      if (read_and_store_at_once(state, *file, built)) {
        store_buffered_rows(state, *file, built);
      } else {
        read_line(state.run, kInputChannel, state.line_text);
        state.notices.line_read(state.line_text.bytes());
        test_and_store(state, built);
      }
    } else {
      read_console_line(state);
      test_and_store(state, built);
    }
    // Only a file has an end to test for.
    if (from_file) {
      statement(state.run, Phase::reading, 0x0013);
      if (at_end(state.run, kInputChannel) != 0) state.input_ended = 1;
    }
  } while (state.input_ended != 1);
  if (from_file) {
    statement(state.run, Phase::reading, 0x0003);
    close_channel(state.run, kInputChannel);
  }
}

}  // namespace kolmaker::convert
