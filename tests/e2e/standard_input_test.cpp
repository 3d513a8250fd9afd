// Standard input read by the line editor of the default mode: a file is read
// ahead in blocks and a pipe a byte at a time, and either way the run and
// what it leaves of standard input are the same, whatever its end. The
// system calls of a run are counted where strace can trace it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/sanitizers.h"
#include "support/sjis.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using namespace std::string_literals;
using testing::finish_kolmaker;
using testing::RunResult;
using testing::start_kolmaker;
using testing::StartOptions;
using testing::TempFolder;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string lines(int count, const std::string& line) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + "\r\n";
  return out;
}

// A run with standard input from t.txt of the folder, and what a command
// run after it on the same standard input reads.
struct Ending {
  int status = -1;
  std::string out;
  std::string rest;
};

enum class Input { file, pipe };

// The shell runs the program ($0) on t.txt, as a file or through a pipe,
// then cat reads on from where the program left standard input.
Ending run_then_cat(const TempFolder& folder,
                    const std::vector<std::string>& arguments, Input input) {
  const char* script =
      input == Input::file
          ? "(\"$0\" \"$@\" > out; echo $? > status; cat > rest) < t.txt"
          : "cat t.txt | (\"$0\" \"$@\" > out; echo $? > status; cat > rest)";
  StartOptions options;
  options.directory = folder.path();
  options.wrapper = {"/bin/sh", "-c", script};
  const RunResult shell =
      finish_kolmaker(start_kolmaker(arguments, "", options));
  EXPECT_EQ(shell.status, 0);
  EXPECT_EQ(shell.errors, "");
  Ending ending;
  ending.status = std::atoi(file_text(folder.path() + "/status").c_str());
  ending.out = file_text(folder.path() + "/out");
  ending.rest = file_text(folder.path() + "/rest");
  return ending;
}

void expect_same(const Ending& file, const Ending& pipe) {
  EXPECT_EQ(file.status, pipe.status);
  EXPECT_EQ(file.out, pipe.out);
  EXPECT_EQ(file.rest, pipe.rest);
}

// A table as a user or another program may leave it, with whatever bytes
// the editor meets: blanks and tabs, Shift-JIS characters, NUL bytes, 0x1A,
// 0xFF, line feeds alone, lines longer than the editor takes, empty lines,
// and bytes after the table.
std::string random_table(std::mt19937& random) {
  const std::vector<std::string> pieces = {
      "a",    "bc",   " ",  "\t",       "\"q r\"",  "-1", "~",    "%",    "\0"s,
      "\x1A", "\xFF", "\n", "\x95\x5C", "\x82\xA0", "\\", "\x1b", "\x08", "&"};
  std::string table;
  const int rows = static_cast<int>(random() % 40);
  for (int row = 0; row < rows; ++row) {
    const int length = static_cast<int>(random() % 12) == 0
                           ? static_cast<int>(200 + random() % 120)
                           : static_cast<int>(random() % 20);
    std::string line;
    while (static_cast<int>(line.size()) < length) {
      line += pieces[random() % pieces.size()];
    }
    // A line emptied by a break code would end the run: the code is left
    // for the edge cases.
    std::erase(line, '\x03');
    table += line + (random() % 5 == 0 ? "\r" : "\r\n");
  }
  if (random() % 4 != 0) table += "\r\n";
  for (int i = static_cast<int>(random() % 30); i > 0; --i) {
    table += static_cast<char>(random() & 0xFF);
  }
  return table;
}

