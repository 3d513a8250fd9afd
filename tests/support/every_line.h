// Every line of a few bytes that an alphabet makes, for tests that hold a
// fast way of splitting or writing lines to the ordinary one on all of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolmaker::testing {

// The empty line and every line of 1 to `longest` bytes of the alphabet,
// shortest first.
inline std::vector<std::string> every_line(std::string_view alphabet,
                                           int longest) {
  std::vector<std::string> lines = {""};
  std::vector<std::string> shorter = {""};
  for (int length = 1; length <= longest; ++length) {
    std::vector<std::string> longer;
    for (const std::string& line : shorter) {
      for (const char c : alphabet) longer.push_back(line + c);
    }
    lines.insert(lines.end(), longer.begin(), longer.end());
    shorter = longer;
  }
  return lines;
}

}  // namespace kolmaker::testing
