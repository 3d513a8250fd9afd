#include "convert/row_pipeline.h"

#include <cassert>

#include "services/text_store.h"

namespace kolmaker::convert {
RowPipeline::RowPipeline(const ConversionState& state)
    : set_(state.characters()),
      syntax_(*state.syntax),
      escaping_(*state.escaping),
      rules_(state.syntax->rules(*state.escaping)),
      drops_empty_cells_(state.syntax->drops_empty_cells_beyond_columns()),
      cell_by_cell_(state.syntax->takes_room_cell_by_cell() &&
                    state.escaping->keeps_bytes()),
      plain_writer_(rules_, set_, escaping_),
      plain_separator_(plain_writer_.writes() && !state.alignment.sees_cells()
                           ? state.syntax->plain_separator()
                           : '\0'),
      end_(*state.frame),
      sees_plain_(state.characters().ascii_stands_alone() &&
                  state.syntax->plain_separator() != '\0') {}

std::span<const Cell> RowPipeline::cut(std::string_view line) {
  std::span<const Cell> cells;
  const std::size_t plain = line.size() < kPlainLine && !cut_whole_way_
                                ? split_plain(line, syntax_.plain_separator(),
                                              rules_, set_, plain_cells_.data())
                                : 0;
  cut_plain_ = plain > 0;
  if (plain > 0) {
    cells = std::span(plain_cells_).first(plain);
  } else {
    cut_cells_.clear();
    syntax_.split(line, set_, rules_, cut_cells_);
    cells = cut_cells_.cells();
  }
  if (drops_empty_cells_ && reference_ > 0) {
    std::size_t kept = cells.size();
    const auto columns = static_cast<std::size_t>(reference_) + 1;
    while (kept > columns && cells[kept - 1].size() == 0) --kept;
    cells = cells.first(kept);
  }
  return cells;
}

void RowPipeline::plan_from_cells(std::string_view line) {
  cut_ = cut(line);
  cells_ = escaping_.apply(cut_, set_, escaped_cells_);
  plan_ = plan_row(cells_, reference_, end_);
  length_ = plan_.length;
}

namespace {

// Shows the cells of a plain line to the alignment as they are cut, each
// as the cell rules make it, where its column can still change its letter;
// counts them, and the empty ones at the row's end.
class CellsShown : public PlainCellStart {
 public:
  CellsShown(const CellRules& rules, const CharacterSet& set,
             ColumnAlignment& alignment)
      : rules_(rules), set_(set), alignment_(alignment) {}

  void end(const char* end, std::size_t) {
    const std::string_view bytes = cell_bytes(end);
    empty_at_end_ = bytes.empty() ? empty_at_end_ + 1 : 0;
    if (alignment_.looks_at(count_)) {
      // A minus the rules make the math minus is a sign to the alignment
      // as typed; only a tilde the rules make the empty cell is judged as
      // the rules make it.
      const bool ruled = !bytes.empty() && bytes.front() == '~';
      const Cell cell = !ruled     ? Cell{{}, bytes}
                        : quoted() ? rules_.quoted(bytes)
                                   : rules_.unquoted(bytes);
      alignment_.cell(count_, cell, set_);
    }
    ++count_;
  }

  std::size_t count() const { return count_; }
  std::size_t empty_at_end() const { return empty_at_end_; }

 private:
  const CellRules& rules_;
  const CharacterSet& set_;
  ColumnAlignment& alignment_;
  std::size_t count_ = 0;
  std::size_t empty_at_end_ = 0;
};

}  // namespace

void RowPipeline::see_at(std::string_view line, int reference,
                         ColumnAlignment& alignment, bool below_first) {
  reference_ = reference;
  written_ = false;
  cut_whole_way_ = false;
  if (sees_plain_) {
    CellsShown shown(rules_, set_, alignment);
    LineBytes bytes;
    if (cut_plain_line<true>(line, syntax_.plain_separator(), bytes, shown)) {
      // The empty cells beyond the columns, where the syntax drops them,
      // are no cells of the row; as empty cells they changed no letter.
      std::size_t cells = shown.count();
      std::size_t empty = shown.empty_at_end();
      const auto columns = static_cast<std::size_t>(reference_) + 1;
      while (drops_empty_cells_ && reference_ > 0 && cells > columns &&
             empty > 0) {
        --cells;
        --empty;
      }
      plan_.shape = shape_row(static_cast<int>(cells) - 1, reference_);
      alignment.row_done(below_first && !plan_.shape.too_many);
      cut_plain_ = true;
      shown_ = true;
      return;
    }
    alignment.drop_row();
  }
  cut_ = cut(line);
  plan_.shape = shape_row(static_cast<int>(cut_.size()) - 1, reference_);
  shown_ = false;
}

void RowPipeline::store_planned(ConversionState& state) {
  place(state);
  const Cell& last = last_cell();
  assign_text(state.cell_text, last.front, last.rest);
  state.line_text.release();
  state.row_count += 1;
}

void RowPipeline::store_line(ConversionState& state) {
  const std::string_view line = state.line_text.bytes();
  const bool table_full = state.row_count >= RowTable::kSlots;
  if (!table_full) {
    plan(state, line);
    if (ample_room(line.size(), length_) <= state.run.texts().free_room()) {
      store_planned(state);
      return;
    }
  }
  store_near_limit(state, table_full);
}

void RowPipeline::store_near_limit(ConversionState& state, bool table_full) {
  const std::string_view line = state.line_text.bytes();
  if (!cell_by_cell_) {
    // A full table fails as the row is placed, with bad_index; the row's
    // room, and then its last cell's, may not be there.
    if (table_full) plan(state, line);
    store_planned(state);
    return;
  }
  const int free_after = check_room_cell_by_cell(
      state.run,
      {line, set_, state.cell_text.bytes().size(),
       state.reference_separators.value(), table_full, *state.frame},
      state.run.texts().free_room());
  // The row finds its room. It is stored in the order its statements leave
  // the store, the line and the cell before it given back first, from a
  // copy of the line outside the store.
  line_copy_.assign(line);
  plan(state, line_copy_);
  state.line_text.release();
  state.cell_text.release();
  place(state);
  const Cell& last = last_cell();
  assign_text(state.cell_text, last.front, last.rest);
  state.row_count += 1;
  assert(state.run.texts().free_room() == free_after);
  static_cast<void>(free_after);
}

}  // namespace kolmaker::convert
