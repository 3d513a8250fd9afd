// Faults around the built program: a standard output that fails, is closed
// or loses its reader, tables far beyond the text store, bytes that make no
// proper table, and runs with no terminal at all. Each run ends with a clean
// document or a clean numbered report: never a signal, never a hang, and
// never status 0 when the document was lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/expected_document.h"
#include "support/expected_report.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/sanitizers.h"
#include "support/sjis.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using namespace std::string_literals;
using testing::document;
using testing::expect_report;
using testing::find_on_path;
using testing::finish_kolmaker;
using testing::report_head;
using testing::run_kolmaker;
using testing::RunResult;
using testing::start_kolmaker;
using testing::StartOptions;
using testing::TempFolder;

constexpr const char* kRowsRunOut =
    "配列の添字が許される範囲にありません(ERR=9)";
constexpr const char* kStoreFull = "文字領域が足りません(ERR=14)";
constexpr const char* kNotFound = "ファイルが見つかりません(ERR=53)";
constexpr const char* kDiskFull =
    "ディスクに書き込むスペースがありません(ERR=61)";
constexpr const char* kEndOfFile = "ファイルの終わりに達しました(ERR=62)";

std::string lines(int count, const std::string& line) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + "\r\n";
  return out;
}

// The bytes of a whole report: its head, then "SSSS:OOOO" and CR LF.
std::size_t report_size(const std::string& message) {
  return report_head(message).size() + 11;
}

// A table of two short rows, and the document it gives.
const std::string kTable = "a b\r\nc d\r\n";
const std::string kTableDocument =
    document("\\begin{tabular}{|c|c|} \\hline % \\hline",
             " a & b \\\\ \\hline % \\cline{1-2}\r\n"
             " c & d \\\\ \\hline % \\cline{1-2}\r\n");

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same byte pattern over and over, up to the size, written fast.
void write_repeated(const std::string& path, const std::string& unit,
                    std::uintmax_t size) {
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += unit;
  std::ofstream out(path, std::ios::binary);
  for (std::uintmax_t written = 0; written < size; written += chunk.size()) {
    out.write(chunk.data(),
              static_cast<std::streamsize>(
                  std::min<std::uintmax_t>(chunk.size(), size - written)));
  }
}

// One write to standard output in a trace of the run.
struct TracedWrite {
  std::size_t size = 0;
  long result = 0;
  std::string error;  // the errno name of a failed write
};

// The writes to standard output in the traces that strace left under the
// prefix, one file for each process and thread, each in its order.
std::vector<TracedWrite> traced_writes(const std::string& folder,
                                       const std::string& prefix) {
  const std::regex write_call(
      R"(^write\(1, .*, ([0-9]+)\) += (-?[0-9]+)(?: ([A-Z0-9]+))?)");
  std::vector<TracedWrite> writes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    std::ifstream trace(entry.path());
    std::string line;
    while (std::getline(trace, line)) {
      std::smatch call;
      if (!std::regex_search(line, call, write_call)) continue;
      writes.push_back(
          {std::stoul(call[1].str()), std::stol(call[2].str()), call[3].str()});
    }
  }
  return writes;
}

// Feeds a named pipe with 'a' bytes and no line end, on a thread of its
// own, until its reader goes away or the limit is reached.
class EndlessLine {
 public:
  EndlessLine(std::string path, std::size_t limit)
      : path_(std::move(path)), limit_(limit), thread_([this] { feed(); }) {}
  EndlessLine(const EndlessLine&) = delete;
  EndlessLine& operator=(const EndlessLine&) = delete;
  ~EndlessLine() { wait(); }

  void wait() {
    if (thread_.joinable()) thread_.join();
  }
  // Bytes that the pipe took: those read, and those it still held when the
  // reader went away.
  std::size_t accepted() const { return accepted_; }
  bool reader_left() const { return reader_left_; }

