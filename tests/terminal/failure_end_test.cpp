// A failure at the console, both ways: the report on the screen, then the
// key wait, and the terminal as it was found; a Unix filter's report is one
// line that names the file, with no wait.
#include <gtest/gtest.h>

#include <string>

#include "support/run_binary.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::Tmux;

TEST(FailureEndTest, TheReportThenAKeyWaitAndTheTerminalAsFound) {
  if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  tmux.start("stty -g > before\n" + testing::quoted_kolmaker_binary() +
             " \"$(head -c 40000 /dev/zero | tr '\\0' a)\"\n"
             "echo $? > status\nstty -g > after.tmp && mv after.tmp after\n");
  ASSERT_TRUE(tmux.wait_until([&] {
    return tmux.capture().find("何かキーを押してください") != std::string::npos;
  })) << tmux.capture();
  const std::string screen = tmux.capture();
  EXPECT_NE(screen.find("文字領域が足りません(ERR=14)\n"
                        "line=[No line number]  module=kolmaker at address "),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\n\n何かキーを押してください"), std::string::npos)
      << screen;
  // The program waits for a key: nothing ends it before one comes.
  EXPECT_FALSE(tmux.has_file("status"));
  // Keys that arrive during the short pause are thrown away, so one is
  // typed until the program takes it.
  ASSERT_TRUE(tmux.wait_until([&] {
    tmux.send_keys("x");
    return tmux.has_file("after");
  })) << tmux.capture();
  EXPECT_EQ(tmux.file("status"), "14\n");
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
}

TEST(FailureEndTest, AFiltersReportIsOneLineAndWaitsForNoKey) {
  if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  for (const char* arguments : {"/utf8 none.csv", "--csv none.csv"}) {
    SCOPED_TRACE(arguments);
    Tmux tmux;
    tmux.start("stty -g > before\n" + testing::quoted_kolmaker_binary() + " " +
               arguments +
               "\necho $? > status\nstty -g > after.tmp && mv after.tmp "
               "after\n");
    // The run ends of itself: no key is typed.
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
        << tmux.capture();
    EXPECT_EQ(tmux.file("status"), "53\n");
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));
    const std::string screen = tmux.capture();
    EXPECT_NE(
        screen.find("kolmaker: none.csv: ファイルが見つかりません(ERR=53)\n"),
        std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("何かキーを押してください"), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("line=[No line number]"), std::string::npos)
        << screen;
  }
}

}  // namespace
}  // namespace kolmaker
