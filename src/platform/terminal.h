// The controlling terminal on a POSIX system: opened on /dev/tty when first
// needed, its settings changed only while keys are read from it and always
// put back.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/encoding.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"

namespace kolmaker::platform {

class SystemTerminal : public Terminal {
 public:
  SystemTerminal() = default;
  SystemTerminal(const SystemTerminal&) = delete;
  SystemTerminal& operator=(const SystemTerminal&) = delete;
  ~SystemTerminal() override;

  bool available() override;
  int rows() override;
  std::optional<CursorPosition> cursor() override;
  Glyph glyph(std::string_view sjis_character) override;
  void write(std::string_view bytes) override;
  void discard_typeahead() override;
  void wait_for_key() override;
  std::optional<char> read_key() override;
  std::optional<ConsoleKey> read_console_key() override;
  bool console_key_waiting() override;
  void restore() override;

 private:
  bool in_foreground();
  // Switches to character-at-a-time input without echo; with_signals keeps
  // the keys that send signals working. False when the terminal refused.
  bool enter_key_mode(bool with_signals, int minimum_bytes);
  // Keys typed before the terminal was first switched, kept for the reads
  // that follow.
  void keep_keys_typed_before();

  bool opened_ = false;
  int fd_ = -1;
  // Keys typed before the terminal was switched, or while it was asked
  // where its cursor is, not yet read.
  std::string typeahead_;
  std::unique_ptr<Encoder> encoder_;
  // Keys for the line editor, decoded from the terminal's bytes.
  std::unique_ptr<KeyEncoding> typed_;
  std::unique_ptr<KeyDecoder> decoder_;
  bool console_keys_ = false;
};

// The settings for reading keys as they are typed: no line editing, no echo,
// no flow control, RETURN as a carriage return; with_signals keeps the keys
// that send signals working.
struct termios key_settings(const struct termios& found, bool with_signals,
                            int minimum_bytes);

// Makes the signals that end a run put the terminal's settings back first.
void restore_terminal_on_signals();

// The settings to put back on a terminal device read as an input file when a
// signal ends the run; nullptr once they are back.
void restore_device_on_signals(int fd, const struct termios* settings);

}  // namespace kolmaker::platform
