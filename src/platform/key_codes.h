// The codes of the console's line editor, and the keys that deliver them: a
// control byte typed or read from standard input is the code of its own
// number, and the keys a terminal sends as escape sequences are decoded into
// the same codes. Every part that knows a code names it from here.
#pragma once

namespace kolmaker::platform {

enum class EditCode : unsigned char {
  word_back = 0x02,      // Ctrl-B
  user_break = 0x03,     // Ctrl-C
  delete_to_end = 0x05,  // Ctrl-E
  word_on = 0x06,        // Ctrl-F
  beep = 0x07,           // also Page Up, Page Down, Shift-F3 to Shift-F10
  backspace = 0x08,
  tab = 0x09,
  line_feed = 0x0A,  // does nothing
  home = 0x0B,
  form_feed = 0x0C,  // Ctrl-L, which beeps
  accept = 0x0D,     // RETURN
  end_of_line = 0x0E,
  insert = 0x12,
  key_line = 0x14,     // Ctrl-T: the line of function keys
  delete_line = 0x15,  // Ctrl-U
  escape = 0x1B,       // deletes the line too
  right = 0x1C,
  left = 0x1D,
  up = 0x1E,    // beeps
  down = 0x1F,  // beeps
  // The DEL key, which no typed byte stands for: the byte 0x7F is a
  // character of the line.
  delete_character = 0x7F,
  // No key: the terminal was someone else's meanwhile (the run was stopped,
  // or started in the background), and the line is drawn again from where
  // its cursor now stands.
  redraw = 0x80,
};

constexpr unsigned char byte_of(EditCode code) {
  return static_cast<unsigned char>(code);
}

// True when a control byte stands for an editing code. Every other control
// byte but NUL is a character of the line.
constexpr bool is_edit_code_byte(unsigned char byte) {
  switch (static_cast<EditCode>(byte)) {
    case EditCode::word_back:
    case EditCode::user_break:
    case EditCode::delete_to_end:
    case EditCode::word_on:
    case EditCode::beep:
    case EditCode::backspace:
    case EditCode::tab:
    case EditCode::line_feed:
    case EditCode::home:
    case EditCode::form_feed:
    case EditCode::accept:
    case EditCode::end_of_line:
    case EditCode::insert:
    case EditCode::key_line:
    case EditCode::delete_line:
    case EditCode::escape:
    case EditCode::right:
    case EditCode::left:
    case EditCode::up:
    case EditCode::down:
      return true;
    case EditCode::delete_character:
    case EditCode::redraw:
      break;
  }
  return false;
}

// A key as the line editor takes it: a byte, which is a character or stands
// for an editing code, or an editing code that no byte stands for (the DEL
// key's).
struct EditorKey {
  enum class Kind { byte, code };
  Kind kind = Kind::byte;
  unsigned char value = 0;

  static constexpr EditorKey of_byte(unsigned char byte) {
    return {Kind::byte, byte};
  }
  // The byte of the code, as a control byte delivers it.
  static constexpr EditorKey typed(EditCode code) {
    return {Kind::byte, byte_of(code)};
  }
  // The code itself, as a key no byte stands for delivers it.
  static constexpr EditorKey of_code(EditCode code) {
    return {Kind::code, byte_of(code)};
  }
  EditCode code() const { return static_cast<EditCode>(value); }
  friend bool operator==(const EditorKey&, const EditorKey&) = default;
};

}  // namespace kolmaker::platform
