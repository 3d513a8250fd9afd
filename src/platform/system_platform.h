// The platform of a real run: the process's own terminal, standard handles,
// file system and exit.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace kolmaker::platform {

// Standard input as the console's line editor reads it. A file is read
// ahead in blocks, and its offset is kept where every end of the run sets it
// back to, just after the last byte taken; a pipe or a device, which cannot
// be given anything back, is read a byte at a time.
class StandardInput {
 public:
  // waits: how a read of a pipe or a device waits for its data.
  explicit StandardInput(DataWaits& waits) : waits_(waits) {}

  Status ahead(std::string_view& bytes);

  void take(std::size_t count);

  void hand_back();

 private:
  enum class Kind { unknown, file, stream };

  // Large enough that a table comes in a read or two; only what a read
  // fills is ever touched.
  static constexpr std::size_t kBlockSize = 16 * 1024;

  static off_t to_offset(std::size_t count);

  Kind kind_found();

  Status read_block();

  Status read_byte();

  static Status failed_read();

  DataWaits& waits_;
  Kind kind_ = Kind::unknown;
  // The file's offset of the buffer's first byte.
  off_t block_offset_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  char buffer_[kBlockSize];
};

// The process's standard handles. Standard input, opened as a file, is read
// through the terminal when it is the terminal.
class SystemStreams : public StandardStreams {
 public:
  explicit SystemStreams(SystemTerminal& terminal)
      : terminal_(terminal), input_(terminal) {}

  // A standard handle stays what it was for the whole run.
  bool input_is_console() override;
  bool output_is_console() override;

  Status input_ahead(std::string_view& bytes) override;
  void take_input(std::size_t count) override;
  void hand_back_input() override;

  Status write_output(std::string_view bytes) override;

  Status write_output_pieces(std::span<const std::string_view> pieces) override;

  bool error_is_console() override;

  Status write_error(std::string_view bytes) override;

  Status open_input(OpenedFile& file) override;

  Status close_output() override;
  Status write_output_to(const std::string& path) override;
  Status keep_output_file() override;
  void discard_output_file() override;

 private:
  static bool known(std::optional<bool>& answer, int fd);
  // A document written in large blocks to a pipe goes faster through a
  // larger one: the reader and the program take turns less often. Asked
  // once, at the first large write; the system may refuse, and the pipe
  // stays as it was.
  void widen_output_pipe(std::size_t write_size);

  SystemTerminal& terminal_;
  bool pipe_widened_ = false;
  std::optional<bool> input_console_;
  std::optional<bool> output_console_;
  std::optional<bool> error_console_;
  StandardInput input_;
  OutputFile output_file_;
  bool to_output_file_ = false;
};

// The process itself: its signals, memory, environment and exit.
class SystemProcess : public Process {
 public:
  void prepare() override;

  bool memory_suffices() override;

  void pause_briefly() override;

  std::optional<std::string> environment_variable(const char* name) override;

  bool locale_shows_japanese() override;

  unsigned processors() override;

  void side_by_side(std::size_t count,
                    const std::function<void(std::size_t)>& work) override;

  [[noreturn]] void exit(int status) override;
};

// Made by the program's top for the whole run, before anything is
// allocated: it allocates nothing itself.
class SystemPlatform : public Platform {
 public:
  SystemPlatform() : streams_(terminal_), files_(terminal_, terminal_) {}
  SystemPlatform(const SystemPlatform&) = delete;
  SystemPlatform& operator=(const SystemPlatform&) = delete;

  Terminal& terminal() override;
  StandardStreams& streams() override;
  Process& process() override;
  Files& files() override;

 private:
  SystemTerminal terminal_;
  SystemStreams streams_;
  SystemProcess process_;
  SystemFiles files_;
};

}  // namespace kolmaker::platform
