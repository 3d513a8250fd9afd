#include "services/run_display.h"

#include <memory>

#include "platform/platform.h"
#include "services/conventions.h"
#include "services/plain_renderer.h"
#include "services/terminal_renderer.h"

namespace kolmaker {
namespace {

constexpr int kRowsWithoutTerminal = 25;

std::unique_ptr<Renderer> renderer;
std::unique_ptr<DisplayState> state;

}  // namespace

DisplayState& display() {
  if (state) return *state;
  const CharacterSet& set = conventions().characters();
  platform::Terminal& terminal = platform::current().terminal();
  if (!terminal.available()) {
    state = std::make_unique<DisplayState>(
        kRowsWithoutTerminal, kRowsWithoutTerminal, 1, nullptr, set);
    return *state;
  }
  const int rows = terminal.rows();
  if (!terminal.moves_cursor()) {
    // Such a terminal is not asked where its cursor is. Its line is the
    // window's bottom row, so that every line end scrolls, as it does there.
    const int window_bottom = rows - 1;
    renderer = std::make_unique<PlainRenderer>(terminal, rows, window_bottom);
    state = std::make_unique<DisplayState>(rows, window_bottom, 1,
                                           renderer.get(), set);
    return *state;
  }
  // A terminal that does not say where its cursor is gets the display's
  // output from its last row on.
  const platform::CursorPosition at =
      terminal.cursor().value_or(platform::CursorPosition{rows, 1});
  renderer = std::make_unique<TerminalRenderer>(terminal);
  state = std::make_unique<DisplayState>(rows, at.row, at.column,
                                         renderer.get(), set);
  return *state;
}

void display_follows_terminal() {
  if (!state || !renderer) return;
  platform::Terminal& terminal = platform::current().terminal();
  if (!terminal.moves_cursor()) {
    state->follow_terminal(state->cursor_row(), 1);
    return;
  }
  const platform::CursorPosition at =
      terminal.cursor().value_or(platform::CursorPosition{terminal.rows(), 1});
  state->follow_terminal(at.row, at.column);
}

void finish_display() {
  // The line of function keys belongs to this run only.
  if (state && state->bottom_row_used()) {
    state->clear_bottom_row();
    state->show_cursor();
  }
  if (renderer) renderer->finish();
}

void reset_display() {
  state.reset();
  renderer.reset();
}

}  // namespace kolmaker
