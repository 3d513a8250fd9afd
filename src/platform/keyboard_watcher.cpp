#include "platform/keyboard_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>

#include "platform/descriptors.h"
#include "platform/files.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace kolmaker::platform {
namespace {

// The keyboard is left to the terminal for the first moment of a run: a
// conversion that is over by then never changes the terminal's settings,
// so it cannot fight over them with a pager it writes into. The terminal's
// own interrupt key still breaks the run meanwhile.
constexpr auto kTakeAfter = std::chrono::milliseconds(100);
// How often a program that is not in the terminal's foreground looks again.
constexpr int kForegroundCheckMilliseconds = 100;
// How soon a read of the program's that a wake did not reach is woken again.
constexpr int kWakeAgainMilliseconds = 10;
// The watcher's stack: its deepest call, a read of the keyboard handed to
// the watch, needs a few kilobytes; the rest is room for the checked builds.
constexpr std::size_t kWatcherStackBytes = 256 * 1024;

constexpr char kInterrupt = 'i';
constexpr char kQuit = 'q';
constexpr char kLook = 'k';
constexpr char kGivenBack = 'g';

bool open_pipe(int (&ends)[2]) {
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  ends[0] = ends[1] = -1;
  return false;
}

void close_pipe(int (&ends)[2]) {
  for (int& end : ends) {
    if (end >= 0) close(end);
    end = -1;
  }
}

// The waits that an interrupt cuts short, as call_unless_interrupted takes
// them.
long poll_call(void* watched) {
  return poll(static_cast<pollfd*>(watched), 1, -1);
}

struct ReadCall {
  int fd;
  char* buffer;
  std::size_t size;
};

long read_call(void* call) {
  const auto& read = *static_cast<const ReadCall*>(call);
  return ::read(read.fd, read.buffer, read.size);
}

ssize_t read_again_if_interrupted(int fd, char* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

KeyboardWatcher::KeyboardWatcher(int keyboard, KeyWatch& watch,
                                 TakeKeyboard take)
    : keyboard_(keyboard), watch_(watch), take_(std::move(take)) {
  // An interrupt from outside is the STOP key, unless whoever started the
  // program wanted it ignored, as a shell does for a job it starts in the
  // background of a script: such a job leaves the keyboard alone. Without
  // a keyboard the handler itself marks it and tells the watch.
  threadless_ = keyboard_ < 0;
  if (threadless_) {
    takes_by_itself_ = watch_interrupts(-1, 0, &watch_);
    watching_ = true;
    return;
  }
  if (!open_pipe(control_) || !open_pipe(news_)) {
    // Nothing can be watched: there is no keyboard, and no wait for one.
    close_pipe(control_);
    close_pipe(news_);
    gone_ = true;
    stopped_ = true;
    return;
  }
  takes_by_itself_ = watch_interrupts(control_[1], kInterrupt, nullptr);
  // The program's reads that wait are woken by a signal sent to its thread.
  program_ = pthread_self();
  catch_wake_signal();
  // The locale is set here, on the program's thread, before the watcher's
  // thread starts; only the converter waits for the first key.
  codeset_ = Encoder::locale_codeset();
  // Signals are the program's thread's business, not the watcher's; only a
  // fault is its own, and reaches the handler that puts the terminal back.
  const sigset_t blocked = signals_for_other_threads();
  sigset_t found;
  pthread_sigmask(SIG_SETMASK, &blocked, &found);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    // The watcher needs little stack: the default of the system (often the
    // whole stack limit, 8 MB) could not be had under a small limit of the
    // address space, where the run itself fits.
    thread_error_ = pthread_attr_setstacksize(&attributes, kWatcherStackBytes);
    if (thread_error_ == 0) {
      thread_error_ = pthread_create(&thread_, &attributes,
                                     &KeyboardWatcher::run_thread, this);
    }
    thread_started_ = thread_error_ == 0;
    pthread_attr_destroy(&attributes);
  } else {
    thread_error_ = ENOMEM;
  }
  pthread_sigmask(SIG_SETMASK, &found, nullptr);
  if (thread_started_) {
    watching_ = true;
    tell_continues(control_[1], kGivenBack);
  } else {
    gone_ = true;
    std::string none;
    stop(none);
  }
}

void* KeyboardWatcher::run_thread(void* watcher) {
  auto& self = *static_cast<KeyboardWatcher*>(watcher);
  try {
    self.run();
  } catch (const std::bad_alloc&) {
    // No memory left for the keys: nothing more can be watched, and the
    // program learns why when it waits for a key.
    std::lock_guard lock(self.mutex_);
    self.thread_error_ = ENOMEM;
    self.gone_ = true;
    self.watch_.keyboard_gone();
    self.tell_news();
  }
  return nullptr;
}

int KeyboardWatcher::thread_error() {
  std::lock_guard lock(mutex_);
  return thread_error_;
}

KeyboardWatcher::~KeyboardWatcher() {
  std::string left;
  stop(left);
  if (keyboard_ >= 0) close(keyboard_);
}

void KeyboardWatcher::stop(std::string& keys) {
  if (stopped_) return;
  stopped_ = true;
  watching_ = false;
  unwatch_interrupts();
  if (!threadless_) {
    tell_continues(-1, kGivenBack);
    write_note(control_[1], kQuit);
    if (thread_started_) {
      pthread_join(thread_, nullptr);
      thread_started_ = false;
    }
    // No thread is left to send it.
    release_wake_signal();
  }
  keys += keys_;
  keys_.clear();
  close_pipe(control_);
  close_pipe(news_);
}

bool KeyboardWatcher::take_now() {
  bool first_wish;
  bool taken;
  {
    std::lock_guard lock(mutex_);
    first_wish = !wanted_;
    wanted_ = true;
    taken = take_locked();
  }
  // The watcher reads the keyboard from now on, or goes on trying to take
  // it.
  if (first_wish) write_note(control_[1], kLook);
  return taken;
}

bool KeyboardWatcher::take_locked() {
  if (taken_) return true;
  if (keyboard_ < 0 || gone_) return false;
  std::string typed_before;
  if (!take_(typed_before)) return false;
  taken_ = true;
  if (redraw_on_take_) {
    redraw_on_take_ = false;
    taken_again_ = true;
  }
  hand_over(typed_before);
  tell_news();
  return true;
}

void KeyboardWatcher::redraw_when_taken() {
  std::lock_guard lock(mutex_);
  redraw_on_take_ = true;
}

void KeyboardWatcher::hand_over(std::string_view bytes) {
  if (bytes.empty()) return;
  // The converter is loaded with the first key: a run that reads none, such
  // as a conversion of a file, never loads it.
  if (!characters_) {
    characters_ = std::make_unique<KeyEncoding>(codeset_);
  }
  keys_ += watch_.typed(split_keys(bytes, *characters_));
}

void KeyboardWatcher::run() {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    bool reading = false;
    int timeout = -1;
    if (keyboard_ >= 0) {
      std::lock_guard lock(mutex_);
      if (!gone_) {
        const auto waited = std::chrono::steady_clock::now() - start;
        const bool wanted = takes_by_itself_ || wanted_;
        if (!taken_ && wanted && waited >= kTakeAfter) take_locked();
        reading = taken_;
        // A keyboard that is not wanted is not looked for.
        if (!reading && wanted) {
          timeout = waited >= kTakeAfter
                        ? kForegroundCheckMilliseconds
                        : static_cast<int>(
                              std::chrono::ceil<std::chrono::milliseconds>(
                                  kTakeAfter - waited)
                                  .count());
        }
      }
    }
    // A read of the program's that the news did not cut short is cut
    // short again a moment later.
    if (wake_program() && (timeout < 0 || timeout > kWakeAgainMilliseconds)) {
      timeout = kWakeAgainMilliseconds;
    }
    pollfd watched[2] = {{control_[0], POLLIN, 0}, {keyboard_, POLLIN, 0}};
    const int ready = poll(watched, reading ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) {
      // Nothing more can be watched.
      std::lock_guard lock(mutex_);
      gone_ = true;
      watch_.keyboard_gone();
      tell_news();
      return;
    }
    if (ready <= 0) continue;
    if ((watched[0].revents & POLLIN) != 0) {
      char notes[16];
      const ssize_t n = ::read(control_[0], notes, sizeof notes);
      for (ssize_t i = 0; i < n; ++i) {
        if (notes[i] == kQuit) return;
        if (notes[i] == kInterrupt) {
          watch_.stop_pressed();
          tell_news();
        }
        if (notes[i] == kGivenBack) {
          std::lock_guard lock(mutex_);
          // Whoever had the terminal meanwhile wrote on it.
          if (taken_) redraw_on_take_ = true;
          taken_ = false;
        }
      }
    }
    if (reading && watched[1].revents != 0) read_keyboard();
  }
}

