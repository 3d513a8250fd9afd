// The break, pause and printer-echo keys at a real terminal, runs in the
// background of a shell with job control, and the signals from outside: the
// program's ends, and the terminal as it was found after each.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/expected_document.h"
#include "support/pipe_feed.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using std::chrono::milliseconds;
using testing::document;
using testing::framed;
using testing::Tmux;

constexpr char kPrompt[] = "何かキーを押してください";

// The status after a crash: the signal's, unless a sanitizer built into the
// program takes the memory fault over to report it.
std::string crash_status(int signal_number) {
#if defined(KOLMAKER_ADDRESS_SANITIZER)
  if (signal_number == SIGSEGV) return "1\n";
#elif defined(KOLMAKER_THREAD_SANITIZER)
  if (signal_number == SIGSEGV) return "66\n";
#endif
  return std::to_string(128 + signal_number) + "\n";
}

// Whether a sanitizer writes a report of the crash.
bool crash_reported(int signal_number) {
  return crash_status(signal_number) !=
         std::to_string(128 + signal_number) + "\n";
}

// Put before the program in a shell command whose run is crashed on purpose
// with the signal: the report a sanitizer then writes goes into the file
// crash-report.PID of the test's folder, away from the reports that count as
// faults.
std::string crash_report_kept_apart(int signal_number) {
  if (!crash_reported(signal_number)) return "";
  std::string assignments;
  for (const char* options :
       {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    assignments += std::string(options) + "=\"$" + options +
                   ":log_path=$PWD/crash-report\" ";
  }
  return assignments;
}

using testing::PipeFeed;

// Whether the text at the position of a screen captured with its escapes
// shows in reverse video: the attributes set before it carry on until they
// are changed.
bool reverse_video_at(const std::string& screen, std::size_t position) {
  bool reverse = false;
  for (std::size_t at = screen.find("\x1b["); at < position;
       at = screen.find("\x1b[", at + 1)) {
    const std::size_t end = screen.find('m', at);
    if (end == std::string::npos || end > position) break;
    std::string parameters = screen.substr(at + 2, end - at - 2) + ";";
    for (std::size_t from = 0, to;
         (to = parameters.find(';', from)) != std::string::npos;
         from = to + 1) {
      const std::string code = parameters.substr(from, to - from);
      if (code.empty() || code == "0" || code == "27") reverse = false;
      if (code == "7") reverse = true;
    }
  }
  return reverse;
}

// The document of the table the tests feed: the rows "a b" and "c d".
std::string two_rows() {
  return document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                  " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                  " c & d \\\\ \\hline % \\cline{1-2}\r\n");
}

class BreakKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }

  // Waits until the program has taken the keys.
  static ::testing::AssertionResult keys_taken_soon(Tmux& tmux) {
    if (tmux.wait_until([&] { return tmux.keys_read_raw(); })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << tmux.terminal_settings();
  }

  static bool screen_has(Tmux& tmux, const std::string& text) {
    return tmux.capture().find(text) != std::string::npos;
  }

  // The run has ended and left the terminal as it found it.
  static void expect_end(Tmux& tmux, const std::string& status) {
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
        << tmux.capture();
    EXPECT_EQ(tmux.file("status"), status);
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));
  }

  // Nothing of the kind happens for a while: the program is held.
  static bool stays_so(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + milliseconds(600);
    while (std::chrono::steady_clock::now() < until) {
      if (!condition()) return false;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
  }
};

