// A table typed at a real terminal under /utf8, standard output redirected
// into a file: whole characters of any width on the screen, and a file that
// holds the document alone, in UTF-8 with Unix line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/run_binary.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::framed;
using testing::Tmux;
using testing::utf8_document;

constexpr const char* kOutput = "out.tex";
constexpr const char* kRecording = "terminal";
// The acute accent as a mark of its own, which joins the letter before it.
constexpr const char* kCombiningAcute = "\xCC\x81";

// The document of a table of one row of one cell.
std::string one_cell_document(const std::string& cell) {
  return utf8_document("\\begin{tabular}{|c|} \\hline % \\hline",
                       " " + cell + " \\\\ \\hline % \\cline{1-1}\n");
}

// The document of a table of one row of two cells.
std::string two_cell_document(const std::string& first,
                              const std::string& second) {
  return utf8_document(
      "\\begin{tabular}{|c|c|} \\hline % \\hline",
      " " + first + " & " + second + " \\\\ \\hline % \\cline{1-2}\n");
}

// A key by tmux's name, or else text typed as it stands; and the line as
// the screen then shows it, a row of its own.
struct Step {
  std::string key;
  std::string text;
  std::string row;
};

class Utf8TypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the program under /utf8 with standard output into the file, and
  // waits until it reads keys raw; recorded, every byte the terminal gets
  // goes into a file too.
  void start(Tmux& tmux, bool recorded = false) {
    const std::string script = framed(testing::quoted_kolmaker_binary() +
                                      " /utf8 > " + std::string(kOutput));
    if (recorded) {
      tmux.start_recorded(script, kRecording);
    } else {
      tmux.start(script);
    }
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.keys_read_raw(); }))
        << tmux.terminal_settings();
  }

  // The run has ended and left the terminal as it found it.
  void expect_end(Tmux& tmux) {
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
        << tmux.capture();
    EXPECT_EQ(tmux.file("status"), "0\n");
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));
  }

  // The rows stand on the screen one under the other, each whole.
  bool screen_has_rows(Tmux& tmux, const std::vector<std::string>& rows) {
    std::string text = "\n";
    for (const std::string& row : rows) text += row + "\n";
    return tmux.capture().find(text) != std::string::npos;
  }

  void take_steps(Tmux& tmux, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.key.empty() ? step.text : step.key);
      if (step.key.empty()) {
        tmux.type_text(step.text);
      } else {
        tmux.send_keys(step.key);
      }
      ASSERT_TRUE(tmux.wait_until([&] {
        return screen_has_rows(tmux, {step.row});
      })) << tmux.capture();
    }
  }
};

TEST_F(Utf8TypingTest, AccentedAndWideCharactersAreEditedWhole) {
  Tmux tmux;
  start(tmux, /*recorded=*/true);
  take_steps(tmux, {
                       {"", "aéé ßß 表表", "aéé ßß 表表"},
                       {"Left", "", "aéé ßß 表表"},
                       {"DC", "", "aéé ßß 表"},
                       {"Left", "", "aéé ßß 表"},
                       {"Left", "", "aéé ßß 表"},
                       {"Left", "", "aéé ßß 表"},
                       {"BSpace", "", "aéé ß 表"},
                       {"Left", "", "aéé ß 表"},
                       {"Left", "", "aéé ß 表"},
                       {"BSpace", "", "aé ß 表"},
                       {"Right", "", "aé ß 表"},
                       {"Right", "", "aé ß 表"},
                       {"Right", "", "aé ß 表"},
                       {"DC", "", "aé ß表"},
                       {"Right", "", "aé ß表"},
                       {"", "b", "aé ß表b"},
                       // A key the editor refuses: a beep, and the line stays.
                       {"Up", "", "aé ß表b"},
                   });
  tmux.send_keys("Enter");
  tmux.type_text("表 é");
  ASSERT_TRUE(tmux.wait_until([&] {
    return screen_has_rows(tmux, {"aé ß表b", "表 é"});
  })) << tmux.capture();
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  // No line as typed, no cut line and no beep: the document alone.
  EXPECT_EQ(tmux.file(kOutput),
            utf8_document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                          " aé & ß表b \\\\ \\hline % \\cline{1-2}\n"
                          " 表 & é \\\\ \\hline % \\cline{1-2}\n"));
  // The beep went to the terminal, once.
  ASSERT_TRUE(tmux.wait_until(
      [&] { return tmux.file(kRecording).find('\a') != std::string::npos; }));
  const std::string recorded = tmux.file(kRecording);
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\a'), 1);
}

