// The one record of the conversion's state, set up by the start phase and
// carried through reading and writing, with the table of finished rows.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_escaping.h"
#include "convert/cell_syntax.h"
#include "convert/column_alignment.h"
#include "convert/line_source.h"
#include "convert/streamed_rows.h"
#include "convert/table_frame.h"
#include "convert/table_notices.h"
#include "services/int16.h"
#include "services/run.h"
#include "services/text.h"
#include "services/text_store.h"

namespace kolmaker::convert {

// The finished rows, indexed 0 to 2000; any other index is bad_index: the
// store that keeps the rows of a table. A row is kept with the others in one
// piece of memory, or as a text of its own, as a test may build it. Either
// way its room is held in the text store as a text of its bytes would hold
// it, for as long as the table lives.
class RowTable {
 public:
  static constexpr int kSlots = 2001;

  // The rows' room is held in the store.
  explicit RowTable(TextStore& store) : store_(store) {}
  RowTable(const RowTable&) = delete;
  RowTable& operator=(const RowTable&) = delete;
  ~RowTable();

  // The slot's text, for a row built one statement at a time, as the tests
  // build one to hold the row pipeline to. It is made
  // when first reached (with some after it), so a short table touches no
  // more memory than its rows need, and it never moves.
  Text& operator[](Int16 index);
  // The row in the slot, however it was stored; empty for a slot not used.
  std::string_view bytes(Int16 index) const {
    const std::size_t slot = checked_slot(index);
    if (slot < slots_made_ && kept_[slot].kept()) {
      return {piece_.get() + kept_[slot].offset, kept_[slot].length};
    }
    return slot < texts_.size() ? texts_[slot].bytes() : std::string_view();
  }
  // Place for a row of that length in a slot not yet used, into which the
  // caller writes it at once: its room is taken first (no_room when the
  // store has none, with nothing changed). The line end follows it in the
  // piece, as it is written, and takes no room.
  [[gnu::always_inline]] inline char* place(Int16 index, std::size_t length);

  // Where the next row kept lies, with the bytes it may take there: a row
  // written there before it is placed is placed where it stands.
  [[gnu::always_inline]] std::span<char> next_place() {
    const std::size_t left = kPieceSize - piece_used_ - line_end_size_;
    return {piece() + piece_used_,
            std::min(left, static_cast<std::size_t>(Text::kMaxLength))};
  }

  // The line end written after each row kept in the piece: the document's,
  // so that rows kept one after another go out as they lie. None until
  // told.
  void end_rows_with(std::string_view line_end);
  std::string_view line_end() const { return {line_end_, line_end_size_}; }
  // The end of the run of rows from first (not past end) that are kept in
  // the piece one right after another; first itself when that row is not
  // kept there.
  Int16 kept_run_end(Int16 first, Int16 end) const;
  // The rows of such a run, each with its line end, as they lie.
  std::string_view kept_lines(Int16 first, Int16 end) const;

 private:
  // Where a row kept in the shared piece lies: the piece is no larger than
  // the store, and a row no longer than a text, so both fit in 16 bits.
  struct Kept {
    std::uint16_t offset;
    std::uint16_t length;
    bool kept() const { return length != kNotKept; }
  };
  static constexpr std::uint16_t kNotKept = 0xFFFF;

  // The slot of the index; bad_index for one outside the table.
  static std::size_t checked_slot(Int16 index) {
    if (index.value() < 0 || index.value() >= kSlots) fail_for_index();
    return static_cast<std::size_t>(index.value());
  }
  [[noreturn]] static void fail_for_index();
  [[noreturn]] static void fail_for_room();
  // Slots for rows kept, up to that one and some after it.
  void make_slots(std::size_t slot);
  // The piece, made when first needed.
  [[gnu::always_inline]] char* piece() {
    if (!piece_) [[unlikely]] {
      make_piece();
    }
    return piece_.get();
  }
  void make_piece();

