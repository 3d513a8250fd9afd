// The report of a failure on standard output, as tests of the built program
// expect it: the message, the line and the module, then the address.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/run_binary.h"
#include "support/sjis.h"

namespace kolmaker::testing {

// The report up to its address; message in UTF-8.
inline std::string report_head(const std::string& message) {
  return "\r\n" + sjis(message) +
         "\r\nline=[No line number]  module=kolmaker at address ";
}

// Standard output holds the report of the failure and nothing else, and
// the exit status is the failure's number.
inline void expect_report(const RunResult& result, int number,
                          const std::string& message) {
  EXPECT_EQ(result.status, number);
  EXPECT_EQ(result.signal, 0);
  const std::string head = report_head(message);
  ASSERT_EQ(result.output.substr(0, head.size()), head) << result.output;
  EXPECT_TRUE(std::regex_match(result.output.substr(head.size()),
                               std::regex("[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << result.output.substr(head.size());
}

}  // namespace kolmaker::testing
