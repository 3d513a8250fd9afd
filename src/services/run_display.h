// The display of this run: one model for the whole program, shown on the
// controlling terminal when there is one and kept without showing otherwise.
#pragma once

#include "services/display.h"

namespace kolmaker {

// The colours of the program's texts: what the user must notice stands out,
// the rest is in the display's own colour.
inline constexpr int kNoticeColour = 3;
inline constexpr int kNormalColour = 7;

// Set up on first use, with the cursor where the terminal's own stands.
DisplayState& display();

// The terminal was someone else's meanwhile: the display's cursor is put
// where the terminal's now stands, asked as at the start (on a terminal that
// cannot be asked, at the start of its line), and what it showed is
// forgotten. Nothing for a display no terminal shows.
void display_follows_terminal();

// At the end of a run: the terminal's colours are put back.
void finish_display();

// Forgets the display, so that the next use sets it up afresh.
void reset_display();

}  // namespace kolmaker
