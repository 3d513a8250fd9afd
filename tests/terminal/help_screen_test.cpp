// The help screen as a user sees it in a real 80x25 terminal.
#include "support/help_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::framed;
using testing::kHelpScreen;
using testing::Tmux;

// A final newline adds no extra entry, while blank rows between others stay as empty strings, so
// index i is row i + 1 of the text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The parameter is shell text pasted after the program's path, so it can carry a redirection as
// well as an argument.
class HelpScreenTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(HelpScreenTest, ShowsEveryLineWithTheCyanLine) {
  Tmux tmux;
  tmux.start(framed(testing::quoted_kolmaker_binary() + " " + GetParam()));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
      << tmux.capture();
  const std::vector<std::string> shown = lines_of(tmux.capture());
  // Fatal, because the loop indexes shown up to this size; further rows below the help are
  // allowed.
  ASSERT_GE(shown.size(), kHelpScreen.size());
  for (std::size_t i = 0; i < kHelpScreen.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(shown[i], kHelpScreen[i]);
  }
  const std::vector<std::string> coloured = lines_of(tmux.capture(true));
  ASSERT_GE(coloured.size(), 4u);
  // ESC[36m sets a cyan foreground. It must occur in the third row and not in the rows on either
  // side.
  EXPECT_NE(coloured[2].find("\x1b[36m"), std::string::npos) << coloured[2];
  EXPECT_EQ(coloured[1].find("\x1b[36m"), std::string::npos) << coloured[1];
  EXPECT_EQ(coloured[3].find("\x1b[36m"), std::string::npos) << coloured[3];
  EXPECT_EQ(tmux.file("status"), "0\n");
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
  // Two empty strings would also match above, so the comparison counts only if something was
  // recorded.
  EXPECT_FALSE(tmux.file("before").empty());
  // With "> out" the help must still reach the terminal, leaving the file empty.
  if (tmux.has_file("out")) {
    EXPECT_EQ(tmux.file("out"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, HelpScreenTest,
    ::testing::Values("/help > out", "'?' > out", "/help"),
    [](const ::testing::TestParamInfo<const char*>& param) {
      const std::string p = param.param;
      // Tested before the first character, since "/help" also starts with a slash and would
      // otherwise share the name HelpRedirected; test names must be unique.
      if (p == "/help") return std::string("OutputOnTheTerminal");
      return p[0] == '/' ? std::string("HelpRedirected")
                         : std::string("QuestionMarkRedirected");
    });

}  // namespace
}  // namespace kolmaker
