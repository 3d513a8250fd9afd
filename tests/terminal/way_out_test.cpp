// Every way a run at a real terminal can end, each taken again and again in
// one window: after every run the terminal's settings are those it had
// before, the exit status is the one of that end, and the shell reads the
// next line typed at the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/pipe_feed.h"
#include "support/run_binary.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using std::chrono::milliseconds;
using testing::console_separators;
using testing::document;
using testing::PipeFeed;
using testing::Tmux;

// Two threads set the terminal: the key watcher's takes the keyboard a
// moment into a run or when the run first waits for a key, and the
// program's puts the settings back at the end, or a signal's handler does.
// What keeps them apart (the watcher joined before the settings go back, a
// handler's wait for a switch under way, no switch begun once the end has
// begun) can fail only in a run where the two meet, at a moment no test
// chooses. A fault that is no race shows in the first run, or in the second
// when it is left over for the run after; the other runs of a way are so
// many more chances for the two to meet.
constexpr int kRepetitions = 20;
constexpr char kPrompt[] = "何かキーを押してください";

// One of the runs of a row: its files are named stem.N, N its number.
struct Repetition {
  Tmux& tmux;
  PipeFeed& feed;
  int number;

  std::string file(const std::string& stem) const {
    return tmux.file(stem + "." + std::to_string(number));
  }
  bool has(const std::string& stem) const {
    return tmux.has_file(stem + "." + std::to_string(number));
  }
  bool screen_has(const std::string& text) const {
    return tmux.capture().find(text) != std::string::npos;
  }
  // Waits until the program has taken the keys.
  ::testing::AssertionResult keys_taken_soon() const {
    if (tmux.wait_until([&] { return tmux.keys_read_raw(); })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << tmux.terminal_settings();
  }
  // Presses the key until the run is over. The key wait throws away the
  // keys that come during its first moment, so the first may be lost; the
  // shell skips the empty lines of any that come too late.
  ::testing::AssertionResult press_until_ended(const std::string& key) const {
    for (int tries = 0; tries < 50; ++tries) {
      tmux.send_keys(key);
      if (tmux.wait_until([&] { return has("after"); }, milliseconds(300))) {
        return ::testing::AssertionSuccess();
      }
    }
    return ::testing::AssertionFailure() << tmux.capture();
  }
};

struct WayOut {
  const char* name;
  // Shell lines for one run, which write its exit status into status.$i.
  std::string body;
  // What the test does meanwhile, and what it checks on the way.
  std::function<void(const Repetition&)> act;
  std::string status;
  // What the run wrote into out.$i, when it writes there.
  std::optional<std::string> out;
  // The shell runs its commands as jobs of their own.
  bool job_control = false;
};

void PrintTo(const WayOut& way, std::ostream* os) { *os << way.name; }

std::string kolmaker() { return testing::quoted_kolmaker_binary(); }

// The command and its status, for one run.
std::string simply(const std::string& command) {
  return command + "\necho $? > status.$i\n";
}

// The shell, once the program is the shell, so that its process number is
// the program's.
std::string as_process(const std::string& arguments) {
  return "sh -c \"echo \\$\\$ > pid.$i; exec " + kolmaker() + arguments + "\"";
}

// The runs one after the other, on a cleared screen each, between two
// readings of the terminal's settings; after each, the shell reads lines
// until one says "back".
std::string loop_script(const WayOut& way) {
  return std::string(way.job_control ? "set -m\n" : "") +
         "i=1\n"
         "while [ $i -le " +
         std::to_string(kRepetitions) +
         " ]; do\n"
         "printf '\\033[H\\033[2J'\n"
         "echo \"run $i\"\n"
         "stty -g > before.$i\n" +
         way.body +
         "stty -g > after.$i.tmp && mv after.$i.tmp after.$i\n"
         "reply=\n"
         "while [ \"$reply\" != back ]; do read reply || break; done\n"
         "echo \"$reply\" > reply.$i\n"
         "i=$((i + 1))\n"
         "done\n";
}

// The table the rows feed, and its document.
constexpr char kTable[] = "a b\r\nc d\r\n";
std::string two_rows() {
  return document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                  " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                  " c & d \\\\ \\hline % \\cline{1-2}\r\n");
}

// The table fed through the named pipe, once the program reads it and has
// taken the keys meanwhile.
void feed_table(const Repetition& run) {
  ASSERT_TRUE(run.feed.open_when_read());
  ASSERT_TRUE(run.keys_taken_soon());
  run.feed.write_line(kTable);
  run.feed.close_end();
}

// A signal from outside while the program waits for its table.
std::function<void(const Repetition&)> signal_while_waiting(int signal_number) {
  return [signal_number](const Repetition& run) {
    ASSERT_TRUE(run.feed.open_when_read());
    ASSERT_TRUE(run.keys_taken_soon());
    ASSERT_EQ(kill(std::stoi(run.file("pid")), signal_number), 0);
  };
}

const std::vector<WayOut>& ways_out() {
  static const std::vector<WayOut> ways = {
      {"ConversionIntoAFile", simply(kolmaker() + " t.txt > out.$i"),
       [](const Repetition&) {}, "0\n", two_rows()},
      {"TableFromAPipe", simply(kolmaker() + " t.fifo > out.$i"), feed_table,
       "0\n", two_rows()},
      {"TableTypedAtTheTerminal", simply(kolmaker() + " > out.$i"),
       [](const Repetition& run) {
         ASSERT_TRUE(run.keys_taken_soon());
         run.tmux.type_text("a b");
         run.tmux.send_keys("Enter");
         run.tmux.type_text("c d");
         run.tmux.send_keys("Enter");
         run.tmux.send_keys("Enter");
       },
       "0\n", "a b\r\nc d\r\n\r\n" + console_separators() + two_rows()},
      {"FailureAndItsKeyWait", simply(kolmaker() + " missing.txt"),
       [](const Repetition& run) {
         ASSERT_TRUE(run.tmux.wait_until([&] {
           return run.screen_has(kPrompt);
         })) << run.tmux.capture();
         EXPECT_TRUE(run.screen_has("ファイルが見つかりません(ERR=53)\nline="))
             << run.tmux.capture();
         EXPECT_TRUE(run.screen_has(std::string("\n\n") + kPrompt))
             << run.tmux.capture();
         EXPECT_FALSE(run.has("status"));
         ASSERT_TRUE(run.press_until_ended("Enter"));
       },
       "53\n", std::nullopt},
      {"CtrlCAtTheConsole", simply(kolmaker()),
       [](const Repetition& run) {
         ASSERT_TRUE(run.keys_taken_soon());
         run.tmux.type_text("a b");
         ASSERT_TRUE(run.tmux.wait_until([&] { return run.screen_has("a b"); }))
             << run.tmux.capture();
         run.tmux.send_keys("C-c");
         ASSERT_TRUE(run.tmux.wait_until([&] {
           return run.screen_has(kPrompt);
         })) << run.tmux.capture();
         EXPECT_TRUE(run.screen_has("\na b*Break*\n" + std::string(kPrompt)))
             << run.tmux.capture();
         EXPECT_FALSE(run.has("status"));
         ASSERT_TRUE(run.press_until_ended("Enter"));
       },
       "130\n", std::nullopt},
      {"CtrlCWhileAPipeIsWaitedOn", simply(kolmaker() + " t.fifo > out.$i"),
       [](const Repetition& run) {
         ASSERT_TRUE(run.feed.open_when_read());
         ASSERT_TRUE(run.keys_taken_soon());
         run.tmux.send_keys("C-c");
       },
       "130\n", "*Break*"},
      // An interrupt from outside is a break.
      {"SigintFromOutside", simply(as_process(" t.fifo > out.$i")),
       signal_while_waiting(SIGINT), "130\n", "*Break*"},
      {"SigtermFromOutside", simply(as_process(" t.fifo > out.$i")),
       signal_while_waiting(SIGTERM), std::to_string(128 + SIGTERM) + "\n", ""},
      {"SighupFromOutside", simply(as_process(" t.fifo > out.$i")),
       signal_while_waiting(SIGHUP), std::to_string(128 + SIGHUP) + "\n", ""},
      // Stopped while a line is typed, the shell's settings back meanwhile,
      // and the run brought back with fg to end normally.
      {"StoppedAndContinued",
       as_process(" > out.$i") +
           "\necho $? > stopped.$i\n"
           "stty -g > during.$i.tmp && mv during.$i.tmp during.$i\n"
           "fg\necho $? > status.$i\n",
       [](const Repetition& run) {
         ASSERT_TRUE(run.keys_taken_soon());
         run.tmux.type_text("a b");
         ASSERT_TRUE(run.tmux.wait_until([&] { return run.screen_has("a b"); }))
             << run.tmux.capture();
         ASSERT_EQ(kill(std::stoi(run.file("pid")), SIGTSTP), 0);
         ASSERT_TRUE(run.tmux.wait_until([&] { return run.has("during"); }))
             << run.tmux.capture();
         EXPECT_EQ(run.file("stopped"), std::to_string(128 + SIGTSTP) + "\n");
         EXPECT_EQ(run.file("during"), run.file("before"));
         ASSERT_TRUE(run.keys_taken_soon());
         run.tmux.type_text(" c");
         run.tmux.send_keys("Enter");
         run.tmux.send_keys("Enter");
       },
       "0\n",
       "a b c\r\n\r\n" + console_separators() +
           document("\\begin{tabular}{|c|c|c|} \\hline % \\hline",
                    " a & b & c \\\\ \\hline % \\cline{1-3}\r\n"),
       /*job_control=*/true},
      // The reader has closed its end before the program writes the
      // document: the write fails whatever room the pipe has, and the
      // program ends with the device failure, not by the pipe's signal.
      {"ConversionIntoAPipeWhoseReaderHasGone",
       "{ " + kolmaker() +
           " t.fifo; echo $? > status.$i; } | "
           "{ exec 0<&-; : > gone.$i; }\n",
       [](const Repetition& run) {
         ASSERT_TRUE(run.tmux.wait_until([&] { return run.has("gone"); }));
         feed_table(run);
       },
       "57\n", std::nullopt},
      // The copy of the first line typed fails at once: standard output was
      // closed before the run.
      {"ConsoleInputWithStandardOutputClosed", simply(kolmaker() + " >&-"),
       [](const Repetition& run) {
         ASSERT_TRUE(run.keys_taken_soon());
         run.tmux.type_text("a b");
         ASSERT_TRUE(run.press_until_ended("Enter"));
       },
       "57\n", std::nullopt},
      // The first line typed is copied into the pipe at once; its reader
      // takes one byte of it and goes, and the copy of the next line fails.
      {"ConsoleInputIntoAPipeWhoseReaderGoes",
       "{ " + kolmaker() +
           "; echo $? > status.$i; } | "
           "{ head -c1 > got.$i; exec 0<&-; : > gone.$i; }\n",
       [](const Repetition& run) {
         ASSERT_TRUE(run.keys_taken_soon());
         run.tmux.type_text("a b");
         run.tmux.send_keys("Enter");
         ASSERT_TRUE(run.tmux.wait_until([&] { return run.has("gone"); }))
             << run.tmux.capture();
         EXPECT_EQ(run.file("got"), "a");
         run.tmux.type_text("c d");
         run.tmux.send_keys("Enter");
       },
       "57\n", std::nullopt},
  };
  return ways;
}

class WayOutTest : public ::testing::TestWithParam<WayOut> {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(WayOutTest, TheTerminalComesBackEveryTime) {
  const WayOut& way = GetParam();
  Tmux tmux;
  PipeFeed feed(tmux.folder() + "/t.fifo");
  std::ofstream(tmux.folder() + "/t.txt", std::ios::binary) << kTable;
  tmux.start(loop_script(way));
  for (int number = 1; number <= kRepetitions; ++number) {
    SCOPED_TRACE("run " + std::to_string(number));
    const Repetition run{tmux, feed, number};
    ASSERT_TRUE(tmux.wait_until([&] { return run.has("before"); }))
        << tmux.capture();
    // The screen of this run, not what is left of the one before.
    const std::string marker = "run " + std::to_string(number) + "\n";
    ASSERT_TRUE(tmux.wait_until([&] {
      return tmux.capture().compare(0, marker.size(), marker) == 0;
    })) << tmux.capture();
    way.act(run);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tmux.wait_until([&] { return run.has("after"); }))
        << tmux.capture();
    feed.close_end();
    EXPECT_EQ(run.file("status"), way.status);
    EXPECT_EQ(run.file("before"), run.file("after"));
    if (way.out) {
      EXPECT_EQ(run.file("out"), *way.out);
    }
    // The shell has the terminal again, and reads a line typed there.
    tmux.type_text("back");
    tmux.send_keys("Enter");
    ASSERT_TRUE(tmux.wait_until([&] { return run.file("reply") == "back\n"; }))
        << tmux.capture();
    // One broken run says it all; the next would only say it again.
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(WayOut, WayOutTest, ::testing::ValuesIn(ways_out()),
                         [](const ::testing::TestParamInfo<WayOut>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace kolmaker