 private:
  void feed() {
    // A write with no reader fails; the signal that comes with it is held
    // on this thread and taken back below.
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
    // Opening for writing without blocking fails until there is a reader.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int fd = -1;
    while ((fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    const std::string chunk(64 * 1024, 'a');
    while (accepted_ < limit_) {
      const ssize_t n = write(fd, chunk.data(), chunk.size());
      if (n > 0) {
        accepted_ += static_cast<std::size_t>(n);
      } else if (errno != EINTR) {
        reader_left_ = errno == EPIPE;
        break;
      }
    }
    close(fd);
    const timespec no_wait{0, 0};
    while (sigtimedwait(&broken_pipe, nullptr, &no_wait) == SIGPIPE) {
    }
  }

  std::string path_;
  std::size_t limit_;
  std::atomic<std::size_t> accepted_{0};
  std::atomic<bool> reader_left_{false};
  std::thread thread_;
};

// True when every line of the table is a comment, as the lines of a file
// are read: up to a 0x1A, NUL bytes dropped, each line ended by a return
// with the line feed that follows it.
bool only_comments(std::string bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::erase(bytes, '\0');
  std::size_t start = 0;
  while (start < bytes.size()) {
    if (bytes[start] != '%') return false;
    const std::size_t end = bytes.find('\r', start);
    if (end == std::string::npos) break;
    start = end + 1;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return true;
}

// --- A standard output that fails ---------------------------------------

TEST(FaultTest, AFullDiskBehindStandardOutputIsFailure61) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
  };
  const std::vector<Case> cases = {
      {"the document", {"t.txt"}, "", 61},
      {"the copy of a piped table", {}, kTable + "\r\n", 61},
      // Only the report is to be written, and it is lost; its number stays.
      {"a failure before anything is written", {"none.txt"}, "", 53},
  };
  TempFolder folder;
  folder.write("t.txt", kTable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result =
        run_kolmaker(c.arguments, c.input, "/dev/full", folder.path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.errors, "");
  }
}

TEST(FaultTest, AFullDiskIsTriedOnceMoreAtMostForTheReport) {
  const std::string strace = find_on_path("strace");
  if (strace.empty()) {
    GTEST_SKIP() << "strace is not installed: the writes cannot be traced";
  }
  if (std::system((strace + " -o /dev/null true > /dev/null 2>&1").c_str()) !=
      0) {
    GTEST_SKIP() << "strace cannot trace a process here";
  }
  TempFolder folder;
  folder.write("t.txt", kTable);
  StartOptions options;
  options.directory = folder.path();
  options.stdout_path = "/dev/full";
  options.wrapper = {strace,        "-ff", "-e",
                     "trace=write", "-o",  folder.path() + "/trace"};
  const RunResult result =
      finish_kolmaker(start_kolmaker({"t.txt"}, "", options));
  EXPECT_EQ(result.status, 61);
  EXPECT_EQ(result.signal, 0);
  const std::vector<TracedWrite> writes =
      traced_writes(folder.path(), "trace.");
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes[0].result, -1);
  EXPECT_EQ(writes[0].error, "ENOSPC");
  // After the failed write only the report is tried, once, and on its own:
  // the document is not handed over again.
  ASSERT_LE(writes.size(), 2u);
  if (writes.size() == 2) {
    EXPECT_EQ(writes[1].size, report_size(kDiskFull));
  }
}

TEST(FaultTest, NoStandardOutputAtAll) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
  };
  const std::vector<Case> cases = {
      {"a table to convert", {"t.txt"}, "", 57},
      {"a table piped in", {}, kTable + "\r\n", 57},
      {"a failure, whose report is lost", {"none.txt"}, "", 53},
      // These write nothing to standard output, so nothing is lost.
      {"the help screen", {"/help"}, "", 0},
      {"a table of comments only", {"c.txt"}, "", 0},
  };
  TempFolder folder;
  folder.write("t.txt", kTable);
  folder.write("c.txt", "% nothing but a comment\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOptions options;
    options.directory = folder.path();
    options.stdout_closed = true;
    const RunResult result =
        finish_kolmaker(start_kolmaker(c.arguments, c.input, options));
    // A run that does not end is killed by the harness: a signal.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, "");
  }
}

TEST(FaultTest, NoStandardInputAtAll) {
  TempFolder folder;
  folder.write("t.txt", kTable);
  StartOptions options;
  options.directory = folder.path();
  options.stdin_closed = true;
  // Standard input is not read for a table file.
  const RunResult conversion =
      finish_kolmaker(start_kolmaker({"t.txt"}, "", options));
  EXPECT_EQ(conversion.status, 0);
  EXPECT_EQ(conversion.signal, 0);
  EXPECT_EQ(conversion.output, kTableDocument);
  // A closed standard input holds nothing: it ends before any line does.
  const RunResult typed = finish_kolmaker(start_kolmaker({}, "", options));
  expect_report(typed, 62, kEndOfFile);
  EXPECT_EQ(typed.errors, "");
}

// --- A folder that cannot be read --------------------------------------