TEST_F(Utf8TypingTest, ACombiningMarkMovesWithTheLetterBeforeIt) {
  const std::string marked = std::string("e") + kCombiningAcute;
  Tmux tmux;
  start(tmux);
  take_steps(tmux, {
                       {"", "a" + marked + "b", "a" + marked + "b"},
                       {"Left", "", "a" + marked + "b"},
                       {"Left", "", "a" + marked + "b"},
                       {"BSpace", "", marked + "b"},
                       {"Right", "", marked + "b"},
                       {"DC", "", marked},
                       {"", "c", marked + "c"},
                   });
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);
  EXPECT_EQ(tmux.file(kOutput), one_cell_document(marked + "c"));
}

TEST_F(Utf8TypingTest, AWideCharacterNeverStraddlesTheEdge) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> rows;
  };
  const std::string xs(79, 'x');
  const std::string fewer(78, 'x');
  const std::vector<Case> cases = {
      {"one column left: the wide character goes to the next row",
       xs + "表b",
       {xs, "表b"}},
      {"two columns left: the wide character ends the row",
       fewer + "表b",
       {fewer + "表", "b"}},
      {"one column left: an accented letter takes it",
       xs + "éb",
       {xs + "é", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    start(tmux);
    tmux.type_text(c.typed);
    ASSERT_TRUE(tmux.wait_until([&] { return screen_has_rows(tmux, c.rows); }))
        << tmux.capture();
    tmux.send_keys("Enter");
    tmux.send_keys("Enter");
    expect_end(tmux);
    EXPECT_EQ(tmux.file(kOutput), one_cell_document(c.typed));
  }
}

// At the start of a line the editor types over: the characters under the
// cursor give up their columns, and one only partly covered is gone whole.
TEST_F(Utf8TypingTest, ACharacterTypedOverTakesWholeCharacters) {
  struct Case {
    const char* name;
    std::string line;
    std::string over;
    std::string row;
    std::string document;
  };
  const std::vector<Case> cases = {
      {"a narrow letter over a wide one leaves a blank", "表é", "x", "x é",
       two_cell_document("x", "é")},
      {"a wide character over two narrow ones", "abc", "表", "表c",
       one_cell_document("表c")},
      {"a wide character over a narrow and half a wide one", "a表c", "表",
       "表 c", two_cell_document("表", "c")},
      {"an accented letter over a plain one", "ab", "é", "éb",
       one_cell_document("éb")},
      {"a letter over one with a combining mark",
       std::string("e") + kCombiningAcute + "z", "x", "xz",
       one_cell_document("xz")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    start(tmux);
    tmux.type_text(c.line);
    ASSERT_TRUE(tmux.wait_until([&] {
      return screen_has_rows(tmux, {c.line});
    })) << tmux.capture();
    tmux.send_keys("Home");
    tmux.type_text(c.over);
    ASSERT_TRUE(tmux.wait_until([&] { return screen_has_rows(tmux, {c.row}); }))
        << tmux.capture();
    tmux.send_keys("Enter");
    tmux.send_keys("Enter");
    expect_end(tmux);
    EXPECT_EQ(tmux.file(kOutput), c.document);
  }
}

}  // namespace
}  // namespace kolmaker
