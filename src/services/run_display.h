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

// At the end of a run: the terminal's colours are put back.
void finish_display();

// Forgets the display, so that the next use sets it up afresh.
void reset_display();

}  // namespace kolmaker
