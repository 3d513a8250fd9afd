// Conversions at a real terminal: what the display says, and input from
// the keyboard device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/sjis.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::find_on_path;
using testing::framed;
using testing::Tmux;

class ConversionDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(ConversionDisplayTest, ATableOfCommentsOnlySaysNothingWasEntered) {
  Tmux tmux;
  tmux.start("printf '%% one\\r\\n%%two\\r\\n' > t.txt\n" +
             framed(testing::quoted_kolmaker_binary() + " t.txt > out"));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
      << tmux.capture();
  EXPECT_NE(tmux.capture().find("なぁーんにも入力されんかった"),
            std::string::npos)
      << tmux.capture();
  EXPECT_EQ(tmux.file("out"), "");
  EXPECT_EQ(tmux.file("status"), "0\n");
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
}

// A table in UTF-8 read by default, as Shift-JIS: the notice at the terminal
// names /utf8, and the document is what the default mode always wrote.
// Ø is 0xC3 0x98, and 0x98 takes the "_" after it as its second byte.
TEST_F(ConversionDisplayTest, ATableThatLooksLikeUtf8IsToldOfAtTheTerminal) {
  Tmux tmux;
  tmux.start("printf '\\303\\230_1 x\\r\\n' > t.txt\n" +
             framed(testing::quoted_kolmaker_binary() +
                    " /escape /noline t.txt > out"));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
      << tmux.capture();
  EXPECT_NE(tmux.capture().find(
                "表が UTF-8 のようです (UTF-8 の表は /utf8 で読めます)"),
            std::string::npos)
      << tmux.capture();
  EXPECT_EQ(tmux.file("status"), "0\n");
  EXPECT_EQ(tmux.file("out"),
            "% Output by kolumnmaker <2 Mar 1995>\r\n"
            "% \\documentstyle{article}\r\n% \\begin{document}\r\n"
            "\\begin{center}\r\n\\begin{tabular}{cc}\r\n"
            " \xC3\x98_1 & x \r\n"
            "\\end{tabular}\r\n\\end{center}\r\n% \\end{document}\r\n");
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
}

// The keyboard is left to the terminal for the first moment of a run, so a
// conversion over by then never sets the terminal: a pager it writes into
// keeps its settings. Put back as they were, a change would not show in the
// settings after the run; the system calls show it.
TEST_F(ConversionDisplayTest, AQuickConversionNeverSetsTheTerminal) {
  const std::string strace = find_on_path("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  if (std::system((strace + " -o /dev/null true > /dev/null 2>&1").c_str()) !=
      0) {
    GTEST_SKIP() << "strace cannot trace a process here";
  }
  Tmux tmux;
  tmux.start("printf 'a b\\r\\nc d\\r\\n' > t.txt\n" +
             framed(strace + " -f -e trace=ioctl -o trace " +
                    testing::quoted_kolmaker_binary() + " t.txt > out"));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
      << tmux.capture();
  EXPECT_EQ(tmux.file("status"), "0\n");
  EXPECT_NE(tmux.file("out").find(" a & b \\\\"), std::string::npos);
  const std::string trace = tmux.file("trace");
  // The program did ask the terminal about itself, so the trace is its.
  EXPECT_NE(trace.find("TCGETS"), std::string::npos) << trace;
  EXPECT_FALSE(std::regex_search(trace, std::regex("TCSETS[WF]?"))) << trace;
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
}

TEST_F(ConversionDisplayTest, TheKeyboardDeviceTakesOneLineThenFails) {
  Tmux tmux;
  tmux.start(framed(testing::quoted_kolmaker_binary() + " KYBD: > out"));
  // Keys are typed once the program reads them one by one, unechoed.
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.keys_read_raw(); }))
      << tmux.terminal_settings();
  tmux.send_keys("a b");
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
      << tmux.capture();
  // RETURN ended the line; asking whether the keyboard has ended is
  // failure 5.
  EXPECT_EQ(tmux.file("status"), "5\n");
  EXPECT_EQ(tmux.file("out").substr(0, 2), "\r\n");
  EXPECT_NE(tmux.file("out").find(testing::sjis(
                "引数が許される範囲ではありません(ERR=5)\r\nline=")),
            std::string::npos);
  EXPECT_EQ(tmux.capture().find("a b"), std::string::npos) << tmux.capture();
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
}

}  // namespace
}  // namespace kolmaker