void KeyboardWatcher::read_keyboard() {
  char buffer[256];
  const ssize_t n = ::read(keyboard_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  const pid_t foreground = n < 0 && errno == EIO ? tcgetpgrp(keyboard_) : 0;
  if (foreground > 0 && foreground != getpgrp()) {
    // Sent to the background after all: the keys are not the program's
    // until it is in the foreground again.
    poll(nullptr, 0, kForegroundCheckMilliseconds);
    return;
  }
  std::lock_guard lock(mutex_);
  if (n <= 0) {
    // A hang-up: nothing more will be typed.
    gone_ = true;
    watch_.keyboard_gone();
  } else {
    hand_over(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  tell_news();
}

void KeyboardWatcher::tell_news() {
  news_told_.fetch_add(1);
  write_note(news_[1], 'n');
}

bool KeyboardWatcher::wake_program() {
  // The program marks itself reading before it looks at the news, and the
  // news are counted before this look: either it sees them before it reads,
  // or it is seen reading here.
  if (!program_reading_.load() || news_told_.load() == news_acted_.load()) {
    return false;
  }
  // Sent again until the program has acted: a signal that came between its
  // look and its read found nothing to cut short.
  pthread_kill(program_, wake_signal());
  return true;
}

void KeyboardWatcher::collect_interrupts() {
  if (!threadless_ || stopped_) return;
  if (take_interrupt()) watch_.stop_pressed();
}

void KeyboardWatcher::clear_news() {
  char drained[64];
  while (news_[0] >= 0 && ::read(news_[0], drained, sizeof drained) > 0) {
  }
}

KeyboardWatcher::Wait KeyboardWatcher::wait_for_keys(std::string& keys,
                                                     int timeout_ms, bool act) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // What arrived before the news was cleared is seen below; anything
    // later wakes the poll.
    clear_news();
    if (act) {
      collect_interrupts();
      watch_.waiting();
    }
    {
      std::lock_guard lock(mutex_);
      // Told before the keys that came with the take, so that they are
      // shown where the terminal's cursor now is.
      if (act && taken_again_) {
        taken_again_ = false;
        return Wait::taken_again;
      }
      if (!keys_.empty()) {
        keys += keys_;
        keys_.clear();
        return Wait::keys;
      }
      if (gone_ || keyboard_ < 0 || news_[0] < 0) return Wait::gone;
    }
    int left = -1;
    if (timeout_ms >= 0) {
      left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count());
      if (left <= 0) return Wait::timeout;
    }
    pollfd news{news_[0], POLLIN, 0};
    poll(&news, 1, left);
  }
}

