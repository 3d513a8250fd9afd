#include "convert/reading_phase.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "convert/head_reading.h"
#include "convert/line_source.h"
#include "convert/row_pipeline.h"
#include "convert/statement.h"
#include "convert/whole_lines.h"
#include "convert/writing_phase.h"
#include "services/break_keys.h"
#include "services/conventions.h"
#include "services/input_file.h"
#include "services/text_store.h"

namespace kolmaker::convert {
namespace {

// What the line read is, by the cell syntax: a row, or a line left out. The
// line's first byte is made to be compared.
LineKind tested_line(const ConversionState& state, std::string_view line) {
  hold_room_briefly(
      state.run.texts(),
      TextStore::room_for_text(std::min<std::size_t>(1, line.size())));
  return state.syntax->kind_of(line, state.characters());
}

// A quoted cell that the line leaves open takes the next line too.
bool quote_runs_over(const ConversionState& state, std::string_view line) {
  return state.syntax->quotes_run_over_lines() &&
         state.syntax->quote_open_at_end(line, state.characters(), false);
}

// The lines of the table: first the lines given back to be read again, then
// those not read yet, from the line source; a line that lies whole in the
// file's buffer may be taken from there without being read.
class TableLines {
 public:
  TableLines(ConversionState& state, const LineSource& source)
      : state_(state),
        source_(source),
        file_(source.file(state.run)),
        quotes_run_over_(state.syntax->quotes_run_over_lines()) {}

  // The next line when it lies whole in the file's buffer, not yet taken.
  bool buffered(std::string_view& line) const {
    return file_ != nullptr && given_back_.empty() && !ended_ &&
           file_->buffered_line(line);
  }
  InputFile* file() const { return file_; }
  // Takes that line, as reading it would, and counts it.
  void take_buffered(std::string_view line) {
    started_ = true;
    file_->pass_buffered_line(line);
    state_.notices.whole_line_read();
  }

  // The next line into line_text, as the first of a row; false at the end
  // of the table.
  bool next_row_line() {
    if (!given_back_.empty()) {
      state_.line_text = std::move(given_back_.back().line);
      state_.notices.line_read_again(given_back_.back().number);
      given_back_.pop_back();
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
    if (!quotes_run_over_) return;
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
      line = std::move(given_back_.back().line);
      given_back_.pop_back();
      return true;
    }
    if (!read_new_line(line)) return false;
    state_.notices.line_joined(line.bytes());
    return true;
  }

  bool read_new_line(Text& line) {
    if (ended_) return false;
    const bool first = !started_;
    started_ = true;
    // A failure on the way is the next line's.
    state_.notices.line_being_read(true);
    if (!source_.read(state_.run, line, first)) ended_ = true;
    state_.notices.line_being_read(false);
    return !ended_;
  }

  // The lines joined after the row's first, each by the number it was
  // read as, are read again before any given back already; the row keeps
  // its first line.
  [[gnu::cold, gnu::noinline]] void give_back(
      long first_number, const std::vector<std::size_t>& lengths) {
    state_.notices.quote_left_open();
    const std::string_view joined = state_.line_text.bytes();
    std::vector<GivenBack> lines;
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
      given_back_.push_back(std::move(*line));
    }
  }