TEST_F(BreakKeysTest, CtrlCAtTheConsoleShowsTheBreakAndWaitsForAKey) {
  Tmux tmux;
  // The shell becomes the program, so its process number is the program's.
  tmux.start(framed("sh -c 'echo $$ > pid; exec " +
                    testing::quoted_kolmaker_binary() + "'"));
  ASSERT_TRUE(keys_taken_soon(tmux));
  tmux.type_text("a b");
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "a b"); }))
      << tmux.capture();
  tmux.send_keys("C-c");
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, kPrompt); }))
      << tmux.capture();
  // The break text where the cursor stood, then the prompt on a line of
  // its own.
  EXPECT_TRUE(screen_has(tmux, "\na b*Break*\n" + std::string(kPrompt)))
      << tmux.capture();
  EXPECT_FALSE(tmux.has_file("status"));
  // The keys are no longer watched: Ctrl+C is a key like any other here.
  // The keys typed during the pause before the wait are thrown away, so the
  // one key is typed once the program reads. Only one: a second would reach
  // the shell after the run, whose terminal has its Ctrl+C back.
  const pid_t pid = std::stoi(tmux.file("pid"));
  ASSERT_TRUE(tmux.wait_until([&] {
    return testing::system_call_of(pid) == SYS_read;
  })) << testing::system_call_of(pid);
  tmux.send_keys("C-c");
  expect_end(tmux, "130\n");
}

TEST_F(BreakKeysTest, CtrlCWithOutputRedirectedLeavesTheBreakAlone) {
  struct Case {
    const char* name;
    // The test opens the pipe and writes a first line; else no writer ever
    // comes, and the program waits for one.
    bool written;
  };
  const std::vector<Case> cases = {{"between two lines", true},
                                   {"before any writer", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    PipeFeed feed(tmux.folder() + "/t.fifo");
    tmux.start(framed(testing::quoted_kolmaker_binary() + " t.fifo > out"));
    if (c.written) {
      ASSERT_TRUE(feed.open_when_read());
      feed.write_line("a b\r\n");
      ASSERT_TRUE(feed.wait_until_read());
    }
    ASSERT_TRUE(keys_taken_soon(tmux));
    tmux.send_keys("C-c");
    expect_end(tmux, "130\n");
    EXPECT_EQ(tmux.file("out"), "*Break*");
    EXPECT_FALSE(screen_has(tmux, kPrompt)) << tmux.capture();
  }
}

TEST_F(BreakKeysTest, TheTerminalAsTheTableFileKeepsItsBreakKey) {
  struct Case {
    const char* name;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"by the name of every terminal", "/dev/tty"},
      {"by its own name", "\"$(tty)\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    tmux.start(
        framed(testing::quoted_kolmaker_binary() + " " + c.file + " > out"));
    ASSERT_TRUE(keys_taken_soon(tmux));
    tmux.type_text("a b");
    // The first Ctrl+C is the break, never a byte of the table.
    tmux.send_keys("C-c");
    expect_end(tmux, "130\n");
    EXPECT_EQ(tmux.file("out"), "*Break*");
  }
}

TEST_F(BreakKeysTest, CtrlSHoldsTheRunUntilAnotherKey) {
  Tmux tmux;
  PipeFeed feed(tmux.folder() + "/t.fifo");
  tmux.start(framed(testing::quoted_kolmaker_binary() + " t.fifo > out"));
  ASSERT_TRUE(feed.open_when_read());
  feed.write_line("a b\r\n");
  ASSERT_TRUE(feed.wait_until_read());
  ASSERT_TRUE(keys_taken_soon(tmux));
  tmux.send_keys("C-s");
  // Nothing outside the program shows the pause: the key is given time to
  // reach it while it waits for the next line, far more than it needs.
  std::this_thread::sleep_for(milliseconds(300));
  feed.write_line("c d\r\n");
  // Held: the line stays in the pipe, and nothing is written.
  EXPECT_TRUE(stays_so([&] { return feed.unread() == 5; }));
  feed.close_end();
  EXPECT_TRUE(stays_so([&] { return !tmux.has_file("status"); }));
  EXPECT_EQ(tmux.file("out"), "");
  // Insert does not end the pause.
  tmux.send_keys("IC");
  EXPECT_TRUE(stays_so([&] { return !tmux.has_file("status"); }));
  tmux.send_keys("x");
  expect_end(tmux, "0\n");
  EXPECT_EQ(tmux.file("out"), two_rows());
}

