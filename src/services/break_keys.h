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

  // Raised by every request, and until the keyboard is watched: the one
  // look that every statement makes, cheap enough for each of them. Raised
  // after the request itself is set, so that a statement that sees it
  // raised also sees the request; also from the interrupt signal's handler,
  // where only a lock-free store is allowed.
  bool needs_attention() const {
    return attention_.load(std::memory_order_relaxed);
  }
  void raise_attention() noexcept {
    static_assert(std::atomic<bool>::is_always_lock_free);
    attention_.store(true);
  }
  // Lowered before the requests are looked at: one that arrives meanwhile
  // raises it again.
  void lower_attention() { attention_.exchange(false); }

  // The program's side. True when a request waits: a relaxed look.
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
  std::atomic<bool> attention_{true};
  std::atomic<bool> break_request_{false};
  std::atomic<bool> pause_request_{false};
  std::atomic<bool> echo_request_{false};
  bool paused_ = false;
  bool printer_echo_ = false;
};

// The keyboard handling of a run: the keys go to its break state, and a
// wait for input is a point where its requests are acted on.
class BreakKeys : public platform::KeyWatch {
 public:
  explicit BreakKeys(platform::Terminal& terminal) : terminal_(terminal) {}
  BreakKeys(const BreakKeys&) = delete;
  BreakKeys& operator=(const BreakKeys&) = delete;

  // Acts on the keys' requests before a statement of the conversion:
  // returns at once when there is none, waits while the program is paused,
  // and ends the run with a break. The first call starts watching the
  // keyboard.
  void check_statement() {
    if (state_.needs_attention()) act_on_requests();
  }

  BreakState& state() { return state_; }

  std::string typed(const std::vector<platform::TypedKey>& keys) override {
    return state_.typed(keys);
  }
  void stop_pressed() override { state_.stop_pressed(); }
  void keyboard_gone() override { state_.keyboard_gone(); }
  void waiting() override { check_statement(); }
  void interrupt_noted() noexcept override { state_.raise_attention(); }

 private:
  void act_on_requests();

  platform::Terminal& terminal_;
  BreakState state_;
  bool watching_ = false;
};

}  // namespace kolmaker
