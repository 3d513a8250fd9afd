// The editing codes as redirected standard input delivers them, each as its
// control byte, for tables and lines typed in by a test.
#pragma once

#include <string>

#include "platform/key_codes.h"

namespace kolmaker::testing {

inline std::string key(platform::EditCode code) {
  return std::string(1, static_cast<char>(platform::byte_of(code)));
}

using platform::EditCode;
inline const std::string kWordBack = key(EditCode::word_back);
inline const std::string kBreak = key(EditCode::user_break);
inline const std::string kDeleteToEnd = key(EditCode::delete_to_end);
inline const std::string kWordOn = key(EditCode::word_on);
inline const std::string kBeep = key(EditCode::beep);
inline const std::string kBackspace = key(EditCode::backspace);
inline const std::string kHome = key(EditCode::home);
inline const std::string kFormFeed = key(EditCode::form_feed);
inline const std::string kEndOfLine = key(EditCode::end_of_line);
inline const std::string kInsert = key(EditCode::insert);
inline const std::string kKeyLine = key(EditCode::key_line);
inline const std::string kDeleteLine = key(EditCode::delete_line);
inline const std::string kEscape = key(EditCode::escape);
inline const std::string kRight = key(EditCode::right);
inline const std::string kLeft = key(EditCode::left);
inline const std::string kUp = key(EditCode::up);
inline const std::string kDown = key(EditCode::down);

}  // namespace kolmaker::testing