// Standard input from a pipe is read a byte at a time by the line editor,
// each read waiting as long as the pipe stays empty: the keys reach such a
// read all the same.
TEST_F(BreakKeysTest, TheKeysReachAReadOfAPipeOnStandardInput) {
  struct Case {
    const char* name;
    bool pause;  // Ctrl+S, then another key; else Ctrl+C
    std::string status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"Ctrl+C is the break", false, "130\n", "a b\r\n*Break*"},
      {"Ctrl+S holds the run until another key", true, "0\n",
       "a b\r\nc d\r\n\r\n" + testing::console_separators() + two_rows()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    PipeFeed feed(tmux.folder() + "/t.fifo");
    tmux.start(framed(testing::quoted_kolmaker_binary() + " < t.fifo > out"));
    ASSERT_TRUE(feed.open_when_read());
    feed.write_line("a b\r\n");
    ASSERT_TRUE(feed.wait_until_read());
    ASSERT_TRUE(keys_taken_soon(tmux));
    if (!c.pause) {
      tmux.send_keys("C-c");
    } else {
      tmux.send_keys("C-s");
      // Nothing outside the program shows the pause: the key is given time
      // to reach it, far more than it needs.
      std::this_thread::sleep_for(milliseconds(300));
      feed.write_line("c d\r\n");
      // Held: the line stays in the pipe.
      EXPECT_TRUE(stays_so([&] { return feed.unread() == 5; }));
      tmux.send_keys("x");
      ASSERT_TRUE(feed.wait_until_read());
      feed.write_line("\r\n");
      feed.close_end();
    }
    expect_end(tmux, c.status);
    EXPECT_EQ(tmux.file("out"), c.out);
  }
}

TEST_F(BreakKeysTest, ARunInTheBackgroundNeverTakesTheKeyboard) {
  struct Case {
    const char* name;
    // Job control gives the run a process group of its own; without it the
    // run shares the shell's, with the interrupt ignored.
    const char* shell_setup;
  };
  const std::vector<Case> cases = {
      {"a job of a shell with job control", "set -m\n"},
      {"a job of a script", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    PipeFeed feed(tmux.folder() + "/t.fifo");
    tmux.start(std::string(c.shell_setup) + "stty -g > before\n" +
               testing::quoted_kolmaker_binary() +
               " t.fifo > out &\n"
               "job=$!\n"
               "read typed; echo \"$typed\" > typed.tmp && mv typed.tmp typed\n"
               "wait $job\necho $? > status\n"
               "stty -g > after.tmp && mv after.tmp after\n");
    ASSERT_TRUE(feed.open_when_read());
    feed.write_line("a b\r\n");
    ASSERT_TRUE(feed.wait_until_read());
    // The keys typed meanwhile are the shell's, and the settings stay its
    // own.
    EXPECT_TRUE(stays_so([&] { return !tmux.keys_read_raw(); }));
    tmux.type_text("zz");
    tmux.send_keys("Enter");
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("typed"); }));
    EXPECT_EQ(tmux.file("typed"), "zz\n");
    feed.write_line("c d\r\n");
    feed.close_end();
    expect_end(tmux, "0\n");
    EXPECT_EQ(tmux.file("out"), two_rows());
  }
}

TEST_F(BreakKeysTest, AJobOfAScriptShowsItsMessageWithoutTakingTheKeys) {
  Tmux tmux;
  PipeFeed feed(tmux.folder() + "/t.fifo");
  tmux.start("stty -g > before\n" + testing::quoted_kolmaker_binary() +
             " t.fifo > out &\n"
             "job=$!\n"
             "read typed; echo \"$typed\" > typed.tmp && mv typed.tmp typed\n"
             "wait $job\necho $? > status\n"
             "stty -g > after.tmp && mv after.tmp after\n");
  ASSERT_TRUE(feed.open_when_read());
  // Typed for the script, still in the terminal's line when the run shows
  // that nothing was entered.
  tmux.type_text("zz");
  ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "zz"); }));
  feed.write_line("% c\r\n");
  feed.close_end();
  ASSERT_TRUE(tmux.wait_until([&] {
    return screen_has(tmux, "入力されんかった");
  })) << tmux.capture();
  tmux.send_keys("Enter");
  expect_end(tmux, "0\n");
  EXPECT_EQ(tmux.file("typed"), "zz\n");
}

