// A table typed at a real terminal with the line editor, standard output
// redirected into a file: the keys a user presses, what the screen shows,
// and the terminal's settings before and after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"
#include "support/sjis.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::console_separators;
using testing::document;
using testing::framed;
using testing::sjis;
using testing::Tmux;

class ConsoleTypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the program with standard output into the file "out" and waits
  // until it reads keys raw.
  void start(Tmux& tmux, const std::string& arguments = "",
             const std::string& command = "") {
    tmux.start(framed(command.empty() ? testing::quoted_kolmaker_binary() +
                                            arguments + " > out"
                                      : command));
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.keys_read_raw(); }))
        << tmux.terminal_settings();
    const std::string settings = tmux.terminal_settings();
    for (const char* flag : {"-echo ", "-ixon", "-icrnl"}) {
      EXPECT_NE(settings.find(flag), std::string::npos) << flag;
    }
  }

  // The run has ended and left the terminal as it found it.
  void expect_end(Tmux& tmux, const std::string& status = "0\n") {
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
        << tmux.capture();
    EXPECT_EQ(tmux.file("status"), status);
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));
  }

  // What standard output gets for the one row "a b" typed and an empty line.
  static std::string one_row_typed() {
    return "a b\r\n\r\n" + console_separators() +
           document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                    " a & b \\\\ \\hline % \\cline{1-2}\r\n");
  }

  bool screen_has(Tmux& tmux, const std::string& text) {
    return tmux.capture().find(text) != std::string::npos;
  }
};

TEST_F(ConsoleTypingTest, ATwoRowTableTypedWithReturns) {
  Tmux tmux;
  start(tmux);
  tmux.type_text("a b");
  tmux.send_keys("Enter");
  tmux.type_text("c d");
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  EXPECT_EQ(tmux.file("out"),
            "a b\r\nc d\r\n\r\n" + console_separators() +
                document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                         " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                         " c & d \\\\ \\hline % \\cline{1-2}\r\n"));
  const std::string screen = tmux.capture();
  const std::size_t first = screen.find("\na b\n");
  ASSERT_NE(first, std::string::npos) << screen;
  EXPECT_EQ(screen.find("\nc d\n"), first + 4) << screen;
}

TEST_F(ConsoleTypingTest, TheEditingKeysAsAUserPressesThem) {
  Tmux tmux;
  start(tmux);
  tmux.type_text("abc");
  tmux.send_keys("Left");
  tmux.send_keys("Left");
  tmux.send_keys("IC");
  tmux.type_text("X");
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "aXbc"); }))
      << tmux.capture();
  // ESC alone empties the line once nothing follows it for a moment.
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_until([&] { return !screen_has(tmux, "aXbc"); }))
      << tmux.capture();
  tmux.type_text("hello");
  tmux.send_keys("BSpace");
  tmux.send_keys("Home");
  tmux.type_text("J");
  tmux.send_keys("End");
  tmux.type_text("o");
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "Jello"); }))
      << tmux.capture();
  tmux.send_keys("Home");
  tmux.send_keys("DC");
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  EXPECT_EQ(tmux.file("out"),
            "ello\r\n\r\n" + console_separators() +
                document("\\begin{tabular}{|c|} \\hline % \\hline",
                         " ello \\\\ \\hline % \\cline{1-1}\r\n"));
}

TEST_F(ConsoleTypingTest, JapaneseTypedInUtf8LandsAsShiftJis) {
  Tmux tmux;
  start(tmux, " /noline");
  tmux.type_text("名前 \"出身 地\"");
  tmux.send_keys("Enter");
  tmux.type_text("表 ソ能");
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "表 ソ能"); }))
      << tmux.capture();
  EXPECT_TRUE(screen_has(tmux, "名前 \"出身 地\"")) << tmux.capture();
  tmux.send_keys("Enter");
  expect_end(tmux);
  EXPECT_EQ(tmux.file("out"),
            sjis("名前 \"出身 地\"\r\n表 ソ能\r\n\r\n") + console_separators() +
                document("\\begin{tabular}{cc}",
                         sjis(" 名前 & 出身 地 \\\\\r\n 表 & ソ能 \r\n")));
}

