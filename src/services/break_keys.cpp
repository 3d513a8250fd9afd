/*
 * Key presses become request flags on the keyboard's side; the program's side folds them into the
 * pause and echo states or throws the break. One mutex serves both sides: a request is set under
 * it, then attention is raised, then a waiting program is woken. act_on_requests drives the
 * program's side, going between take and wait_for_request while a pause lasts.
 */
#include "services/break_keys.h"

#include "platform/platform.h"
#include "services/failure.h"

namespace kolmaker {

std::string BreakState::typed(const std::vector<platform::TypedKey>& keys) {
  std::string kept;
  {
    std::lock_guard lock(mutex_);
    // The pause is worked out afresh for each key, so one read can both start and end it: for
    // Ctrl+S, a, b while running, Ctrl+S sets the pause request, a clears it again and is
    // swallowed, and only b is returned.
    for (const platform::TypedKey& key : keys) {
      const bool control = key.bytes.size() == 1;
      const auto byte = static_cast<unsigned char>(key.bytes[0]);
      if (paused_as_typed()) {
        if (control && byte == kEchoKey) {
          toggle(echo_request_);
        } else if (!(control && byte == kPauseKey) && !key.insert) {
          // Any other key ends the pause, and goes with it.
          toggle(pause_request_);
        }
        continue;
      }
      if (control && byte == kBreakKey) {
        break_request_ = true;
      } else if (control && byte == kPauseKey) {
        toggle(pause_request_);
      } else if (control && byte == kEchoKey) {
        toggle(echo_request_);
      } else {
        kept += key.bytes;
      }
    }
  }
  raise_attention();
  arrived_.notify_all();
  return kept;
}

void BreakState::stop_pressed() {
  {
    // Locked although the flag is atomic: wait_for_request tests pending under this mutex, and a
    // change between its test and its sleep would lose the wake-up.
    std::lock_guard lock(mutex_);
    break_request_ = true;
  }
  raise_attention();
  arrived_.notify_all();
}

void BreakState::keyboard_gone() {
  {
    std::lock_guard lock(mutex_);
    if (paused_as_typed()) toggle(pause_request_);
  }
  raise_attention();
  arrived_.notify_all();
}

bool BreakState::pending() const {
  return break_request_.load(std::memory_order_relaxed) ||
         pause_request_.load(std::memory_order_relaxed) ||
         echo_request_.load(std::memory_order_relaxed);
}

BreakState::Outcome BreakState::take() {
  std::lock_guard lock(mutex_);
  if (echo_request_.exchange(false)) printer_echo_ = !printer_echo_;
  if (pause_request_.exchange(false)) paused_ = !paused_;
  if (break_request_.exchange(false)) {
    paused_ = false;
    return Outcome::break_requested;
  }
  return paused_ ? Outcome::paused : Outcome::go_on;
}

void BreakState::wait_for_request() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return pending(); });
}

bool BreakState::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

bool BreakState::printer_echo() const {
  std::lock_guard lock(mutex_);
  return printer_echo_;
}

bool BreakState::paused_as_typed() const {
  // A waiting request inverts the state: paused with a request pending already counts as running.
  // Callers hold the mutex.
  return paused_ != pause_request_.load(std::memory_order_relaxed);
}

void BreakState::toggle(std::atomic<bool>& request) {
  // A load and a store, whole only because callers hold the mutex.
  request = !request.load(std::memory_order_relaxed);
}

void BreakKeys::act_on_requests() {
  state_.lower_attention();
  if (!watching_) {
    watching_ = true;
    terminal_.watch_keys(*this);
  }
  terminal_.collect_interrupts();
  if (!state_.pending()) return;
  for (;;) {
    switch (state_.take()) {
      case BreakState::Outcome::go_on:
        return;
      case BreakState::Outcome::break_requested:
        throw RunTimeError(Failure::user_break);
      case BreakState::Outcome::paused:
        // An echo toggle ends this wait too; take then answers paused again and the loop comes
        // back here.
        state_.wait_for_request();
        break;
    }
  }
}

}  // namespace kolmaker
