#include "convert/writing_phase.h"

#include <string>
#include <string_view>

#include "convert/statement.h"
#include "services/channels.h"
#include "services/conventions.h"
#include "services/language.h"
#include "services/run.h"

namespace kolmaker::convert {
namespace {

constexpr std::string_view kNothingEntered =
    translatable("なぁーんにも入力されんかった");
// The end of the console's transcript, in the document itself: the same in
// every language.
constexpr std::string_view kTranscriptEnd = "以上が標準入力されたものです";
constexpr std::string_view kCutLine =
    "% ---------------- きりとり線 ---- 8< -----------------";

// A rule of the table's frame, on a line of its own; none where the frame
// has no such rule.
void print_rule(Run& run, std::string_view rule) {
  if (!rule.empty()) print_line(run, kConsoleChannel, rule);
}

// The rows from first to end, not past it, each on its line: those kept one
// after another with the document's line ends go out as they lie.
void print_rows(Run& run, const RowTable& rows, Int16 first, Int16 end) {
  const bool kept_as_lines = rows.line_end() == run.conventions().line_end();
  for (Int16 row = first; row < end;) {
    const Int16 run_end = kept_as_lines ? rows.kept_run_end(row, end) : row;
    if (run_end > row) {
      print_lines(run, kConsoleChannel, rows.kept_lines(row, run_end));
      row = run_end;
    } else {
      print_line(run, kConsoleChannel, rows.bytes(row));
      row += 1;
    }
  }
}

}  // namespace

// The document's start, down to the rule above the first row.
void write_head(ConversionState& state, std::size_t columns) {
  // What was typed at the console stands above the document when standard
  // output is redirected; these lines mark where the document starts.
  statement(state.run, Phase::writing, 0x0002);
  if (state.input->typed_at_console() &&
      state.run.conventions().typed_lines() == TypedLines::copied_to_output) {
    const CharacterSet& set = state.characters();
    print_line(state.run, kConsoleChannel, set.from_utf8(kTranscriptEnd));
    print_line(state.run, kConsoleChannel, set.from_utf8(kCutLine));
  }
  statement(state.run, Phase::writing, 0x0003);
  print_part(state.run, kConsoleChannel, "% Output by kolumnmaker ");
  print_line(state.run, kConsoleChannel, state.version_text);
  statement(state.run, Phase::writing, 0x0004);
  const TableFrame& frame = *state.frame;
  print_line(state.run, kConsoleChannel,
             state.run.conventions().document_line(frame.package));
  if (const std::string line =
          state.run.conventions().package_line(frame.package);
      !line.empty()) {
    print_line(state.run, kConsoleChannel, line);
  }
  statement(state.run, Phase::writing, 0x0005);
  print_line(state.run, kConsoleChannel, "% \\begin{document}");
  statement(state.run, Phase::writing, 0x0006);
  print_line(state.run, kConsoleChannel, "\\begin{center}");
  statement(state.run, Phase::writing, 0x0007);
  print_part(state.run, kConsoleChannel, "\\begin{tabular}{");
  for (std::size_t column = 0; column < columns; ++column) {
    statement(state.run, Phase::writing, 0x0008);
    if (!frame.column_rule.empty()) {
      print_part(state.run, kConsoleChannel, frame.column_rule);
    }
    const char letter = state.alignment.letter(column);
    print_part(state.run, kConsoleChannel, std::string_view(&letter, 1));
  }
  statement(state.run, Phase::writing, 0x0009);
  print_line(state.run, kConsoleChannel, frame.column_line_end);
  print_rule(state.run, frame.top_rule);
}

namespace {

// The document's end, from the last row on, and what the user is told
// after it.
void write_foot(ConversionState& state, std::string_view last_row) {
  statement(state.run, Phase::writing, 0x000B);
  const TableFrame& frame = *state.frame;
  if (frame.keeps_last_row_end) {
    print_line(state.run, kConsoleChannel, last_row);
  } else {
    // The last row goes without the row end " \\" that row building put on
    // it, keeping the blank before it. Only that end is cut: a "\\" inside a
    // cell, or a double-byte character ending in 0x5C before a "\", stays.
    // The row is printed from where it is kept: a copy would take room in
    // the text store, and a store that held the table must hold its writing.
    print_line(state.run, kConsoleChannel,
               last_row.substr(0, last_row.size() - 2));
  }
  print_rule(state.run, frame.bottom_rule);
  statement(state.run, Phase::writing, 0x000C);
  print_line(state.run, kConsoleChannel, "\\end{tabular}");
  statement(state.run, Phase::writing, 0x000D);
  print_line(state.run, kConsoleChannel, "\\end{center}");
  statement(state.run, Phase::writing, 0x000E);
  print_line(state.run, kConsoleChannel, "% \\end{document}");
  statement(state.run, Phase::writing, 0x000F);
  close_channel(state.run, kConsoleChannel);
  // The user is told what the rules did once the document is there: a
  // write that fails ends the run with its report, and no notice.
  close_document(state.run);
  state.notices.tell(state.run);
  close_channel(state.run, kScreenChannel);
}

// A table of no row has no document.
void tell_nothing_entered(ConversionState& state) {
  print_line(state.run, kScreenChannel, kNothingEntered);
  close_document(state.run);
  state.notices.tell(state.run);
}

// The rows of a table of any size that are still held: those the head
// waited for, and the last.
void write_streamed_rows(ConversionState& state, StreamedRows& rows) {
  if (rows.count() == 0) {
    tell_nothing_entered(state);
    return;
  }
  if (!rows.streaming()) {
    write_head(state, static_cast<std::size_t>(rows.reference()) + 1);
  }
  if (rows.count() > 1) statement(state.run, Phase::writing, 0x000A);
  const std::string_view last = rows.hand_over_all_but_last();
  write_foot(state, last);
}

}  // namespace

void writing_phase(ConversionState& state) {
  statement(state.run, Phase::writing, 0x0001);
  if (state.streamed) {
    write_streamed_rows(state, *state.streamed);
    return;
  }
  if (state.row_count == 0) {
    tell_nothing_entered(state);
    return;
  }
  write_head(state,
             static_cast<std::size_t>(state.reference_separators.value()) + 1);
  const Int16 last = state.row_count - 1;
  // The rows before the last are one statement: a break is taken before
  // them, and a failed write is named by this place whichever row it met.
  if (last > 0) {
    statement(state.run, Phase::writing, 0x000A);
    print_rows(state.run, state.rows, 0, 1);
    print_rule(state.run, state.frame->rule_under_first_row);
    print_rows(state.run, state.rows, 1, last);
  }
  write_foot(state, state.rows.bytes(last));
}

}  // namespace kolmaker::convert
