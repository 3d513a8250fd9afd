// The editing codes as redirected standard input delivers them, each as its
// control byte, for tables and lines typed in by a test.
#pragma once

#include <string>

#include "platform/key_codes.h"

namespace kolmaker::testing {

// Turns an editing code into a one-byte string, from which the constants below are built, so a
// test can join them to ordinary text with + and feed the result as typed input. The constants are
// filled in by a call when the program starts, so another file's static initialiser should not
// count on them being ready.
inline std::string key(platform::EditCode code) {
  // The count-and-character constructor makes the length 1 whatever the byte is, even zero, which
  // would end a C string.
  return std::string(1, static_cast<char>(platform::byte_of(code)));
}

inline const std::string kWordBack = key(platform::EditCode::word_back);
inline const std::string kBreak = key(platform::EditCode::user_break);
inline const std::string kDeleteToEnd = key(platform::EditCode::delete_to_end);
inline const std::string kWordOn = key(platform::EditCode::word_on);
inline const std::string kBeep = key(platform::EditCode::beep);
inline const std::string kBackspace = key(platform::EditCode::backspace);
inline const std::string kHome = key(platform::EditCode::home);
inline const std::string kFormFeed = key(platform::EditCode::form_feed);
inline const std::string kEndOfLine = key(platform::EditCode::end_of_line);
inline const std::string kInsert = key(platform::EditCode::insert);
inline const std::string kKeyLine = key(platform::EditCode::key_line);
inline const std::string kDeleteLine = key(platform::EditCode::delete_line);
inline const std::string kEscape = key(platform::EditCode::escape);
inline const std::string kRight = key(platform::EditCode::right);
inline const std::string kLeft = key(platform::EditCode::left);
inline const std::string kUp = key(platform::EditCode::up);
inline const std::string kDown = key(platform::EditCode::down);

}  // namespace kolmaker::testing
