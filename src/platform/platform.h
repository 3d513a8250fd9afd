// The only door to the operating system: the terminal that shows the display,
// standard input and output, and the process itself. Services reach it
// through these narrow interfaces so that tests can stand in for it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "platform/status.h"

namespace kolmaker::platform {

// The codeset the program's own text is in, which the terminal's characters
// are converted from and to.
enum class TextCodeset { shift_jis, utf8 };

struct CursorPosition {
  int row = 1;
  int column = 1;
};

// How one character of the program's text is shown on the terminal: the
// bytes in the terminal's own encoding and the columns they take there. Empty
// bytes mean the terminal cannot show it.
struct Glyph {
  std::string bytes;
  int width = 0;
};

// One key as the terminal sent it: a control byte, an escape sequence, or a
// character in the terminal's encoding.
struct TypedKey {
  std::string bytes;
  // The Insert key, in whichever form the terminal sends it.
  bool insert = false;
};

// The run's keyboard handling, told about every key before the program's
// input sees it. It decides which keys it takes out of the input.
class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // The keys of one read of the keyboard, in the order typed; on the
  // watcher's thread, or on the program's when it takes the keyboard at
  // once, never on both at a time. Gives back, in their order, the bytes
  // that stay input.
  virtual std::string typed(const std::vector<TypedKey>& keys) = 0;
  // On the watcher's thread: the interrupt signal, sent from outside the
  // program, which stands for the STOP key.
  virtual void stop_pressed() = 0;
  // On the watcher's thread: the keyboard has gone (a hang-up); no key will
  // come any more.
  virtual void keyboard_gone() = 0;
  // On the program's thread, while it waits for input and the watcher has
  // been told something: acts on what it was told. May end the run.
  virtual void waiting() = 0;
  // From the interrupt signal's handler itself, when there is no keyboard
  // and so no thread of the watcher's: may only set a lock-free flag, which
  // has the program's thread collect the interrupt from the terminal.
  virtual void interrupt_noted() noexcept = 0;
};

// The controlling terminal, where the display is shown and keys are typed.
// Nothing written to it can fail; without a terminal it is dropped.
class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual bool available() = 0;
  virtual int rows() = 0;
  // Where the terminal's cursor stands, when the terminal tells.
  virtual std::optional<CursorPosition> cursor() = 0;
  // False for a terminal that says it cannot move its cursor: it takes
  // plain text, carriage returns, line ends and the bell, and no escape
  // sequence at all, not even the question where its cursor stands.
  virtual bool moves_cursor() = 0;
  // The codeset of the program's text, which glyph() is given and the
  // editor's keys are taken into; Shift-JIS until the run says otherwise.
  virtual void use_text_codeset(TextCodeset codeset) = 0;
  virtual Glyph glyph(std::string_view character) = 0;
  // A line of UTF-8, as the program's messages are carried, in the codeset
  // of the user's locale: a character the codeset lacks becomes "?".
  virtual std::string locale_text(std::string_view utf8_line) = 0;
  virtual void write(std::string_view bytes) = 0;
  virtual void discard_typeahead() = 0;
  // Waits for one keystroke, which is neither echoed nor kept.
  virtual void wait_for_key() = 0;
  // The next byte typed at the keyboard, neither echoed nor edited; nothing
  // when there is no keyboard to read or it has gone away.
  virtual std::optional<char> read_key() = 0;
  // The next key for the line editor, waiting for it: the terminal's keys
  // decoded into the editor's codes and its text into the text codeset, read
  // with no echo and no signals from keys. Nothing when there is no keyboard to
  // read or it has gone away; a failure when the keyboard is there but no
  // thread could be started to watch it.
  virtual Status read_editor_key(std::optional<EditorKey>& key) = 0;
  // True when a key for the line editor can be read at once.
  virtual bool editor_key_waiting() = 0;
  // From now on every key typed, and the interrupt signal, go to the watch
  // first, on a thread of their own; the reads above get what it leaves.
  // The keyboard is read only while the program is in the terminal's
  // foreground.
  virtual void watch_keys(KeyWatch& watch) = 0;
  // On the program's thread: hands an interrupt that arrived while no thread
  // watched to the watch (see KeyWatch::interrupt_noted).
  virtual void collect_interrupts() {}
  // Ends the watching; the keys it left and did not hand over stay typed
  // ahead.
  virtual void stop_watching() = 0;
  // Ends the watching and puts back every setting of the terminal that the
  // program changed.
  virtual void restore() = 0;
};

// Bytes read from a file or device opened for input.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // One read of the system: at most buffer.size() bytes delivered, 0 at the
  // end of the data.
  virtual Status read(std::span<char> buffer, std::size_t& delivered) = 0;
  // Whether the bytes can be read once more from where the source began, as
  // a disk file's can; a pipe's or a device's are gone once read.
  virtual bool can_read_again() const { return false; }
  // The next read starts where the source began; only where it can.
  virtual Status read_again() {
    return Status::failed(Operation::read, DeviceKind::character, ESPIPE);
  }
  // For a source that can be read again: how many bytes it holds from
  // where it began, nothing where the system cannot tell; and a source of
  // the bytes from the one at `from` on (counted from there too), read
  // beside this one without moving it, for a source with a length.
  virtual std::optional<std::uint64_t> length() const { return std::nullopt; }
  virtual Status part_from(std::uint64_t from,
                           std::unique_ptr<ByteSource>& part) const {
    static_cast<void>(from);
    part.reset();
    return Status::failed(Operation::read, DeviceKind::character, ESPIPE);
  }
};