TEST_F(BreakKeysTest, ARunInTheBackgroundShowsNothingWhenTheTerminalSaysSo) {
  struct Case {
    const char* name;
    const char* settings;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"background output allowed", "-tostop", true},
      {"background output stopped", "tostop", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    // A table of a comment only: the display says that nothing was entered.
    tmux.start(std::string("set -m\nstty ") + c.settings +
               "\nprintf '%% c\\r\\n' > t.txt\n" + "stty -g > before\n" +
               // The status is noted by the job itself: a shell may forget a
               // job that ended before it waits for it. The job's name is
               // short, so that the shell's note of its end takes one line.
               "run() { " + testing::quoted_kolmaker_binary() +
               " t.txt > out; echo $? > status; }\n"
               "run &\n"
               "wait\n"
               "echo run-over\n"
               "stty -g > after.tmp && mv after.tmp after\n");
    expect_end(tmux, "0\n");
    ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "run-over"); }));
    // In the background the program cannot ask where the cursor is, so the
    // shell's lines may cover the start of the message.
    EXPECT_EQ(screen_has(tmux, "入力されんかった"), c.shown) << tmux.capture();
    EXPECT_EQ(tmux.file("out"), "");
  }
}

TEST_F(BreakKeysTest, SignalsFromOutsideEndTheRunAndPutTheTerminalBack) {
  struct Case {
    const char* name;
    int signal_number;
    std::string status;
    std::string out;
  };
  // An interrupt from outside is the STOP key: a break. The others end the
  // run as the signal does, the crashes too, after the terminal is back:
  // every signal whose default is to end a process, those that are seldom
  // sent and the real-time ones too.
  const std::vector<Case> cases = {
      {"SIGINT is a break", SIGINT, "130\n", "*Break*"},
      {"SIGTERM", SIGTERM, "143\n", ""},
      {"SIGHUP", SIGHUP, "129\n", ""},
      {"SIGUSR1", SIGUSR1, std::to_string(128 + SIGUSR1) + "\n", ""},
      {"SIGALRM", SIGALRM, std::to_string(128 + SIGALRM) + "\n", ""},
      {"SIGRTMIN+3", SIGRTMIN + 3, std::to_string(128 + SIGRTMIN + 3) + "\n",
       ""},
      {"SIGSYS dumps core as a crash does", SIGSYS,
       std::to_string(128 + SIGSYS) + "\n", ""},
      {"SIGSEGV", SIGSEGV, crash_status(SIGSEGV), ""},
      {"SIGABRT", SIGABRT, crash_status(SIGABRT), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    PipeFeed feed(tmux.folder() + "/t.fifo");
    // The shell becomes the program, so its process number is the
    // program's.
    tmux.start(framed("sh -c 'echo $$ > pid; " +
                      crash_report_kept_apart(c.signal_number) + "exec " +
                      testing::quoted_kolmaker_binary() + " t.fifo > out'"));
    ASSERT_TRUE(feed.open_when_read());
    ASSERT_TRUE(keys_taken_soon(tmux));
    const pid_t pid = std::stoi(tmux.file("pid"));
    ASSERT_EQ(kill(pid, c.signal_number), 0);
    expect_end(tmux, c.status);
    EXPECT_EQ(tmux.file("out"), c.out);
    // The crash reached the sanitizer, which reported it.
    if (crash_reported(c.signal_number)) {
      EXPECT_NE(tmux.file("crash-report." + std::to_string(pid)).find("SEGV"),
                std::string::npos);
    }
  }
}

TEST_F(BreakKeysTest, AStoppedRunGivesTheTerminalBackAndTakesItAgain) {
  struct Case {
    const char* name;
    int signal_number;
    // What the shell does while the run is stopped.
    std::string meanwhile;
  };
  // The stop the program sees puts the terminal back itself. The one it
  // cannot see leaves its settings on the terminal, and an interactive
  // shell then puts its own back, as the second row does.
  const std::vector<Case> cases = {
      {"SIGTSTP", SIGTSTP, ""},
      {"SIGSTOP, the shell's settings put back", SIGSTOP,
       "stty \"$(cat before)\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    // Job control: the shell gets the terminal back while the run is
    // stopped, and hands it over again with fg.
    tmux.start(
        "set -m\nstty -g > before\n"
        "sh -c 'echo $$ > pid; exec " +
        testing::quoted_kolmaker_binary() +
        " > out'\n"
        "echo $? > stopped\n" +
        c.meanwhile +
        "stty -g > during.tmp && mv during.tmp during\n"
        "fg\necho $? > status\n"
        "stty -g > after.tmp && mv after.tmp after\n");
    ASSERT_TRUE(keys_taken_soon(tmux));
    tmux.type_text("a b");
    ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "a b"); }))
        << tmux.capture();
    ASSERT_EQ(kill(std::stoi(tmux.file("pid")), c.signal_number), 0);
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("during"); }));
    EXPECT_EQ(tmux.file("stopped"),
              std::to_string(128 + c.signal_number) + "\n");
    EXPECT_EQ(tmux.file("during"), tmux.file("before"));
    // Back in the foreground, the keys are the program's again, and the
    // line typed so far goes on.
    ASSERT_TRUE(keys_taken_soon(tmux));
    tmux.type_text(" c");
    tmux.send_keys("Enter");
    tmux.send_keys("Enter");
    expect_end(tmux, "0\n");
    EXPECT_EQ(tmux.file("out"),
              "a b c\r\n\r\n" + testing::console_separators() +
                  document("\\begin{tabular}{|c|c|c|} \\hline % \\hline",
                           " a & b & c \\\\ \\hline % \\cline{1-3}\r\n"));
  }
}

