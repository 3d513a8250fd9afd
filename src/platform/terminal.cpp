#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "platform/descriptors.h"

namespace kolmaker::platform {
namespace {

constexpr int kDefaultRows = 25;
// How long a terminal is given to say where its cursor stands.
constexpr auto kCursorReplyWait = std::chrono::milliseconds(300);
// How long the rest of a key's escape sequence may take to arrive; an ESC
// with nothing after it for that long is the ESC key itself.
constexpr int kSequenceWaitMilliseconds = 150;

// The settings found on the terminal, kept where a signal handler can put
// them back while they are changed.
struct termios found_settings;
volatile std::sig_atomic_t settings_changed = 0;
volatile int changed_fd = -1;

void put_settings_back() {
  if (settings_changed != 0) {
    tcsetattr(changed_fd, TCSANOW, &found_settings);
    settings_changed = 0;
  }
}

// Another terminal device, read as an input file, whose settings were
// changed for as long as it is open.
struct termios device_settings;
volatile int changed_device_fd = -1;

void on_ending_signal(int signal_number) {
  if (changed_device_fd >= 0) {
    tcsetattr(changed_device_fd, TCSANOW, &device_settings);
  }
  put_settings_back();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Finds a cursor position report, ESC [ row ; column R, in the bytes.
std::optional<CursorPosition> parse_reply(const std::string& bytes,
                                          std::size_t& begin,
                                          std::size_t& end) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        numbers[which] = numbers[which] * 10 + (c - '0');
        if (numbers[which] > 9999) break;
        digits = true;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < bytes.size() && bytes[i] == 'R' && which == 1 && digits) {
      begin = at;
      end = i + 1;
      return CursorPosition{numbers[0], numbers[1]};
    }
  }
  return std::nullopt;
}

}  // namespace

SystemTerminal::~SystemTerminal() {
  restore();
  if (fd_ >= 0) close(fd_);
}

bool SystemTerminal::available() {
  if (!opened_) {
    opened_ = true;
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  return fd_ >= 0;
}

bool SystemTerminal::in_foreground() {
  return available() && tcgetpgrp(fd_) == getpgrp();
}

int SystemTerminal::rows() {
  winsize size{};
  if (available() && ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row >= 2) {
    return size.ws_row;
  }
  return kDefaultRows;
}

bool SystemTerminal::enter_key_mode(bool with_signals, int minimum_bytes) {
  const bool first = settings_changed == 0;
  if (first) {
    if (tcgetattr(fd_, &found_settings) != 0) return false;
    changed_fd = fd_;
  }
  const struct termios keys =
      key_settings(found_settings, with_signals, minimum_bytes);
  settings_changed = 1;
  if (tcsetattr(fd_, TCSANOW, &keys) != 0) return false;
  if (first) keep_keys_typed_before();
  return true;
}

void SystemTerminal::keep_keys_typed_before() {
  // Those keys were taken with the settings the terminal had, which turn a
  // RETURN into a line feed; the keys read from now on come as typed.
  const bool return_as_line_feed = (found_settings.c_iflag & ICRNL) != 0 &&
                                   (found_settings.c_iflag & INLCR) == 0;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
    char buffer[64];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      typeahead_ += c == '\n' && return_as_line_feed ? '\r' : c;
    }
  }
}

std::optional<CursorPosition> SystemTerminal::cursor() {
  if (!in_foreground()) return std::nullopt;
  // The reply must be neither echoed nor held back for a whole line. Keys
  // that are being read already are read that way.
  const bool keys_read = settings_changed != 0;
  if (!keys_read &&
      !enter_key_mode(/*with_signals=*/true, /*minimum_bytes=*/0)) {
    put_settings_back();
    return std::nullopt;
  }
  write("\x1b[6n");
  std::string received;
  std::optional<CursorPosition> position;
  std::size_t begin = 0;
  std::size_t end = 0;
  const auto deadline = std::chrono::steady_clock::now() + kCursorReplyWait;
  while (!position) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[64];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
    position = parse_reply(received, begin, end);
  }
  if (!keys_read) put_settings_back();
  // Whatever else arrived was typed by the user and stays theirs.
  if (position) received.erase(begin, end - begin);
  typeahead_ += received;
  return position;
}

