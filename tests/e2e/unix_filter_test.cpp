// The built program as a Unix filter (/utf8): UTF-8 tables with any line
// end, standard input read to its end, the report on standard error alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/expected_document.h"
#include "support/expected_notices.h"
#include "support/pipe_feed.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"
#include "support/sjis.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::error_stream_notice;
using testing::finish_kolmaker;
using testing::kJapaneseNotices;
using testing::notice_text;
using testing::PipeFeed;
using testing::run_filter;
using testing::run_kolmaker;
using testing::RunResult;
using testing::sjis;
using testing::start_kolmaker;
using testing::StartOptions;
using testing::TempFolder;
using testing::utf8_document;
using testing::Way;
using testing::way_name;
using std::string_literals::operator""s;

// The report of a failure as a filter writes it on standard error.
std::string filter_report(const std::string& message,
                          const std::string& place) {
  return "kolmaker: " + (place.empty() ? "" : place + ": ") + message + "\n";
}

// The same report as the default mode writes it on standard output.
std::string classic_report(const std::string& message,
                           const std::string& address) {
  return "\r\n" + sjis(message) +
         "\r\nline=[No line number]  module=kolmaker at address " + address +
         "\r\n";
}

// Comment lines of the given length in bytes, so that what follows them
// starts at a chosen place in the file.
std::string comments(std::size_t size) {
  const std::string line = "%" + std::string(98, 'x') + "\n";
  std::string out;
  while (size - out.size() > 2 * line.size()) out += line;
  out += "%" + std::string(size - out.size() - 2, 'y') + "\n";
  return out;
}

// How far one read of a file goes: a row split by its edge must read as
// one.
constexpr std::size_t kReadBlock = 64 * 1024;

// A longer line is gathered in runs of bytes rather than taken where it
// lies.
constexpr std::size_t kLongestPlainLine = 255;

constexpr const char* kRulesColumns =
    "\\begin{tabular}{|c|c|} \\hline % \\hline";

// The rows a b and c d, with rules.
std::string two_rows() {
  return utf8_document(kRulesColumns,
                       " a & b \\\\ \\hline % \\cline{1-2}\n"
                       " c & d \\\\ \\hline % \\cline{1-2}\n");
}

TEST(UnixFilterTest, EveryKindOfLineEndGivesTheSameDocument) {
  // A row longer than the runs a long line is gathered in, its cells
  // accented, and what it becomes: too many cells for the first row.
  std::string long_row;
  std::string long_cells;
  for (int i = 0; i < 60; ++i) {
    const std::string cell = "é" + std::to_string(100 + i);
    long_row += (i == 0 ? "" : " ") + cell;
    long_cells += (i == 0 ? "" : " & ") + cell;
  }
  ASSERT_GT(long_row.size(), kLongestPlainLine);
  // A comment, accented and Japanese cells, a quoted cell, a minus, an
  // empty cell, a short row and rows with too many cells.
  const std::vector<std::string> lines = {
      "% prices", "Name Café 表", "\"São Paulo\" -3 ~",
      "short",    "1 2 3 4",      long_row};
  const auto joined = [&](const std::vector<std::string>& ends) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += lines[i] + ends[i];
    return out;
  };
  // The same notices for every kind of line end.
  const std::string kNotices =
      error_stream_notice(notice_text(
          kJapaneseNotices, kJapaneseNotices.too_many_cells, "5, 6")) +
      error_stream_notice(
          notice_text(kJapaneseNotices, kJapaneseNotices.filled, "4"));
  struct Case {
    const char* name;
    std::string table;
  };
  const std::vector<Case> cases = {
      {"line feeds", joined({"\n", "\n", "\n", "\n", "\n", "\n"})},
      {"carriage returns and line feeds",
       joined({"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"})},
      {"carriage returns alone", joined({"\r", "\r", "\r", "\r", "\r", "\r"})},
      {"each kind in one file",
       joined({"\r\n", "\n", "\r", "\r\n", "\n", "\r"})},
      {"the last line without its end",
       joined({"\r", "\n", "\r\n", "\n", "\r\n", ""})},
  };
  struct Mode {
    const char* name;
    std::vector<std::string> options;
    std::string document;
  };
  const std::vector<Mode> modes = {
      {"with rules",
       {"/utf8"},
       utf8_document(
           "\\begin{tabular}{|c|c|c|} \\hline % \\hline",
           " Name & Café & 表 \\\\ \\hline % \\cline{1-3}\n"
           " São Paulo & $-$3 &   \\\\ \\hline % \\cline{1-3}\n"
           " short & ??? & ??? \\\\ \\hline % \\cline{1-3}\n"
           "% <<< Too many columns >>> %  1 & 2 & 3 & 4 \\\\ \\hline % "
           "\\cline{1-3}\n"
           "% <<< Too many columns >>> %  " +
               long_cells + " \\\\ \\hline % \\cline{1-3}\n")},
      {"without rules",
       {"/utf8", "/noline"},
       utf8_document("\\begin{tabular}{ccc}",
                     " Name & Café & 表 \\\\\n"
                     " São Paulo & $-$3 &   \\\\\n"
                     " short & ??? & ??? \\\\\n"
                     "% <<< Too many columns >>> %  1 & 2 & 3 & 4 \\\\\n"
                     "% <<< Too many columns >>> %  " +
                         long_cells + " \n")},
  };
  for (const Mode& mode : modes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
      const RunResult result = run_filter(Way::named, mode.options, c.table);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.output, mode.document);
      EXPECT_EQ(result.errors, kNotices);
    }
  }
}

