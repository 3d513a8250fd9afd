// The controlling terminal on a POSIX system: opened on /dev/tty when first
// needed, its keys read by a watcher while the program is in the terminal's
// foreground, its settings changed only while the keys are the program's
// and always put back.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/key_decoder.h"
#include "platform/keyboard_watcher.h"
#include "platform/platform.h"

namespace kolmaker::platform {

// The controlling terminal, whose keyboard watcher also has the reads of
// pipes and devices wait as it watches.
class SystemTerminal : public Terminal, public DataWaits {
 public:
  SystemTerminal() = default;
  SystemTerminal(const SystemTerminal&) = delete;
  SystemTerminal& operator=(const SystemTerminal&) = delete;
  ~SystemTerminal() override;

  bool available() override;
  int rows() override;
  std::optional<CursorPosition> cursor() override;
  bool moves_cursor() override;
  void use_text_codeset(TextCodeset codeset) override;
  Glyph glyph(std::string_view character) override;
  std::string locale_text(std::string_view utf8_line) override;
  void write(std::string_view bytes) override;
  void discard_typeahead() override;
  void wait_for_key() override;
  std::optional<char> read_key() override;
  Status read_editor_key(std::optional<EditorKey>& key) override;
  bool editor_key_waiting() override;
  void watch_keys(KeyWatch& watch) override;
  void collect_interrupts() override;
  void stop_watching() override;
  void restore() override;

  void wait_for_data(int fd) override;
  ssize_t read_watched(int fd, char* buffer, std::size_t size) override;

 private:
  bool in_foreground();
  // Switches to character-at-a-time input without echo; with_signals keeps
  // the keys that send signals working. False when the terminal refused or
  // the run is ending. The keys typed before the first switch are read from
  // drain_fd and added to typed_before.
  bool enter_key_mode(bool with_signals, int minimum_bytes,
                      std::string& typed_before, int drain_fd);
  bool switch_settings(bool with_signals, int minimum_bytes,
                       std::string& typed_before, int drain_fd);
  // Makes the keys the program's, for the watcher: raw, with no signals
  // from keys, while the program is in the foreground.
  bool take_keyboard(std::string& typed_before);

  bool opened_ = false;
  // What the terminal's type says it can do, once read.
  std::optional<bool> moves_cursor_;
  int fd_ = -1;
  // Output of a background program is held back when the terminal says so.
  bool stop_background_output_ = false;
  // Keys handed over by the watcher, or typed while the terminal was asked
  // where its cursor is, not yet read.
  std::string typeahead_;
  TextCodeset text_codeset_ = TextCodeset::shift_jis;
  std::unique_ptr<Encoder> encoder_;
  // For messages, whatever the run's text is in.
  std::unique_ptr<Encoder> message_encoder_;
  // Keys for the line editor, decoded from the terminal's bytes.
  std::unique_ptr<KeyEncoding> typed_;
  std::unique_ptr<KeyDecoder> decoder_;
  std::unique_ptr<KeyboardWatcher> watcher_;
  // The watcher's descriptor of the terminal, while it watches.
  int keys_fd_ = -1;
  // The cursor was asked for while the run was in the background, before
  // the keys were watched: the display stands where it was only guessed.
  bool cursor_guessed_ = false;
};

// The settings for reading keys as they are typed: no line editing, no echo,
// no flow control, RETURN as a carriage return; with_signals keeps the keys
// that send signals working.
struct termios key_settings(const struct termios& found, bool with_signals,
                            int minimum_bytes);

}  // namespace kolmaker::platform
