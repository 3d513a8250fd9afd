// A row line becomes a stored row in one pipeline: the cell syntax cuts it
// into cells, the cell rules and the escaping write them, the row shaper
// and the row writer make the row's text, and the row table keeps it, its
// room taken in the text store as the room rules of row_room.h have it; or
// the streamed rows of a table of any size take it, in place of the table.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "convert/cell_escaping.h"
#include "convert/cell_rules.h"
#include "convert/cell_syntax.h"
#include "convert/cell_tokenizer.h"
#include "convert/conversion_state.h"
#include "convert/row_cells.h"
#include "convert/row_room.h"
#include "convert/row_writer.h"
#include "convert/table_notices.h"
#include "services/text_store.h"

namespace kolmaker::convert {

// One pipeline serves the rows of a reading phase in turn, each stored
// before the next is planned, so that its lists are made once.
class RowPipeline {
 public:
  explicit RowPipeline(const ConversionState& state);
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;

  // Stores the row of the line in line_text. Where the store's room is
  // ample the row is stored at once; near the store's limit a row of the
  // table's own syntax finds its room as its statements would take it,
  // cell by cell, and any other takes the room of the row and then of its
  // last cell: either fails where the store has too little.
  void store_line(ConversionState& state);

  // Plans the row of a line that lies whole in the file's buffer, not yet
  // read: true where the room of the row is certainly there besides the
  // room the line would take as read and tested, and `held`; false, with
  // nothing changed, where it may not be, or the table is full.
  [[gnu::always_inline]] inline bool plan_buffered(ConversionState& state,
                                                   std::string_view line,
                                                   int held);
  // What the bytes of the line planned are, as the notices ask.
  LineBytes line_bytes(std::string_view line) const {
    // A row written the plain way has seen its line's bytes already.
    return written_ ? plain_.bytes : convert::line_bytes(line);
  }
  // Places the row planned in its slot, with its column count, and lets
  // the alignment see its cells: all of storing it but its last cell, its
  // line and the count.
  [[gnu::always_inline]] inline void place(ConversionState& state);
  // The last cell of the row planned, whose bytes lie in its line or in
  // the pipeline's lists, until the next row is planned.
  const Cell& last_cell() const {
    return written_ ? plain_.last : cells_.back();
  }
  // Whether the row planned was written the plain way: its last cell's
  // bytes lie in the line rather than in the pipeline's lists.
  bool written_plain() const { return written_; }
  // Whether the line planned was cut the plain way, written so or not: it
  // holds no quote left open at its end.
  bool cut_plain() const { return written_ || cut_plain_; }

  // The same pipeline for rows kept anywhere else: the row of the line,
  // planned by the table's column count so far (as separators), and
  // written at once into place when it is plain and fits there.
  [[gnu::always_inline]] inline void plan_at(std::string_view line,
                                             int reference,
                                             std::span<char> place);
  // Only the cells of the line, as cut, for a reading that looks at them
  // alone: the column count the row leaves, its shape and the alignment's
  // view of it, without the row being planned. A plain line is shown to the
  // alignment as it is cut, each cell where its column can still change;
  // any other is shown by show_cells (see shown).
  void see_at(std::string_view line, int reference, ColumnAlignment& alignment,
              bool below_first);
  // Whether the alignment saw the cells of the line seen.
  bool shown() const { return shown_; }
  // The row planned: its length, the column count it leaves, how many
  // separators it has and whether it has more cells than the columns.
  std::size_t length() const { return length_; }
  int reference() const { return reference_; }
  int separators() const {
    return written_ ? plain_.separators : static_cast<int>(cut_.size()) - 1;
  }
  // Writes the row planned to out, which has room for its length; a row
  // written at its place already is left as it is.
  void write_to(char* out) const {
    if (!written_) write_row(plan_, out);
  }
  // Lets the alignment see the row's cells as cut, if they count: for a
  // row below the first, not written as a comment.
  void show_cells(ColumnAlignment& alignment, bool below_first) const {
    if (!written_) {
      alignment.row(cut_, set_, below_first && !plan_.shape.too_many);
    }
  }

