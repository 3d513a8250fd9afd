#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/descriptors.h"
#include "platform/signals.h"

namespace kolmaker::platform {
namespace {

constexpr int kDefaultRows = 25;
// The terminal type of a terminal that cannot move its cursor; a terminal
// of no type is taken as one too.
constexpr std::string_view kDumbTerminal = "dumb";
// How long a terminal is given to say where its cursor stands.
constexpr auto kCursorReplyWait = std::chrono::milliseconds(300);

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
    if (fd_ >= 0) ignore_terminal_stops();
    struct termios settings {};
    stop_background_output_ = fd_ >= 0 && tcgetattr(fd_, &settings) == 0 &&
                              (settings.c_lflag & TOSTOP) != 0;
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

bool SystemTerminal::moves_cursor() {
  if (!moves_cursor_) {
    const char* type = std::getenv("TERM");
    moves_cursor_ = type != nullptr && *type != '\0' &&
                    std::string_view(type) != kDumbTerminal;
  }
  return *moves_cursor_;
}

bool SystemTerminal::enter_key_mode(bool with_signals, int minimum_bytes,
                                    std::string& typed_before, int drain_fd) {
  if (!begin_settings_switch()) return false;
  const bool switched =
      switch_settings(with_signals, minimum_bytes, typed_before, drain_fd);
  end_settings_switch();
  return switched;
}

bool SystemTerminal::switch_settings(bool with_signals, int minimum_bytes,
                                     std::string& typed_before, int drain_fd) {
  const bool first = !settings_kept();
  if (first) {
    struct termios found {};
    if (tcgetattr(fd_, &found) != 0) return false;
    keep_settings(fd_, found);
  }
  const struct termios keys =
      key_settings(kept_settings(), with_signals, minimum_bytes);
  if (tcsetattr(fd_, TCSANOW, &keys) != 0) return false;
  if (!first) return true;
  // The keys typed so far were taken with the settings the terminal had,
  // which turn a RETURN into a line feed; the keys read from now on come
  // as typed.
  const tcflag_t input_flags = kept_settings().c_iflag;
  const bool return_as_line_feed =
      (input_flags & ICRNL) != 0 && (input_flags & INLCR) == 0;
  for (;;) {
    pollfd p{drain_fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return true;
    char buffer[64];
    const ssize_t n = read(drain_fd, buffer, sizeof buffer);
    if (n <= 0) return true;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      typed_before += c == '\n' && return_as_line_feed ? '\r' : c;
    }
  }
}

bool SystemTerminal::take_keyboard(std::string& typed_before) {
  if (!in_foreground()) return false;
  // No echo, no signals from keys, no flow control, RETURN as itself: the
  // break and pause keys are the program's, and so is every other key.
  if (!enter_key_mode(/*with_signals=*/false, /*minimum_bytes=*/1, typed_before,
                      keys_fd_)) {
    put_settings_back();
    return false;
  }
  return true;
}

std::optional<CursorPosition> SystemTerminal::cursor() {
  if (!in_foreground()) {
    // Asked again once the run is in the foreground and has the keys: what
    // the display shows meanwhile lands where it was only guessed.
    if (watcher_) {
      watcher_->redraw_when_taken();
    } else {
      cursor_guessed_ = true;
    }
    return std::nullopt;
  }
  // The reply must be neither echoed nor held back for a whole line. Keys
  // that are being read already are read that way.
  bool changed_here = false;
  if (watcher_) {
    // A run that leaves the keyboard alone does not ask: the reply would
    // come in among the keys of whoever reads them.
    if (!watcher_->takes_by_itself() || !watcher_->take_now()) {
      return std::nullopt;
    }
  } else if (!settings_kept()) {
    if (!enter_key_mode(/*with_signals=*/true, /*minimum_bytes=*/0, typeahead_,
                        fd_)) {
      put_settings_back();
      return std::nullopt;
    }
    changed_here = true;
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
    if (watcher_) {
      if (watcher_->wait_for_keys(received, static_cast<int>(left.count()),
                                  /*act=*/false) ==
          KeyboardWatcher::Wait::gone) {
        break;
      }
    } else {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[64];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    position = parse_reply(received, begin, end);
  }
  if (changed_here) put_settings_back();
  // Whatever else arrived was typed by the user and stays theirs.
  if (position) received.erase(begin, end - begin);
  typeahead_ += received;
  return position;
}

void SystemTerminal::use_text_codeset(TextCodeset codeset) {
  if (codeset == text_codeset_) return;
  text_codeset_ = codeset;
  // The converters are made anew, for the new text, when next needed.
  encoder_.reset();
  decoder_.reset();
  typed_.reset();
}

Glyph SystemTerminal::glyph(std::string_view character) {
  if (!encoder_) {
    encoder_ =
        std::make_unique<Encoder>(Encoder::locale_codeset(), text_codeset_);
  }
  return encoder_->glyph(character);
}

std::string SystemTerminal::locale_text(std::string_view utf8_line) {
  if (!message_encoder_) {
    message_encoder_ =
        std::make_unique<Encoder>(Encoder::locale_codeset(), TextCodeset::utf8);
  }
  return message_encoder_->line(utf8_line);
}

void SystemTerminal::write(std::string_view bytes) {
  // A write on the display cannot fail: what cannot be written is lost.
  if (!available()) return;
  if (stop_background_output_ && !in_foreground()) return;
  // Only a terminal that takes escape sequences is given the one that puts
  // its colours back when a signal ends the run.
  if (moves_cursor()) note_display(fd_);
  write_fully(fd_, bytes);
}

void SystemTerminal::discard_typeahead() {
  typeahead_.clear();
  if (decoder_) decoder_ = std::make_unique<KeyDecoder>(*typed_);
  if (watcher_) watcher_->discard();
  if (in_foreground()) tcflush(fd_, TCIFLUSH);
}

void SystemTerminal::wait_for_key() {
  // Every key ends the wait, the break and pause keys too.
  stop_watching();
  if (!in_foreground()) return;
  enter_key_mode(/*with_signals=*/false, /*minimum_bytes=*/1, typeahead_, fd_);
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
  while (typeahead_.empty()) {
    if (!watcher_) return std::nullopt;
    watcher_->take_now();
    if (watcher_->wait_for_keys(typeahead_, -1, /*act=*/true) ==
        KeyboardWatcher::Wait::gone) {
      return std::nullopt;
    }
  }
  const char key = typeahead_.front();
  typeahead_.erase(0, 1);
  return key;
}

Status SystemTerminal::read_editor_key(std::optional<EditorKey>& key) {
  key.reset();
  if (!watcher_) return Status::done();
  if (!decoder_) {
    typed_ =
        std::make_unique<KeyEncoding>(Encoder::locale_codeset(), text_codeset_);
    decoder_ = std::make_unique<KeyDecoder>(*typed_);
  }
  for (;;) {
    if ((key = decoder_->take())) return Status::done();
    if (!typeahead_.empty()) {
      for (char c : typeahead_) decoder_->feed(static_cast<unsigned char>(c));
      typeahead_.clear();
      continue;
    }
    // The line editor wants its keys now, not after the run's first moment.
    watcher_->take_now();
    const int timeout =
        decoder_->pending() ? KeyDecoder::kSequenceWaitMilliseconds : -1;
    switch (watcher_->wait_for_keys(typeahead_, timeout, /*act=*/true)) {
      case KeyboardWatcher::Wait::keys:
        break;
      case KeyboardWatcher::Wait::taken_again:
        // What the line was shown on may be gone: it is drawn again before
        // the next key.
        key = EditorKey::of_code(EditCode::redraw);
        return Status::done();
      case KeyboardWatcher::Wait::timeout:
        decoder_->expire();
        break;
      case KeyboardWatcher::Wait::gone:
        // The keys cannot be read without the watcher's thread.
        if (const int error = watcher_->thread_error(); error != 0) {
          return Status::failed(Operation::watch_keys, DeviceKind::character,
                                error);
        }
        // The terminal has gone: what was begun is all there is.
        decoder_->expire();
        key = decoder_->take();
        return Status::done();
    }
  }
}

bool SystemTerminal::editor_key_waiting() {
  return (decoder_ && decoder_->has_key()) || !typeahead_.empty() ||
         (watcher_ && watcher_->keys_waiting());
}

void SystemTerminal::watch_keys(KeyWatch& watch) {
  if (watcher_) return;
  // The watcher's own descriptor never waits in a read: a key that someone
  // else took between its look and its read cannot hold it up.
  keys_fd_ = available() ? open("/dev/tty",
                                O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)
                         : -1;
  watcher_ = std::make_unique<KeyboardWatcher>(
      keys_fd_, watch, [this](std::string& typed_before) {
        return take_keyboard(typed_before);
      });
  if (cursor_guessed_) {
    watcher_->redraw_when_taken();
    cursor_guessed_ = false;
  }
}

void SystemTerminal::collect_interrupts() {
  if (watcher_) watcher_->collect_interrupts();
}

void SystemTerminal::stop_watching() {
  if (!watcher_) return;
  watcher_->stop(typeahead_);
  watcher_.reset();
  keys_fd_ = -1;
}

void SystemTerminal::restore() {
  stop_watching();
  put_settings_back();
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

void SystemTerminal::wait_for_data(int fd) {
  if (watcher_ && watcher_->watching()) {
    watcher_->wait_for_data(fd);
    return;
  }
  unwatched_waits().wait_for_data(fd);
}

ssize_t SystemTerminal::read_watched(int fd, char* buffer, std::size_t size) {
  if (watcher_ && watcher_->watching()) {
    return watcher_->read_watched(fd, buffer, size);
  }
  return unwatched_waits().read_watched(fd, buffer, size);
}

}  // namespace kolmaker::platform
