// Writing to a file descriptor as the program needs it everywhere: every
// byte, going on after interruptions, short writes and a handle that the
// caller left non-blocking.
#pragma once

#include <span>
#include <string_view>

namespace kolmaker::platform {

// Gives the errno of a failed write, or 0 once every byte is written.
int write_fully(int fd, std::string_view bytes);
// The same for pieces written as one, in as few writes as the system takes.
int write_pieces_fully(int fd, std::span<const std::string_view> pieces);

// Writes one byte to a pipe that wakes its reader, as a signal handler may:
// a full pipe already holds a note, so a write that fails loses nothing.
void write_note(int fd, char note);

// True when the descriptor is the program's controlling terminal, whatever
// name it was opened by.
bool is_controlling_terminal(int fd);

}  // namespace kolmaker::platform