// A listing of a folder on the way that breaks off is a read of the disk
// that failed, reported at the same statement as a missing file would be.
TEST(FaultTest, AFolderListingThatBreaksOffIsAReadFailure) {
  const std::string strace = find_on_path("strace");
  if (strace.empty()) {
    GTEST_SKIP() << "strace is not installed: no listing can be made to fail";
  }
  if (std::system((strace + " -o /dev/null true > /dev/null 2>&1").c_str()) !=
      0) {
    GTEST_SKIP() << "strace cannot trace a process here";
  }
  struct Case {
    const char* error;
    int number;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"EIO", 57, "I/O デバイス に異常があります(ERR=57)"},
      {"ENOMEDIUM", 71, "ディスクが準備されていません(ERR=71)"},
  };
  TempFolder folder;
  folder.write("t.txt", kTable);
  const RunResult missing =
      run_kolmaker({"none.txt"}, "", nullptr, folder.path());
  expect_report(missing, 53, kNotFound);
  const std::string address = missing.output.substr(
      std::min(missing.output.size(), report_head(kNotFound).size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    StartOptions options;
    options.directory = folder.path();
    options.wrapper = {strace, "-o", "/dev/null", "-e",
                       "inject=getdents64:error="s + c.error};
    const RunResult result =
        finish_kolmaker(start_kolmaker({"t.txt"}, "", options));
    EXPECT_EQ(result.status, c.number);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, report_head(c.message) + address);
    EXPECT_EQ(result.errors, "");
  }
}

// --- A reader that goes away -------------------------------------------

TEST(FaultTest, AReaderThatGoesAwayInAShellPipeline) {
  struct Case {
    const char* name;
    const char* script;
    std::string status;
    std::string taken;
  };
  // The shell gets the program's path as $0, and the broken-pipe signal at
  // its default.
  const std::vector<Case> cases = {
      // The document fits the pipe: it is handed over whole before the
      // reader takes its byte and goes, and that is a success.
      {"the reader takes one byte and goes",
       "trap - PIPE; { \"$0\" \"$@\"; echo $? > status; } | head -c1 > taken",
       "0\n", "%"},
      // The reader has gone before the document is written: the write
      // fails, and the program ends with its own failure, not by the
      // signal (which the shell would show as 141).
      {"the reader is gone before the document",
       "trap - PIPE; { read x < gone; \"$0\" \"$@\"; echo $? > status; } | "
       "{ exec <&-; echo > gone; }",
       "57\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("t.txt", kTable);
    ASSERT_EQ(mkfifo((folder.path() + "/gone").c_str(), 0600), 0);
    StartOptions options;
    options.directory = folder.path();
    options.wrapper = {"/bin/sh", "-c", c.script};
    const RunResult shell =
        finish_kolmaker(start_kolmaker({"t.txt"}, "", options));
    EXPECT_EQ(shell.status, 0);
    EXPECT_EQ(shell.signal, 0);
    EXPECT_EQ(file_text(folder.path() + "/status"), c.status);
    EXPECT_EQ(file_text(folder.path() + "/taken"), c.taken);
    // Nothing of the program's reaches the shell's own outputs.
    EXPECT_EQ(shell.output, "");
    EXPECT_EQ(shell.errors, "");
  }
}

TEST(FaultTest, AReaderThatLeavesAFullPipeIsFailure57) {
  const std::string rows = lines(800, " a & b \\\\ \\hline % \\cline{1-2}");
  const std::size_t document_size =
      document("\\begin{tabular}{|c|c|} \\hline % \\hline", rows).size();
  TempFolder folder;
  folder.write("t.txt", lines(800, "a b"));
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // A pipe that holds far less than the document: the write waits for the
  // reader, which takes one byte and goes.
  const int room = fcntl(ends[0], F_SETPIPE_SZ, 4096);
  ASSERT_GT(room, 0);
  ASSERT_LT(static_cast<std::size_t>(room), document_size / 2);
  StartOptions options;
  options.directory = folder.path();
  options.stdout_fd = ends[1];
  const testing::StartedRun run = start_kolmaker({"t.txt"}, "", options);
  close(ends[1]);
  char first = 0;
  const ssize_t taken = read(ends[0], &first, 1);
  close(ends[0]);
  const RunResult result = finish_kolmaker(run);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(first, '%');
  EXPECT_EQ(result.signal, 0);
  // A pipe with no reader is a fault of the device.
  EXPECT_EQ(result.status, 57);
  // The report went into the pipe that has no reader, not to standard
  // error.
  EXPECT_EQ(result.errors, "");
}

// --- Limits of the process ------------------------------------------------

// kolmaker started from a shell that first sets a limit of the process, as
// a user's script would; limit: ulimit's own arguments.
StartOptions under_ulimit(const std::string& limit,
                          const std::string& directory) {
  StartOptions options;
  options.directory = directory;
  options.wrapper = {"/bin/sh", "-c",
                     "ulimit " + limit + " && exec \"$0\" \"$@\""};
  return options;
}

// A file grown to its size limit is a failure of the write, as a full disk
// is, not an end by the signal: the document stops where the limit is.
TEST(FaultTest, AFileSizeLimitIsFailure61) {
  TempFolder folder;
  folder.write("t.txt", lines(2001, "- -"));
  const RunResult whole =
      run_kolmaker({"/noline", "t.txt"}, "", nullptr, folder.path());
  ASSERT_EQ(whole.status, 0);
  const RunResult result = finish_kolmaker(start_kolmaker(
      {"/noline", "t.txt"}, "", under_ulimit("-f 1", folder.path())));
  EXPECT_EQ(result.status, 61);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.errors, "");
  // The report has no room left in the file either.
  EXPECT_FALSE(result.output.empty());
  EXPECT_LT(result.output.size(), whole.output.size());
  EXPECT_EQ(whole.output.substr(0, result.output.size()), result.output);
}

