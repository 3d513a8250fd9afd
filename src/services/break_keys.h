// The break, pause and printer-echo keys. The keyboard handling leaves
// requests as the keys arrive; the program takes them only between two of
// its statements, or while it waits for input, so that a break never falls
// in the middle of an operation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kolmaker {

// The three pending requests and the two states they change. The keyboard
// side may run on another thread; the program's side runs on the program's.
class BreakState {
 public:
  // Ctrl+C is the break, as it is for the line editor; Ctrl+S the pause and
  // Ctrl+P the printer echo.
  static constexpr unsigned char kBreakKey =
      platform::byte_of(platform::EditCode::user_break);
  static constexpr unsigned char kPauseKey = 0x13;
  static constexpr unsigned char kEchoKey = 0x10;

  enum class Outcome { go_on, paused, break_requested };

  // The keyboard side: the keys of one read of the keyboard. Takes the keys
  // that are requests, and the keys typed while paused, and gives back the
  // bytes of the rest.
  std::string typed(const std::vector<platform::TypedKey>& keys);
  // The STOP key: a break, which also ends a pause.
  void stop_pressed();
  // No key can end a pause any more: it ends now.
  void keyboard_gone();

  // The program's side. True when a request waits: a relaxed look, cheap
  // enough for every statement.
  bool pending() const;
  // Takes the requests, in the order echo toggle, pause toggle, break.
  Outcome take();
  // Waits until a request arrives.
  void wait_for_request();
  bool paused() const;
  bool printer_echo() const;

 private:
  // Paused as the keys see it: a pause requested and not yet taken counts.
  bool paused_as_typed() const;
  void toggle(std::atomic<bool>& request);

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::atomic<bool> break_request_{false};
  std::atomic<bool> pause_request_{false};
  std::atomic<bool> echo_request_{false};
  bool paused_ = false;
  bool printer_echo_ = false;
};

namespace break_keys_detail {
// Raised by every request, and until the keyboard is watched: the one look
// that every statement makes.
extern std::atomic<bool> attention;
void act_on_requests();
}  // namespace break_keys_detail

// Acts on the keys' requests before a statement of the conversion: returns
// at once when there is none, waits while the program is paused, and ends
// the run with a break. The first call starts watching the keyboard.
inline void check_statement() {
  if (break_keys_detail::attention.load(std::memory_order_relaxed)) {
    break_keys_detail::act_on_requests();
  }
}

// The run's requests and states.
BreakState& break_state();

// Forgets the requests and states and that the keyboard is watched.
void reset_break_keys();

}  // namespace kolmaker
