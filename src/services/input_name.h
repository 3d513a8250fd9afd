// The name of an input file, as typed, becomes something to open: one of the
// named devices, or a path completed from the current directory whose
// components are found on the file system without regard to letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "services/character_set.h"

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

// A name whose bytes have been checked, with the current directory put in
// front, before anything is looked up.
struct ExaminedName {
  struct Component {
    std::string name;
    // Typed by the user, and so looked up without regard to letter case;
    // the components of the current directory are the system's own.
    bool typed = true;
    // The same bytes as the command line gave them, before its letters
    // were put in capitals: a directory that cannot be listed is asked for
    // this spelling too.
    std::string as_typed;
  };
  // Set for a device named with a colon, which needs no lookup.
  std::optional<InputName> device;
  // The character set the name is in.
  const CharacterSet* set = nullptr;
  std::vector<Component> components;
  int length = 0;
};

// Raises bad_file_mode and not_ready for devices that give no input,
// bad_file_name for a name that breaks the naming rules, and not_ready when
// there is no current directory to start from. The name is not empty.
// as_typed is the name in the spelling the command line gave it, byte for
// byte the same but for the letter case; empty (or of another length), the
// name itself is that spelling.
// files: the file system whose current directory the name starts from.
ExaminedName examine_input_name(platform::Files& files, std::string_view name,
                                const CharacterSet& set,
                                std::string_view as_typed = {});

// Finds each typed component on the file system: bad_file_name for one that
// is found neither as written nor in a short form it cannot have,
// path_not_found for a missing directory and file_not_found for a missing
// file. In a directory that may be searched but not listed, a component is
// asked for by name: in capitals, as typed, in small letters, then in the
// short forms of these, the first that is there being the entry; when none
// is, the name in capitals is left for the system to refuse.
InputName find_input_name(platform::Files& files, const ExaminedName& name);

// The short form of one component of a name: at most eight bytes, a dot and
// at most three, a character of several bytes never split. Nothing when the
// component holds a second dot.
std::optional<std::string> short_form(std::string_view component,
                                      const CharacterSet& set);

}  // namespace kolmaker
