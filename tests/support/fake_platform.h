// A platform that records what the program hands to the terminal and to
// standard output, and that ends a run by throwing Exited instead of leaving
// the process. A test makes a fresh run on it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"

namespace kolmaker::testing {

// Thrown where the program would leave the process.
struct Exited {
  int status;
};

class FakeTerminal : public platform::Terminal {
 public:
  bool present = true;
  int screen_rows = 25;
  std::optional<platform::CursorPosition> position{{25, 1}};
  // False: a terminal that cannot move its cursor, as a dumb one.
  bool cursor_moves = true;
  // How often the terminal was asked where its cursor stands.
  int cursor_questions = 0;
  // Where the cursor stands once a key of the redraw code is read: the
  // shell wrote on the terminal while the run was stopped.
  std::optional<platform::CursorPosition> position_after_stop;
  std::string written;
  int typeahead_discards = 0;
  int key_waits = 0;
  int restores = 0;
  // What the keyboard will deliver, byte by byte.
  std::string keys;
  // What the keyboard will deliver to the line editor, burst by burst:
  // within a burst the next key is waiting, after it none is.
  std::deque<std::vector<platform::EditorKey>> editor_bursts;
  // Reads of the keyboard that arrive while the console waits for a key, in
  // order: each is handed to the watch, which is then told to act, and the
  // keys it leaves come next.
  std::deque<std::string> watched_reads;
  // The watch the program gave, while it watches.
  platform::KeyWatch* watch = nullptr;
  int watch_stops = 0;
  // The system's reason when no thread could be started to watch the keys;
  // the editor's keys then cannot be read.
  int thread_error = 0;
  int key_waits_while_watched = 0;
  // Shows plain ASCII as itself and any other character as "<hex>", taking
  // the display's columns, unless a test sets its own.
  std::function<platform::Glyph(std::string_view)> glyphs;
  // What the run said its text is in.
  platform::TextCodeset text_codeset = platform::TextCodeset::shift_jis;

  bool available() override { return present; }
  int rows() override { return screen_rows; }
  std::optional<platform::CursorPosition> cursor() override {
    ++cursor_questions;
    return position;
  }
  bool moves_cursor() override { return cursor_moves; }
  void use_text_codeset(platform::TextCodeset codeset) override {
    text_codeset = codeset;
  }
  platform::Glyph glyph(std::string_view character) override;
  // A UTF-8 locale's, unless a test sets its own.
  std::function<std::string(std::string_view)> locale_texts;
  std::string locale_text(std::string_view utf8_line) override {
    return locale_texts ? locale_texts(utf8_line) : std::string(utf8_line);
  }
  void write(std::string_view bytes) override { written.append(bytes); }
  void discard_typeahead() override { ++typeahead_discards; }
  void wait_for_key() override {
    ++key_waits;
    if (watch != nullptr) ++key_waits_while_watched;
  }
  void restore() override {
    stop_watching();
    ++restores;
  }
  void watch_keys(platform::KeyWatch& given) override { watch = &given; }
  void stop_watching() override {
    if (watch != nullptr) ++watch_stops;
    watch = nullptr;
  }
  std::optional<char> read_key() override;
  platform::Status read_editor_key(
      std::optional<platform::EditorKey>& key) override;
  bool editor_key_waiting() override;
};

// Keys typed in one burst: each byte as itself.
std::vector<platform::EditorKey> typed(std::string_view bytes);
// The DEL key.
platform::EditorKey delete_key();
// One read of a UTF-8 terminal's keyboard, split into its keys.
std::vector<platform::TypedKey> keys_of(std::string_view bytes);

// The real file system, seen from a current directory that the test
// chooses; nothing stands for a system that cannot tell it.
class FakeFiles : public platform::SystemFiles {
 public:
  // The controlling terminal a file may name is the fake one; reads wait
  // as the system's own do.
  explicit FakeFiles(platform::Terminal& keyboard)
      : SystemFiles(keyboard, platform::unwatched_waits()) {}

  std::optional<std::string> directory = "/";

