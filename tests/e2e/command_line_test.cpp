// The built program with standard output redirected into a file.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/sjis.h"

namespace kolmaker {
namespace {

using testing::run_kolmaker;
using testing::sjis;

TEST(CommandLineTest, HelpLeavesStandardOutputEmpty) {
  const std::vector<std::vector<std::string>> cases = {
      {"?"}, {"/help"}, {"/HELPME"}, {"/Help", "x"}, {"?", "table.txt"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    const auto result = run_kolmaker(arguments);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
  }
}

TEST(CommandLineTest, HelpOnAFullDiskStillEndsWell) {
  // The help screen goes to the display only: nothing is written to
  // standard output, so a full disk behind it is no failure.
  const auto result = run_kolmaker({"/help"}, "", "/dev/full");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.signal, 0);
}

}  // namespace
}  // namespace kolmaker

namespace kolmaker {
namespace {

// A command tail longer than a text can be does not fit the text store.
TEST(CommandLineTest, ATailTooLongForTheStoreIsFailure14) {
  const auto result = run_kolmaker({std::string(40000, 'a')});
  EXPECT_EQ(result.status, 14);
  const std::string head = "\r\n" + sjis("文字領域が足りません(ERR=14)") +
                           "\r\nline=[No line number]  module=kolmaker at "
                           "address ";
  ASSERT_EQ(result.output.substr(0, head.size()), head);
  EXPECT_TRUE(std::regex_match(result.output.substr(head.size()),
                               std::regex("[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << result.output.substr(head.size());
}

}  // namespace
}  // namespace kolmaker