  TextStore& store_;
  std::vector<Text> texts_;
  // The slots of rows kept, made some at a time as they are reached; a slot
  // not kept has kNotKept in both halves, so a fill of 0xFF bytes makes it.
  std::unique_ptr<Kept[]> kept_;
  std::size_t slots_made_ = 0;
  // The longest line end a document has: CR LF.
  static constexpr std::size_t kLongestLineEnd = 2;
  // Every row kept holds more room than its length, so the whole store's
  // room is more than all of them can need: the piece is made once, and a
  // row that would not fit could not have its room either. Each slot's line
  // end comes on top.
  static constexpr std::size_t kPieceSize =
      static_cast<std::size_t>(TextStore::kCapacity) + kSlots * kLongestLineEnd;

  // The rows kept whole, one after another, each with its line end.
  std::unique_ptr<char[]> piece_;
  std::size_t piece_used_ = 0;
  // How many slots from the first are kept in the piece one after another,
  // and where in the piece their run ends.
  std::size_t leading_run_ = 0;
  std::size_t leading_end_ = 0;
  char line_end_[kLongestLineEnd] = {};
  std::size_t line_end_size_ = 0;
};

// A row is placed for each row of most tables, so it is made where it is
// called.
char* RowTable::place(Int16 index, std::size_t length) {
  const std::size_t slot = checked_slot(index);
  char* const out = piece() + piece_used_;
  if (length > static_cast<std::size_t>(Text::kMaxLength) ||
      length + line_end_size_ > kPieceSize - piece_used_) [[unlikely]] {
    fail_for_room();
  }
  if (slot >= slots_made_) [[unlikely]] {
    make_slots(slot);
  }
  // A slot is placed once, and never one a row built as a text holds.
  assert(!kept_[slot].kept());
  assert(slot >= texts_.size() || texts_[slot].empty());
  store_.take(TextStore::room_for_text(length));
  kept_[slot] = {static_cast<std::uint16_t>(piece_used_),
                 static_cast<std::uint16_t>(length)};
  // Rows are placed in their order: the run from the first row goes on
  // while no slot is left to a row built as a text.
  if (slot == leading_run_ && (slot == 0 || piece_used_ == leading_end_)) {
    ++leading_run_;
    leading_end_ = piece_used_ + length + line_end_size_;
  }
  // Both bytes, whatever the line end's length: the piece has room for
  // them, and the next row is written over a byte not used.
  std::memcpy(out + length, line_end_, kLongestLineEnd);
  piece_used_ += length + line_end_size_;
  return out;
}

struct ConversionState {
  explicit ConversionState(Run& of_run) : run(of_run) {}
  ConversionState(const ConversionState&) = delete;
  ConversionState& operator=(const ConversionState&) = delete;

  // The character set of the table and of the command line.
  const CharacterSet& characters() const { return *character_set; }
  // How many rows the table has, wherever they are.
  std::size_t rows_read() const {
    return streamed ? streamed->count()
                    : static_cast<std::size_t>(row_count.value());
  }

  // The run the conversion is part of, whose services it uses and whose
  // store its texts take their room from.
  Run& run;
  const CharacterSet* character_set = &run.characters();
  // How lines are cut into cells, how a cell's bytes are written, how the
  // columns are aligned and the rules around the table: the options' choice.
  const CellSyntax* syntax = &blank_separated();
  const CellEscaping* escaping = &unescaped_cells();
  ColumnAlignment alignment;
  const TableFrame* frame = &kRuledFrame;
  // Where the table's lines come from.
  const LineSource* input = &named_file_lines();
  Text version_text{run.texts()};
  // The command tail, then the current input line and the part of it not
  // yet split into cells.
  Text line_text{run.texts()};
  // The input file's name in the spelling it was typed in, for a directory
  // that cannot be listed; kept outside the text store, as no statement
  // works on it.
  std::string typed_name;
  Int16 row_count = 0;
  // Columns minus one, fixed by the first row of two or more cells.
  Int16 reference_separators = 0;
  Int16 row_separators = 0;
  Text cell_text{run.texts()};
  RowTable rows{run.texts()};
  // The rows of a table of any size, which go out as they come, in place
  // of the row table; none where the table is kept in the text store.
  std::unique_ptr<StreamedRows> streamed;
  // What the rules did to rows, told after the document.
  TableNotices notices;
  // Whether a table that got any notice ends the run as a failed one.
  bool strict = false;
};

}  // namespace kolmaker::convert
