// One line typed at the console, with a small line editor of its own:
// characters gather in a group that is placed into the line at once, in
// insert or overwrite mode, and control codes move the cursor and delete.
// The editor knows nothing of keys or displays: it is given bytes and codes
// and tells a listener what became of the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/key_codes.h"
#include "services/character_set.h"

namespace kolmaker {

// Where the character at the byte position of an edited line ends, with the
// combining marks after it: the cursor never stands between a character and
// its marks, which move, go and are shown with it.
int character_end(const std::string& line, int position,
                  const CharacterSet& set);
// The display columns of the characters from one byte position to another.
int columns_between(const std::string& line, int from, int to,
                    const CharacterSet& set);

// Told of everything the editor does that someone must see or hear.
class EditorListener {
 public:
  virtual ~EditorListener() = default;
  virtual void beep() = 0;
  // The line or its cursor (a byte position) has changed.
  virtual void line_changed(const std::string& line, int cursor) = 0;
  // The code that shows or hides the line of function keys.
  virtual void toggle_key_line() = 0;
  // The line, unchanged, is to be shown again whole: what showed it may
  // have gone.
  virtual void redraw(const std::string& line, int cursor) = 0;
};

class LineEditor {
 public:
  static constexpr int kLongestLine = 255;
  static constexpr int kGroupSize = 16;

  enum class Step { editing, accepted, break_requested };

  LineEditor(EditorListener& listener, const CharacterSet& set)
      : listener_(listener), set_(set), typed_(set) {}

  // A byte from the console: a character (the first byte of a character of
  // several waits for the rest of it), or the editing code that a control
  // byte stands for.
  Step take_byte(unsigned char byte);
  // The leading bytes that take_byte takes as characters (every byte from
  // 0x20 up, and any byte that goes on a character begun), taken as
  // take_byte would take them one by one, with the same beeps and changes
  // told; the count taken. It stops before a control byte, which is for
  // take_byte. Redirected input hands over a row's characters this way.
  std::size_t take_printable(std::string_view bytes);
  // An editing code that no byte stands for, such as the DEL key's.
  Step take_code(platform::EditCode code);
  // The keyboard has nothing more waiting: the group is placed now.
  void place_group();

  const std::string& line() const { return line_; }
  int cursor() const { return cursor_; }
  bool insert_mode() const { return insert_mode_; }
  const std::string& pending() const { return group_; }

 private:
  // A byte from 0x20 up, or one that goes on the character begun.
  void take_character_byte(unsigned char byte);
  bool continues_character(unsigned char byte) const {
    return begun_ && typed_.continues(byte);
  }
  // The bytes of the character begun, each a character of its own.
  void cut_character_short();
  void add_character(std::string_view character);
  // Characters of a byte each, none of them a control byte, with no
  // character begun before them.
  void add_single_bytes(std::string_view bytes);
  Step apply(platform::EditCode code);
  // Places the bytes at the cursor as typed characters; false when they do
  // not fit and were refused with a beep.
  bool place(std::string_view bytes);
  // The byte position of the character before / after the position.
  int before(int position) const;
  int after(int position) const;
  // The position past the combining marks that stand at it, if any.
  int after_marks(int position) const;
  bool is_word_character(int position) const;
  void erase(int from, int to);
  void move_to(int position);
  void changed() { listener_.line_changed(line_, cursor_); }

  EditorListener& listener_;
  const CharacterSet& set_;
  std::string line_;
  int cursor_ = 0;
  bool insert_mode_ = false;
  std::string group_;
  // The bytes taken, made into characters.
  CharacterAssembler typed_;
  // Whether typed_ holds the start of a character. While it holds none, a
  // byte that begins none is a character without going through it.
  bool begun_ = false;
};

}  // namespace kolmaker