// Memory that cannot be had, wherever the run asks for it, is a report and
// status 7, never an abort. Every limit of the address space is tried, from
// the least under which the program starts at all (below it the system
// cannot even load it, and kills it) up to the first under which it
// converts.
TEST(FaultTest, MemoryShortAnywhereIsAReportNeverAnAbort) {
  if (testing::kSanitized) {
    GTEST_SKIP() << "a checked build cannot start under a small limit";
  }
  constexpr int kLeastKb = 512;
  constexpr int kMostKb = 64 * 1024;
  constexpr int kStepKb = 16;
  TempFolder folder;
  folder.write("t.txt", kTable);
  const std::string start_up_report =
      "\r\n" + testing::sjis("メモリが足りません") + "\r\n";
  const std::string head = report_head("メモリが足りません(ERR=7)");
  bool started = false;
  bool converted = false;
  int reports = 0;
  for (int limit = kLeastKb; limit <= kMostKb && !converted; limit += kStepKb) {
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    const RunResult result = finish_kolmaker(start_kolmaker(
        {"t.txt"}, "",
        under_ulimit("-v " + std::to_string(limit), folder.path())));
    const bool not_loaded = result.signal == SIGSEGV ||
                            result.signal == SIGKILL ||
                            (result.status != 0 && !result.errors.empty() &&
                             result.output.empty() && result.signal == 0);
    if (!started && not_loaded) continue;
    started = true;
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.errors, "");
    if (result.status == 0) {
      EXPECT_EQ(result.output, kTableDocument);
      converted = true;
    } else {
      EXPECT_EQ(result.status, 7);
      ++reports;
      // The start-up's own short report, or failure 7's after whatever
      // part of the document was collected.
      if (result.output != start_up_report) {
        const std::size_t at = result.output.find(head);
        ASSERT_NE(at, std::string::npos) << result.output;
        EXPECT_EQ(kTableDocument.substr(0, at), result.output.substr(0, at));
        EXPECT_TRUE(std::regex_match(result.output.substr(at + head.size()),
                                     std::regex("[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
            << result.output;
      }
    }
    // One limit that goes wrong says it all.
    if (HasFailure()) return;
  }
  EXPECT_TRUE(converted);
  EXPECT_GT(reports, 0);
}

// --- Tables far beyond the store -----------------------------------------

TEST(FaultTest, AnEndlessLineIsNotReadToItsEnd) {
  TempFolder folder;
  const std::string pipe_path = folder.path() + "/t.fifo";
  ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
  // Far beyond the store, yet soon over should the program read on.
  constexpr std::size_t kLimit = 8 << 20;
  EndlessLine feed(pipe_path, kLimit);
  StartOptions options;
  options.directory = folder.path();
  const RunResult result =
      finish_kolmaker(start_kolmaker({"t.fifo"}, "", options));
  feed.wait();
  expect_report(result, 14, kStoreFull);
  // The program stopped reading once the store was full and went away.
  EXPECT_TRUE(feed.reader_left());
  EXPECT_LT(feed.accepted(), std::size_t{1} << 20);
}

// A run of the program, and the peak resident memory of the program itself,
// in kilobytes: it runs as the child of a small process that measures it.
struct MeasuredRun {
  RunResult result;
  long peak_kb = 0;
};

MeasuredRun run_measured(const std::vector<std::string>& arguments,
                         const std::string& directory) {
  const std::string report = directory + "/peak";
  StartOptions options;
  options.directory = directory;
  options.wrapper = {KOLMAKER_PEAK_MEMORY, report};
  MeasuredRun run;
  run.result = finish_kolmaker(start_kolmaker(arguments, "", options));
  run.peak_kb = std::stol("0" + file_text(report));
  std::filesystem::remove(report);
  return run;
}

TEST(FaultTest, HugeTablesEndEarlyInLittleMemory) {
  constexpr std::uintmax_t kHuge = std::uintmax_t{200} << 20;
  struct Case {
    const char* name;
    std::string unit;
    std::vector<std::string> options;
    int number;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"one line with no line end", "a", {}, 14, kStoreFull},
      // Each row with rules carries the rule text: the store is full after
      // some 1,400 rows, before the row table.
      {"short lines with rules", "a b c\r\n", {}, 14, kStoreFull},
      // A row without rules is short: the 2,001 rows of the row table run
      // out first.
      {"short lines without rules", "a b c\r\n", {"/noline"}, 9, kRowsRunOut},
  };
  TempFolder folder;
  folder.write("tiny.txt", "a b c\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string huge = folder.path() + "/huge.txt";
    write_repeated(huge, c.unit, kHuge);
    ASSERT_EQ(std::filesystem::file_size(huge), kHuge);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("tiny.txt");
    const MeasuredRun tiny = run_measured(arguments, folder.path());
    arguments.back() = "huge.txt";
    const MeasuredRun huge_run = run_measured(arguments, folder.path());
    std::filesystem::remove(huge);
    EXPECT_EQ(tiny.result.status, 0);
    expect_report(huge_run.result, c.number, c.message);
    // The memory of the run does not grow with its input.
    EXPECT_GT(tiny.peak_kb, 0);
    EXPECT_LT(huge_run.peak_kb, tiny.peak_kb + 4 * 1024);
  }
}

// A long last row, then a line read into the room left and not stored (a
// comment, or a line of blanks among values): the store holds the table,
// and so its document, with rules and without. The last row without rules
// is written from where it is kept, taking no room.
TEST(FaultTest, ALastRowNearTheStoresLimitIsWrittenWithoutRulesAsWithThem) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string table;
    std::string document;
  };
  const std::string csv_cell(14345, 'x');
  const std::string cell(16000, 'x');
  const std::vector<Case> cases = {
      {"comma-separated, without rules",
       {"/csv", "/noline"},
       csv_cell + "\n" + std::string(6849, ' ') + "\n",
       document("\\begin{tabular}{c}", " " + csv_cell + " \r\n")},
      {"comma-separated, with rules",
       {"/csv"},
       csv_cell + "\n" + std::string(6849, ' ') + "\n",
       document("\\begin{tabular}{|c|} \\hline % \\hline",
                " " + csv_cell + " \\\\ \\hline % \\cline{1-1}\r\n")},
      {"parted by blanks, without rules",
       {"/noline"},
       cell + "\r\n%" + std::string(4000, 'x') + "\r\n",
       document("\\begin{tabular}{c}", " " + cell + " \r\n")},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("t.txt", c.table);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("t.txt");
    const RunResult result =
        run_kolmaker(arguments, "", nullptr, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.document);
  }
}

