#include "convert/row_room.h"

#include <cassert>
#include <initializer_list>
#include <string>

#include "convert/cell_syntax.h"
#include "convert/cell_tokenizer.h"
#include "convert/row_shaper.h"
#include "convert/row_writer.h"
#include "convert/statement.h"
#include "services/failure.h"
#include "services/text.h"
#include "services/text_store.h"

namespace kolmaker::convert {
namespace {

using namespace statements;

int room_of(std::size_t length) { return TextStore::room_for_text(length); }

// The store's free room as the statements take and give back the room of
// their texts. A text never grows past what two copies of it leave free, so
// the store runs out before any text could outgrow its longest length.
class FreeRoom {
 public:
  explicit FreeRoom(int free) : free_(free) {}

  int free() const { return free_; }

  void take_room(int room) {
    if (room > free_) throw RunTimeError(Failure::no_room);
    free_ -= room;
  }
  void give_room(int room) { free_ += room; }
  void take(std::size_t length) { take_room(room_of(length)); }
  void give(std::size_t length) { give_room(room_of(length)); }
  void hold_briefly(int room) {
    take_room(room);
    give_room(room);
  }

  // A variable of that length becomes one of the new: the result is placed
  // before the old text goes.
  void replace(std::size_t old_length, std::size_t new_length) {
    take(new_length);
    give(old_length);
  }
  // The parts appended one join after another, each result placed while
  // the one before it still holds its room; the new length.
  std::size_t append(std::size_t length,
                     std::initializer_list<std::size_t> parts) {
    std::size_t joined = length;
    bool held = false;
    for (const std::size_t part : parts) {
      const std::size_t before = joined;
      joined += part;
      take(joined);
      if (held) give(before);
      held = true;
    }
    give(length);
    return joined;
  }
  // The line's first byte made the front: the line without it, then the
  // front joined to that.
  std::size_t replace_first_byte(std::size_t length, std::size_t front) {
    const std::size_t rest = length - 1;
    take(rest);
    take(front + rest);
    give(rest);
    give(length);
    return front + rest;
  }
  // What follows a cell, taken from the line and trimmed at its end and
  // then at its start, becomes the line.
  std::size_t cut_and_trim(std::size_t length, const CellCut& cut) {
    take(cut.rest);
    take(cut.right);
    give(cut.rest);
    take(cut.left);
    give(cut.right);
    give(length);
    return cut.left;
  }
  // The column count's image (a blank, then the digits) and the digits
  // alone are made while the row joined with the text before it is held.
  std::size_t append_count(std::size_t length, std::size_t before, int count,
                           std::size_t after) {
    const std::size_t digits = std::to_string(count).size();
    take(length + before);
    take(digits + 1);
    take(digits);
    give(digits + 1);
    take(length + before + digits);
    give(length + before);
    give(digits);
    take(length + before + digits + after);
    give(length + before + digits);
    give(length);
    return length + before + digits + after;
  }

 private:
  int free_;
};

}  // namespace

int check_room_cell_by_cell(Run& run, const RowOfLine& row, int free_room) {
  const auto mark = [&run](Phase phase, std::uint16_t number) {
    statement(run, phase, number);
  };
  FreeRoom free(free_room);
  const int byte_room = room_of(1);

  // Every tab becomes one blank, each looked for by the tab's own text: the
  // room is the same for each, and the line keeps its length.
  std::string copy;
  const std::string_view line = untabbed(row.line, copy);
  mark(Phase::reading, kFindTab);
  free.hold_briefly(byte_room);

  mark(Phase::reading, kTrimLine);
  const std::size_t blanks = leading_blanks(line, row.set);
  const std::string_view left = line.substr(blanks);
  free.replace(line.size(), left.size());
  const std::string_view cleaned =
      left.substr(0, without_trailing_blanks(left, row.set));
  free.replace(left.size(), cleaned.size());

  // Only cells written as typed take their room cell by cell, by the
  // table's own rules.
  CellSplitter splitter(cleaned, row.set, kTypedRules);
  [[maybe_unused]] std::size_t line_length = cleaned.size();
  std::size_t cell = row.kept_cell;
  std::size_t length = 0;
  int separators = 0;
  for (bool more = true; more;) {
    mark(Phase::reading, kNextCell);
    Cell taken;
    more = splitter.take(taken);
    const CellCut& cut = splitter.cut();
    assert(cut.line == line_length + 1);
    mark(Phase::cells, kCellStart);
    mark(Phase::cells, kAddBlank);
    free.replace(cut.line - 1, cut.line);
    // The line's first byte and the quote, made to be compared.
    mark(Phase::cells, kTestQuote);
    free.hold_briefly(2 * byte_room);
    if (cut.kind == CellCut::Kind::quoted ||
        cut.kind == CellCut::Kind::open_quote) {
      mark(Phase::cells, kFindQuote);
      free.hold_briefly(byte_room);
      mark(Phase::cells, kTakeQuoted);
      free.replace(cell, cut.cell);
      cell = cut.cell;
      line_length = free.cut_and_trim(cut.line, cut);
    } else {
      mark(Phase::cells, kFindBlank);
      // The first byte is kept as a text of its own until the cell is done.
      mark(Phase::cells, kKeepFirstByte);
      free.take_room(byte_room);
      mark(Phase::cells, kRuleFirstByte);
      std::size_t ruled = cut.line;
      if (cut.kind == CellCut::Kind::minus) {
        ruled = free.replace_first_byte(cut.line, kMathMinus.size());
      } else if (cut.kind == CellCut::Kind::tilde) {
        ruled = free.replace_first_byte(cut.line, kEmptyCellFront.size());
      }
      mark(Phase::cells, kTakeCell);
      free.replace(cell, cut.cell);
      cell = cut.cell;
      mark(Phase::cells, kCutCell);
      line_length = free.cut_and_trim(ruled, cut);
      free.give_room(byte_room);
    }
    mark(Phase::cells, kTestRest);
    if (!more) break;
    mark(Phase::rows, kAddCell);
    if (row.table_full) throw RunTimeError(Failure::bad_index);
    length = free.append(length, {1, cell, 2});
    mark(Phase::rows, kCellAdded);
    ++separators;
  }
  mark(Phase::rows, kAddLastCell);
  if (row.table_full) throw RunTimeError(Failure::bad_index);
  length = free.append(length, {1, cell});

  mark(Phase::rows, kFinishRow);
  mark(Phase::rows, kCompareColumns);
  int reference = row.reference_separators;
  const RowShape shape = shape_row(separators, reference);
  if (shape.too_many) {
    mark(Phase::rows, kMarkRow);
    free.replace(length, length + kTooManyColumns.size());
    length += kTooManyColumns.size();
  } else if (shape.fillers > 0) {
    mark(Phase::rows, kFillRow);
    for (int filler = 0; filler < shape.fillers; ++filler) {
      mark(Phase::rows, kAddFiller);
      length = free.append(length, {kFiller.size()});
    }
  }
  mark(Phase::rows, kEndRow);
  length = free.append(length, {kRowEnd.size()});
  mark(Phase::rows, kAddRule);
  if (!row.frame.row_rule.empty()) {
    length = free.append_count(length, row.frame.row_rule.size(), reference + 1,
                               kRowRuleEnd.size());
  }
  mark(Phase::rows, kRowDone);
  // The line was cut down to nothing, a cell at a time.
  assert(line_length == 0);
  return free.free();
}

}  // namespace kolmaker::convert
