// A private tmux server with one 80x25 window in a UTF-8 locale: a real
// terminal emulator in which the program is run, looked at and typed into.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace kolmaker::testing {

class Tmux {
 public:
  Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;
  ~Tmux();

  static bool installed();

  // A folder for the test's files, removed with the server.
  const std::string& folder() const { return folder_; }
  // Starts the window running the shell script, in the folder.
  void start(const std::string& script);
  // Starts it likewise, with every byte the window's programs write to the
  // terminal from the script's start on added to the file in the folder,
  // exactly as the terminal gets it.
  void start_recorded(const std::string& script, const std::string& name);
  // The window's text; with escapes, with its colours as escape sequences.
  std::string capture(bool escapes = false);
  // The title the window's program last gave it.
  std::string pane_title();
  // Where the window's cursor stands, row and column from 1.
  std::pair<int, int> cursor();
  // The settings of the window's terminal, as "stty -a" shows them.
  std::string terminal_settings();
  // True when the program has taken the keys: read raw, unechoed, with no
  // signals and no flow control from them.
  bool keys_read_raw();
  // Types the keys (tmux's key names) into the window.
  void send_keys(const std::string& keys);
  // Types the text as it stands, in UTF-8.
  void type_text(const std::string& text);
  // Waits until the condition holds, checking again and again.
  bool wait_until(
      const std::function<bool()>& condition,
      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // The contents of a file in the folder, or "" while there is none.
  std::string file(const std::string& name) const;
  bool has_file(const std::string& name) const;

 private:
  std::string tmux(const std::string& arguments);

  std::string folder_;
  std::string socket_;
};

// A script that runs the command between two readings of the terminal's
// settings (files before and after) and notes its exit status (file status).
std::string framed(const std::string& command);

// Whether the text at the position of a screen captured with its escapes
// shows in the terminal's own colours with no attribute set: the attributes
// set before it carry on until they are changed.
bool plain_colours_at(const std::string& screen, std::size_t position);

}  // namespace kolmaker::testing
