#include "platform/key_decoder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kolmaker::platform {
namespace {

// The byte that starts an escape sequence, and the control byte DEL, which a
// terminal's Backspace key sends.
constexpr unsigned char kEscape = byte_of(EditCode::escape);
constexpr unsigned char kDeleteByte = 0x7F;

// ESC, the byte that says which kind of sequence follows, and the final byte.
constexpr std::size_t kBytesAroundParameters = 3;
// No character of any encoding a terminal uses takes more.
constexpr int kLongestCharacter = 8;
// Larger numbers mean no key; they are only kept from growing.
constexpr int kLargestNumber = 10000;

EditorKey byte_key(EditCode code) { return EditorKey::typed(code); }

// The numbers of a sequence's parameters, 0 for one left out; nothing when
// there is more than digits and semicolons, as in the private replies of a
// terminal.
std::optional<std::vector<int>> parameters(std::string_view bytes) {
  std::vector<int> numbers;
  if (bytes.empty()) return numbers;
  int number = 0;
  for (char c : bytes) {
    if (c == ';') {
      numbers.push_back(number);
      number = 0;
    } else if (c >= '0' && c <= '9') {
      number = std::min(number * 10 + (c - '0'), kLargestNumber);
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(number);
  return numbers;
}

bool all_digits(std::string_view bytes) {
  return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

// A terminal's modifier parameter is 1 plus a sum of flags, Shift being 1.
bool shifted(int modifier) {
  return modifier >= 2 && ((modifier - 1) & 1) != 0;
}

// The function keys have no use in the line editor; shifted from F3 on they
// are keys it refuses with a beep.
std::optional<EditorKey> function_key(int number, bool shift) {
  if (shift && number >= 3) return byte_key(EditCode::beep);
  return std::nullopt;
}

// A key sent as a letter, with no parameter, the modifier alone (ESC O 5 D)
// or 1 and the modifier (ESC [ 1 ; 5 D). The lower-case arrows are rxvt's
// Shift and Control forms.
std::optional<EditorKey> lettered_key(const std::vector<int>& numbers,
                                      unsigned char final_byte) {
  int modifier = 1;
  if (numbers.size() == 1) {
    modifier = numbers[0];
  } else if (numbers.size() == 2 && numbers[0] <= 1) {
    modifier = numbers[1];
  } else if (!numbers.empty()) {
    // Two numbers that do not start with 1 are a report such as where the
    // cursor is, not a key.
    return std::nullopt;
  }
  switch (final_byte) {
    case 'A':
    case 'a':
      return byte_key(EditCode::up);
    case 'B':
    case 'b':
      return byte_key(EditCode::down);
    case 'C':
    case 'c':
      return byte_key(EditCode::right);
    case 'D':
    case 'd':
      return byte_key(EditCode::left);
    case 'H':
      return byte_key(EditCode::home);
    case 'F':
      return byte_key(EditCode::end_of_line);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(final_byte - 'P' + 1, shifted(modifier));
    default:
      return std::nullopt;
  }
}

// A key sent as a number: ESC [ n ~, or ESC [ n ; m ~ with a modifier.
// rxvt ends the same numbers with $ for Shift, ^ for Control and @ for both,
// and gives its shifted function keys numbers of their own.
std::optional<EditorKey> numbered_key(const std::vector<int>& numbers) {
  if (numbers.empty() || numbers.size() > 2 || numbers[0] == 0) {
    return std::nullopt;
  }
  const int modifier = numbers.size() == 2 ? numbers[1] : 1;
  const bool shift = shifted(modifier);
  const int number = numbers[0];
  switch (number) {
    case 1:
    case 7:
      return byte_key(EditCode::home);
    case 4:
    case 8:
      return byte_key(EditCode::end_of_line);
    case 2:
      return byte_key(EditCode::insert);
    case 3:
      return EditorKey::of_code(EditCode::delete_character);
    case 5:
    case 6:
      // Page Up and Page Down: the line editor has no pages.
      return byte_key(EditCode::beep);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(number - 10, shift);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(number - 11, shift);
    case 25:
    case 26:
    case 28:
    case 29:
    case 31:
    case 32:
    case 33:
    case 34:
      // rxvt's and the Linux console's Shift+F3 to Shift+F10.
      return function_key(3, true);
    default:
      // F11 and F12 (rxvt's Shift+F1 and Shift+F2) among them.
      return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::feed(unsigned char byte) {
  switch (state_) {
    case State::idle:
      start(byte);
      break;
    case State::escape:
      after_escape(byte);
      break;
    case State::control_sequence:
      in_control_sequence(byte);
      break;
    case State::single_shift:
      in_single_shift(byte);
      break;
    case State::console_function:
      in_console_function(byte);
      break;
    case State::character:
    case State::escaped_character:
      in_character(byte);
      break;
  }
}

void KeyDecoder::expire() {
  if (state_ == State::escape) push(EditCode::escape);
  // A character cut short was typed all the same, and cannot be taken.
  if (state_ == State::character) push(EditCode::beep);
  reset();
}

bool KeyDecoder::pending() const { return state_ != State::idle; }

std::optional<EditorKey> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const EditorKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::start(unsigned char byte) {
  if (byte == kEscape) {
    state_ = State::escape;
  } else if (byte == kDeleteByte) {
    // What the terminal's Backspace key sends.
    push(EditCode::backspace);
  } else if (byte < 0x80) {
    // Printable ASCII, and the control keys that are editing codes already.
    push(byte);
  } else {
    begin_character(byte, State::character);
  }
}

void KeyDecoder::after_escape(unsigned char byte) {
  if (byte == '[') {
    state_ = State::control_sequence;
  } else if (byte == 'O') {
    state_ = State::single_shift;
  } else if (byte == kEscape) {
    // The first was the key ESC; the second may begin a sequence.
    push(EditCode::escape);
  } else if (byte < 0x20) {
    reset();
    start(byte);
  } else if (byte >= 0x80) {
    begin_character(byte, State::escaped_character);
  } else {
    // Alt and a key, which means nothing to the line editor.
    reset();
  }
}

bool KeyDecoder::breaks_sequence(unsigned char byte) {
  if (byte == kEscape) {
    reset();
    state_ = State::escape;
    return true;
  }
  if (byte < 0x20 || byte >= kDeleteByte) {
    reset();
    start(byte);
    return true;
  }
  return false;
}

void KeyDecoder::keep(unsigned char byte) {
  if (overlong_ ||
      sequence_.size() + 1 + kBytesAroundParameters > kLongestSequence) {
    overlong_ = true;
    sequence_.clear();
    return;
  }
  sequence_ += static_cast<char>(byte);
}

void KeyDecoder::in_control_sequence(unsigned char byte) {
  if (breaks_sequence(byte)) return;
  if (byte == '$' && !overlong_ && all_digits(sequence_)) {
    // rxvt's Shift form of a numbered key, such as ESC [ 3 $.
    finish_sequence(byte);
  } else if (byte < 0x40) {
    keep(byte);
  } else if (byte == '[' && sequence_.empty() && !overlong_) {
    state_ = State::console_function;
  } else {
    finish_sequence(byte);
  }
}

void KeyDecoder::in_single_shift(unsigned char byte) {
  if (breaks_sequence(byte)) return;
  if (byte >= 0x30 && byte < 0x40) {
    keep(byte);
  } else {
    finish_sequence(byte);
  }
}

void KeyDecoder::in_console_function(unsigned char byte) {
  if (breaks_sequence(byte)) return;
  // F1 to F5 of the Linux console, which mean nothing here.
  reset();
}

void KeyDecoder::finish_sequence(unsigned char final_byte) {
  // Only ESC [ sends keys by number.
  const bool numbered = state_ == State::control_sequence &&
                        (final_byte == '~' || final_byte == '$' ||
                         final_byte == '^' || final_byte == '@');
  const bool overlong = overlong_;
  const std::string bytes = std::move(sequence_);
  reset();
  if (overlong) return;
  const std::optional<std::vector<int>> numbers = parameters(bytes);
  if (!numbers) return;
  const std::optional<EditorKey> key =
      numbered ? numbered_key(*numbers) : lettered_key(*numbers, final_byte);
  if (key) keys_.push_back(*key);
}

void KeyDecoder::begin_character(unsigned char first, State state) {
  state_ = state;
  character_.assign(1, static_cast<char>(first));
  character_length_ = static_cast<std::size_t>(
      std::clamp(characters_.length(first), 1, kLongestCharacter));
  if (character_length_ == 1) finish_character();
}

void KeyDecoder::in_character(unsigned char byte) {
  // No encoding continues a character with a control byte; RETURN or ESC
  // typed after a broken character must still count.
  if (byte < 0x20 || !characters_.continues(byte)) {
    if (state_ == State::character) push(EditCode::beep);
    reset();
    start(byte);
    return;
  }
  character_ += static_cast<char>(byte);
  if (character_.size() == character_length_) finish_character();
}

void KeyDecoder::finish_character() {
  // With ESC before it, the character was typed with Alt: no key.
  const bool typed = state_ == State::character;
  const std::string bytes = std::move(character_);
  reset();
  if (!typed) return;
  const std::optional<std::string> text = characters_.to_text(bytes);
  if (!text || text->empty()) {
    push(EditCode::beep);
    return;
  }
  for (char c : *text) push(static_cast<unsigned char>(c));
}

void KeyDecoder::reset() {
  state_ = State::idle;
  sequence_.clear();
  overlong_ = false;
  character_.clear();
  character_length_ = 0;
}

namespace {

bool is_control(unsigned char byte) {
  return byte < 0x20 || byte == kDeleteByte;
}

}  // namespace

std::vector<TypedKey> split_keys(std::string_view bytes,
                                 TypedCharacters& characters) {
  std::vector<TypedKey> keys;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 1;
    bool insert = first == byte_of(EditCode::insert);
    if (first == kEscape) {
      KeyDecoder decoder(characters);
      decoder.feed(first);
      // A control byte, ESC too, is never part of a sequence.
      while (decoder.pending() && at + length < bytes.size() &&
             !is_control(static_cast<unsigned char>(bytes[at + length]))) {
        decoder.feed(static_cast<unsigned char>(bytes[at + length]));
        ++length;
      }
      const std::optional<EditorKey> key = decoder.take();
      insert = key == EditorKey::typed(EditCode::insert) && !decoder.has_key();
    } else if (!is_control(first)) {
      const auto wanted =
          static_cast<std::size_t>(std::max(characters.length(first), 1));
      while (length < wanted && at + length < bytes.size() &&
             characters.continues(
                 static_cast<unsigned char>(bytes[at + length]))) {
        ++length;
      }
    }
    keys.push_back({std::string(bytes.substr(at, length)), insert});
    at += length;
  }
  return keys;
}

}  // namespace kolmaker::platform
