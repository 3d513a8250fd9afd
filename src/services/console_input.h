// Lines of the console: typed at the keyboard with the line editor, or read
// from redirected standard input as if byte by byte, shown on the display
// while they are edited and copied to a redirected standard output once
// accepted.
#pragma once

#include "services/text.h"

namespace kolmaker {

class Run;

// The accepted line, 0 to 255 bytes, without its end, into line, which
// keeps its old bytes until the new have their room. The end of redirected
// standard input is end_of_file, the break code ends the run with a break,
// and no room for the line in the run's store is no_room.
void console_read_line(Run& run, Text& line);
// The same, as a text of its own.
Text console_read_line(Run& run);

}  // namespace kolmaker
