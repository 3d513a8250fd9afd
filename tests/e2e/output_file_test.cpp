// -o FILE: the document replaces FILE only once it is whole. After a
// failure, a break or a signal, FILE is as it was and no file of the run is
// left beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/expected_document.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::finish_kolmaker;
using testing::RunResult;
using testing::start_kolmaker;
using testing::StartOptions;
using testing::TempFolder;
using testing::utf8_document;

const std::string kOld = "the old document\n";
const std::string kTable = "a,b\nc,d\n";
const std::string kDocument =
    utf8_document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                  " a & b \\\\ \\hline % \\cline{1-2}\n"
                  " c & d \\\\ \\hline % \\cline{1-2}\n");

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in the folder, links included.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t permission_bits(const std::string& path) {
  struct stat found {};
  EXPECT_EQ(stat(path.c_str(), &found), 0) << path;
  return found.st_mode & 07777;
}

StartOptions in_folder(const std::string& folder) {
  StartOptions options;
  options.directory = folder;
  return options;
}

RunResult run_in(const std::string& folder,
                 const std::vector<std::string>& arguments,
                 StartOptions options = {}) {
  options.directory = folder;
  return finish_kolmaker(start_kolmaker(arguments, "", options));
}

// The runs that end well, and what they leave where.
TEST(OutputFileTest, AWholeDocumentTakesTheFilesPlace) {
  TempFolder folder;
  folder.write("t.csv", kTable);
  folder.make_folder("out");
  const std::string out = folder.path() + "/out/";

  // A new file, with the bits the umask gives one.
  const mode_t mask = umask(022);
  umask(mask);
  RunResult result =
      run_in(folder.path(), {"--csv", "-o", "out/new.tex", "t.csv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(read_file(out + "new.tex"), kDocument);
  EXPECT_EQ(permission_bits(out + "new.tex"), 0666 & ~mask);

  // An old file keeps its permission bits.
  folder.write("out/old.tex", kOld);
  ASSERT_EQ(chmod((out + "old.tex").c_str(), 0640), 0);
  result = run_in(folder.path(), {"t.csv", "--output=out/old.tex", "--csv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(out + "old.tex"), kDocument);
  EXPECT_EQ(permission_bits(out + "old.tex"), 0640);

  // A symbolic link is followed: the file it names is replaced, and the
  // link stays a link.
  folder.write("out/target.tex", kOld);
  ASSERT_EQ(symlink("target.tex", (out + "link.tex").c_str()), 0);
  result = run_in(folder.path(), {"--csv", "-oout/link.tex", "t.csv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(out + "target.tex"), kDocument);
  struct stat link {};
  ASSERT_EQ(lstat((out + "link.tex").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));

  // A link to a file not there yet makes it.
  ASSERT_EQ(symlink("later.tex", (out + "dangling.tex").c_str()), 0);
  result = run_in(folder.path(), {"--csv", "-o", "out/dangling.tex", "t.csv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(out + "later.tex"), kDocument);

  EXPECT_EQ(names_in(out),
            (std::set<std::string>{"dangling.tex", "later.tex", "link.tex",
                                   "new.tex", "old.tex", "target.tex"}));

  // "-" is standard output; a device is written as it is.
  result = run_in(folder.path(), {"--csv", "-o", "-", "t.csv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kDocument);
  result = run_in(folder.path(), {"--csv", "-o", "/dev/null", "t.csv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// A run that fails replaces nothing, and leaves nothing of its own.
TEST(OutputFileTest, AFailedRunLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string errors;
  };
  // A table that fills the text store of the old systems, which fails at a
  // row in the middle of the table, after the rows before it were stored.
  std::string many_rows;
  for (int row = 0; row < 2002; ++row) many_rows += "x y\r\n";
  const std::vector<Case> cases = {
      {"no such table",
       {"--csv", "-o", "t.tex", "none.csv"},
       53,
       "kolmaker: none.csv: ファイルが見つかりません(ERR=53)\n"},
      {"the rules changed the table, under --strict",
       {"--csv", "--strict", "-o", "t.tex", "short.csv"},
       65,
       "kolmaker: セルが足りないので，??? で埋めました: 2 行目\n"},
      {"the old systems' text store full, in the middle of the table",
       {"--classic", "-o", "t.tex", "many.txt"},
       14,
       "kolmaker: many.txt:1540: 文字領域が足りません(ERR=14)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("short.csv", "a,b\nc\n");
    folder.write("many.txt", many_rows);
    folder.write("t.tex", kOld);
    const std::set<std::string> before = names_in(folder.path());
    const RunResult result = run_in(folder.path(), c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(read_file(folder.path() + "/t.tex"), kOld);
    EXPECT_EQ(names_in(folder.path()), before);
  }
}

// Memory that runs out on a line in the middle of a table of any size,
// after the rows before it went to the new file: the new file goes.
TEST(OutputFileTest, MemoryShortInTheMiddleOfALargeTable) {
  if (testing::kSanitized) {
    GTEST_SKIP() << "a checked build cannot run under a small limit";
  }
  TempFolder folder;
  std::string table;
  for (int row = 0; row < 20000; ++row) table += "a b c\n";
  table += std::string(96 * 1024 * 1024, 'x') + "\n";
  for (int row = 0; row < 10; ++row) table += "a b c\n";
  folder.write("big.txt", table);
  folder.write("t.tex", kOld);
  StartOptions options = in_folder(folder.path());
  options.wrapper = {"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$@\""};
  const RunResult result = finish_kolmaker(
      start_kolmaker({"--utf8", "-o", "t.tex", "big.txt"}, "", options));
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(result.errors,
            "kolmaker: big.txt:20001: メモリが足りません(ERR=7)\n");
  EXPECT_EQ(read_file(folder.path() + "/t.tex"), kOld);
  EXPECT_EQ(names_in(folder.path()),
            (std::set<std::string>{"big.txt", "t.tex"}));
}

// A folder that cannot be written to, or a name that is a folder: the
// failure names the file, and nothing is made.
TEST(OutputFileTest, AFileThatCannotBeMade) {
  TempFolder folder;
  folder.write("t.csv", kTable);
  folder.make_folder("ro");
  folder.make_folder("dir.tex");
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((folder.path() + "/t.csv").c_str(), 0644), 0);
  ASSERT_EQ(chmod((folder.path() + "/ro").c_str(), 0555), 0);
  StartOptions options;
  // The superuser writes to any folder: the run is someone else's then.
  if (geteuid() == 0) {
    options.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                       "--clear-groups"};
  }
  RunResult result =
      run_in(folder.path(), {"--csv", "-o", "ro/t.tex", "t.csv"}, options);
  EXPECT_EQ(result.status, 70);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(
      result.errors,
      "kolmaker: ro/t.tex: ファイル･ディスクが書き込み禁止です(ERR=70)\n");
  EXPECT_TRUE(names_in(folder.path() + "/ro").empty());
  result = run_in(folder.path(), {"--csv", "-o", "dir.tex", "t.csv"});
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.errors, "kolmaker: dir.tex: パス名が不適切です(ERR=75)\n");
  result = run_in(folder.path(), {"--csv", "-o", "none/t.tex", "t.csv"});
  EXPECT_EQ(result.status, 76);
  EXPECT_EQ(result.errors,
            "kolmaker: none/t.tex: パス名が見つかりません(ERR=76)\n");
  ASSERT_EQ(chmod((folder.path() + "/ro").c_str(), 0755), 0);
}

// A signal while the document is being written: the interrupt is a break,
// the termination signal ends the run at once; either way the file is as it
// was and the new one is gone.
TEST(OutputFileTest, ASignalDuringTheWriteLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    int signal;
    int status;
    int ended_by;
  };
  const std::vector<Case> cases = {
      {"SIGINT", SIGINT, 130, 0},
      {"SIGTERM", SIGTERM, -1, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("t.tex", kOld);
    const std::string fifo = folder.path() + "/table";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    StartOptions options = in_folder(folder.path());
    options.stdin_path = fifo;
    const testing::StartedRun run =
        start_kolmaker({"--csv", "-o", "t.tex", "-"}, "", options);
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "a,b\n", 4), 4);
    // The new file is there once the run is under way.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (names_in(folder.path()).size() < 3 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(names_in(folder.path()).size(), 3u);
    ASSERT_EQ(kill(run.pid, c.signal), 0);
    const RunResult result = finish_kolmaker(run);
    close(writer);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.signal, c.ended_by);
    EXPECT_EQ(read_file(folder.path() + "/t.tex"), kOld);
    EXPECT_EQ(names_in(folder.path()),
              (std::set<std::string>{"t.tex", "table"}));
  }
}

}  // namespace
}  // namespace kolmaker