 private:
  // Plans the row of the line: a plain line with nothing to escape or to
  // align is written straight where it is to be kept; any other is planned
  // from its cells.
  [[gnu::always_inline]] inline void plan(ConversionState& state,
                                          std::string_view line);
  // The row of a line that is not plain, or whose cells are escaped or
  // seen by the alignment, planned from its cells.
  void plan_from_cells(std::string_view line);
  // The cells of the line, as cut, the empty ones beyond the columns left
  // out where the syntax drops them.
  std::span<const Cell> cut(std::string_view line);
  // Stores the row planned from line_text: placed, its last cell kept, the
  // line given back, in this order, as the cells' bytes may be the line's.
  void store_planned(ConversionState& state);
  // Stores the row of line_text where its room may not be there. Few rows
  // come here, so its code is kept apart from the code most rows run.
  [[gnu::cold, gnu::noinline]] void store_near_limit(ConversionState& state,
                                                     bool table_full);

  // Lines shorter than this are cut the plain way when they are plain,
  // into a list of their own; a longer one is cut the whole way.
  static constexpr std::size_t kPlainLine = 64;

  const CharacterSet& set_;
  const CellSyntax& syntax_;
  const CellEscaping& escaping_;
  const CellRules& rules_;
  // Whether the empty cells beyond the table's columns at a row's end go.
  const bool drops_empty_cells_;
  // Whether the row's room is taken cell by cell near the store's limit:
  // for the table's own syntax, its cells written as typed.
  const bool cell_by_cell_;
  const PlainRowWriter plain_writer_;
  // The byte that parts the cells of a plain line, whose row is then
  // written the plain way; none where every row is planned from its cells.
  const char plain_separator_;
  RowEnd end_;
  // Whether a line that is only seen is cut the plain way where it is
  // plain, UTF-8 and quoted cells included, its cells shown as cut.
  const bool sees_plain_;
  // How many lines after one that was no plain line are not tried the
  // plain way.
  static constexpr int kPlainSkips = 16;
  int plain_skips_ = 0;
  // Whether the line planned is cut the whole way, as no plain line; and
  // whether it was cut the plain way into the list of plain cells.
  bool cut_whole_way_ = false;
  bool cut_plain_ = false;
  bool shown_ = false;

  // The row planned: written where it is to be kept, or its plan from its
  // cells, which lie in one of the lists below.
  bool written_ = false;
  PlainRow plain_;
  std::array<Cell, most_cells(kPlainLine - 1)> plain_cells_;
  RowCells cut_cells_;
  RowCells escaped_cells_;
  // The cells as cut, which the alignment sees, and as they are written.
  std::span<const Cell> cut_;
  std::span<const Cell> cells_;
  RowPlan plan_;
  std::size_t length_ = 0;
  int reference_ = 0;
  // The line a row is planned from near the store's limit, kept outside
  // the store, whose room its statements counted.
  std::string line_copy_;
};

// The rows of most tables go through these three for each row: they are
// made where they are called.

void RowPipeline::plan_at(std::string_view line, int reference,
                          std::span<char> place) {
  reference_ = reference;
  // The lines of a table tend to be alike: after one that was no plain line
  // the next few go the whole way at once. Either way makes the same row.
  if (plain_skips_ == 0) [[likely]] {
    written_ = plain_separator_ != '\0' &&
               plain_writer_.write(line, plain_separator_, reference_, end_,
                                   place, plain_);
    if (!written_) [[unlikely]] {
      cut_whole_way_ = plain_.not_plain;
      if (plain_.not_plain) {
        plain_.not_plain = false;
        plain_skips_ = kPlainSkips;
      }
    }
  } else {
    --plain_skips_;
    written_ = false;
    cut_whole_way_ = true;
  }
  if (written_) {
    length_ = plain_.length;
  } else {
    plan_from_cells(line);
  }
}

void RowPipeline::plan(ConversionState& state, std::string_view line) {
  plan_at(line, state.reference_separators.value(), state.rows.next_place());
}

bool RowPipeline::plan_buffered(ConversionState& state, std::string_view line,
                                int held) {
  if (state.row_count >= RowTable::kSlots) return false;
  plan(state, line);
  // Room for the line as read, and for its first byte when it is compared,
  // on top of what storing it needs: more than the reading loop would
  // need, a margin that costs nothing.
  const int spare =
      TextStore::room_for_text(line.size()) +
      TextStore::room_for_text(std::min<std::size_t>(1, line.size()));
  return ample_room(line.size(), length_) + spare + held <=
         state.run.texts().free_room();
}

void RowPipeline::place(ConversionState& state) {
  char* const row = state.rows.place(state.row_count, length_);
  state.reference_separators = reference_;
  if (written_) {
    // Written where it was placed.
    state.row_separators = plain_.separators;
    return;
  }
  state.row_separators = static_cast<int>(cells_.size()) - 1;
  write_row(plan_, row);
  show_cells(state.alignment, state.row_count > 0);
}

}  // namespace kolmaker::convert
