#include "services/display.h"

#include <algorithm>

namespace kolmaker {
namespace {
// The cursor rests here, one past the last column, when a row is full; the wrap waits for the next
// character.
constexpr int kWrapColumn = DisplayState::kColumns + 1;
constexpr int kTabStop = 8;
// The control bytes a console acts on when standard output shows them.
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kTab = 0x09;
}  // namespace

// row_ and cells_ are built from rows_, so the class has to declare rows_ before them.
DisplayState::DisplayState(int rows, int cursor_row, int cursor_column,
                           DisplaySink* sink, const CharacterSet& set)
    : rows_(std::max(rows, 2)),
      row_(std::clamp(cursor_row, 1, rows_)),
      column_(std::clamp(cursor_column, 1, kWrapColumn)),
      cells_(static_cast<std::size_t>(rows_)),
      sink_(sink),
      set_(set),
      bytes_(set) {}

// A row's vector is sized only once, so a reference from one call stays good through later calls
// for the same row.
DisplayCell& DisplayState::at(int row, int column) {
  std::vector<DisplayCell>& cells = cells_[static_cast<std::size_t>(row - 1)];
  // A row is made when something is first put in it.
  if (cells.empty()) cells.resize(static_cast<std::size_t>(kColumns));
  return cells[static_cast<std::size_t>(column - 1)];
}

const DisplayCell& DisplayState::cell(int row, int column) const {
  // One shared blank stands for the cells of rows not yet made, so reading makes none.
  static const DisplayCell kEmpty;
  const std::vector<DisplayCell>& cells =
      cells_[static_cast<std::size_t>(row - 1)];
  return cells.empty() ? kEmpty : cells[static_cast<std::size_t>(column - 1)];
}

void DisplayState::follow_terminal(int row, int column) {
  bytes_.drop();
  for (std::vector<DisplayCell>& cells : cells_) cells.clear();
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, kWrapColumn);
  if (sink_ != nullptr) sink_->terminal_moved(row_, column_);
  // Left on the bottom row, below the window: the window scrolls, so that
  // what is shown next has a row of its own in it.
  if (row_ > window_rows()) line_end();
}

std::string DisplayState::row_text(int row) const {
  std::string out;
  for (int column = 1; column <= kColumns; ++column) {
    const DisplayCell& c = cell(row, column);
    // A wide character's bytes are all in its first cell.
    if (c.second_half) continue;
    out += c.character.empty() ? std::string(" ") : c.character;
  }
  return out;
}

void DisplayState::print(std::string_view text, bool with_line_end) {
  // A full row is ended even when the text is empty. Control bytes in the text are not acted on
  // here, unlike in write_console.
  if (column_ == kWrapColumn) line_end();
  for (char c : text) take_byte(static_cast<unsigned char>(c));
  // A double-byte character is never joined across two prints.
  finish_held_byte();
  if (with_line_end) line_end();
  show_cursor();
}

bool DisplayState::console_control(unsigned char byte) {
  switch (byte) {
    case kCarriageReturn:
      finish_held_byte();
      column_ = 1;
      return true;
    case kLineFeed:
      finish_held_byte();
      line_end();
      return true;
    case kBell:
      finish_held_byte();
      if (sink_ != nullptr) sink_->beep();
      return true;
    case kTab: {
      finish_held_byte();
      const int blanks =
          kTabStop - (std::min(column_, kColumns) - 1) % kTabStop;
      for (int i = 0; i < blanks; ++i) put_character(" ", 1, Spelling::run_set);
      return true;
    }
    default:
      return false;
  }
}

void DisplayState::write_console(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!console_control(b)) take_byte(b);
  }
  finish_held_byte();
  show_cursor();
}

void DisplayState::put_message_character(std::string_view character,
                                         bool console) {
  if (console && character.size() == 1 &&
      console_control(static_cast<unsigned char>(character[0]))) {
    return;
  }
  char in_set[8];
  const std::size_t length = set_.from_utf8_into(character, in_set);
  const std::string_view shown(in_set, length);
  if (shown != "?" || character == "?") {
    for (const char c : shown) take_byte(static_cast<unsigned char>(c));
    finish_held_byte();
    return;
  }
  // The set lacks it: the character stays UTF-8, with the columns it takes
  // there; a mark of its own stands alone, as the character before it is
  // the set's.
  put_character(character, std::max(utf8().columns(character), 1),
                Spelling::utf8);
}

void DisplayState::print_message(std::string_view text, bool with_line_end) {
  if (column_ == kWrapColumn) line_end();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8().length_at(text, i);
    put_message_character(text.substr(i, n), false);
    i += n;
  }
  if (with_line_end) line_end();
  show_cursor();
}

