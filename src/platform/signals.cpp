#include "platform/signals.h"

#include <pthread.h>
#include <setjmp.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>

#include "platform/descriptors.h"

namespace kolmaker::platform {
namespace {

// The faults that crash a program, and what was to happen on them before.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction crash_found[NSIG];

// The signals whose default action ends the process, besides the crashes;
// the real-time ones, from SIGRTMIN to SIGRTMAX, end it too. Whichever
// arrives, the terminal is put back before the process ends by it.
constexpr int kEndingSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGTRAP, SIGSYS,  SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The signal that stops a run, and the one that has it go on, whatever
// stopped it.
constexpr int kStopSignal = SIGTSTP;
constexpr int kContinueSignal = SIGCONT;
// Sent by the key watcher's thread to the program's: by default it does
// nothing at all to a program, and nothing else in this one sends it.
constexpr int kWakeSignal = SIGURG;

// The settings found on the terminal, kept where a handler can put them back
// while they are changed.
struct termios found_settings;
volatile std::sig_atomic_t settings_changed = 0;
volatile int changed_fd = -1;

// A signal that ends the run says so first. A switch of the settings that
// is under way then is waited for, so that its settings are put back too,
// and none begins after it.
std::atomic<int> ending{0};
std::atomic<int> switching{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Long enough for a switch under way on another thread to finish, however
// busy the machine; a switch that the signal interrupted on its own thread
// never does.
constexpr long kLongestSwitchWaitNanoseconds = 200'000'000;

// Another terminal device, read as an input file, whose settings were
// changed for as long as it is open.
struct termios device_settings;
volatile int changed_device_fd = -1;

// The terminal the display was written to, whose colour may be left changed.
volatile int display_fd = -1;

// Where standard input's offset goes back to; negative while no bytes are
// read ahead of what the program took.
std::atomic<off_t> input_taken{-1};
static_assert(std::atomic<off_t>::is_always_lock_free);

// Where the interrupt is told while the key watcher watches, and the watch
// to tell when no thread of the watcher's reads the note.
volatile std::sig_atomic_t interrupt_fd = -1;
volatile char interrupt_note = 0;
KeyWatch* volatile threadless_watch = nullptr;
std::atomic<bool> interrupt_arrived{false};
static_assert(std::atomic<bool>::is_always_lock_free);
struct sigaction interrupt_found {};
bool interrupt_watched = false;

// The wait that an interrupt without a thread cuts short, while one is open.
sigjmp_buf interrupt_exit;
volatile std::sig_atomic_t interrupt_window = 0;

struct sigaction wake_found {};
bool wake_caught = false;

// Where a continue is told.
volatile std::sig_atomic_t continue_fd = -1;
volatile char continue_note = 0;

// The handlers are put in place once, whichever thread comes first; the
// interrupt's watching changes its handler under the same lock.
std::mutex handlers_lock;
std::atomic<bool> handlers_armed{false};

long nanoseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

// Only what a signal handler may do: the settings, then the plain colour.
void put_terminal_back() {
  ending = 1;
  const long since = nanoseconds_now();
  while (switching != 0 &&
         nanoseconds_now() - since < kLongestSwitchWaitNanoseconds) {
  }
  if (changed_device_fd >= 0) {
    tcsetattr(changed_device_fd, TCSANOW, &device_settings);
  }
  put_settings_back();
  if (display_fd >= 0) {
    constexpr char kPlainColour[] = "\x1b[0m";
    [[maybe_unused]] const ssize_t n =
        ::write(display_fd, kPlainColour, sizeof kPlainColour - 1);
  }
}

// The new file of a document not yet whole, which an end removes; the
// path is its keeper's, which forgets it before it goes.
std::atomic<const char*> output_path{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void remove_output_file() {
  if (const char* path = output_path.load()) unlink(path);
}

// At an end: nothing read ahead of what the program took counts as read.
void put_input_offset_back() {
  const off_t taken = input_taken.load(std::memory_order_relaxed);
  if (taken >= 0) lseek(STDIN_FILENO, taken, SEEK_SET);
}

void on_ending_signal(int signal_number) {
  put_terminal_back();
  put_input_offset_back();
  remove_output_file();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A stop puts the terminal back for the shell; once the program goes on,
// the keyboard is taken again. Standard input stays as it is: the run has
// not ended, and its bytes read ahead are still to be taken.
void on_stop(int signal_number) {
  // The run goes on afterwards, whatever it was doing.
  const int saved = errno;
  put_terminal_back();
  std::signal(signal_number, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(signal_number);
  // Stopped until continued.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  struct sigaction again {};
  again.sa_handler = on_stop;
  sigemptyset(&again.sa_mask);
  sigaction(signal_number, &again, nullptr);
  ending = 0;
  write_note(continue_fd, continue_note);
  errno = saved;
}

// A stop the program could not see, SIGSTOP, leaves the settings it had
// changed to whoever has the terminal meanwhile, and a shell puts its own
// back: the keyboard is taken again once the run is in the foreground.
void on_continue(int) {
  const int saved = errno;
  write_note(continue_fd, continue_note);
  errno = saved;
}

void on_crash(int signal_number, siginfo_t* info, void*) {
  put_terminal_back();
  put_input_offset_back();
  remove_output_file();
  // What was to happen before happens now: the faulting instruction runs
  // again and faults again, and a signal sent from outside is sent again.
  sigaction(signal_number, &crash_found[signal_number], nullptr);
  if (info == nullptr || info->si_code <= 0) std::raise(signal_number);
}

void on_interrupt(int) {
  const int saved = errno;
  if (interrupt_fd >= 0) {
    write_note(interrupt_fd, interrupt_note);
  } else {
    interrupt_arrived.store(true);
  }
  // After the note is in place, so that whoever looks finds it there.
  if (KeyWatch* watch = threadless_watch) watch->interrupt_noted();
  errno = saved;
  // A wait that may last as long as the data takes is cut short: the
  // break ends the run, so whatever the wait was about no longer matters.
  if (interrupt_window != 0) {
    interrupt_window = 0;
    siglongjmp(interrupt_exit, 1);
  }
}

// Wakes a wait for data with EINTR, and that is all.
void on_wake(int) {}

void set_action(int signal_number, void (*handler)(int), int flags,
                struct sigaction* found) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, found);
}

// The handler takes the signal unless the caller had it ignored: one call
// that puts it in place and tells what was there, and a second only for an
// ignored signal. The caller blocks every signal meanwhile, so that one that
// arrives between the two calls is not handled: pending, it is dropped as
// the signal is ignored again.
void handle_unless_ignored(int signal_number, void (*handler)(int)) {
  struct sigaction found {};
  set_action(signal_number, handler, 0, &found);
  if (found.sa_handler == SIG_IGN) sigaction(signal_number, &found, nullptr);
}

}  // namespace

void install_signal_handlers() {
  // A reader that goes away is a failure to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // A file grown past its limit is a failure of the write, as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
}

void ignore_terminal_stops() {
  static bool ignored = false;
  if (ignored) return;
  ignored = true;
  // A program in the background never stops for the terminal: it reads the
  // keyboard only in the foreground, holds back what it would show in the
  // background when the terminal asks for that, and can always put back the
  // settings it changed in the foreground.
  std::signal(SIGTTOU, SIG_IGN);
  std::signal(SIGTTIN, SIG_IGN);
}

void arm_restoring_handlers() {
  if (handlers_armed.load(std::memory_order_acquire)) return;
  std::lock_guard lock(handlers_lock);
  if (handlers_armed.load(std::memory_order_relaxed)) return;
  sigset_t all;
  sigset_t found_mask;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &found_mask);
  for (int signal_number : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &crash_found[signal_number]);
  }
  for (int signal_number : kEndingSignals) {
    if (signal_number == SIGINT && interrupt_watched) {
      // The watch has the interrupt now; it ends the run again as any
      // other signal does once the watching ends.
      if (interrupt_found.sa_handler != SIG_IGN) {
        interrupt_found = {};
        interrupt_found.sa_handler = on_ending_signal;
        sigemptyset(&interrupt_found.sa_mask);
      }
      continue;
    }
    handle_unless_ignored(signal_number, on_ending_signal);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    handle_unless_ignored(signal_number, on_ending_signal);
  handle_unless_ignored(kStopSignal, on_stop);
  // A continue goes on whether it is ignored or not; the handler only has
  // the keyboard taken again, and no wait of the run is cut short for it.
  set_action(kContinueSignal, on_continue, SA_RESTART, nullptr);
  pthread_sigmask(SIG_SETMASK, &found_mask, nullptr);
  handlers_armed.store(true, std::memory_order_release);
}

sigset_t signals_for_other_threads() {
  sigset_t blocked;
  sigfillset(&blocked);
  for (int fault : kCrashSignals) sigdelset(&blocked, fault);
  return blocked;
}

bool begin_settings_switch() {
  switching = 1;
  if (ending == 0) return true;
  switching = 0;
  return false;
}

void end_settings_switch() { switching = 0; }

bool settings_kept() { return settings_changed != 0; }

const struct termios& kept_settings() { return found_settings; }

void keep_settings(int fd, const struct termios& found) {
  arm_restoring_handlers();
  found_settings = found;
  changed_fd = fd;
  settings_changed = 1;
}

void put_settings_back() {
  if (settings_changed != 0) {
    tcsetattr(changed_fd, TCSANOW, &found_settings);
    settings_changed = 0;
  }
}

void keep_device_settings(int fd, const struct termios* settings) {
  changed_device_fd = -1;
  if (settings != nullptr) {
    arm_restoring_handlers();
    device_settings = *settings;
    changed_device_fd = fd;
  }
}

void note_output_file(const char* path) { output_path.store(path); }

void note_display(int fd) {
  if (fd >= 0) arm_restoring_handlers();
  display_fd = fd;
}

void keep_input_offset(off_t taken) {
  arm_restoring_handlers();
  input_taken.store(taken, std::memory_order_relaxed);
}

void note_input_taken(off_t taken) {
  input_taken.store(taken, std::memory_order_relaxed);
}

void forget_input_offset() { input_taken.store(-1, std::memory_order_relaxed); }

bool watch_interrupts(int fd, char note, KeyWatch* watch) {
  std::lock_guard lock(handlers_lock);
  if (sigaction(SIGINT, nullptr, &interrupt_found) == 0 &&
      interrupt_found.sa_handler == SIG_IGN) {
    return false;
  }
  interrupt_note = note;
  interrupt_fd = fd;
  interrupt_arrived.store(false);
  threadless_watch = watch;
  struct sigaction relay {};
  relay.sa_handler = on_interrupt;
  relay.sa_flags = SA_RESTART;
  sigemptyset(&relay.sa_mask);
  interrupt_watched = sigaction(SIGINT, &relay, nullptr) == 0;
  return true;
}

void unwatch_interrupts() {
  std::lock_guard lock(handlers_lock);
  threadless_watch = nullptr;
  if (interrupt_watched) {
    sigaction(SIGINT, &interrupt_found, nullptr);
    interrupt_watched = false;
  }
  interrupt_fd = -1;
}

bool take_interrupt() {
  return interrupt_arrived.load(std::memory_order_relaxed) &&
         interrupt_arrived.exchange(false);
}

bool call_unless_interrupted(long (*call)(void* context), void* context,
                             long& result) {
  // Nothing but the call stands between here and the handler's jump back:
  // no object to destroy, no lock held, and the mask not saved (that would
  // be a system call for every wait).
  if (sigsetjmp(interrupt_exit, 0) != 0) {
    // The handler ran with the interrupt blocked, and its jump left it so.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    return false;
  }
  // Opened before the look, so that an interrupt after the look jumps.
  interrupt_window = 1;
  if (interrupt_arrived.load()) {
    interrupt_window = 0;
    return false;
  }
  const long got = call(context);
  interrupt_window = 0;
  result = got;
  return true;
}

void catch_wake_signal() {
  if (wake_caught) return;
  struct sigaction wake {};
  wake.sa_handler = on_wake;
  // No restart: the wait it wakes is to come back.
  wake.sa_flags = 0;
  sigemptyset(&wake.sa_mask);
  wake_caught = sigaction(kWakeSignal, &wake, &wake_found) == 0;
}

void release_wake_signal() {
  if (!wake_caught) return;
  sigaction(kWakeSignal, &wake_found, nullptr);
  wake_caught = false;
}

int wake_signal() { return kWakeSignal; }

void tell_continues(int fd, char note) {
  continue_note = note;
  continue_fd = fd;
}

}  // namespace kolmaker::platform
