#include "services/run_display.h"

#include <memory>

#include "services/plain_renderer.h"
#include "services/terminal_renderer.h"

namespace kolmaker {
namespace {

constexpr int kRowsWithoutTerminal = 25;

}  // namespace

RunDisplay::RunDisplay(platform::Terminal& terminal) : terminal_(terminal) {}

RunDisplay::~RunDisplay() = default;

DisplayState& RunDisplay::set_up(const CharacterSet& set) {
  platform::Terminal& terminal = terminal_;
  if (!terminal.available()) {
    state_ = std::make_unique<DisplayState>(
        kRowsWithoutTerminal, kRowsWithoutTerminal, 1, nullptr, set);
    return *state_;
  }
  const int rows = terminal.rows();
  if (!terminal.moves_cursor()) {
    // Such a terminal is not asked where its cursor is. Its line is the
    // window's bottom row, so that every line end scrolls, as it does there.
    const int window_bottom = rows - 1;
    renderer_ = std::make_unique<PlainRenderer>(terminal, rows, window_bottom);
    state_ = std::make_unique<DisplayState>(rows, window_bottom, 1,
                                            renderer_.get(), set);
    return *state_;
  }
  // A terminal that does not say where its cursor is gets the display's
  // output from its last row on.
  const platform::CursorPosition at =
      terminal.cursor().value_or(platform::CursorPosition{rows, 1});
  renderer_ = std::make_unique<TerminalRenderer>(terminal);
  state_ = std::make_unique<DisplayState>(rows, at.row, at.column,
                                          renderer_.get(), set);
  return *state_;
}

void RunDisplay::follow_terminal() {
  if (!state_ || !renderer_) return;
  platform::Terminal& terminal = terminal_;
  if (!terminal.moves_cursor()) {
    state_->follow_terminal(state_->cursor_row(), 1);
    return;
  }
  const platform::CursorPosition at =
      terminal.cursor().value_or(platform::CursorPosition{terminal.rows(), 1});
  state_->follow_terminal(at.row, at.column);
}

void RunDisplay::finish() {
  // The line of function keys belongs to this run only.
  if (state_ && state_->bottom_row_used()) {
    state_->clear_bottom_row();
    state_->show_cursor();
  }
  if (renderer_) renderer_->finish();
}

}  // namespace kolmaker
