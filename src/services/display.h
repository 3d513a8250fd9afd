// The display as a model: 80 columns, a window of every row but the bottom
// one that scrolls, a cursor whose column 81 means "row full, wrap at the next
// character", colours 0 to 31, and wide characters never split across rows.
// Characters are those of the run's character set; a combining mark joins
// the character before it. A DisplaySink shows what changes; tests read the
// model itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/character_set.h"

namespace kolmaker {

// What a character's bytes are in: the run's character set, or UTF-8 for a
// character of a message that the set lacks (a German "ü" where the run's
// text is Shift-JIS), which the terminal may still show.
enum class Spelling { run_set, utf8 };

// Receives every change of the display model, to show it on a real terminal.
class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  // A character written at row, column (both from 1), taking width columns.
  virtual void put(int row, int column, std::string_view character, int width,
                   int colour, Spelling spelling) = 0;
  // The window, rows 1 to window_rows, scrolled up by one row.
  virtual void scroll_window(int window_rows) = 0;
  virtual void beep() = 0;
  // The end of one change: the cursor is to be seen at row, column.
  virtual void show_cursor(int row, int column) = 0;
  // Someone else wrote to the terminal meanwhile: its cursor stands at row,
  // column, and nothing shown before can be counted on to be there.
  virtual void terminal_moved(int row, int column) = 0;
};

struct DisplayCell {
  // The bytes of the character that starts in this cell, with its combining
  // marks; empty for a blank cell and for the second column of a wide
  // character.
  std::string character;
  int colour = 7;
  bool second_half = false;
  Spelling spelling = Spelling::run_set;
};

class DisplayState {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kStartColour = 7;

  // rows: the whole display, bottom row included. The cursor starts where the
  // terminal's own cursor stands.
  DisplayState(int rows, int cursor_row, int cursor_column, DisplaySink* sink,
               const CharacterSet& set);

  const CharacterSet& characters() const { return set_; }

  // A print on the display channel, with a line end after it when asked.
  void print(std::string_view text, bool line_end);
  // The same for a message of the program's own, in UTF-8: each character
  // the run's set has is shown as the set has it, any other as itself.
  void print_message(std::string_view text, bool line_end);
  // Bytes of standard output shown on the display, as a console shows them:
  // carriage return, line feed, bell and tab act; other control bytes are
  // characters like any other.
  void write_console(std::string_view bytes);
  // The same for a report of the program's own, in UTF-8, as print_message
  // shows its characters.
  void write_console_message(std::string_view text);
  // The caller has checked that the colour lies in 0 to 31.
  void set_colour(int colour) { colour_ = colour; }

  // For a line being edited in place: the cursor goes where the line editor
  // wants it, one character is written at a time, and the cursor is shown
  // once the change is complete.
  void place_cursor(int row, int column);
  // One character, with its combining marks: like a print, except that the
  // edge column a wide character leaves free is blanked, since it may hold
  // an older character.
  void type(std::string_view character);
  void line_end();
  void show_cursor();
  // How often the window has scrolled since the display was set up.
  int scrolls() const { return scrolls_; }
  // The terminal was someone else's meanwhile (the run was stopped): what
  // the display showed is gone, and the cursor stands where the terminal's
  // now does.
  void follow_terminal(int row, int column);

  // The bottom row lies outside the window and never scrolls: text drawn
  // there stays until it is cleared. Only single-byte characters.
  void draw_on_bottom_row(int column, std::string_view text, int colour);
  void clear_bottom_row();
  bool bottom_row_used() const { return bottom_row_used_; }

  int rows() const { return rows_; }
  int window_rows() const { return rows_ - 1; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  int colour() const { return colour_; }
  const DisplayCell& cell(int row, int column) const;
  // The characters of a row, a blank for each empty cell.
  std::string row_text(int row) const;

 private:
  // A character of the set, placed by its columns: a combining mark joins
  // the character before it.
  void put_text_character(std::string_view character);
  void put_character(std::string_view character, int width, Spelling spelling);
  // One character of a message in UTF-8, control bytes as write_console
  // takes them when console is set.
  void put_message_character(std::string_view character, bool console);
  // The control bytes a console acts on; false for any other byte.
  bool console_control(unsigned char byte);
  // Joins the mark to the character before the cursor on its row; false
  // when there is none.
  bool join_previous(std::string_view mark);
  // The first bytes of a character left without the rest of it are each a
  // character of their own.
  void finish_held_byte();
  void take_byte(unsigned char b);
  DisplayCell& at(int row, int column);
  void clear_cell(int row, int column);

  int rows_;
  int row_;
  int column_;
  int colour_ = kStartColour;
  int scrolls_ = 0;
  bool bottom_row_used_ = false;
  // Row by row, so that a scroll moves the rows and not their cells; a row
  // nothing was put in has none.
  std::vector<std::vector<DisplayCell>> cells_;
  DisplaySink* sink_;
  const CharacterSet& set_;
  // The printed bytes made into characters.
  CharacterAssembler bytes_;
};

}  // namespace kolmaker
