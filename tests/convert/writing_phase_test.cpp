#include "convert/writing_phase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/reading_phase.h"
#include "services/channels.h"
#include "services/run.h"
#include "services/run_display.h"
#include "support/expected_document.h"
#include "support/fake_platform.h"
#include "support/sjis.h"

namespace kolmaker::convert {
namespace {

using testing::document;
using testing::Exited;
using testing::sjis;

struct Written {
  std::string output;   // standard output
  std::string display;  // the display's bottom row
};

// Stores the lines as rows, then writes the document.
Written write_table(const std::vector<std::string>& lines, int rules = 1,
                    int mode = kFileMode) {
  testing::FakePlatform os;
  start_run();
  open_output(1, "SCRN:");
  open_output(2, "CONS:");
  auto state = std::make_unique<ConversionState>();
  state->version_text = Text("<2 Mar 1995>");
  state->rules_enabled = rules;
  state->input_mode = mode;
  BuiltRow built;
  for (const std::string& line : lines) {
    state->line_text = Text(line);
    store_row(*state, built);
  }
  try {
    writing_phase(*state);
  } catch (const Exited& exited) {
    EXPECT_EQ(exited.status, 0);
  }
  // Every channel is closed at the end.
  EXPECT_EQ(channel_table().find(1), nullptr);
  EXPECT_EQ(channel_table().find(2), nullptr);
  return {os.streams_fake.output, display().row_text(25)};
}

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
  const std::vector<Case> cases = {
      {"Plain", "a b", " a & b "},
      {"LineBreakInACell", "a\\\\b c", " a\\\\b & c "},
      {"SecondByte5CBeforeABackslash", "\x95\x5C\\ x", " \x95\x5C\\ & x "},
      {"BackslashesAtTheEnd", "a b\\\\", " a & b\\\\ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_table({"1 2", c.line}, 0).output,
              document("\\begin{tabular}{cc}",
                       " 1 & 2 \\\\\r\n" + c.last_row + "\r\n"));
  }
}

TEST(WritingPhaseTest, ConsoleInputIsSeparatedFromTheDocument) {
  const std::string out = write_table({"a"}, 1, kConsoleMode).output;
  EXPECT_EQ(
      out.substr(0, out.find("% Output")),
      sjis("以上が標準入力されたものです\r\n"
           "% ---------------- きりとり線 ---- 8< -----------------\r\n"));
}

TEST(WritingPhaseTest, NoRowsLeaveStandardOutputEmpty) {
  const Written written = write_table({});
  EXPECT_EQ(written.output, "");
  EXPECT_EQ(written.display.substr(0, 28),
            sjis("なぁーんにも入力されんかった"));
}

TEST(WritingPhaseTest, TheByteFFIsNeverWritten) {
  EXPECT_NE(write_table({"a\xFF"
                         "b c"})
                .output.find(" ab & c \\\\"),
            std::string::npos);
}

}  // namespace
}  // namespace kolmaker::convert