// --- Bytes that make no proper table --------------------------------------

TEST(FaultTest, BinaryGarbageGivesADocumentOrAReport) {
  const std::vector<std::pair<int, const char*>> known = {
      {9, kRowsRunOut}, {14, kStoreFull}, {62, kEndOfFile}};
  TempFolder folder;
  int documents = 0;
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    for (const std::size_t size : {std::size_t{4096}, std::size_t{65536}}) {
      // As generated, and with every 0x1A changed, so that the whole file
      // is read.
      for (const bool whole : {false, true}) {
        std::ostringstream name;
        name << "seed " << seed << ", " << size << " bytes"
             << (whole ? ", read whole" : "");
        SCOPED_TRACE(name.str());
        std::mt19937 random(seed);
        std::string bytes(size, '\0');
        for (char& b : bytes) {
          b = static_cast<char>(random() & 0xFF);
          if (whole && b == '\x1A') b = 'x';
        }
        folder.write("g.txt", bytes);
        const RunResult result =
            run_kolmaker({"g.txt"}, "", nullptr, folder.path());
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.errors, "");
        if (result.status == 0 && only_comments(bytes)) {
          // Nothing to write: the notice goes to the terminal only.
          EXPECT_EQ(result.output, "");
          continue;
        }
        if (result.status == 0) {
          ++documents;
          EXPECT_EQ(
              result.output.substr(0, std::strlen(testing::kDocumentHead)),
              testing::kDocumentHead);
          const std::string tail = testing::kDocumentTail;
          ASSERT_GE(result.output.size(), tail.size());
          EXPECT_EQ(result.output.substr(result.output.size() - tail.size()),
                    tail);
          continue;
        }
        const auto failure = std::find_if(
            known.begin(), known.end(),
            [&](const auto& k) { return k.first == result.status; });
        ASSERT_TRUE(failure != known.end())
            << "status " << result.status << ", signal " << result.signal;
        expect_report(result, failure->first, failure->second);
      }
    }
  }
  // The garbage is converted, not only refused.
  EXPECT_GT(documents, 0);
}