  ConversionState& state_;
  const LineSource& source_;
  InputFile* const file_;
  // Whether a quoted cell may take the lines after its own.
  const bool quotes_run_over_;
  // The lines given back, the next to be read last.
  std::vector<GivenBack> given_back_;
  bool started_ = false;
  bool ended_ = false;
};

[[gnu::always_inline]] inline void note_stored_row(ConversionState& state) {
  state.notices.row_stored(state.row_separators.value(),
                           state.reference_separators.value());
}

// Takes the line planned from the buffer, as the reading loop would have
// read and tested it, and notes its row.
[[gnu::always_inline]] inline void take_buffered_line(ConversionState& state,
                                                      TableLines& lines,
                                                      const RowPipeline& rows,
                                                      std::string_view line) {
  lines.take_buffered(line);
  state.notices.row_line(line, state.characters(), rows.line_bytes(line));
}

// A row line that lies whole in the file's buffer is read and stored at
// once, with the statements of reading, testing and storing it made in
// their order; the line is then never copied. False, with nothing read,
// for any other line: a line that may be no row, which is read as any line
// is, or a line near the store's limit.
bool read_and_store_at_once(ConversionState& state, TableLines& lines,
                            RowPipeline& rows, std::string_view line) {
  if (!state.syntax->certainly_row(line) ||
      !rows.plan_buffered(state, line, 0)) {
    return false;
  }
  statement(state.run, Phase::reading, kTestStatement);
  statement(state.run, Phase::reading, kStoreStatement);
  take_buffered_line(state, lines, rows, line);
  rows.place(state);
  const Cell& last = rows.last_cell();
  assign_text(state.cell_text, last.front, last.rest);
  state.line_text.release();
  state.row_count += 1;
  note_stored_row(state);
  return true;
}

// The rows that follow one read at once, most of a table, are taken in one
// loop while their lines lie whole in the buffer: each as that row was, but
// without the statements and the line source, as nothing can fail where
// the room is known to be there and the buffer holds the line. The break
// and pause keys still have their turn before each row, and a failure
// after the loop is named by the storing statement, as after that row.
//
// Only the last row's last cell is kept in cell_text, once the loop is
// over; meanwhile each row's room is judged as if the cell before were
// kept. The cell text is given back before the last cell takes its room:
// the store holds no more then than after that row, which had room. Until
// then the store still holds the cell kept before the loop: where that cell
// is the larger, the row must find its room beside it as well, or the loop
// ends and the row is stored once the cells are as they would be.
// It is a function of its own, whose loop has the registers to itself.
[[gnu::noinline]] void store_buffered_rows(ConversionState& state,
                                           TableLines& lines,
                                           RowPipeline& rows) {
  InputFile* const file = lines.file();
  if (file == nullptr || !file->takes_buffered_lines()) return;
  const int kept_cell_room =
      TextStore::room_for_text(state.cell_text.bytes().size());
  // The last cell may lie in the pipeline's lists, which the next row's plan
  // writes over: it is kept here.
  std::string last_bytes;
  Cell last_cell;
  int last_cell_room = kept_cell_room;
  bool stored = false;
  const bool quotes_run_over = state.syntax->quotes_run_over_lines();
  std::string_view line;
  const CellSyntax& syntax = *state.syntax;
  while (file->next_buffered_line(line) && syntax.certainly_row(line) &&
         rows.plan_buffered(state, line,
                            std::max(0, last_cell_room - kept_cell_room)) &&
         (!quotes_run_over || rows.written_plain() ||
          !quote_runs_over(state, line))) {
    state.run.keys().check_statement();
    take_buffered_line(state, lines, rows, line);
    // The line text was given back with the row read at once before.
    rows.place(state);
    state.row_count += 1;
    note_stored_row(state);
    last_cell = rows.last_cell();
    // The buffer holds the line until the loop is over.
    if (!rows.written_plain()) {
      last_bytes.assign(last_cell.front).append(last_cell.rest);
      last_cell = {{}, last_bytes};
    }
    last_cell_room = TextStore::room_for_text(last_cell.size());
    stored = true;
  }
  if (stored) {
    state.cell_text.release();
    assign_text(state.cell_text, last_cell.front, last_cell.rest);
  }
}

// The row line in line_text is stored, and noted for what the rules do to
// it.
void store_noted_row(ConversionState& state, RowPipeline& rows) {
  state.notices.row_line(state.line_text.bytes(), state.characters());
  statement(state.run, Phase::reading, kStoreStatement);
  rows.store_line(state);
  note_stored_row(state);
}

// The row lines of a table not kept in the text store, one after another,
// until take says there is no need for more; take joins to a row's line the
// lines its quoted cell runs over.
template <typename Take>
void for_each_row_line(ConversionState& state, WholeLines& lines, Take take) {
  std::string_view line;
  while (lines.next_row(line)) {
    if (!take(line)) return;
    state.run.keys().check_statement();
  }
}

// A table of any size: each row goes out as soon as it is written, once
// the head is out. Where the table can be read twice, the head is found
// first and written before the first row; else the rows wait for it in
// memory, up to the first row that fixes the columns, or to the end where
// the letters are the cells' or the table is typed at the console, whose
// document follows the typing.
void read_whole_table(ConversionState& state, StreamedRows& rows) {
  TableNotices& notices = state.notices;
  WholeLines lines(state, *state.input, notices);
  if (lines.can_read_again()) {
    const Head head = find_head(state, lines);
    state.alignment = state.alignment.fixed();
    lines.read_again();
    lines.count_in(notices);
    // A table of no row has no document.
    if (head.rows > 0) {
      write_head(state, static_cast<std::size_t>(head.reference) + 1);
      rows.stream();
    }
  }
  const bool streams_at_columns =
      !state.input->typed_at_console() && !state.alignment.sees_cells();
  RowPipeline pipeline(state);
  const CharacterSet& set = state.characters();
  int reference = 0;
  for_each_row_line(state, lines, [&](std::string_view line) {
    const std::span<char> place = rows.next_place();
    line = with_quoted_lines(pipeline, lines, line, [&](std::string_view cut) {
      pipeline.plan_at(cut, reference, place);
    });
    notices.row_line(line, set, pipeline.line_bytes(line));
    const bool below_first = rows.count() > 0;
    pipeline.write_to(rows.place(pipeline.length(), pipeline.written_plain()));
    pipeline.show_cells(state.alignment, below_first);
    reference = pipeline.reference();
    notices.row_stored(pipeline.separators(), reference);
    if (!rows.streaming() && streams_at_columns && reference > 0) {
      write_head(state, static_cast<std::size_t>(reference) + 1);
      rows.stream();
    }
    return true;
  });
  rows.set_reference(reference);
}

}  // namespace

