#include "services/plain_renderer.h"

#include <algorithm>

#include "services/display.h"

namespace kolmaker {
namespace {

constexpr int kColumns = DisplayState::kColumns;
// What takes the terminal's line to the start of the next one, scrolling
// when it is the last: a carriage return and a line feed, whatever the
// terminal's own settings make of a line feed.
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

PlainRenderer::PlainRenderer(platform::Terminal& terminal, int rows,
                             int start_row)
    : terminal_(terminal),
      rows_(std::max(rows, 2)),
      cells_(static_cast<std::size_t>(rows_ * kColumns)),
      row_(std::clamp(start_row, 1, rows_)) {}

PlainRenderer::Cell& PlainRenderer::cell(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

void PlainRenderer::write_cells(int from, int to) {
  int column = from;
  while (column < to) {
    const Cell& c = cell(row_, column);
    if (c.second_half) {
      ++column;
      continue;
    }
    pending_ += c.bytes.empty() ? std::string_view(" ") : c.bytes;
    column += c.width;
  }
  column_ = column;
}

void PlainRenderer::go_to_column(int column) {
  if (column == column_) return;
  // Forward, the cells passed over are written again; back, the line is
  // written again from its start.
  if (column > column_ && !cell(row_, column_).second_half) {
    write_cells(column_, column);
    return;
  }
  pending_ += '\r';
  write_cells(1, column);
}

void PlainRenderer::go_to_row(int row) {
  if (row == row_) return;
  pending_ += kLineEnd;
  row_ = row;
  int end = 1;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& c = cell(row, column);
    // The second half of a wide character holds no bytes of its own.
    if (!c.bytes.empty() && c.bytes != " ") {
      end = column + c.width;
    }
  }
  write_cells(1, end);
}

void PlainRenderer::put(int row, int column, std::string_view character,
                        int width, int, Spelling spelling) {
  const platform::Glyph glyph =
      shown_glyph(terminal_, character, width, spelling);
  Cell& first = cell(row, column);
  // The terminal's cursor must end where the display's does: a glyph of a
  // width the terminal does not tell cannot be shown, and a narrower one is
  // made up to the display's width with blanks.
  first.bytes =
      glyph.width < 0
          ? std::string(static_cast<std::size_t>(width), '?')
          : glyph.bytes +
                std::string(static_cast<std::size_t>(width - glyph.width), ' ');
  first.width = width;
  first.second_half = false;
  for (int i = 1; i < width; ++i) cell(row, column + i) = {"", 1, true};
  if (row != row_) return;
  go_to_column(column);
  pending_ += first.bytes;
  column_ = column + width;
}

void PlainRenderer::scroll_window(int window_rows) {
  // What the window's bottom row holds is shown before it scrolls away.
  go_to_row(window_rows);
  pending_ += kLineEnd;
  const auto row_cells = static_cast<std::ptrdiff_t>(kColumns);
  std::move(cells_.begin() + row_cells,
            cells_.begin() + row_cells * window_rows, cells_.begin());
  std::fill(cells_.begin() + row_cells * (window_rows - 1),
            cells_.begin() + row_cells * window_rows, Cell{});
  column_ = 1;
}

void PlainRenderer::beep() { pending_ += '\a'; }

void PlainRenderer::terminal_moved(int row, int) {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  row_ = std::clamp(row, 1, rows_);
  pending_ += '\r';
  column_ = 1;
}

void PlainRenderer::show_cursor(int row, int column) {
  go_to_row(row);
  go_to_column(column);
  flush();
}

void PlainRenderer::finish() { flush(); }

void PlainRenderer::flush() {
  if (pending_.empty()) return;
  terminal_.write(pending_);
  pending_.clear();
}

}  // namespace kolmaker