TEST(FaultTest, TablesOfBytesThatHoldNoText) {
  struct Case {
    const char* name;
    std::string bytes;
    int number;            // 0: a document
    std::string expected;  // the document, or the failure's message
  };
  const std::string one_column = "\\begin{tabular}{|c|} \\hline % \\hline";
  const std::string empty_row = "  \\\\ \\hline % \\cline{1-1}";
  const std::vector<Case> cases = {
      // NUL bytes are dropped: what is left is one empty line.
      {"only NUL bytes", std::string(1000, '\0'), 0,
       document(one_column, lines(1, empty_row))},
      // A last line of NUL bytes only is an empty line.
      {"NUL bytes in the rows and after them", "a\0\0 b\r\n\0c d\r\n\0\0"s, 0,
       document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                " c & d \\\\ \\hline % \\cline{1-2}\r\n"
                "  & ??? \\\\ \\hline % \\cline{1-2}\r\n")},
      // A 0x1A ends a disk file: nothing after it is read.
      {"only end-of-text bytes", std::string(1000, '\x1A'), 62, kEndOfFile},
      // Each return ends a line.
      {"only returns", std::string(500, '\r'), 0,
       document(one_column, lines(500, empty_row))},
      // Comments take no room in the store: a table of nothing else writes
      // nothing, however long.
      {"two comment lines", "% one\r\n%two\r\n", 0, ""},
      {"100,000 comment lines", lines(100000, "% a comment line"), 0, ""},
      {"two rows among 100,000 comment lines",
       lines(50000, "% before") + "a b\r\n" + lines(50000, "%between") +
           "c d\r\n% after\r\n",
       0, kTableDocument},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("b.txt", c.bytes);
    const RunResult result =
        run_kolmaker({"b.txt"}, "", nullptr, folder.path());
    EXPECT_EQ(result.errors, "");
    if (c.number != 0) {
      expect_report(result, c.number, c.expected);
      continue;
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.expected);
  }
}

// --- No terminal at all -------------------------------------------------

TEST(FaultTest, WithoutATerminalAndWithNothingToRead) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int number;            // 0: a normal end
    std::string expected;  // standard output, or the failure's message
  };
  const std::vector<Case> cases = {
      {"help by ?", {"?"}, 0, ""},
      {"help by /help", {"/help"}, 0, ""},
      {"a conversion", {"t.txt"}, 0, kTableDocument},
      {"a failure", {"none.txt"}, 53, kNotFound},
      // Without a file name the table is read from standard input, which
      // ends before any line does.
      {"no file name", {}, 62, kEndOfFile},
  };
  TempFolder folder;
  folder.write("t.txt", kTable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOptions options;
    options.directory = folder.path();
    options.stdin_path = "/dev/null";
    // A shell that makes sure there is no terminal to open, then runs the
    // program ($0).
    options.wrapper = {
        "/bin/sh", "-c",
        "if (: < /dev/tty) 2> /dev/null; then exit 99; fi; exec \"$0\" \"$@\""};
    const RunResult result =
        finish_kolmaker(start_kolmaker(c.arguments, "", options));
    EXPECT_EQ(result.errors, "");
    if (c.number != 0) {
      expect_report(result, c.number, c.expected);
      continue;
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.expected);
  }
}

}  // namespace
}  // namespace kolmaker