TEST(UnixFilterTest, StandardInputIsTheTableReadToItsEnd) {
  struct Case {
    const char* name;
    std::string table;
    std::string document;
    std::string errors = "";
  };
  const std::vector<Case> cases = {
      {"two rows", "a b\nc d\n", two_rows()},
      {"the last line without its end", "a b\r\nc d", two_rows()},
      // An empty line is a row like any other, not the end of the table.
      {"an empty line in the middle", "a b\n\nc d\n",
       utf8_document(kRulesColumns,
                     " a & b \\\\ \\hline % \\cline{1-2}\n"
                     "  & ??? \\\\ \\hline % \\cline{1-2}\n"
                     " c & d \\\\ \\hline % \\cline{1-2}\n"),
       error_stream_notice(
           notice_text(kJapaneseNotices, kJapaneseNotices.filled, "2"))},
      {"a byte-order mark before a comment", "\xEF\xBB\xBF% note\na b\nc d\n",
       two_rows()},
      {"a byte-order mark before a row",
       "\xEF\xBB\xBF"
       "a b\nc d\n",
       two_rows()},
      // As in the default mode, a table of comments alone makes no
      // document.
      {"comments alone", "% a\r\n% b\n", ""},
      {"bytes that are not UTF-8",
       "\xFF"
       "a \xC3 \x81\x40\n",
       utf8_document("\\begin{tabular}{|c|c|c|} \\hline % \\hline",
                     " \xFF"
                     "a & \xC3 & \x81\x40 \\\\ \\hline % \\cline{1-3}\n")},
      // Longer than one read of a file, with a line end, a character and a
      // row split by the edge of the read.
      {"a carriage return and its line feed split by a read",
       comments(kReadBlock - 4) + "a b\r\nc d\n", two_rows()},
      {"a character split by a read",
       comments(kReadBlock - 3) + "a \xE8\xA1\xA8\nc d\n",
       utf8_document(kRulesColumns,
                     " a & 表 \\\\ \\hline % \\cline{1-2}\n"
                     " c & d \\\\ \\hline % \\cline{1-2}\n")},
      {"rows after two reads",
       comments(kReadBlock - 2) + "a b\n" + comments(kReadBlock) + "c d\n",
       two_rows()},
  };
  for (const Case& c : cases) {
    for (Way way : {Way::named, Way::redirected, Way::piped}) {
      SCOPED_TRACE(std::string(c.name) + ", " + way_name(way));
      const RunResult result = run_filter(way, {"/utf8"}, c.table);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.output, c.document);
      EXPECT_EQ(result.errors, c.errors);
    }
  }

  // A file named is the table, whatever standard input holds.
  TempFolder folder;
  folder.write("t.txt", "a b\nc d\n");
  const RunResult named =
      run_kolmaker({"/utf8", "t.txt"}, "x y z\n", nullptr, folder.path());
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.output, two_rows());
}

