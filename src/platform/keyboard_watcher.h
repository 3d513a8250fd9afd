// The keyboard read as keys arrive, on a thread of its own, so that the break
// and pause keys work while the program is busy or reads other input. The
// program's thread gets the keys the watch leaves, and its waits for input
// are woken whenever the watcher has been told something. Without a keyboard
// there is no thread: the interrupt signal is collected by the program.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/encoding.h"
#include "platform/platform.h"

namespace kolmaker::platform {

class KeyboardWatcher {
 public:
  // Gets hold of the keyboard: true when it may be read now, with the keys
  // typed before it was taken added to typed_before. Called with the
  // watcher's lock held, so never twice at once.
  using TakeKeyboard = std::function<bool(std::string& typed_before)>;

  // keyboard is a descriptor of the terminal of its own, read without
  // waiting, or -1 when there is no keyboard and only the interrupt signal
  // is watched. The watcher closes it.
  KeyboardWatcher(int keyboard, KeyWatch& watch, TakeKeyboard take);
  KeyboardWatcher(const KeyboardWatcher&) = delete;
  KeyboardWatcher& operator=(const KeyboardWatcher&) = delete;
  ~KeyboardWatcher();

  // Takes the keyboard at once, for a program that wants keys now. False
  // while it cannot be had.
  bool take_now();
  // The system's reason when no thread could be started, or kept going, to
  // read a keyboard that is there; 0 otherwise.
  int thread_error();
  // False when whoever started the program wanted the keyboard left alone
  // unless the program reads its keys.
  bool takes_by_itself() const { return takes_by_itself_; }

  enum class Wait { keys, timeout, gone, taken_again };
  // Waits until keys are left for the input, at most timeout_ms (negative:
  // no limit), and moves them to the end of keys. With act, the watch acts
  // on what it was told whenever the wait is woken, and the wait also ends
  // when the keyboard was taken again (see redraw_when_taken), once for
  // each time.
  Wait wait_for_keys(std::string& keys, int timeout_ms, bool act);
  // What the terminal showed may be gone by the time the keyboard is the
  // program's again: the next take is told as taken_again. A stop or a
  // continue asks for it too, when the keyboard was the program's.
  void redraw_when_taken();
  bool keys_waiting();
  void discard();
  // Waits until fd can be read, the watch acting on what it was told
  // meanwhile.
  void wait_for_data(int fd);
  // One read of fd, which may wait as long as the data takes, the watch
  // acting on what it was told before it and meanwhile; what read gives,
  // errno with it, never EINTR.
  ssize_t read_watched(int fd, char* buffer, std::size_t size);
  // Without a keyboard: hands the interrupts that arrived to the watch, on
  // the program's thread.
  void collect_interrupts();
  // Ends the watching; the keys left over are moved to the end of keys.
  void stop(std::string& keys);
  // Whether the reads that wait for data are the watcher's: from the start
  // of the watching, once a thread reads the keyboard or only the interrupt
  // is watched, until it ends.
  bool watching() const { return watching_; }

 private:
  static void* run_thread(void* watcher);
  void run();
  // The keyboard taken now if it can be; the lock is held.
  bool take_locked();
  void read_keyboard();
  // The bytes go to the watch key by key; what it leaves is kept for the
  // program. The lock is held.
  void hand_over(std::string_view bytes);
  void tell_news();
  // Empties the pipe that wakes the program's thread.
  void clear_news();
  // Cuts short the program's read that waits, until it has acted on what
  // the watch was told; true while it has not.
  bool wake_program();

  const int keyboard_;
  KeyWatch& watch_;
  TakeKeyboard take_;
  // The terminal's encoding, to tell where one typed character ends; made
  // when the first keys arrive, under the lock.
  std::string codeset_;
  std::unique_ptr<KeyEncoding> characters_;
  // Unless the keyboard is wanted at once, it is taken after the run's first
  // moment, and not at all when whoever started the program wanted the
  // interrupt ignored.
  bool takes_by_itself_ = true;
  std::mutex mutex_;
  // The program has asked for the keyboard at once.
  bool wanted_ = false;
  std::string keys_;
  bool taken_ = false;
  bool gone_ = false;
  // The next take is to be told, and a take that was and is not yet.
  bool redraw_on_take_ = false;
  bool taken_again_ = false;
  // Written by the program's thread and by the interrupt signal's handler,
  // read by the watcher's thread.
  int control_[2] = {-1, -1};
  // Written by the watcher's thread, read by the program's to wake it.
  int news_[2] = {-1, -1};
  bool stopped_ = false;
  bool watching_ = false;
  // Without a keyboard only the interrupt signal is watched, and the
  // program's own thread takes it from the handler's mark: starting a
  // thread would cost more than the whole of a short conversion.
  bool threadless_ = false;
  // A read of the program's waits without the news pipe: the news told,
  // the news the program has acted on, and whether it stands in the read.
  pthread_t program_{};
  std::atomic<unsigned> news_told_{0};
  std::atomic<unsigned> news_acted_{0};
  std::atomic<bool> program_reading_{false};
  pthread_t thread_{};
  bool thread_started_ = false;
  int thread_error_ = 0;
};

}  // namespace kolmaker::platform