void DisplayState::write_console_message(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8().length_at(text, i);
    put_message_character(text.substr(i, n), true);
    i += n;
  }
  show_cursor();
}

void DisplayState::take_byte(unsigned char b) {
  bytes_.take(b, [this](std::string_view c) { put_text_character(c); });
}

void DisplayState::finish_held_byte() {
  bytes_.cut_short([this](std::string_view c) { put_text_character(c); });
}

void DisplayState::put_text_character(std::string_view character) {
  const int width = set_.columns(character);
  if (width == 0 && join_previous(character)) return;
  // A mark with nothing before it on its row stands on its own.
  put_character(character, std::max(width, 1), Spelling::run_set);
}

bool DisplayState::join_previous(std::string_view mark) {
  int column = std::min(column_, kWrapColumn) - 1;
  if (column < 1) return false;
  if (at(row_, column).second_half) --column;
  DisplayCell& previous = at(row_, column);
  if (previous.character.empty()) return false;
  previous.character.append(mark);
  const int width =
      column < kColumns && at(row_, column + 1).second_half ? 2 : 1;
  if (sink_ != nullptr) {
    sink_->put(row_, column, previous.character, width, previous.colour,
               previous.spelling);
  }
  return true;
}

void DisplayState::clear_cell(int row, int column) {
  DisplayCell& c = at(row, column);
  c = DisplayCell{};
  c.colour = colour_;
  if (sink_ != nullptr)
    sink_->put(row, column, " ", 1, colour_, Spelling::run_set);
}

void DisplayState::put_character(std::string_view character, int width,
                                 Spelling spelling) {
  // A character that does not fit the row starts the next one; so a wide
  // character never straddles the edge.
  if (column_ + width - 1 > kColumns) line_end();
  // A wide character partly overwritten loses its other half.
  if (at(row_, column_).second_half) clear_cell(row_, column_ - 1);
  const int last = column_ + width - 1;
  if (last < kColumns && at(row_, last + 1).second_half) {
    clear_cell(row_, last + 1);
  }
  DisplayCell& first = at(row_, column_);
  first.character = std::string(character);
  first.colour = colour_;
  first.second_half = false;
  first.spelling = spelling;
  if (width == 2) {
    DisplayCell& second = at(row_, column_ + 1);
    second = DisplayCell{};
    second.colour = colour_;
    second.second_half = true;
  }
  if (sink_ != nullptr) {
    sink_->put(row_, column_, character, width, colour_, spelling);
  }
  column_ += width;
}

void DisplayState::line_end() {
  column_ = 1;
  if (row_ < window_rows()) {
    ++row_;
    return;
  }
  // On the window's bottom row, or below it on the display's last row, the
  // window scrolls: its top row is lost and a blank row comes in below.
  const auto bottom = cells_.begin() + window_rows();
  // Whole rows change places, so the old top row becomes the bottom one and is then blanked; rows
  // below the window stay put.
  std::rotate(cells_.begin(), cells_.begin() + 1, bottom);
  std::fill(bottom[-1].begin(), bottom[-1].end(), DisplayCell{});
  row_ = window_rows();
  ++scrolls_;
  if (sink_ != nullptr) sink_->scroll_window(window_rows());
}

void DisplayState::place_cursor(int row, int column) {
  row_ = std::clamp(row, 1, window_rows());
  column_ = std::clamp(column, 1, kWrapColumn);
}

void DisplayState::type(std::string_view character) {
  // The character's own columns: its marks take none.
  const std::size_t first = set_.length_at(character, 0);
  const int width = std::max(set_.columns(character.substr(0, first)), 1);
  if (width == 2 && column_ == kColumns) {
    put_character(" ", 1, Spelling::run_set);
  }
  put_character(character, width, Spelling::run_set);
}

void DisplayState::draw_on_bottom_row(int column, std::string_view text,
                                      int colour) {
  for (char c : text) {
    if (column > kColumns) break;
    DisplayCell& cell = at(rows_, column);
    cell = DisplayCell{};
    cell.character = std::string(1, c);
    cell.colour = colour;
    if (sink_ != nullptr) {
      sink_->put(rows_, column, cell.character, 1, colour, Spelling::run_set);
    }
    ++column;
  }
  bottom_row_used_ = true;
}

void DisplayState::clear_bottom_row() {
  for (int column = 1; column <= kColumns; ++column) {
    at(rows_, column) = DisplayCell{};
    if (sink_ != nullptr) {
      sink_->put(rows_, column, " ", 1, kStartColour, Spelling::run_set);
    }
  }
  bottom_row_used_ = false;
}

void DisplayState::show_cursor() {
  if (sink_ != nullptr) sink_->show_cursor(row_, column_);
}

}  // namespace kolmaker