// A 0x1A ends a disk file, whether it is named or redirected, and is a
// character of the table in a pipe, as a named pipe's is in the default
// mode.
TEST(UnixFilterTest, EndOfTextEndsAFileButNotAPipe) {
  const std::string table =
      "a b\n\x1A"
      "c d\n";
  struct Case {
    Way way;
    std::string document;
  };
  const std::vector<Case> cases = {
      {Way::named, utf8_document("\\begin{tabular}{cc}", " a & b \n")},
      {Way::redirected, utf8_document("\\begin{tabular}{cc}", " a & b \n")},
      {Way::piped, utf8_document("\\begin{tabular}{cc}",
                                 " a & b \\\\\n \x1A"
                                 "c & d \n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(way_name(c.way));
    const RunResult result = run_filter(c.way, {"/utf8", "/noline"}, table);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.document);
    EXPECT_EQ(result.errors, "");
  }
}

// A pipe that hands the table over in pieces, the program waiting for each:
// a line end, a character and a cell split between two pieces read as if
// they came at once.
TEST(UnixFilterTest, APipeThatDeliversTheTableInPieces) {
  const std::string whole_table =
      utf8_document(kRulesColumns,
                    " a & b \\\\ \\hline % \\cline{1-2}\n"
                    " c & 表 \\\\ \\hline % \\cline{1-2}\n");
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string document;
  };
  const std::vector<Case> cases = {
      {"whole lines", {"a b\n", "c 表\n"}, whole_table},
      {"a carriage return, then its line feed",
       {"a b\r", "\nc 表\r\n"},
       whole_table},
      {"a character in two pieces",
       {"a b\nc \xE8", "\xA1", "\xA8\n"},
       whole_table},
      {"a cell in two pieces, the last line without its end",
       {"a", " b\nc", " 表"},
       whole_table},
      {"a byte-order mark in two pieces, before a comment",
       {"\xEF", "\xBB\xBF% c\na b\n", "c 表\n"},
       whole_table},
      // The start of a mark that the next piece does not finish is text.
      {"the start of a byte-order mark",
       {"\xEF\xBB", "x y\n"},
       utf8_document(kRulesColumns,
                     " \xEF\xBBx & y \\\\ \\hline % \\cline{1-2}\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    PipeFeed feed(folder.path() + "/t.fifo");
    StartOptions options;
    options.directory = folder.path();
    options.stdin_path = feed.path();
    const testing::StartedRun run = start_kolmaker({"/utf8"}, "", options);
    ASSERT_TRUE(feed.open_when_read());
    for (const std::string& piece : c.pieces) {
      feed.write_line(piece);
      ASSERT_TRUE(feed.wait_until_read());
    }
    feed.close_end();
    const RunResult result = finish_kolmaker(run);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.document);
    EXPECT_EQ(result.errors, "");
  }
}

// A name the program cannot open: the report, in UTF-8 with LF line ends,
// is on standard error and standard output stays empty. The default mode
// writes the very same report in Shift-JIS with CR LF on standard output.
TEST(UnixFilterTest, AFailureOfTheNameIsReportedOnStandardErrorAlone) {
  TempFolder folder;
  folder.make_folder("sub");
  struct Case {
    const char* name;
    int number;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"none.txt", 53, "ファイルが見つかりません(ERR=53)"},
      {"sub", 75, "パス名が不適切です(ERR=75)"},
      {"nodir/t.txt", 76, "パス名が見つかりません(ERR=76)"},
      {"a+b", 64, "ファイル名が不適切です(ERR=64)"},
      {"*.txt", 64, "ファイル名が不適切です(ERR=64)"},
      {"a:t.txt", 68, "デバイスが準備されていません(ERR=68)"},
      {"CONS:", 54, "ファイルモードが不適切です(ERR=54)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult filter =
        run_kolmaker({"/utf8", c.name}, "", nullptr, folder.path());
    EXPECT_EQ(filter.status, c.number);
    EXPECT_EQ(filter.signal, 0);
    EXPECT_EQ(filter.output, "");
    EXPECT_EQ(filter.errors, filter_report(c.message, c.name));

    const RunResult classic =
        run_kolmaker({c.name}, "", nullptr, folder.path());
    EXPECT_EQ(classic.status, c.number);
    EXPECT_EQ(classic.output, classic_report(c.message, "1002:0001"));
    EXPECT_EQ(classic.errors, "");
  }
}

TEST(UnixFilterTest, FailuresLaterInTheRunLeaveStandardOutputEmpty) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string table;  // as t.txt, and on standard input
    const char* stdout_path;
    int number;
    const char* message;
    // The file and line the report names, if any.
    const char* place;
  };
  const char* const end_of_file = "ファイルの終わりに達しました(ERR=62)";
  const std::vector<Case> cases = {
      {"an empty file",
       {"/utf8", "t.txt"},
       "",
       nullptr,
       62,
       end_of_file,
       "t.txt:1"},
      {"an empty standard input",
       {"/utf8"},
       "",
       nullptr,
       62,
       end_of_file,
       "-:1"},
      {"a byte-order mark alone",
       {"/utf8", "t.txt"},
       "\xEF\xBB\xBF",
       nullptr,
       62,
       end_of_file,
       "t.txt:1"},
      {"the end of text first",
       {"/utf8", "t.txt"},
       "\x1A"
       "a b\n",
       nullptr,
       62,
       end_of_file,
       "t.txt:1"},
      {"a full disk behind standard output",
       {"/utf8", "t.txt"},
       "a b\n",
       "/dev/full",
       61,
       "ディスクに書き込むスペースがありません(ERR=61)",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("t.txt", c.table);
    const RunResult result =
        run_kolmaker(c.arguments, c.table, c.stdout_path, folder.path());
    EXPECT_EQ(result.status, c.number);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, filter_report(c.message, c.place));
  }

  // A closed standard output: the report still reaches standard error.
  TempFolder folder;
  folder.write("t.txt", "a b\n");
  StartOptions closed;
  closed.directory = folder.path();
  closed.stdout_closed = true;
  const RunResult result =
      finish_kolmaker(start_kolmaker({"/utf8", "t.txt"}, "", closed));
  EXPECT_EQ(result.status, 57);
  EXPECT_EQ(result.errors,
            filter_report("I/O デバイス に異常があります(ERR=57)", ""));
}