  std::optional<std::string> current_directory() override { return directory; }
};

class FakeStreams : public platform::StandardStreams {
 public:
  bool input_console = false;
  bool output_console = false;
  std::string output;
  int writes = 0;
  // What standard input holds from its offset on: what is read ahead is no
  // longer in it, and what is handed back is put back at its front.
  std::string input;
  // Reads of standard input for the console: a pipe delivers a byte each,
  // a file (input_is_file) as much as input_block.
  int input_reads = 0;
  bool input_is_file = false;
  // An errno for every write from the next one on; 0 for none.
  int fail_writes_with = 0;
  int fail_close_with = 0;
  bool closed = false;

  // Standard error.
  bool error_console = false;
  std::string error_output;
  // How many bytes a read of standard input as a file delivers at most,
  // and how many such reads were made.
  std::size_t input_block = 4096;
  int input_block_reads = 0;

  bool input_is_console() override { return input_console; }
  bool output_is_console() override { return output_console; }
  platform::Status input_ahead(std::string_view& bytes) override;
  void take_input(std::size_t count) override;
  void hand_back_input() override;
  platform::Status write_output(std::string_view bytes) override;
  platform::Status close_output() override;
  // The file standard output was made to replace, and what became of it:
  // kept once the document was whole, or discarded.
  std::string output_file;
  bool output_file_kept = false;
  int output_file_discards = 0;
  int fail_output_file_with = 0;
  platform::Status write_output_to(const std::string& path) override {
    if (fail_output_file_with != 0) {
      return platform::Status::failed(platform::Operation::create,
                                      platform::DeviceKind::disk,
                                      fail_output_file_with);
    }
    output_file = path;
    output_console = false;
    return platform::Status::done();
  }
  platform::Status keep_output_file() override {
    if (!output_file.empty()) output_file_kept = true;
    return platform::Status::done();
  }
  void discard_output_file() override {
    if (!output_file_kept && !output_file.empty()) ++output_file_discards;
  }
  bool error_is_console() override { return error_console; }
  platform::Status write_error(std::string_view bytes) override {
    error_output.append(bytes);
    return platform::Status::done();
  }
  platform::Status open_input(platform::OpenedFile& file) override;

 private:
  // The bytes read for the console, and how many of them were taken.
  std::string ahead_;
  std::size_t ahead_taken_ = 0;
};

class FakeProcess : public platform::Process {
 public:
  bool prepared = false;
  bool enough_memory = true;
  int pauses = 0;

  void prepare() override { prepared = true; }
  bool memory_suffices() override { return enough_memory; }
  void pause_briefly() override { ++pauses; }
  // The environment: nothing set, and a locale whose codeset has Japanese,
  // unless a test says otherwise.
  std::map<std::string, std::string> environment;
  bool shows_japanese = true;
  std::optional<std::string> environment_variable(const char* name) override {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  bool locale_shows_japanese() override { return shows_japanese; }
  // One processor, so that nothing is read in parts, unless a test says
  // otherwise; the work said to run at once runs in its order.
  unsigned processor_count = 1;
  unsigned processors() override { return processor_count; }
  void side_by_side(std::size_t count,
                    const std::function<void(std::size_t)>& work) override {
    for (std::size_t i = 0; i < count; ++i) work(i);
  }
  [[noreturn]] void exit(int status) override { throw Exited{status}; }
};

class FakePlatform : public platform::Platform {
 public:
  FakePlatform() = default;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  platform::Terminal& terminal() override { return terminal_fake; }
  platform::StandardStreams& streams() override { return streams_fake; }
  platform::Process& process() override { return process_fake; }
  platform::Files& files() override {
    return other_files != nullptr ? *other_files : files_fake;
  }

  FakeTerminal terminal_fake;
  FakeStreams streams_fake;
  FakeProcess process_fake;
  FakeFiles files_fake{terminal_fake};
  // A file system of the test's own, used instead of the real one.
  platform::Files* other_files = nullptr;
};

}  // namespace kolmaker::testing
