#include "platform/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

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

// Where the interrupt is told while the key watcher watches, and the watch
// to tell when no thread of the watcher's reads the note.
volatile std::sig_atomic_t interrupt_fd = -1;
volatile char interrupt_note = 0;
KeyWatch* volatile threadless_watch = nullptr;
struct sigaction interrupt_found {};
bool interrupt_watched = false;

// Where a continue is told.
volatile std::sig_atomic_t continue_fd = -1;
volatile char continue_note = 0;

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

void on_ending_signal(int signal_number) {
  put_terminal_back();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A stop puts the terminal back for the shell; once the program goes on,
// the keyboard is taken again.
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
  // What was to happen before happens now: the faulting instruction runs
  // again and faults again, and a signal sent from outside is sent again.
  sigaction(signal_number, &crash_found[signal_number], nullptr);
  if (info == nullptr || info->si_code <= 0) std::raise(signal_number);
}

void on_interrupt(int) {
  const int saved = errno;
  write_note(interrupt_fd, interrupt_note);
  // After the note is in the pipe, so that whoever looks finds it there.
  if (KeyWatch* watch = threadless_watch) watch->interrupt_noted();
  errno = saved;
}

bool is_ignored(int signal_number, struct sigaction& found) {
  return sigaction(signal_number, nullptr, &found) == 0 &&
         found.sa_handler == SIG_IGN;
}

}  // namespace

void install_signal_handlers() {
  // A reader that goes away is a failure to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // A program in the background never stops for the terminal: it reads the
  // keyboard only in the foreground, holds back what it would show in the
  // background when the terminal asks for that, and can always put back the
  // settings it changed in the foreground.
  std::signal(SIGTTOU, SIG_IGN);
  std::signal(SIGTTIN, SIG_IGN);
  // A file grown past its limit is a failure of the write, as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal_number : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &crash_found[signal_number]);
  }
  const auto set = [](int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  };
  const auto handle = [&set](int signal_number, void (*handler)(int)) {
    struct sigaction found {};
    if (!is_ignored(signal_number, found)) set(signal_number, handler, 0);
  };
  for (int signal_number : kEndingSignals)
    handle(signal_number, on_ending_signal);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    handle(signal_number, on_ending_signal);
  handle(kStopSignal, on_stop);
  // A continue goes on whether it is ignored or not; the handler only has
  // the keyboard taken again, and no wait of the run is cut short for it.
  set(kContinueSignal, on_continue, SA_RESTART);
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
    device_settings = *settings;
    changed_device_fd = fd;
  }
}

void note_display(int fd) { display_fd = fd; }

bool watch_interrupts(int fd, char note, KeyWatch* watch) {
  if (is_ignored(SIGINT, interrupt_found)) return false;
  interrupt_note = note;
  interrupt_fd = fd;
  threadless_watch = watch;
  struct sigaction relay {};
  relay.sa_handler = on_interrupt;
  relay.sa_flags = SA_RESTART;
  sigemptyset(&relay.sa_mask);
  interrupt_watched = sigaction(SIGINT, &relay, nullptr) == 0;
  return true;
}

void unwatch_interrupts() {
  threadless_watch = nullptr;
  if (interrupt_watched) {
    sigaction(SIGINT, &interrupt_found, nullptr);
    interrupt_watched = false;
  }
  interrupt_fd = -1;
}

void tell_continues(int fd, char note) {
  continue_note = note;
  continue_fd = fd;
}

}  // namespace kolmaker::platform