void reading_phase(ConversionState& state) {
  const LineSource& source = *state.input;
  statement(state.run, Phase::reading, 0x0001);
  // A failure from here on is the table's, and once it is open, the line's
  // being read.
  state.run.report_names().at_input = true;
  source.open(state.run, state.line_text, state.typed_name);
  const LinesReported counted(state.run, state.notices);
  statement(state.run, Phase::reading, 0x0002);
  state.notices.watch_line_feeds(state.run.conventions().input_line_ends() ==
                                 InputLineEnds::returns);
  state.notices.watch_specials(state.escaping->keeps_bytes());
  state.notices.watch_utf8_look(&state.characters() != &utf8());
  if (state.streamed) {
    read_whole_table(state, *state.streamed);
    source.close(state.run);
    state.run.report_names().at_input = false;
    return;
  }
  state.row_count = 0;
  state.rows.end_rows_with(state.run.conventions().line_end());
  state.reference_separators = 0;
  RowPipeline rows(state);
  TableLines lines(state, source);
  for (;;) {
    // A line whose quote runs over its end is read through the line source.
    std::string_view buffered;
    if (lines.buffered(buffered) && !quote_runs_over(state, buffered)) {
      statement(state.run, Phase::reading, 0x0011);
      if (read_and_store_at_once(state, lines, rows, buffered)) {
        store_buffered_rows(state, lines, rows);
        continue;
      }
    }
    if (!lines.next_row_line()) break;
    statement(state.run, Phase::reading, kTestStatement);
    const LineKind kind = tested_line(state, state.line_text.bytes());
    if (kind == LineKind::empty) state.notices.empty_line_skipped();
    if (kind != LineKind::row) continue;
    lines.join_quoted_lines();
    store_noted_row(state, rows);
  }
  source.close(state.run);
  state.run.report_names().at_input = false;
}

}  // namespace kolmaker::convert