bool KeyboardWatcher::keys_waiting() {
  std::lock_guard lock(mutex_);
  return !keys_.empty();
}

void KeyboardWatcher::discard() {
  std::lock_guard lock(mutex_);
  keys_.clear();
}

void KeyboardWatcher::wait_for_data(int fd) {
  if (threadless_) {
    // Without a thread, the interrupt itself cuts the wait short.
    for (;;) {
      collect_interrupts();
      watch_.waiting();
      pollfd watched{fd, POLLIN, 0};
      long ready = 0;
      if (!call_unless_interrupted(&poll_call, &watched, ready)) continue;
      if (ready < 0 && errno != EINTR) return;
      if (ready > 0) return;
    }
  }
  if (news_[0] < 0) return;
  for (;;) {
    clear_news();
    watch_.waiting();
    pollfd watched[2] = {{fd, POLLIN, 0}, {news_[0], POLLIN, 0}};
    const int ready = poll(watched, 2, -1);
    if (ready < 0 && errno != EINTR) return;
    // The keys typed before the data came are acted on first.
    if (ready > 0 && watched[1].revents != 0) continue;
    // A descriptor that cannot be polled is read as it is.
    if (ready > 0 && watched[0].revents != 0) return;
  }
}

ssize_t KeyboardWatcher::read_watched(int fd, char* buffer, std::size_t size) {
  if (threadless_) {
    for (;;) {
      collect_interrupts();
      watch_.waiting();
      ReadCall read{fd, buffer, size};
      long got = 0;
      if (!call_unless_interrupted(&read_call, &read, got)) continue;
      if (got < 0 && errno == EINTR) continue;
      return static_cast<ssize_t>(got);
    }
  }
  if (stopped_) return read_again_if_interrupted(fd, buffer, size);
  for (;;) {
    // What was told so far is acted on first; what is told from now on cuts
    // the read short.
    const unsigned told = news_told_.load();
    news_acted_.store(told);
    watch_.waiting();
    program_reading_.store(true);
    if (news_told_.load() != told) {
      program_reading_.store(false);
      continue;
    }
    const ssize_t n = ::read(fd, buffer, size);
    const int error = errno;
    program_reading_.store(false);
    if (n < 0 && error == EINTR) continue;
    errno = error;
    return n;
  }
}

namespace {

// The system's own waits, which nothing cuts short.
class UnwatchedWaits : public DataWaits {
 public:
  void wait_for_data(int fd) override {
    pollfd watched{fd, POLLIN, 0};
    while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
    }
  }
  ssize_t read_watched(int fd, char* buffer, std::size_t size) override {
    return read_again_if_interrupted(fd, buffer, size);
  }
};

}  // namespace

DataWaits& unwatched_waits() {
  // It holds nothing: one serves every run.
  static UnwatchedWaits waits;
  return waits;
}

}  // namespace kolmaker::platform