struct OpenedFile {
  std::unique_ptr<ByteSource> source;
  // A disk file, or a device or pipe that is read as it delivers.
  DeviceKind kind = DeviceKind::disk;
};

// Standard input and output of the process.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // True when the handle is the controlling terminal itself; anything else,
  // another terminal included, counts as redirected.
  virtual bool input_is_console() = 0;
  virtual bool output_is_console() = 0;
  // The bytes of standard input read and not yet taken, reading more when
  // none are left: none only at the end of the data. A file is read ahead
  // in blocks; a pipe or a device one byte a read, as nothing can be handed
  // back to it, and while it keeps the program waiting the break and pause
  // keys work.
  virtual Status input_ahead(std::string_view& bytes) = 0;
  // The first count of those bytes are taken.
  virtual void take_input(std::size_t count) = 0;
  // At every end of the run: the bytes read ahead and not taken are given
  // back, so that nothing after the last byte taken counts as read. A
  // signal that ends the run gives them back too.
  virtual void hand_back_input() = 0;
  // Hands the bytes to standard output whole.
  virtual Status write_output(std::string_view bytes) = 0;
  // Hands the pieces to standard output whole, in their order, as if they
  // were one: a document whose rows lie where they were stored goes out
  // without being copied together first.
  virtual Status write_output_pieces(std::span<const std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
      if (const Status status = write_output(piece); !status.ok()) {
        return status;
      }
    }
    return Status::done();
  }
  virtual Status close_output() = 0;
  // From now on standard output is a new file beside path, which takes the
  // place of path only through keep_output_file; at any other end, a
  // signal's too, path stays as it was (see output_file.h).
  virtual Status write_output_to(const std::string& path) = 0;
  // Once standard output is closed after a whole document.
  virtual Status keep_output_file() = 0;
  virtual void discard_output_file() = 0;
  // Standard error, for a run that keeps standard output for its document
  // alone; the console when it is the controlling terminal.
  virtual bool error_is_console() = 0;
  virtual Status write_error(std::string_view bytes) = 0;
  // Standard input as a source of bytes read as a file's are, in reads of
  // the size asked for; what was taken through take_input is gone, and what
  // was read ahead and not taken is the source's.
  virtual Status open_input(OpenedFile& file) = 0;
};

// The file system, where the input file is looked up and opened. Paths are
// absolute and use "/".
class Files {
 public:
  virtual ~Files() = default;

  // Nothing when the system cannot tell.
  virtual std::optional<std::string> current_directory() = 0;
  // The names of the entries, in no particular order. A directory that
  // cannot be opened is refused as the list operation; one whose entries
  // cannot be read to the end, as a read.
  virtual Status names_in(const std::string& directory,
                          std::vector<std::string>& names) = 0;
  // Whether the directory holds an entry of exactly that path's last name,
  // asked by the name alone, as in a directory that may be searched but not
  // listed: refused as an open of that name would be (ENOENT for none).
  virtual Status look_up(const std::string& path) = 0;
  // Opens for reading only; a directory is refused as EISDIR.
  virtual Status open_for_input(const std::string& path, OpenedFile& file) = 0;
  // Opens a device of the system, such as a serial port, for reading.
  virtual Status open_device(const std::string& path, OpenedFile& file) = 0;
};

class Process {
 public:
  virtual ~Process() = default;

  // Sets up the signal handling a run needs.
  virtual void prepare() = 0;
  // True when the memory the program's data needs can be had.
  virtual bool memory_suffices() = 0;
  // The short wait before a key is awaited at the end of a run.
  virtual void pause_briefly() = 0;
  // A variable of the environment the program was started with; nothing
  // when it is not set.
  virtual std::optional<std::string> environment_variable(const char* name) = 0;
  // Whether the codeset of the user's locale, which the terminal shows its
  // text in, has the characters of Japanese.
  virtual bool locale_shows_japanese() = 0;
  // How many processors the run may keep busy at once.
  virtual unsigned processors() = 0;
  // Runs work(0) to work(count - 1) at once: work(0) on the calling thread,
  // each other on a thread of its own that no signal is delivered to, and
  // returns when all have ended. Work no thread could be started for runs
  // on the calling thread afterwards. work must not throw.
  virtual void side_by_side(std::size_t count,
                            const std::function<void(std::size_t)>& work) = 0;
  [[noreturn]] virtual void exit(int status) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Terminal& terminal() = 0;
  virtual StandardStreams& streams() = 0;
  virtual Process& process() = 0;
  virtual Files& files() = 0;
};

// Leaves the process through the platform, with standard input handed back
// first; never returns.
[[noreturn]] void exit_process(Platform& os, int status);

}  // namespace kolmaker::platform
