// Tables converted by the built program, standard output in a file, compared
// byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/expected_document.h"
#include "support/expected_report.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/sjis.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::document;
using testing::expect_report;
using testing::find_on_path;
using testing::run_command;
using testing::run_kolmaker;
using testing::RunResult;
using testing::sjis;
using testing::TempFolder;

std::string lines(int count, const std::string& line) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + "\r\n";
  return out;
}

// Runs the program in a folder that holds the file.
RunResult convert(const std::vector<std::string>& arguments,
                  const std::string& file_name = "",
                  const std::string& bytes = "") {
  TempFolder folder;
  if (!file_name.empty()) folder.write(file_name, bytes);
  return run_kolmaker(arguments, "", nullptr, folder.path());
}

// The examples that come with the program, converted in their folder.
TEST(ConversionTest, TheExamplesThatComeWithTheProgram) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string document;
  };
  const std::vector<Case> cases = {
      {"the sample with rules",
       {"sample.txt"},
       document("\\begin{tabular}{|c|c|c|} \\hline % \\hline",
                " Name & Age & Home town \\\\ \\hline % \\cline{1-3}\r\n"
                " Taro & 20 & Sendai \\\\ \\hline % \\cline{1-3}\r\n"
                " Hanako & $-$3 & ??? \\\\ \\hline % \\cline{1-3}\r\n")},
      {"the sample without rules",
       {"/noline", "sample.txt"},
       document("\\begin{tabular}{ccc}",
                " Name & Age & Home town \\\\\r\n"
                " Taro & 20 & Sendai \\\\\r\n"
                " Hanako & $-$3 & ??? \r\n")},
      {"Japanese cells without rules",
       {"/noline", "japanese.txt"},
       sjis(document("\\begin{tabular}{cccc}",
                     " 名前 & 出身 地 & 点数 & 備考 \\\\\r\n"
                     " 太郎 & 仙台 & $-$3 & 能力表 \\\\\r\n"
                     " 花子 &   & 95 & ??? \\\\\r\n"
                     " ソフト 表 & 東京 & 100 &   \r\n"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result =
        run_kolmaker(c.arguments, "", nullptr, KOLMAKER_EXAMPLES);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.document);
  }
}

TEST(ConversionTest, TheLastRowWithoutRulesKeepsEveryCell) {
  // A LaTeX line break in a cell, and a character whose second byte is
  // 0x5C before a backslash: only the row end is cut.
  const RunResult result =
      convert({"/noline", "t.txt"}, "t.txt", sjis("a b\r\nx\\\\y 表\\ z\r\n"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            sjis(document("\\begin{tabular}{cc}",
                          " a & b \\\\\r\n"
                          "% <<< Too many columns >>> %  x\\\\y & 表\\ & z "
                          "\r\n")));
}

TEST(ConversionTest, BytesOfTheTable) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string columns;
    std::string rows;
  };
  const std::vector<Case> cases = {
      {"ByteFFIsDropped",
       "a\xFF"
       "b c\r\n",
       "cc", " ab & c \\\\\r\n"},
      // A line feed is no line end: the whole file is one line.
      {"LineFeedsOnlyMakeOneLine", "a b\nc d\n", "ccc",
       " a & b\nc & d\n \\\\\r\n"},
      {"EndOfTextEndsTheTable",
       "a b\r\n\x1A"
       "c d\r\n",
       "cc", " a & b \\\\\r\n"},
      {"TabsAndBlanks", "\ta\t\tb \r\n", "cc", " a & b \\\\\r\n"},
      {"CommentOnlyAtTheStart", "%x y\r\n %x y\r\n", "cc", " %x & y \\\\\r\n"},
      {"EmptyLastLine", "a b\r\n\r\n", "cc", " a & b \\\\\r\n  & ??? \\\\\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = convert({"/noline", "t.txt"}, "t.txt", c.bytes);
    EXPECT_EQ(result.status, 0);
    std::string rows = c.rows;
    // The last row goes without its row end.
    rows.erase(rows.rfind(" \\\\\r\n") + 1, 2);
    EXPECT_EQ(result.output,
              document("\\begin{tabular}{" + c.columns + "}", rows));
  }
}

TEST(ConversionTest, NamesAreFoundWithoutRegardToLetterCase) {
  TempFolder folder;
  folder.write("Sub/Tables/abcdefgh.ij", "x\r\n");
  for (const char* name : {"SUB/TABLES/ABCDEFGH.IJ", "sub\\tables\\ABCDEFGHIJ",
                           "Sub/./Tables/../Tables/abcdefgh.ij"}) {
    SCOPED_TRACE(name);
    const RunResult result = run_kolmaker({name}, "", nullptr, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, document("\\begin{tabular}{|c|} \\hline % \\hline",
                                      " x \\\\ \\hline % \\cline{1-1}\r\n"));
  }
}

// How to run a program as a user whom a folder's mode holds back: as the
// test's own user, unless that is root, who reads any folder; then as the
// user nobody, through setpriv. Nothing where that cannot be had, and why.
std::optional<std::vector<std::string>> held_back_user(std::string& why) {
  if (geteuid() != 0) return std::vector<std::string>{};
  const std::string setpriv = find_on_path("setpriv");
  if (setpriv.empty()) {
    why =
        "setpriv is not installed: root cannot run the program as a user "
        "whom a folder's mode holds back";
    return std::nullopt;
  }
  return std::vector<std::string>{setpriv, "--reuid=65534", "--regid=65534",
                                  "--clear-groups"};
}

// Gives the folders their modes for the test, and back when it ends, so
// that they can be removed.
class FolderModes {
 public:
  FolderModes(std::vector<std::string> folders, mode_t mode)
      : folders_(std::move(folders)) {
    for (const std::string& folder : folders_) chmod(folder.c_str(), mode);
  }
  FolderModes(const FolderModes&) = delete;
  FolderModes& operator=(const FolderModes&) = delete;
  ~FolderModes() {
    for (const std::string& folder : folders_) chmod(folder.c_str(), 0755);
  }

 private:
  std::vector<std::string> folders_;
};

// A folder that may be searched but not listed (mode 311) is asked for the
// file by name: in capitals, as typed, in small letters, then by the short
// forms of these.
TEST(ConversionTest, AFolderThatCannotBeListedIsAskedForTheNameAsTyped) {
  std::string why;
  const std::optional<std::vector<std::string>> user = held_back_user(why);
  if (!user) GTEST_SKIP() << why;
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  folder.write("p/nl/t.txt", "t\r\n");
  folder.write("p/nl/UP.TXT", "up\r\n");
  folder.write("p/nl/mixed.txt", "mixed\r\n");
  folder.write("p/nl/abcdefgh.ij", "short\r\n");
  folder.write("p/nl/sub/T.txt", "sub\r\n");
  folder.write("p/nl/deep/x.txt", "deep\r\n");
  // The program is run from the test's folder, where the user can reach it
  // whatever the modes on the way to the build.
  const std::string copy = folder.path() + "/kolmaker";
  std::filesystem::copy_file(testing::kolmaker_binary(), copy);
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  const FolderModes unlisted(
      {folder.path() + "/p/nl", folder.path() + "/p/nl/deep"}, 0311);

  // Run as the user, the shell started with the program's path as $0.
  std::vector<std::string> runner = *user;
  runner.insert(runner.end(), {"/bin/sh", "-c", "exec ./kolmaker \"$@\""});
  testing::StartOptions options;
  options.directory = folder.path();
  options.wrapper = runner;
  const auto run = [&](const std::string& name) {
    return finish_kolmaker(start_kolmaker({name}, "", options));
  };
  // The test stands only where the user is held back by the mode.
  const std::string ls = find_on_path("ls");
  if (ls.empty()) GTEST_SKIP() << "ls is not installed: the mode is not shown";
  std::vector<std::string> listing = *user;
  listing.insert(listing.end(), {ls, "p/nl"});
  const std::string lister = listing.front();
  listing.erase(listing.begin());
  if (run_command(lister, listing, folder.path()).status == 0) {
    GTEST_SKIP() << "the user the program runs as lists a folder of mode 311";
  }
  const RunResult help = run("/help");
  if (help.status != 0) {
    GTEST_SKIP() << "the program cannot be run as that user: status "
                 << help.status << ", " << help.errors;
  }

  const auto one_cell = [](const std::string& cell) {
    return document("\\begin{tabular}{|c|} \\hline % \\hline",
                    " " + cell + " \\\\ \\hline % \\cline{1-1}\r\n");
  };
  struct Case {
    std::string name;
    std::string document;
  };
  const std::vector<Case> cases = {
      {"p/nl/t.txt", one_cell("t")},
      {"p/nl/up.txt", one_cell("up")},
      {"P/NL/T.TXT", one_cell("t")},
      {"p/nl/Mixed.Txt", one_cell("mixed")},
      {"p/nl/AbcdefghiJ", one_cell("short")},
      // A folder on the way, then listed as ever.
      {"p/nl/Sub/t.txt", one_cell("sub")},
      {"p\\nl\\Deep\\x.txt", one_cell("deep")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run(c.name);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.document);
    EXPECT_EQ(result.errors, "");
  }
  expect_report(run("p/nl/none.txt"), 53, "ファイルが見つかりません(ERR=53)");
}

TEST(ConversionTest, FailuresOfTheInputFile) {
  TempFolder folder;
  folder.write("empty.txt", "");
  folder.write("eof.txt",
               "\x1A"
               "a b\r\n");
  folder.write("long.txt", std::string(25000, 'x') + "\r\n");
  folder.make_folder("sub");
  struct Case {
    std::string name;
    int number;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"none.txt", 53, "ファイルが見つかりません(ERR=53)"},
      {"nodir/t.txt", 76, "パス名が見つかりません(ERR=76)"},
      {"sub", 75, "パス名が不適切です(ERR=75)"},
      {"*.txt", 64, "ファイル名が不適切です(ERR=64)"},
      {"a+b.txt", 64, "ファイル名が不適切です(ERR=64)"},
      {"X ?", 64, "ファイル名が不適切です(ERR=64)"},
      {"a.b.c", 64, "ファイル名が不適切です(ERR=64)"},
      {"..", 75, "パス名が不適切です(ERR=75)"},
      {"a:t.txt", 68, "デバイスが準備されていません(ERR=68)"},
      {"PIPE:", 68, "デバイスが準備されていません(ERR=68)"},
      {"scrn:", 54, "ファイルモードが不適切です(ERR=54)"},
      {"CONS:", 54, "ファイルモードが不適切です(ERR=54)"},
      {"LPT1:", 54, "ファイルモードが不適切です(ERR=54)"},
      {"empty.txt", 62, "ファイルの終わりに達しました(ERR=62)"},
      {"eof.txt", 62, "ファイルの終わりに達しました(ERR=62)"},
      {"NUL", 62, "ファイルの終わりに達しました(ERR=62)"},
      {"sub/nul.txt", 62, "ファイルの終わりに達しました(ERR=62)"},
      {"long.txt", 14, "文字領域が足りません(ERR=14)"},
      // The system refuses to read the start of the program's own memory.
      {"/proc/self/mem", 57, "I/O デバイス に異常があります(ERR=57)"},
      // Without a controlling terminal there is no keyboard.
      {"KYBD:", 68, "デバイスが準備されていません(ERR=68)"},
      {"CON", 68, "デバイスが準備されていません(ERR=68)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_report(run_kolmaker({c.name}, "", nullptr, folder.path()), c.number,
                  c.message);
  }
  // A control byte in the name.
  expect_report(run_kolmaker({"a\x01"}, "", nullptr, folder.path()), 64,
                "ファイル名が不適切です(ERR=64)");
}

TEST(ConversionTest, TheLimitsOfTheTable) {
  // Short rows reach the end of the row table.
  expect_report(convert({"/noline", "t.txt"}, "t.txt", lines(2002, "a")), 9,
                "配列の添字が許される範囲にありません(ERR=9)");
  const RunResult most =
      convert({"/noline", "t.txt"}, "t.txt", lines(2001, "a"));
  EXPECT_EQ(most.status, 0);
  EXPECT_EQ(most.output, document("\\begin{tabular}{c}",
                                  lines(2000, " a \\\\") + " a \r\n"));
  // Rows with rules fill the text store first.
  expect_report(convert({"t.txt"}, "t.txt", lines(2001, "a b")), 14,
                "文字領域が足りません(ERR=14)");
  const RunResult fits = convert({"t.txt"}, "t.txt", lines(1500, "a b"));
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.output,
            document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                     lines(1500, " a & b \\\\ \\hline % \\cline{1-2}")));
}

}  // namespace
}  // namespace kolmaker
