// The name of an input file, as typed, becomes something to open: one of the
// named devices, or a path completed from the current directory whose
// components are found on the file system without regard to letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolmaker {

struct InputName {
  enum class Kind {
    keyboard,  // "KYBD:": keys as typed, up to RETURN
    serial,    // "COM1:", "COM2:"
    path,      // a file, or a device or pipe the file system names
    terminal,  // the system's own device CON
  };
  Kind kind = Kind::path;
  // What is opened, for a serial port or a path.
  std::string path;
  // The bytes of the completed name, which the channel's record counts.
  int length = 0;
};

// Raises 54 and 68 for devices that give no input, 64 for a name that breaks
// the naming rules, 68 when there is no current directory to start from, 76
// for a missing directory and 53 for a missing file. The name is not empty.
InputName complete_input_name(std::string_view name);

// The short form of one component of a name: at most eight bytes, a dot and
// at most three, a double-byte character never split. Nothing when the
// component holds a second dot.
std::optional<std::string> short_form(std::string_view component);

}  // namespace kolmaker