// The rows of a captured window, the first at [0].
std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  std::size_t from = 0;
  for (std::size_t end; (end = screen.find('\n', from)) != std::string::npos;
       from = end + 1) {
    rows.push_back(screen.substr(from, end - from));
  }
  return rows;
}

// The row (from 1) that reads exactly the text, below the row that reads
// the mark; 0 for none.
int row_below(const std::vector<std::string>& rows, const std::string& mark,
              const std::string& text) {
  bool below = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == mark) below = true;
    if (below && rows[i] == text) return static_cast<int>(i) + 1;
  }
  return 0;
}

// While a run was stopped, or before it was in the foreground at all, the
// shell wrote on the terminal. Once the run has the keys again, the line
// being typed is drawn again below what the shell wrote, with the cursor
// at its place, and typing goes on there.
TEST_F(BreakKeysTest, TheLineBeingTypedIsDrawnAgainWhereTheShellLeftIt) {
  struct Case {
    const char* name;
    // Before the run, and the run itself as the script starts it.
    std::string before;
    std::string run;
    // Sent once HELLO WORLD is typed; none for a run started in the
    // background, which has the keys only after fg.
    int signal_number;
  };
  const std::string program = testing::quoted_kolmaker_binary();
  const std::vector<Case> cases = {
      {"SIGTSTP", "", program + " > out", SIGTSTP},
      {"SIGSTOP, the shell's settings put back, under /utf8", "",
       program + " /utf8 > out", SIGSTOP},
      {"SIGTSTP at a terminal that cannot move its cursor", "",
       "env TERM=dumb " + program + " /utf8 > out", SIGTSTP},
      // The shell's lines fill the window: the run starts, and is brought
      // to the foreground, at its bottom.
      {"started in the background", "seq 1 30\n",
       program + " /utf8 > out 2> err", 0},
  };
  const std::string kMark = "BACK AGAIN";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    const bool stopped = c.signal_number != 0;
    tmux.start(
        "set -m\nstty -g > before\n" + c.before +
        "sh -c 'echo $$ > pid; exec " + c.run + "'" +
        (stopped ? "\n" : " &\nwhile [ ! -e go ]; do sleep 0.02; done\n") +
        "stty \"$(cat before)\"\necho " + kMark + "\nfg\n" +
        "echo $? > status\n");
    if (stopped) {
      ASSERT_TRUE(keys_taken_soon(tmux));
      tmux.type_text("HELLO WORLD");
      ASSERT_TRUE(tmux.wait_until([&] {
        return screen_has(tmux, "HELLO WORLD");
      })) << tmux.capture();
      ASSERT_EQ(kill(std::stoi(tmux.file("pid")), c.signal_number), 0);
    } else {
      // The run has shown its notice, where it could only guess the cursor
      // to be, before it is brought to the foreground.
      ASSERT_TRUE(tmux.wait_until([&] {
        return screen_has(tmux, "kolumnmakr");
      })) << tmux.capture();
      std::ofstream(tmux.folder() + "/go").flush();
    }
    ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, kMark); }))
        << tmux.capture();
    ASSERT_TRUE(keys_taken_soon(tmux));
    if (!stopped) tmux.type_text("HELLO WORLD");
    int row = 0;
    ASSERT_TRUE(tmux.wait_until([&] {
      row = row_below(rows_of(tmux.capture()), kMark, "HELLO WORLD");
      return row > 0 && tmux.cursor() == std::make_pair(row, 12);
    })) << tmux.capture();
    tmux.type_text(" MORE");
    ASSERT_TRUE(tmux.wait_until([&] {
      const std::vector<std::string> rows = rows_of(tmux.capture());
      return static_cast<int>(rows.size()) >= row &&
             rows[static_cast<std::size_t>(row - 1)] == "HELLO WORLD MORE" &&
             tmux.cursor() == std::make_pair(row, 17);
    })) << tmux.capture();
    tmux.send_keys("Enter");
    tmux.send_keys("Enter");
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("status"); }))
        << tmux.capture();
    EXPECT_EQ(tmux.file("status"), "0\n");
    EXPECT_NE(tmux.file("out").find(" HELLO & WORLD & MORE \\\\"),
              std::string::npos)
        << tmux.file("out");
  }
}

