// Tables piped into the built program with no file name: the lines read are
// copied to standard output ahead of the document, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/run_binary.h"
#include "support/sjis.h"

namespace kolmaker {
namespace {

using testing::console_separators;
using testing::document;
using testing::run_kolmaker;
using testing::RunResult;
using testing::sjis;

// The report of a failure met while a console line is read.
std::string report(const std::string& message) {
  // The report opens with its own line end, so after a copied line it leaves an empty line before
  // the message. Only the message needs converting to Shift-JIS, as the rest is ASCII. The address
  // is the same for each failure expected here.
  return "\r\n" + sjis(message) +
         "\r\nline=[No line number]  module=kolmaker at address 1006:0001\r\n";
}

TEST(ConsoleTest, PipedTablesGiveTheCopyAndTheDocument) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string in;
    std::string out;
  };
  // Only an empty line ends the input: a line of three blanks is still a row, with an empty first
  // cell and the second filled. A tab is copied as blanks up to the next multiple of 8, so after
  // the one character a it becomes 7.
  const std::vector<Case> cases = {
      {"two rows of two cells",
       {},
       "a b\r\nc d\r\n\r\n",
       "a b\r\nc d\r\n\r\n" + console_separators() +
           document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                    " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                    " c & d \\\\ \\hline % \\cline{1-2}\r\n")},
      {"without rules, a comment, a tab typed as blanks and a blank line",
       {"/noline"},
       "% note\r\na\tb\r\n   \r\n\r\n",
       "% note\r\na       b\r\n   \r\n\r\n" + console_separators() +
           document("\\begin{tabular}{cc}",
                    " a & b \\\\\r\n"
                    "  & ??? \r\n")},
      {"line feeds after the returns do nothing",
       {},
       "x\r\n\ny\r\n\r\n",
       "x\r\ny\r\n\r\n" + console_separators() +
           document("\\begin{tabular}{|c|} \\hline % \\hline",
                    " x \\\\ \\hline % \\cline{1-1}\r\n"
                    " y \\\\ \\hline % \\cline{1-1}\r\n")},
      {"a byte 0xFF is left out of the copy and the document",
       {},
       "a\xFF"
       "b c\r\n\r\n",
       "ab c\r\n\r\n" + console_separators() +
           document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                    " ab & c \\\\ \\hline % \\cline{1-2}\r\n")},
      {"what follows the empty line is left alone",
       {},
       "a\r\n\r\nb\r\n",
       "a\r\n\r\n" + console_separators() +
           document("\\begin{tabular}{|c|} \\hline % \\hline",
                    " a \\\\ \\hline % \\cline{1-1}\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_kolmaker(c.arguments, c.in);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.out);
  }
}

TEST(ConsoleTest, TheJapaneseExampleReadsAsFromItsFile) {
  std::ifstream in(std::string(KOLMAKER_EXAMPLES) + "/japanese.txt",
                   std::ios::binary);
  const std::string table(std::istreambuf_iterator<char>(in), {});
  // A file that cannot be opened reads as an empty string, which would leave no table to compare.
  ASSERT_FALSE(table.empty());
  // The extra return and line feed are the empty line that ends piped input. They are copied like
  // any line read, so they stand again in the expected output, ahead of the separators.
  const RunResult piped = run_kolmaker({}, table + "\r\n");
  const RunResult named =
      run_kolmaker({"japanese.txt"}, "", nullptr, KOLMAKER_EXAMPLES);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output, table + "\r\n" + console_separators() + named.output);
}

TEST(ConsoleTest, AnInputThatEndsTooSoon) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    int status;
  };
  const std::string end_of_file =
      report("ファイルの終わりに達しました(ERR=62)");
  // A line reaches the copy once a return has closed it: in the case of a last line without its
  // return the c is left out, and with line feeds alone nothing is copied. Input that ends too
  // soon exits with 62, the number in its message, and the break code with 130. The literal
  // holding \x03 is split because d would count as a digit of the escape.
  const std::vector<Case> cases = {
      {"a first empty line: nothing entered", "\r\n", "\r\n", 0},
      {"no empty line at the end", "a b\r\nc d\r\n",
       "a b\r\nc d\r\n" + end_of_file, 62},
      {"line feeds only: no line ever ends", "a b\nc d\n\n", end_of_file, 62},
      {"nothing at all", "", end_of_file, 62},
      {"a last line without its return", "a b\r\nc", "a b\r\n" + end_of_file,
       62},
      {"the break code",
       "a b\r\nc\x03"
       "d\r\n\r\n",
       "a b\r\n*Break*", 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_kolmaker({}, c.in);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.out);
  }
}

}  // namespace
}  // namespace kolmaker