// The notices tell what the rules did to a document that was written. One
// that standard output would not take, whatever stands behind it, is told of
// by its report alone.
TEST(UnixFilterTest, ADocumentNeverWrittenIsToldOfByItsReportAlone) {
  enum class Behind { full_disk, nothing, pipe_without_reader };
  struct Case {
    const char* name;
    Behind behind;
    int number;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a full disk", Behind::full_disk, 61,
       "ディスクに書き込むスペースがありません(ERR=61)"},
      {"no standard output at all", Behind::nothing, 57,
       "I/O デバイス に異常があります(ERR=57)"},
      {"a pipe whose reader has gone", Behind::pipe_without_reader, 57,
       "I/O デバイス に異常があります(ERR=57)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The second row is filled up, which a notice would tell.
    folder.write("t.txt", "a b\nc\n");
    StartOptions options;
    options.directory = folder.path();
    int ends[2] = {-1, -1};
    switch (c.behind) {
      case Behind::full_disk:
        options.stdout_path = "/dev/full";
        break;
      case Behind::nothing:
        options.stdout_closed = true;
        break;
      case Behind::pipe_without_reader:
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]);
        options.stdout_fd = ends[1];
        break;
    }
    const testing::StartedRun run =
        start_kolmaker({"/utf8", "t.txt"}, "", options);
    if (ends[1] >= 0) close(ends[1]);
    const RunResult result = finish_kolmaker(run);
    EXPECT_EQ(result.status, c.number);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.errors, filter_report(c.message, ""));
  }
}

// Standard input is read on its own descriptor: a run that may open no
// other file still converts a table piped or redirected in, as the default
// mode does.
TEST(UnixFilterTest, StandardInputNeedsNoDescriptorOfItsOwn) {
  if (testing::kSanitized) {
    GTEST_SKIP() << "a checked build loads shared libraries, each through a "
                    "descriptor of its own";
  }
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string script;  // the shell's way of starting the program
    std::string table;
    std::string document;
  };
  // No descriptor is free beyond the three standard ones.
  const std::string limited = "(ulimit -n 3 && exec \"$0\" \"$@\")";
  const std::vector<Case> cases = {
      {"a pipe", {"/utf8"}, "cat | " + limited, "a b\nc d\n", two_rows()},
      {"a file redirected", {"/utf8"}, limited, "a b\nc d\n", two_rows()},
      {"a pipe, by default",
       {},
       "cat | " + limited,
       "a b\r\nc d\r\n\r\n",
       "a b\r\nc d\r\n\r\n" + testing::console_separators() +
           testing::document(kRulesColumns,
                             " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                             " c & d \\\\ \\hline % \\cline{1-2}\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    StartOptions options;
    options.directory = folder.path();
    options.wrapper = {"/bin/sh", "-c", c.script};
    const RunResult result =
        finish_kolmaker(start_kolmaker(c.options, c.table, options));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.document);
    EXPECT_EQ(result.errors, "");
  }
}