TEST_F(BreakKeysTest, AnEndBySignalLeavesThePlainColour) {
  struct Case {
    const char* name;
    int signal_number;
  };
  const std::vector<Case> cases = {{"SIGTERM", SIGTERM}, {"SIGSEGV", SIGSEGV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    tmux.start(framed("sh -c 'echo $$ > pid; " +
                      crash_report_kept_apart(c.signal_number) + "exec " +
                      testing::quoted_kolmaker_binary() +
                      " > out'\necho written-after-the-run"));
    ASSERT_TRUE(keys_taken_soon(tmux));
    // The line of function keys is drawn in reverse video, and the colour
    // stays set when the drawing is done.
    tmux.send_keys("C-t");
    ASSERT_TRUE(tmux.wait_until([&] { return screen_has(tmux, "F10"); }))
        << tmux.capture();
    ASSERT_EQ(kill(std::stoi(tmux.file("pid")), c.signal_number), 0);
    ASSERT_TRUE(tmux.wait_until([&] {
      return screen_has(tmux, "\nwritten-after-the-run");
    })) << tmux.capture();
    const std::string screen = tmux.capture(/*escapes=*/true);
    const std::size_t text = screen.find("written-after-the-run");
    EXPECT_FALSE(reverse_video_at(screen, text)) << screen;
    expect_end(tmux, "0\n");
  }
}

}  // namespace
}  // namespace kolmaker