TEST(StandardInputTest, AFileAndAPipeGiveTheSameRunAndLeaveTheSameRest) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string table;
    int status;
    std::string rest;
  };
  const std::string after = "\nafter the table\r\n";
  // Rows of a long line each: the text store is full before the table ends.
  const std::string long_row =
      std::string(120, 'x') + " " + std::string(120, 'y');
  const std::vector<Case> cases = {
      {"two rows, then more", {}, "a b\r\nc d\r\n\r" + after, 0, after},
      {"an empty line first", {}, "\r" + after, 0, after},
      {"a 0x1A is a byte of a row", {}, "a\x1A b\r\n\r" + after, 0, after},
      {"NUL bytes, a row of its own",
       {},
       "a\0b\0\r\n\0\r\r"s + after,
       0,
       after},
      {"line feeds alone", {}, "a\nb\nc\r\n\r" + after, 0, after},
      {"line feeds before a row",
       {},
       "\n\na b\r\n\n\nc d\r\n\r" + after,
       0,
       after},
      {"a line at the longest",
       {},
       std::string(255, 'z') + "\r\r" + after,
       0,
       after},
      {"a line beyond the longest",
       {},
       std::string(300, 'z') + "\r\r" + after,
       0,
       after},
      {"a break code in a row",
       {},
       "a b\r\nc\x03"
       "d\r\n\r\n",
       130,
       "d\r\n\r\n"},
      {"no room for the table",
       {},
       lines(400, long_row) + "\r" + after,
       14,
       ""},
      {"more rows than the table holds",
       {"/noline"},
       lines(2100, "r") + "\r" + after,
       9,
       ""},
      {"the end of the data without an empty line", {}, "a b\r\nc d", 62, ""},
      {"nothing at all", {}, "", 62, ""},
      {"a table given by name leaves standard input alone",
       {"t.txt"},
       "a b\r\n\r" + after,
       0,
       "a b\r\n\r" + after},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("t.txt", c.table);
    const Ending file = run_then_cat(folder, c.arguments, Input::file);
    const Ending pipe = run_then_cat(folder, c.arguments, Input::pipe);
    EXPECT_EQ(pipe.status, c.status);
    if (c.rest.empty() && (c.status == 14 || c.status == 9)) {
      // The rows that did not fit are left after the one that failed.
      EXPECT_TRUE(c.table.ends_with(pipe.rest));
      EXPECT_GT(pipe.rest.size(), after.size());
    } else {
      EXPECT_EQ(pipe.rest, c.rest);
    }
    expect_same(file, pipe);
  }
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u,
                                   12u, 13u, 14u, 15u, 16u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    folder.write("t.txt", random_table(random));
    expect_same(run_then_cat(folder, {}, Input::file),
                run_then_cat(folder, {}, Input::pipe));
  }
}

// The run is held in its last write, into a named pipe that takes little and
// is not read, and ended there by a signal: standard input is left just
// after the empty line all the same.
TEST(StandardInputTest, ASignalThatEndsTheRunLeavesTheRestUnread) {
  struct Case {
    const char* name;
    int signal_number;
  };
  const std::vector<Case> cases = {
      {"SIGTERM", SIGTERM},
      {"SIGHUP", SIGHUP},
      {"SIGRTMIN+2", SIGRTMIN + 2},
      {"SIGSEGV sent from outside, as a crash", SIGSEGV},
      {"SIGABRT", SIGABRT},
  };
  const std::string after = "\nafter the table\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("t.txt", lines(300, "a b") + "\r" + after);
    const std::string fifo = folder.path() + "/t.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    StartOptions options;
    options.directory = folder.path();
    // A sanitizer reports the memory fault sent on purpose: into the test's
    // folder, away from the reports that count as faults.
    std::string report_apart;
    if (testing::kSanitized && c.signal_number == SIGSEGV) {
      for (const char* variable :
           {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        report_apart += std::string(variable) + "=\"$" + variable +
                        ":log_path=$PWD/crash-report\" ";
      }
    }
    // A job in the background of a script has its standard input taken
    // from /dev/null unless it is given one: it is given the shell's own.
    options.wrapper = {
        "/bin/sh", "-c",
        "exec 3< t.txt; " + report_apart +
            "\"$0\" \"$@\" <&3 > t.fifo & echo $! > pid.tmp; "
            "mv pid.tmp pid; wait $!; echo $? > status; cat <&3 > rest"};
    const testing::StartedRun run = start_kolmaker({}, "", options);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto wait_until = [&](const std::function<bool()>& condition) {
      while (!condition() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return condition();
    };
    ASSERT_TRUE(wait_until(
        [&] { return access((folder.path() + "/pid").c_str(), F_OK) == 0; }));
    const pid_t pid = std::atoi(file_text(folder.path() + "/pid").c_str());
    ASSERT_GT(pid, 0);
    // Held in a write to the full pipe.
    ASSERT_TRUE(wait_until([&] {
      const long call = testing::system_call_of(pid);
      return call == SYS_write || call == SYS_writev;
    })) << testing::system_call_of(pid);
    ASSERT_EQ(kill(pid, c.signal_number), 0);
    const RunResult shell = finish_kolmaker(run);
    close(reader);
    EXPECT_EQ(shell.status, 0);
    // A sanitizer takes a memory fault over, and ends the run its own way.
    if (!(testing::kSanitized && c.signal_number == SIGSEGV)) {
      EXPECT_EQ(file_text(folder.path() + "/status"),
                std::to_string(128 + c.signal_number) + "\n");
    }
    EXPECT_EQ(file_text(folder.path() + "/rest"), after);
  }
}

// --- System calls --------------------------------------------------------

// The system calls of one run of the program, by name, as strace -f counts
// them; empty where strace is missing or cannot trace here.
class Traced {
 public:
  static bool available() {
    const std::string strace = testing::find_on_path("strace");
    return !strace.empty() &&
           std::system(
               (strace + " -o /dev/null true > /dev/null 2>&1").c_str()) == 0;
  }

  // script: the shell's command, with "$0" "$@" for strace and the program.
  Traced(const TempFolder& folder, const std::string& script,
         const std::vector<std::string>& arguments) {
    const std::string trace = folder.path() + "/trace";
    StartOptions options;
    options.directory = folder.path();
    options.wrapper = {"/bin/sh", "-c", script, testing::find_on_path("strace"),
                       "-f",      "-o", trace};
    result_ = finish_kolmaker(start_kolmaker(arguments, "", options));
    std::ifstream lines(trace);
    const std::regex call(R"(^(?:\[pid +\d+\] +|\d+ +)?([a-z_0-9]+)\((.*))");
    std::string line;
    // The program's first call of its own: whatever a checked build's
    // runtime did before it is not counted.
    bool started = false;
    while (std::getline(lines, line)) {
      std::smatch found;
      if (!std::regex_search(line, found, call)) continue;
      started = started ||
                found[0].str().find("fcntl(0, F_GETFD") != std::string::npos;
      if (!started) continue;
      ++counts_[found[1].str()];
      calls_.push_back(found[1].str() + "(" + found[2].str());
    }
  }

  const RunResult& result() const { return result_; }
  int count(const std::string& name) const {
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
  }
  // The calls of the name whose text holds the fragment.
  int count_holding(const std::string& name,
                    const std::string& fragment) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const std::string& c) {
          return c.rfind(name + "(", 0) == 0 &&
                 c.find(fragment) != std::string::npos;
        }));
  }
  // The calls whose text starts so, arguments and all: "read(0, ".
  int count_starting(const std::string& start) const {
    return static_cast<int>(std::count_if(
        calls_.begin(), calls_.end(),
        [&](const std::string& c) { return c.rfind(start, 0) == 0; }));
  }

 private:
  RunResult result_;
  std::map<std::string, int> counts_;
  std::vector<std::string> calls_;
};