Glyph SystemTerminal::glyph(std::string_view sjis_character) {
  if (!encoder_)
    encoder_ = std::make_unique<Encoder>(Encoder::locale_codeset());
  return encoder_->glyph(sjis_character);
}

void SystemTerminal::write(std::string_view bytes) {
  // A write on the display cannot fail: what cannot be written is lost.
  if (available()) write_fully(fd_, bytes);
}

void SystemTerminal::discard_typeahead() {
  typeahead_.clear();
  if (decoder_) decoder_ = std::make_unique<KeyDecoder>(*typed_);
  if (available()) tcflush(fd_, TCIFLUSH);
}

void SystemTerminal::wait_for_key() {
  if (!in_foreground()) return;
  enter_key_mode(/*with_signals=*/false, /*minimum_bytes=*/1);
  // A key that came as the wait began is the key waited for.
  if (typeahead_.empty()) {
    char buffer[64];
    ssize_t n;
    do {
      n = read(fd_, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
  }
  typeahead_.clear();
  restore();
}

std::optional<char> SystemTerminal::read_key() {
  if (typeahead_.empty()) {
    if (!in_foreground()) return std::nullopt;
    // Keys stay unechoed from the first one read until the run ends, so
    // that nothing typed between two reads shows on the display.
    if (settings_changed == 0 &&
        !enter_key_mode(/*with_signals=*/true, /*minimum_bytes=*/1)) {
      put_settings_back();
      return std::nullopt;
    }
  }
  if (!typeahead_.empty()) {
    const char key = typeahead_.front();
    typeahead_.erase(0, 1);
    return key;
  }
  char key;
  ssize_t n;
  do {
    n = read(fd_, &key, 1);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  return key;
}

std::optional<ConsoleKey> SystemTerminal::read_console_key() {
  if (!decoder_) {
    typed_ = std::make_unique<KeyEncoding>(Encoder::locale_codeset());
    decoder_ = std::make_unique<KeyDecoder>(*typed_);
  }
  for (;;) {
    if (std::optional<ConsoleKey> key = decoder_->take()) return key;
    if (!typeahead_.empty()) {
      for (char c : typeahead_) decoder_->feed(static_cast<unsigned char>(c));
      typeahead_.clear();
      continue;
    }
    if (!in_foreground()) return std::nullopt;
    // From the first key on, the terminal stays raw until the run ends: no
    // echo, no signals from keys, no flow control, RETURN as itself.
    if (!console_keys_) {
      if (!enter_key_mode(/*with_signals=*/false, /*minimum_bytes=*/1)) {
        put_settings_back();
        return std::nullopt;
      }
      console_keys_ = true;
      continue;
    }
    if (decoder_->pending()) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, kSequenceWaitMilliseconds);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        decoder_->expire();
        continue;
      }
    }
    char buffer[64];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The terminal has gone: what was begun is all there is.
      decoder_->expire();
      if (std::optional<ConsoleKey> key = decoder_->take()) return key;
      return std::nullopt;
    }
    for (ssize_t i = 0; i < n; ++i) {
      decoder_->feed(static_cast<unsigned char>(buffer[i]));
    }
  }
}

bool SystemTerminal::console_key_waiting() {
  if ((decoder_ && decoder_->has_key()) || !typeahead_.empty()) return true;
  if (!available()) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void SystemTerminal::restore() {
  put_settings_back();
  console_keys_ = false;
}

struct termios key_settings(const struct termios& found, bool with_signals,
                            int minimum_bytes) {
  struct termios keys = found;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  if (!with_signals) keys.c_lflag &= static_cast<tcflag_t>(~ISIG);
  keys.c_iflag &=
      static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  keys.c_cc[VMIN] = static_cast<cc_t>(minimum_bytes);
  keys.c_cc[VTIME] = 0;
  return keys;
}

void restore_device_on_signals(int fd, const struct termios* settings) {
  changed_device_fd = -1;
  if (settings != nullptr) {
    device_settings = *settings;
    changed_device_fd = fd;
  }
}

void restore_terminal_on_signals() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction found {};
    // A signal that the caller set to be ignored stays ignored.
    if (sigaction(signal_number, nullptr, &found) == 0 &&
        found.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace kolmaker::platform