TEST_F(ConsoleTypingTest, ACharacterShiftJisCannotHoldIsRefused) {
  Tmux tmux;
  start(tmux);
  tmux.type_text("a€b");
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  // The beep reaches the redirected standard output too.
  EXPECT_EQ(tmux.file("out").substr(0, 7), "\aab\r\n\r\n");
}

TEST_F(ConsoleTypingTest, ADoubleByteCharacterNeverStraddlesTheEdge) {
  Tmux tmux;
  start(tmux);
  const std::string xs(79, 'x');
  tmux.type_text(xs + "表");
  const std::string wrapped = "\n" + xs + "\n表\n";
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, wrapped); }))
      << tmux.capture();
  tmux.send_keys("BSpace");
  ASSERT_TRUE(tmux.wait_until([&] { return !screen_has(tmux, "表"); }))
      << tmux.capture();
  tmux.type_text("ab");
  const std::string single = "\n" + xs + "a\nb\n";
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, single); }))
      << tmux.capture();
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  EXPECT_EQ(tmux.file("out"),
            xs + "ab\r\n\r\n" + console_separators() +
                document("\\begin{tabular}{|c|} \\hline % \\hline",
                         " " + xs + "ab \\\\ \\hline % \\cline{1-1}\r\n"));
}

TEST_F(ConsoleTypingTest, AFirstEmptyLineMeansNothingWasEntered) {
  Tmux tmux;
  start(tmux);
  tmux.send_keys("Enter");
  expect_end(tmux);
  // The empty line is copied all the same; no document follows it.
  EXPECT_EQ(tmux.file("out"), "\r\n");
  EXPECT_TRUE(screen_has(tmux, "なぁーんにも入力されんかった"))
      << tmux.capture();
}

TEST_F(ConsoleTypingTest, KeysTypedBeforeTheProgramReadsThemCount) {
  Tmux tmux;
  tmux.start(
      framed("sleep 1; " + testing::quoted_kolmaker_binary() + " > out"));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("before"); }));
  // Typed while the terminal still turns RETURN into a line feed.
  tmux.type_text("a b");
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  EXPECT_EQ(tmux.file("out"), one_row_typed());
}

TEST_F(ConsoleTypingTest, ASignalWhileKeysAreReadPutsTheTerminalBack) {
  struct Case {
    const char* name;
    int signal_number;
  };
  const std::vector<Case> cases = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    // The shell becomes the program, so its process number is the
    // program's.
    start(tmux, "",
          "sh -c 'echo $$ > pid; exec " + testing::quoted_kolmaker_binary() +
              " > out'");
    tmux.type_text("a b");
    ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "a b"); }))
        << tmux.capture();
    const pid_t pid = std::stoi(tmux.file("pid"));
    ASSERT_EQ(kill(pid, c.signal_number), 0);
    expect_end(tmux, std::to_string(128 + c.signal_number) + "\n");
    EXPECT_EQ(tmux.file("out"), "");
  }
}

// The key watcher's thread asks for a small stack of its own, not the
// system's default, which would not fit under the limit.
TEST_F(ConsoleTypingTest, TypingWorksUnderASmallAddressSpaceLimit) {
  if (testing::kSanitized) GTEST_SKIP() << "a checked build needs more memory";
  Tmux tmux;
  start(tmux, "",
        "sh -c 'ulimit -v 8192; exec " + testing::quoted_kolmaker_binary() +
            " > out'");
  tmux.type_text("a b");
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  EXPECT_EQ(tmux.file("out"), one_row_typed());
}

TEST_F(ConsoleTypingTest, ControlCIsABreakNotASignal) {
  Tmux tmux;
  start(tmux);
  tmux.type_text("a b");
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "a b"); }))
      << tmux.capture();
  tmux.send_keys("C-c");
  expect_end(tmux, "130\n");
  // Standard output is redirected: the break text alone, and no key wait.
  EXPECT_EQ(tmux.file("out"), "*Break*");
}

}  // namespace
}  // namespace kolmaker
