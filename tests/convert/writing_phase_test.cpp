/*
 * Drives the writing phase on a fake platform and compares what reaches standard output with the
 * expected bytes. Each test hands its lines to write_table, which builds a run, stores the lines
 * as rows through a RowPipeline, calls writing_phase, ends the run and returns the output with the
 * display's bottom row. Tests share no state, since each call makes its own platform, run and
 * conversion state. The order inside write_table matters: settings first, then rows, then the
 * phase, and the results only once the run is finished.
 */
#include "convert/writing_phase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/line_source.h"
#include "convert/row_pipeline.h"
#include "services/channels.h"
#include "services/conventions.h"
#include "services/run.h"
#include "services/run_display.h"
#include "support/expected_document.h"
#include "support/fake_platform.h"
#include "support/sjis.h"

namespace kolmaker::convert {
namespace {

using testing::document;
using testing::sjis;

struct Written {
  std::string output;   // standard output
  std::string display;  // the display's bottom row
};

// How a table is drawn besides its rules: its frame and its columns'
// alignment, as the options choose them.
struct Look {
  // Read only when write_table gets rules other than 1; with 1 the ruled frame takes its place.
  // The pointer owns nothing: the cases pass addresses of named frames.
  const TableFrame* frame = &kNoFrame;
  ColumnAlignment alignment;
  bool unix_conventions = false;
};

// Stores the lines as rows, then writes the document.
Written write_table(const std::vector<std::string>& lines, int rules = 1,
                    const LineSource& input = named_file_lines(),
                    Look look = {}) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  start_run(run);
  // Switched before a channel is opened or a text stored, so that the whole run keeps one set of
  // conventions. The cases that ask for it expect lines ending in \n instead of \r\n.
  if (look.unix_conventions) run.use_conventions(unix_conventions());
  open_output(run, 1, "SCRN:");
  open_output(run, 2, "CONS:");
  auto state = std::make_unique<ConversionState>(run);
  // Fixed here because the text appears in the first line of each expected document.
  state->version_text = Text(run.texts(), "<2 Mar 1995>");
  // The classic rules, or the frame looked for.
  state->frame = rules == 1 ? &kRuledFrame : look.frame;
  state->input = &input;
  state->alignment = std::move(look.alignment);
  RowPipeline rows(*state);
  for (const std::string& line : lines) {
    // store_line gets no line as an argument; it works on the state, so line_text must be set anew
    // before each call.
    state->line_text = Text(run.texts(), line);
    rows.store_line(*state);
  }
  // The run ends after the phase as the program's top ends it.
  RunEnd end;
  // A RunTimeError from the phase becomes a reported end, so both paths go through finish_run.
  // Storing the rows lies outside the try: an error there leaves write_table.
  try {
    writing_phase(*state);
    end = end_normally(run);
  } catch (const RunTimeError& failure) {
    end = report_failure(run, failure);
  }
  EXPECT_EQ(finish_run(run, end), 0);
  // Every channel is closed at the end.
  EXPECT_EQ(run.channels().find(1), nullptr);
  EXPECT_EQ(run.channels().find(2), nullptr);
  return {os.streams_fake.output, run.display().row_text(25)};
}

// With rules the last row is ended like the others. Without them it loses its row end but keeps
// the blank before it: "a b" gives " a & b " and a line end.
TEST(WritingPhaseTest, SmallTables) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int rules;
    std::string document;
  };
  const std::vector<Case> cases = {
      {"a single column with rules",
       {"x", "y"},
       1,
       document("\\begin{tabular}{|c|} \\hline % \\hline",
                " x \\\\ \\hline % \\cline{1-1}\r\n"
                " y \\\\ \\hline % \\cline{1-1}\r\n")},
      {"a single row without rules",
       {"a b"},
       0,
       document("\\begin{tabular}{cc}", " a & b \r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_table(c.lines, c.rules).output, c.document);
  }
}

TEST(WritingPhaseTest, TheLastRowWithoutRulesLosesOnlyItsRowEnd) {
  struct Case {
    const char* name;
    std::string line;
    std::string last_row;
  };
  // Each case places backslashes where a careless cut would go wrong. In the third, the two-byte
  // character 0x95 0x5C is followed by a real backslash, so two 0x5C bytes stand side by side
  // inside a cell. In the fourth, the cell's own two backslashes must stay when the two after them
  // go.
  const std::vector<Case> cases = {
      {"Plain", "a b", " a & b "},
      {"LineBreakInACell", "a\\\\b c", " a\\\\b & c "},
      {"SecondByte5CBeforeABackslash", "\x95\x5C\\ x", " \x95\x5C\\ & x "},
      {"BackslashesAtTheEnd", "a b\\\\", " a & b\\\\ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row "1 2" comes first to show that a row which is not the last keeps its end.
    EXPECT_EQ(write_table({"1 2", c.line}, 0).output,
              document("\\begin{tabular}{cc}",
                       " 1 & 2 \\\\\r\n" + c.last_row + "\r\n"));
  }
}

TEST(WritingPhaseTest, ConsoleInputIsSeparatedFromTheDocument) {
  const std::string out = write_table({"a"}, 1, console_lines()).output;
  // Compares only what precedes the document's first line. If "% Output" were absent, find would
  // return npos, substr the whole output, and the comparison would still fail.
  EXPECT_EQ(
      out.substr(0, out.find("% Output")),
      sjis("以上が標準入力されたものです\r\n"
           "% ---------------- きりとり線 ---- 8< -----------------\r\n"));
}

TEST(WritingPhaseTest, NoRowsLeaveStandardOutputEmpty) {
  const Written written = write_table({});
  EXPECT_EQ(written.output, "");
  // The message is 14 characters of two bytes in Shift-JIS, hence 28; the rest of the row is not
  // compared.
  EXPECT_EQ(written.display.substr(0, 28),
            sjis("なぁーんにも入力されんかった"));
}

TEST(WritingPhaseTest, TheByteFFIsNeverWritten) {
  // The literal is split because \xFF followed directly by b would be read as one longer hex
  // escape. With the byte dropped, its neighbours join into the cell "ab".
  EXPECT_NE(write_table({"a\xFF"
                         "b c"})
                .output.find(" ab & c \\\\"),
            std::string::npos);
}

TEST(WritingPhaseTest, TheColumnLettersFollowTheAlignment) {
  struct Case {
    const char* name;
    int rules;
    ColumnAlignment alignment;
    std::string columns;
  };
  // A single given "r" serves all three columns. Chosen by the cells, the column holding -20.5
  // becomes r despite its heading "Age", and the text columns become l.
  const std::vector<Case> cases = {
      {"given, with rules", 1, ColumnAlignment::given("lrr"),
       "\\begin{tabular}{|l|r|r|} \\hline % \\hline"},
      {"given, without rules", 0, ColumnAlignment::given("lrr"),
       "\\begin{tabular}{lrr}"},
      {"fewer letters than columns", 1, ColumnAlignment::given("r"),
       "\\begin{tabular}{|r|r|r|} \\hline % \\hline"},
      {"chosen by the cells", 0, ColumnAlignment::by_cells(),
       "\\begin{tabular}{lrl}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rows =
        c.rules == 1
            ? " Name & Age & Town \\\\ \\hline % \\cline{1-3}\r\n"
              " Taro & -20.5 & Sendai \\\\ \\hline % \\cline{1-3}\r\n"
            : " Name & Age & Town \\\\\r\n Taro & $-$20.5 & Sendai \r\n";
    // The number is quoted in the cases with rules and bare in the others, which is why the
    // expected rows show -20.5 in one and $-$20.5 in the other.
    const std::vector<std::string> lines = {
        "Name Age Town",
        c.rules == 1 ? "Taro \"-20.5\" Sendai" : "Taro -20.5 Sendai"};
    EXPECT_EQ(write_table(lines, c.rules, named_file_lines(),
                          {&kNoFrame, c.alignment})
                  .output,
              document(c.columns, rows));
  }
}

TEST(WritingPhaseTest, TheBooktabsRules) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const TableFrame* frame;
    bool unix_conventions;
    std::string document;
  };
  const std::vector<Case> cases = {
      {"three rules",
       {"Name Age", "Taro 20", "Hanako -3"},
       &kBooktabsFrame,
       false,
       "% Output by kolumnmaker <2 Mar 1995>\r\n"
       "% \\documentstyle[booktabs]{article}\r\n"
       "% \\begin{document}\r\n"
       "\\begin{center}\r\n"
       "\\begin{tabular}{cc}\r\n"
       "\\toprule\r\n"
       " Name & Age \\\\\r\n"
       "\\midrule\r\n"
       " Taro & 20 \\\\\r\n"
       " Hanako & $-$3 \\\\\r\n"
       "\\bottomrule\r\n"
       "\\end{tabular}\r\n"
       "\\end{center}\r\n"
       "% \\end{document}\r\n"},
      {"the outer rules only, under /utf8",
       {"a b", "c"},
       &kBooktabsOuterFrame,
       true,
       "% Output by kolumnmaker <2 Mar 1995>\n"
       "% \\documentclass{article}\n"
       "% \\usepackage{booktabs}\n"
       "% \\begin{document}\n"
       "\\begin{center}\n"
       "\\begin{tabular}{cc}\n"
       "\\toprule\n"
       " a & b \\\\\n"
       " c & ??? \\\\\n"
       "\\bottomrule\n"
       "\\end{tabular}\n"
       "\\end{center}\n"
       "% \\end{document}\n"},
      {"one row has no rule under its first",
       {"a b"},
       &kBooktabsFrame,
       true,
       "% Output by kolumnmaker <2 Mar 1995>\n"
       "% \\documentclass{article}\n"
       "% \\usepackage{booktabs}\n"
       "% \\begin{document}\n"
       "\\begin{center}\n"
       "\\begin{tabular}{cc}\n\\toprule\n a & b \\\\\n\\bottomrule\n" +
           std::string(testing::kUtf8DocumentTail)},
      {"a last row written as a comment keeps the bottom rule",
       {"a b", "c d e"},
       &kBooktabsFrame,
       false,
       "% Output by kolumnmaker <2 Mar 1995>\r\n"
       "% \\documentstyle[booktabs]{article}\r\n"
       "% \\begin{document}\r\n"
       "\\begin{center}\r\n"
       "\\begin{tabular}{cc}\r\n\\toprule\r\n a & b \\\\\r\n\\midrule\r\n"
       "% <<< Too many columns >>> %  c & d & e \\\\\r\n\\bottomrule\r\n" +
           std::string(testing::kDocumentTail)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rules are 0 here so that write_table takes the frame from the Look; 1 would override it.
    EXPECT_EQ(write_table(c.lines, 0, named_file_lines(),
                          {c.frame, ColumnAlignment(), c.unix_conventions})
                  .output,
              c.document);
  }
}

}  // namespace
}  // namespace kolmaker::convert
