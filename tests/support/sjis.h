// Shift-JIS from UTF-8 and back, with the C library's converter, so that
// tests can state the program's Japanese texts as they read.
#pragma once

#include <string>
#include <string_view>

namespace kolmaker::testing {

std::string sjis(std::string_view utf8);
std::string utf8(std::string_view sjis);

}  // namespace kolmaker::testing
