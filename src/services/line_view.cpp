/*
 * Turns byte positions in the edited line into rows and columns, and types the characters that
 * bring the display up to date. Each new line is compared with shown_, the text last typed, while
 * layout() wraps as the display does so that both agree on where a character stands. Places are
 * relative to start_row_, so typing must be followed by follow_scrolling() before the next
 * go_to().
 */
#include "services/line_view.h"

#include "services/line_editor.h"

namespace kolmaker {
namespace {

constexpr int kColumns = DisplayState::kColumns;

}  // namespace

LineView::LineView(DisplayState& display)
    : display_(display),
      start_row_(display.cursor_row()),
      start_column_(display.cursor_column()),
      scrolls_seen_(display.scrolls()) {}

LineView::Place LineView::layout(const std::string& line, int start_column,
                                 int position, bool drawn) const {
  const CharacterSet& set = display_.characters();
  Place place{0, start_column};
  for (int at = 0; at < static_cast<int>(line.size());) {
    // Stopping before the wrap test leaves the column just past the row when it is full; typing
    // from there wraps by itself.
    if (at >= position && !drawn) return place;
    const int end = character_end(line, at, set);
    const int width = columns_between(line, at, end, set);
    // As the display does it: a character that does not fit the row starts
    // the next one.
    if (place.column + width - 1 > kColumns) {
      ++place.row;
      place.column = 1;
    }
    if (at >= position) return place;
    place.column += width;
    at = end;
  }
  return place;
}

// The end of a full row and the start of the next count alike: row 0, column 81 and row 1, column
// 1 both give 80.
int LineView::cells_to(Place place) {
  return place.row * kColumns + place.column - 1;
}

// If the display has scrolled twice since last seen, the line's first row is now two rows higher.
void LineView::follow_scrolling() {
  start_row_ -= display_.scrolls() - scrolls_seen_;
  scrolls_seen_ = display_.scrolls();
}

void LineView::go_to(const std::string& line, int position, bool drawn) {
  const Place place = layout(line, start_column_, position, drawn);
  display_.place_cursor(start_row_ + place.row, place.column);
}

void LineView::write(const std::string& line, int from, int to) {
  for (int at = from; at < to;) {
    const int end = character_end(line, at, display_.characters());
    display_.type(std::string_view(line).substr(
        static_cast<std::size_t>(at), static_cast<std::size_t>(end - at)));
    at = end;
  }
  follow_scrolling();
}

void LineView::show(const std::string& line, int cursor) {
  if (line == shown_) {
    if (cursor > cursor_) {
      go_to(line, cursor_, false);
      write(line, cursor_, cursor);
    }
  } else {
    // The first character that differs; before it both lines have the same
    // characters.
    int first = 0;
    while (first < static_cast<int>(line.size()) &&
           first < static_cast<int>(shown_.size())) {
      const int end = character_end(line, first, display_.characters());
      const auto width = static_cast<std::size_t>(end - first);
      // Equal bytes are not enough: a combining mark added after the character moves its end, and
      // it must be typed again with its mark.
      if (line.compare(static_cast<std::size_t>(first), width, shown_,
                       static_cast<std::size_t>(first), width) != 0 ||
          character_end(shown_, first, display_.characters()) != end) {
        break;
      }
      first = end;
    }
    // Measured while shown_ still holds the old text. With 12 cells before and 9 now, three blanks
    // are typed below.
    const int old_end = cells_to(
        layout(shown_, start_column_, static_cast<int>(shown_.size()), false));
    go_to(line, first, false);
    write(line, first, static_cast<int>(line.size()));
    const int new_end = cells_to(
        layout(line, start_column_, static_cast<int>(line.size()), false));
    for (int i = new_end; i < old_end; ++i) display_.type(" ");
    follow_scrolling();
    shown_ = line;
  }
  cursor_ = cursor;
  go_to(shown_, cursor_, true);
  display_.show_cursor();
}

void LineView::redraw(const std::string& line, int cursor) {
  start_row_ = display_.cursor_row();
  start_column_ = display_.cursor_column();
  scrolls_seen_ = display_.scrolls();
  // With nothing counted as shown, show() types the whole line from the new start.
  shown_.clear();
  cursor_ = 0;
  show(line, cursor);
}

void LineView::finish() {
  go_to(shown_, static_cast<int>(shown_.size()), false);
  display_.line_end();
  display_.show_cursor();
}

}  // namespace kolmaker
