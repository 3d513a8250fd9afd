// The keys of a terminal turned into the codes of the console's line editor:
// cursor and editing keys arrive as escape sequences in one of several common
// forms, text arrives in the terminal's own encoding. Nothing of a sequence
// that means no key is ever typed into the line.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "platform/platform.h"

namespace kolmaker::platform {

// How the terminal's own encoding turns typed characters into the program's
// text.
class TypedCharacters {
 public:
  virtual ~TypedCharacters() = default;
  // How many bytes the character that starts with this byte has; 1 for
  // ASCII.
  virtual int length(unsigned char first) = 0;
  // The character in the program's text codeset; nothing when the bytes are
  // no character or that codeset cannot hold it.
  virtual std::optional<std::string> to_text(std::string_view character) = 0;
  // True when the byte can follow the first byte of a character, so that a
  // byte which cannot is not swallowed into a broken one. Most multibyte
  // encodings keep these bytes above ASCII.
  virtual bool continues(unsigned char byte) { return byte >= 0x80; }
};

class KeyDecoder {
 public:
  // How long the rest of a key's escape sequence may take to arrive; an ESC
  // with nothing after it for that long is the ESC key itself.
  static constexpr int kSequenceWaitMilliseconds = 150;

  explicit KeyDecoder(TypedCharacters& characters) : characters_(characters) {}

  // One byte as the terminal sent it.
  void feed(unsigned char byte);
  // Nothing more arrived within the short time a sequence is given: a lone
  // ESC is the key ESC, and anything else begun is dropped.
  void expire();
  // True while a sequence or character has begun but is not complete.
  bool pending() const;
  // The next key decoded, in the order typed.
  std::optional<EditorKey> take();
  bool has_key() const { return !keys_.empty(); }

 private:
  enum class State {
    idle,
    // ESC alone so far: the key ESC, or the start of a sequence.
    escape,
    // ESC [ and its parameter and intermediate bytes so far.
    control_sequence,
    // ESC O and its parameter bytes so far.
    single_shift,
    // ESC [ [: the Linux console's F1 to F5, one letter to come.
    console_function,
    // The first bytes of a typed character.
    character,
    // A character typed with Alt: ESC and then the character's bytes.
    escaped_character,
  };

  // The longest sequence decoded, from ESC to the final byte; anything longer
  // is garbage, swallowed without being kept.
  static constexpr std::size_t kLongestSequence = 32;

  // Decodes a byte that begins something new.
  void start(unsigned char byte);
  void after_escape(unsigned char byte);
  void in_control_sequence(unsigned char byte);
  void in_single_shift(unsigned char byte);
  void in_console_function(unsigned char byte);
  void in_character(unsigned char byte);
  // A byte that cannot belong to a sequence: what was begun is dropped and
  // the byte counts on its own. True when that happened.
  bool breaks_sequence(unsigned char byte);
  // Keeps a parameter or intermediate byte, up to the longest sequence.
  void keep(unsigned char byte);
  // The key a complete ESC [ or ESC O sequence stands for, if any.
  void finish_sequence(unsigned char final_byte);
  void finish_character();
  void begin_character(unsigned char first, State state);
  void reset();
  void push(unsigned char byte) { keys_.push_back(EditorKey::of_byte(byte)); }
  void push(EditCode code) { keys_.push_back(EditorKey::typed(code)); }

  TypedCharacters& characters_;
  std::deque<EditorKey> keys_;
  State state_ = State::idle;
  // The parameter and intermediate bytes of the sequence begun.
  std::string sequence_;
  // The sequence has grown past the longest one decoded.
  bool overlong_ = false;
  // The bytes of the character begun, and how many it takes.
  std::string character_;
  std::size_t character_length_ = 0;
};

// The bytes of one read of the keyboard split into the keys typed: each
// control byte on its own, an escape sequence whole (a sequence cut short by
// the end of the read or by a control byte ends there), each character with
// as many bytes as the encoding gives it.
std::vector<TypedKey> split_keys(std::string_view bytes,
                                 TypedCharacters& characters);

}  // namespace kolmaker::platform
