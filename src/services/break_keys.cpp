#include "services/break_keys.h"

#include <memory>

#include "platform/platform.h"
#include "services/failure.h"

namespace kolmaker {
namespace {

std::unique_ptr<BreakState> state = std::make_unique<BreakState>();
bool watching = false;

// After the request itself is set, so that a statement that sees the
// attention raised also sees the request. Also called from the interrupt
// signal's handler, where only a lock-free store is allowed.
void raise_attention() noexcept {
  static_assert(std::atomic<bool>::is_always_lock_free);
  break_keys_detail::attention.store(true);
}

// The keyboard handling of the run: the keys go to the break state, and a
// wait for input is a point where its requests are acted on.
class BreakKeys : public platform::KeyWatch {
 public:
  std::string typed(const std::vector<platform::TypedKey>& keys) override {
    return state->typed(keys);
  }
  void stop_pressed() override { state->stop_pressed(); }
  void keyboard_gone() override { state->keyboard_gone(); }
  void waiting() override { check_statement(); }
  void interrupt_noted() noexcept override { raise_attention(); }
};

BreakKeys keyboard;

}  // namespace

std::string BreakState::typed(const std::vector<platform::TypedKey>& keys) {
  std::string kept;
  {
    std::lock_guard lock(mutex_);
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
  return paused_ != pause_request_.load(std::memory_order_relaxed);
}

void BreakState::toggle(std::atomic<bool>& request) {
  request = !request.load(std::memory_order_relaxed);
}

namespace break_keys_detail {

std::atomic<bool> attention{true};

void act_on_requests() {
  // Lowered before the requests are looked at: one that arrives meanwhile
  // raises it again, and the next statement comes back here.
  attention.exchange(false);
  if (!watching) {
    watching = true;
    platform::current().terminal().watch_keys(keyboard);
  }
  platform::current().terminal().collect_interrupts();
  if (!state->pending()) return;
  for (;;) {
    switch (state->take()) {
      case BreakState::Outcome::go_on:
        return;
      case BreakState::Outcome::break_requested:
        throw RunTimeError(Failure::user_break);
      case BreakState::Outcome::paused:
        state->wait_for_request();
        break;
    }
  }
}

}  // namespace break_keys_detail

BreakState& break_state() { return *state; }

void reset_break_keys() {
  state = std::make_unique<BreakState>();
  watching = false;
  break_keys_detail::attention.store(true);
}

}  // namespace kolmaker