// A break while the program waits for more of a piped table: "*Break*" on
// standard error, nothing on standard output.
TEST(UnixFilterTest, ABreakIsReportedOnStandardError) {
  TempFolder folder;
  PipeFeed feed(folder.path() + "/t.fifo");
  StartOptions options;
  options.directory = folder.path();
  options.stdin_path = feed.path();
  const testing::StartedRun run = start_kolmaker({"/utf8"}, "", options);
  ASSERT_TRUE(feed.open_when_read());
  feed.write_line("a b\n");
  ASSERT_TRUE(feed.wait_until_read());
  kill(run.pid, SIGINT);
  const RunResult result = finish_kolmaker(run);
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "kolmaker: *Break*\n");
}

// Whether the root folder holds an entry that a name starting with /UTF8
// would find, letter case aside.
bool root_holds_utf8_folder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/", ignored)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name.starts_with("utf8")) return true;
  }
  return false;
}

TEST(UnixFilterTest, OptionsInAnyOrderAndNamesThatOnlyLookLikeThem) {
  if (root_holds_utf8_folder()) {
    GTEST_SKIP() << "the root folder holds a name starting with utf8, which "
                    "names like /utf8/t.txt would find";
  }
  TempFolder folder;
  folder.write("t.txt", "x\n");
  folder.write("data.txt", "d\n");
  const std::string rules =
      utf8_document("\\begin{tabular}{|c|} \\hline % \\hline",
                    " x \\\\ \\hline % \\cline{1-1}\n");
  const std::string noline = utf8_document("\\begin{tabular}{c}", " x \n");
  const std::string path_missing =
      classic_report("パス名が見つかりません(ERR=76)", "1002:0001");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {"the filter alone", {"/utf8", "t.txt"}, 0, rules, ""},
      {"the filter, then /noline",
       {"/utf8", "/noline", "t.txt"},
       0,
       noline,
       ""},
      {"/noline, then the filter",
       {"/noline", "/utf8", "t.txt"},
       0,
       noline,
       ""},
      {"the filter against /noline", {"/utf8/noline", "t.txt"}, 0, noline, ""},
      {"/noline against the filter", {"/noline/utf8", "t.txt"}, 0, noline, ""},
      {"in any letter case", {"/UTF8", "/NoLine", "t.txt"}, 0, noline, ""},
      // /noline is a prefix: the name follows it straight away.
      {"a name right after /noline",
       {"/utf8/nolinedata.txt"},
       0,
       utf8_document("\\begin{tabular}{c}", " d \n"),
       ""},
      {"help right after the filter", {"/utf8", "?"}, 0, "", ""},
      {"/help right after the filter", {"/utf8", "/help"}, 0, "", ""},
      {"help after both options", {"/noline", "/utf8", "?"}, 0, "", ""},
      {"help against both options", {"/utf8/noline", "?"}, 0, "", ""},
      {"/help against /noline", {"/utf8", "/noline/help"}, 0, "", ""},
      // The filter reads each word apart: a ? past the name asks for the
      // help screen, an option stands anywhere, and a second word is a
      // second name. A ? inside the name's word is part of it.
      {"a ? after the name", {"/utf8", "t.txt", "?"}, 0, "", ""},
      {"an option after the name",
       {"/utf8", "t.txt", "/noline"},
       0,
       noline,
       ""},
      {"two names",
       {"/utf8", "t.txt", "data.txt"},
       64,
       "",
       "kolmaker: 入力ファイルは一つだけです: t.txt と data.txt\n"},
      {"a ? inside the name's word",
       {"/utf8", "t.txt ?"},
       64,
       "",
       filter_report("ファイル名が不適切です(ERR=64)", "t.txt ?")},
      // No option stands there: these are names, in the default mode.
      {"a name that starts with the filter's letters",
       {"/utf8x/t.txt"},
       76,
       path_missing,
       ""},
      {"a path through a folder named like the filter",
       {"/utf8/t.txt"},
       76,
       path_missing,
       ""},
      {"a ? against the filter",
       {"/utf8?"},
       64,
       classic_report("ファイル名が不適切です(ERR=64)", "1002:0001"),
       ""},
      {"the filter's letters after /noline",
       {"/noline/utf8x"},
       53,
       classic_report("ファイルが見つかりません(ERR=53)", "1002:0001"),
       ""},
      {"the filter, then such a path",
       {"/utf8", "/utf8x/t.txt"},
       76,
       "",
       filter_report("パス名が見つかりません(ERR=76)", "/utf8x/t.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result =
        run_kolmaker(c.arguments, "", nullptr, folder.path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(UnixFilterTest, BytesOfTheTable) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string columns;
    std::string rows;
    std::string errors = "";
  };
  const std::vector<Case> cases = {
      // Bytes that begin no UTF-8 sequence are characters of their own,
      // passed on as they are; 0xFF too, which the default mode drops.
      {"ByteFFIsKept",
       "a\xFF"
       "b c\n",
       "cc",
       " a\xFF"
       "b & c \\\\\n"},
      {"ALoneLeadByteIsKept", "b\xC3 \xC3 c\n", "ccc",
       " b\xC3 & \xC3 & c \\\\\n"},
      {"ABrokenSequenceIsKept", "\xE8\xA1 \xA1\xA8 x\n", "ccc",
       " \xE8\xA1 & \xA1\xA8 & x \\\\\n"},
      // The default mode's wide blank is no blank here.
      {"ShiftJisWideBlankIsACell", "a \x81\x40 b\n", "ccc",
       " a & \x81\x40 & b \\\\\n"},
      {"ShiftJisBytesPassThrough", "\x95\x5C\x83\x5C x\n", "cc",
       " \x95\x5C\x83\x5C & x \\\\\n"},
      // U+3000 is trimmed as blanks are, but does not part cells.
      {"WideBlankAfterABlankIsTrimmed", "a \xE3\x80\x80 b\n", "cc",
       " a & b \\\\\n"},
      {"WideBlanksAroundTheLineAreTrimmed",
       "\xE3\x80\x80"
       "a\xE3\x80\x80"
       "b\xE3\x80\x80\n",
       "c",
       " a\xE3\x80\x80"
       "b \\\\\n"},
      {"WideBlanksInQuotesStay", "\"\xE3\x80\x80x\xE3\x80\x80\" y\n", "cc",
       " \xE3\x80\x80x\xE3\x80\x80 & y \\\\\n"},
      {"NulBytesAreDropped", "a\0b c\n\0d e\n"s, "cc",
       " ab & c \\\\\n d & e \\\\\n"},
      {"EndOfTextEndsTheTable",
       "a b\x1A"
       "c d\n",
       "cc", " a & b \\\\\n"},
      // Only a byte-order mark at the very start is dropped.
      {"ASecondByteOrderMarkStays",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a b\n",
       "cc",
       " \xEF\xBB\xBF"
       "a & b \\\\\n"},
      {"AByteOrderMarkLaterStays", "a b\n\xEF\xBB\xBF%x y\n", "cc",
       " a & b \\\\\n \xEF\xBB\xBF%x & y \\\\\n",
       error_stream_notice(notice_text(
           kJapaneseNotices, kJapaneseNotices.unescaped_specials, "2"))},
      {"AByteOrderMarkBeforeAnEmptyLine", "\xEF\xBB\xBF\n%x\na\n", "c",
       "  \\\\\n a \\\\\n"},
      // A line feed then a carriage return are two line ends, as are two
      // carriage returns before a line feed.
      {"LineFeedThenReturn", "a b\n\rc d\n", "cc",
       " a & b \\\\\n  & ??? \\\\\n c & d \\\\\n",
       error_stream_notice(
           notice_text(kJapaneseNotices, kJapaneseNotices.filled, "2"))},
      {"TwoReturnsThenALineFeed", "a b\r\r\nc d\n", "cc",
       " a & b \\\\\n  & ??? \\\\\n c & d \\\\\n",
       error_stream_notice(
           notice_text(kJapaneseNotices, kJapaneseNotices.filled, "2"))},
      {"TabsAndBlanks", "\ta\t\tb \n", "cc", " a & b \\\\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result =
        run_filter(Way::named, {"/utf8", "/noline"}, c.bytes);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, c.errors);
    std::string rows = c.rows;
    // The last row goes without its row end.
    rows.erase(rows.rfind(" \\\\\n") + 1, 2);
    EXPECT_EQ(result.output,
              utf8_document("\\begin{tabular}{" + c.columns + "}", rows));
  }
}

}  // namespace
}  // namespace kolmaker