// The shell runs strace ($0, with its arguments) on the program.
const char* const kTracedFromFile = "exec \"$0\" \"$@\" < t.txt > out";
const char* const kTracedFromPipe = "cat t.txt | \"$0\" \"$@\" > out";

TEST(StandardInputTest, AFileIsReadInBlocksAndItsCopyWrittenWithTheDocument) {
  if (!Traced::available()) GTEST_SKIP() << "strace cannot trace here";
  TempFolder folder;
  const std::string table = lines(1500, "a b") + "\r";
  folder.write("t.txt", table + "\nafter\r\n");
  const Traced traced(folder, kTracedFromFile, {});
  EXPECT_EQ(traced.result().status, 0);
  // One read holds the whole table; nothing is read a byte at a time.
  EXPECT_LE(traced.count_starting("read(0, "), 2);
  // The copy of the lines and the document go out together.
  EXPECT_LE(
      traced.count_starting("write(1, ") + traced.count_starting("writev(1, "),
      2);
  // And the bytes after the empty line are handed back.
  EXPECT_EQ(traced.count_starting("lseek(0, " + std::to_string(table.size()) +
                                  ", SEEK_SET)"),
            1);
}

TEST(StandardInputTest, APipeIsReadAByteAtATimeWithNothingElsePerByte) {
  if (!Traced::available()) GTEST_SKIP() << "strace cannot trace here";
  TempFolder folder;
  const std::string table = lines(500, "a b") + "\r\n";
  folder.write("t.txt", table);
  const Traced traced(folder, kTracedFromPipe, {});
  EXPECT_EQ(traced.result().status, 0);
  // A byte a read, up to the empty line's return and not beyond.
  EXPECT_EQ(traced.count_starting("read(0, "),
            static_cast<int>(table.size()) - 1);
  // No look before each read, and no other call for each byte.
  EXPECT_EQ(traced.count("poll") + traced.count("ppoll") +
                traced.count("select") + traced.count("pselect6"),
            0);
  EXPECT_LT(
      traced.count("read") + traced.count("write") + traced.count("writev"),
      static_cast<int>(table.size()) + 20);
}

TEST(StandardInputTest, ARunWithoutATerminalStartsWithFewSystemCalls) {
  if (!Traced::available()) GTEST_SKIP() << "strace cannot trace here";
  TempFolder folder;
  folder.write("rules.txt", lines(20, "a b"));
  const Traced traced(folder, "exec \"$0\" \"$@\" > /dev/null", {"rules.txt"});
  EXPECT_EQ(traced.result().status, 0);
  // Nothing to put back, so no handler to put it back; the interrupt alone
  // is watched.
  EXPECT_LE(traced.count("rt_sigaction"), 6);
  // No thread, and no pipe to wake one. (A checked build's runtime makes
  // pipes of its own, with no flags.)
  EXPECT_EQ(traced.count_holding("pipe2", "O_CLOEXEC"), 0);
  EXPECT_EQ(traced.count("clone") + traced.count("clone3"), 0);
}

}  // namespace
}  // namespace kolmaker
