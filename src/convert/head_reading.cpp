#include "convert/head_reading.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "convert/row_pipeline.h"
#include "convert/table_notices.h"
#include "services/break_keys.h"
#include "services/input_file.h"
#include "services/run.h"
#include "services/text_store.h"

namespace kolmaker::convert {
namespace {

// What a reading of rows has seen of them.
struct Seen {
  int reference = 0;
  std::size_t rows = 0;
  // The table ended before goes_on said to stop.
  bool table_ended = false;
};

// Shows the alignment the cells of each row read from lines, as the rows
// will be written, for as long as goes_on() says before each row.
template <typename GoesOn>
void see_rows(WholeLines& lines, RowPipeline& rows, ColumnAlignment& alignment,
              Seen& seen, GoesOn goes_on) {
  std::string_view line;
  while (goes_on()) {
    if (!lines.next_row(line)) {
      seen.table_ended = true;
      return;
    }
    const bool below_first = seen.rows > 0;
    with_quoted_lines(rows, lines, line, [&](std::string_view cut) {
      rows.see_at(cut, seen.reference, alignment, below_first);
    });
    if (!rows.shown()) rows.show_cells(alignment, below_first);
    seen.reference = rows.reference();
    ++seen.rows;
  }
}

// A part is read on a thread of its own only where it holds at least one
// block of the file's reads, so that starting the thread costs little
// beside it, and it holds at most kMostPart, so that the break key has its
// turn after each round of parts. No more parts are read at once than
// kMostReaders: beyond them a reading waits for the disk and the memory.
constexpr std::uint64_t kLeastPart = 64 * 1024;
constexpr std::uint64_t kMostPart = 4 * 1024 * 1024;
constexpr std::uint64_t kMostReaders = 8;

// What the reading of a part of a table file saw, from a line's start: the
// cells, and where the rows seen end, which is where the next row's first
// line starts.
struct PartSeen {
  ColumnAlignment alignment;
  std::uint64_t end = 0;
  bool table_ended = false;
  // Why the part could not be read beside the others.
  std::exception_ptr failure;
};

// Reads the rows whose first lines start from where the part of the file
// starts up to `stop`, below the table's first row, with the columns fixed,
// and each row's quoted cells read on as far as they run. Touches nothing of
// the run.
PartSeen see_part(ConversionState& state, InputFile& file, std::uint64_t stop,
                  int reference, const ColumnAlignment& alignment) {
  PartSeen part{alignment, 0, false, nullptr};
  TableNotices unseen;
  WholeLines lines(state, file, unseen);
  RowPipeline rows(state);
  Seen seen{reference, 1};
  see_rows(lines, rows, part.alignment, seen, [&] {
    // A row given back is read from the lines held, not at the offset.
    return lines.holds_lines() || file.offset() < stop;
  });
  part.end = file.offset();
  part.table_ended = seen.table_ended;
  return part;
}

// Where each part of the rest of the file starts, from the file's offset:
// rounds of as many parts as there are readers, each part at least
// kLeastPart and at most about kMostPart long, and each but the first at
// the start of a line near its share of the rest. Fewer than two where the
// file is not read in parts: it is short, the machine has one processor, or
// its lines are too long to find where they start.
std::vector<std::uint64_t> part_starts(const InputFile& file,
                                       std::uint64_t readers) {
  const std::optional<std::uint64_t> length = file.length();
  const std::uint64_t from = file.offset();
  if (readers < 2 || !length || *length <= from) return {};
  const std::uint64_t rest = *length - from;
  const std::uint64_t round = readers * kMostPart;
  const std::uint64_t parts =
      std::min((rest + round - 1) / round * readers, rest / kLeastPart);
  if (parts < 2) return {};
  std::vector<std::uint64_t> starts{from};
  for (std::uint64_t k = 1; k < parts; ++k) {
    // The line's start lies within the part's first block, before the next
    // part's share begins.
    const std::optional<std::uint64_t> start =
        file.after_line_feed(from + rest / parts * k, kLeastPart / 2);
    if (!start) return {};
    starts.push_back(*start);
  }
  return starts;
}

// Sees the rest of the table in parts read side by side, as a reading from
// where the lines stand would see it; false, with nothing read, where the
// table is not to be read in parts.
//
// Each part but the first starts after a line feed, as if a row started
// there. It did where the part before ended there; else the line feed was
// inside a row's quoted cell, and the part is read once more, from where
// the part before ended. A part that could not be read beside the others
// is read once more too, here, where a failure is the run's. The parts are
// read a round of as many as there are readers at a time, and the break
// key has its turn after each round.
bool see_rest_in_parts(ConversionState& state, const WholeLines& lines,
                       int reference, ColumnAlignment& alignment) {
  const InputFile* const whole = lines.file();
  if (whole == nullptr || lines.holds_lines()) return false;
  const std::uint64_t readers = std::min<std::uint64_t>(
      state.run.os().process().processors(), kMostReaders);
  std::vector<std::uint64_t> starts = part_starts(*whole, readers);
  if (starts.size() < 2) return false;
  const std::size_t parts = starts.size();
  starts.push_back(std::numeric_limits<std::uint64_t>::max());
  // The records of the parts' files have a store of their own: the run's
  // is not for a reading beside the run.
  TextStore store;
  std::uint64_t at = starts.front();
  for (std::size_t first = 0; first < parts; first += readers) {
    const std::size_t round = std::min<std::size_t>(readers, parts - first);
    // The files, and their buffers, are made before any part is read: the
    // memory they take is the same however the readings overlap.
    std::vector<std::unique_ptr<InputFile>> files;
    for (std::size_t k = first; k < first + round; ++k) {
      files.push_back(whole->part_from(starts[k], store));
    }
    std::vector<PartSeen> seen(round);
    state.run.os().process().side_by_side(round, [&](std::size_t i) {
      try {
        seen[i] = see_part(state, *files[i], starts[first + i + 1], reference,
                           alignment);
      } catch (...) {
        seen[i].failure = std::current_exception();
      }
    });
    files.clear();
    state.run.keys().check_statement();
    for (std::size_t i = 0; i < round; ++i) {
      const std::size_t k = first + i;
      if (seen[i].failure || starts[k] != at) {
        const std::unique_ptr<InputFile> file = whole->part_from(at, store);
        seen[i] = see_part(state, *file, starts[k + 1], reference, alignment);
      }
      alignment.take_in(seen[i].alignment);
      if (seen[i].table_ended) return true;
      at = seen[i].end;
    }
  }
  return true;
}

}  // namespace

Head find_head(ConversionState& state, WholeLines& lines) {
  // Nothing of this reading is told.
  TableNotices unseen;
  lines.count_in(unseen);
  const LinesReported counted(state.run, unseen);
  RowPipeline rows(state);
  ColumnAlignment& alignment = state.alignment;
  Seen seen;
  const auto keys_checked = [&] {
    if (seen.rows > 0) state.run.keys().check_statement();
    return true;
  };
  see_rows(lines, rows, alignment, seen,
           [&] { return keys_checked() && seen.reference == 0; });
  if (!seen.table_ended && alignment.sees_cells() &&
      !see_rest_in_parts(state, lines, seen.reference, alignment)) {
    see_rows(lines, rows, alignment, seen, keys_checked);
  }
  return {seen.reference, seen.rows};
}

}  // namespace kolmaker::convert
