// What the user is told beside the document: the notices after it, and a
// command line the program cannot take. On the display, in the colour of
// notices and set in as the console notice is; where the reports go to
// standard error, there, after the program's name, as Unix tools do.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kolmaker {

class Run;

// A place "{name}" in a text, and what stands there.
struct FilledIn {
  std::string_view name;
  std::string_view value;
};

// A text of the program's own in the user's language, in UTF-8 as messages
// are carried, its places filled in with values in UTF-8 too: what the user
// typed is carried so (CharacterSet::to_utf8).
std::string user_text(Run& run, std::string_view own,
                      std::initializer_list<FilledIn> values = {});

// Without a terminal, the display keeps what it is given unseen; a message
// the user must read goes to standard error instead.
enum class WithoutTerminal { unseen, on_error_stream };

// Tells the user a text made by user_text, of one or more lines split by
// "\n".
void tell_user(Run& run, std::string_view text, WithoutTerminal without);

// Whether a text told so reaches the user at all. One the display keeps
// unseen does not, and need not be made: its language is not even looked
// for.
bool user_sees(Run& run, WithoutTerminal without);

}  // namespace kolmaker
