/*
 * Drives a tmux server through shell commands, each object with a fresh folder under /tmp for the
 * server's socket and the files its scripts write. A test starts a script in the window, then
 * types keys and polls the screen, the terminal's settings or those files until they show what it
 * waits for. The free functions write the script around a command and work out from a captured
 * screen which colours hold at a place.
 */
#include "terminal/tmux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kolmaker::testing {
namespace {

// The exit status is dropped, so a command that fails just gives whatever it printed, often "".
std::string run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

Tmux::Tmux() {
  char pattern[] = "/tmp/kolmaker-tmux-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no folder");
  folder_ = pattern;
  socket_ = folder_ + "/socket";
}

Tmux::~Tmux() {
  // The server goes first, as its socket lies in the folder.
  tmux("kill-server");
  run("rm -rf '" + folder_ + "'");
}

bool Tmux::installed() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

// Its own socket and an empty configuration keep the user's tmux server and settings out of the
// tests.
std::string Tmux::tmux(const std::string& arguments) {
  return run("env LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -S '" + socket_ +
             "' -f /dev/null " + arguments + " 2>/dev/null");
}

void Tmux::start(const std::string& script) {
  std::ofstream(folder_ + "/script.sh") << script;
  // The sleep keeps the window open once the script is over, so its last screen can still be
  // captured.
  tmux("new-session -d -x 80 -y 25 -s test -c '" + folder_ +
       "' 'sh ./script.sh; exec sleep 600'");
}

void Tmux::start_recorded(const std::string& script, const std::string& name) {
  // The script waits until the recording has begun.
  const std::string gate = "recording";
  // Recording can only be attached to a window that exists, so the script holds back until the
  // gate file appears; otherwise its first bytes could be lost.
  start("while [ ! -e " + gate + " ]; do sleep 0.01; done\n" + script);
  tmux("pipe-pane -O -t test \"cat >> '" + folder_ + "/" + name + "'\"");
  std::ofstream(folder_ + "/" + gate).flush();
}

std::string Tmux::capture(bool escapes) {
  return tmux(std::string("capture-pane -p -t test") + (escapes ? " -e" : ""));
}

std::string Tmux::pane_title() {
  std::string title = tmux("display-message -p -t test '#{pane_title}'");
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

std::pair<int, int> Tmux::cursor() {
  const std::string at =
      tmux("display-message -p -t test '#{cursor_y} #{cursor_x}'");
  const std::size_t blank = at.find(' ');
  // {0, 0} means tmux gave no position: real ones start at 1, "4 10" becoming {5, 11}.
  if (blank == std::string::npos) return {0, 0};
  return {std::atoi(at.c_str()) + 1, std::atoi(at.c_str() + blank + 1) + 1};
}

std::string Tmux::terminal_settings() {
  std::string tty = tmux("display-message -p -t test '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  if (tty.empty()) return "";
  return run("stty -a < '" + tty + "' 2>/dev/null");
}

bool Tmux::keys_read_raw() {
  const std::string settings = terminal_settings() + " ";
  // The blank after each flag keeps "-echo " from matching "-echoe" or "-echok".
  for (const char* flag : {"-isig ", "-icanon ", "-echo ", "-ixon "}) {
    if (settings.find(flag) == std::string::npos) return false;
  }
  return true;
}

void Tmux::send_keys(const std::string& keys) {
  tmux("send-keys -t test '" + keys + "'");
}

void Tmux::type_text(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (c == '\'') {
      // Ends the quoted text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  tmux("send-keys -t test -l '" + quoted + "'");
}

bool Tmux::wait_until(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A last look, for a condition met during the final sleep.
  return condition();
}

bool Tmux::has_file(const std::string& name) const {
  struct stat status {};
  return stat((folder_ + "/" + name).c_str(), &status) == 0;
}

std::string Tmux::file(const std::string& name) const {
  std::ifstream in(folder_ + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rename makes "after" appear whole and last, so once it exists "before" and "status" can be
// read too.
std::string framed(const std::string& command) {
  return "stty -g > before\n" + command + "\necho $? > status\n" +
         "stty -g > after.tmp && mv after.tmp after\n";
}

bool plain_colours_at(const std::string& screen, std::size_t position) {
  // What is set: [0] the foreground, [1] the background, [n + 1] the
  // attribute n of 1 to 9 (bold, faint, italic, underline, blink, rapid
  // blink, reverse, hidden, crossed out).
  bool set[11] = {};
  for (std::size_t at = screen.find("\x1b["); at < position;
       at = screen.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < screen.size() && ((screen[end] >= '0' && screen[end] <= '9') ||
                                   screen[end] == ';' || screen[end] == ':')) {
      ++end;
    }
    if (end >= position || screen[end] != 'm') continue;
    std::vector<int> codes;
    // The added ";" ends the last number too, and makes the bare "ESC[m" one empty code, read as
    // 0, a reset.
    const std::string parameters = screen.substr(at + 2, end - at - 2) + ";";
    for (std::size_t from = 0, to;
         (to = parameters.find(';', from)) != std::string::npos;
         from = to + 1) {
      const std::string code = parameters.substr(from, to - from);
      // An underline style such as 4:3; 4:0 is no underline.
      if (code == "4:0") {
        codes.push_back(24);
      } else {
        codes.push_back(std::atoi(code.substr(0, code.find(':')).c_str()));
      }
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int n = codes[i];
      if (n == 0) {
        std::fill(std::begin(set), std::end(set), false);
      } else if (n >= 1 && n <= 9) {
        set[n + 1] = true;
      } else if (n == 22) {
        // 22 ends both bold and faint, as 25 ends both kinds of blink.
        set[2] = set[3] = false;
      } else if (n == 25) {
        set[6] = set[7] = false;
      } else if (n >= 23 && n <= 29 && n != 26) {
        // 27 ends reverse, attribute 7, at set[8].
        set[n - 20 + 1] = false;
      } else if ((n >= 30 && n <= 38) || (n >= 90 && n <= 97)) {
        set[0] = true;
      } else if (n == 39) {
        set[0] = false;
      } else if ((n >= 40 && n <= 48) || (n >= 100 && n <= 107)) {
        set[1] = true;
      } else if (n == 49) {
        set[1] = false;
      }
      // The numbers of a colour given as 5;n or 2;r;g;b.
      if ((n == 38 || n == 48) && i + 1 < codes.size()) {
        // Without the skip, 38;5;1 would also turn on blink and bold.
        i += codes[i + 1] == 5 ? 2 : codes[i + 1] == 2 ? 4 : 0;
      }
    }
  }
  return std::none_of(std::begin(set), std::end(set), [](bool b) { return b; });
}

}  // namespace kolmaker::testing
