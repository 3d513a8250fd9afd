// A command line the program cannot take is told on standard error with the
// usage status, and nothing else is written: the check every such message
// is held to, under each locale a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/private_locales.h"
#include "support/run_binary.h"

namespace kolmaker::testing {

// The status of such a run, sysexits.h's EX_USAGE, seen from outside.
inline constexpr int kUsageStatus = 64;

// Runs the program on the arguments in the folder, by default and under
// /utf8: each ends with the usage status and writes nothing on standard
// output, and says the UTF-8 text on standard error, in the locale's codeset
// by default and in UTF-8 under /utf8.
inline void expect_told_as_usage(const std::string& folder,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment,
                                 const std::string& charmap,
                                 const std::string& text,
                                 const std::string& input = "") {
  StartOptions options;
  options.directory = folder;
  options.environment = environment;
  const RunResult classic =
      finish_kolmaker(start_kolmaker(arguments, input, options));
  EXPECT_EQ(classic.status, kUsageStatus);
  EXPECT_EQ(classic.signal, 0);
  EXPECT_EQ(classic.output, "");
  EXPECT_EQ(classic.errors, in_codeset(text, charmap));
  std::vector<std::string> filter_arguments = {"/utf8"};
  filter_arguments.insert(filter_arguments.end(), arguments.begin(),
                          arguments.end());
  const RunResult filter =
      finish_kolmaker(start_kolmaker(filter_arguments, input, options));
  EXPECT_EQ(filter.status, kUsageStatus);
  EXPECT_EQ(filter.signal, 0);
  EXPECT_EQ(filter.output, "");
  EXPECT_EQ(filter.errors, text);
}

}  // namespace kolmaker::testing
