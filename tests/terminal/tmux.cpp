#include "terminal/tmux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace kolmaker::testing {
namespace {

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
  tmux("kill-server");
  run("rm -rf '" + folder_ + "'");
}

bool Tmux::installed() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

std::string Tmux::tmux(const std::string& arguments) {
  return run("env LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -S '" + socket_ +
             "' -f /dev/null " + arguments + " 2>/dev/null");
}

void Tmux::start(const std::string& script) {
  std::ofstream(folder_ + "/script.sh") << script;
  tmux("new-session -d -x 80 -y 25 -s test -c '" + folder_ +
       "' 'sh ./script.sh; exec sleep 600'");
}

std::string Tmux::capture(bool escapes) {
  return tmux(std::string("capture-pane -p -t test") + (escapes ? " -e" : ""));
}

std::string Tmux::terminal_settings() {
  std::string tty = tmux("display-message -p -t test '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  if (tty.empty()) return "";
  return run("stty -a < '" + tty + "' 2>/dev/null");
}

bool Tmux::keys_read_raw() {
  const std::string settings = terminal_settings() + " ";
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

std::string framed(const std::string& command) {
  return "stty -g > before\n" + command + "\necho $? > status\n" +
         "stty -g > after.tmp && mv after.tmp after\n";
}

}  // namespace kolmaker::testing
