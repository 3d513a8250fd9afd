// The display of a run: one model for the whole run, shown on the
// controlling terminal when there is one and kept without showing otherwise.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "services/display.h"

namespace kolmaker {

// The colours of the program's texts: what the user must notice stands out,
// the rest is in the display's own colour.
inline constexpr int kNoticeColour = 3;
inline constexpr int kNormalColour = 7;

class Renderer;

class RunDisplay {
 public:
  explicit RunDisplay(platform::Terminal& terminal);
  RunDisplay(const RunDisplay&) = delete;
  RunDisplay& operator=(const RunDisplay&) = delete;
  ~RunDisplay();

  // Set up on first use, with the cursor where the terminal's own stands,
  // for text of the character set the run then has.
  DisplayState& model(const CharacterSet& set) {
    return state_ ? *state_ : set_up(set);
  }

  // The terminal was someone else's meanwhile: the display's cursor is put
  // where the terminal's now stands, asked as at the start (on a terminal
  // that cannot be asked, at the start of its line), and what it showed is
  // forgotten. Nothing for a display no terminal shows.
  void follow_terminal();

  // At the end of a run: the terminal's colours are put back.
  void finish();

 private:
  DisplayState& set_up(const CharacterSet& set);

  platform::Terminal& terminal_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<DisplayState> state_;
};

}  // namespace kolmaker
