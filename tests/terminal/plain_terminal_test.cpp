// Runs at a terminal whose type says it cannot move its cursor (dumb, or no
// type at all): every byte the terminal gets, which is text, carriage
// returns and line ends, and never an escape sequence nor a question.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/expected_notices.h"
#include "support/help_screen.h"
#include "support/run_binary.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::console_separators;
using testing::document;
using testing::framed;
using testing::Tmux;

// The program's CR LF as the terminal gets it: its own settings turn the
// line feed into a carriage return and a line feed.
constexpr char kLineEnd[] = "\r\r\n";
// Written by the script once the run is over: all that came before it has
// been recorded.
constexpr char kEndMark[] = "end";
constexpr char kRecording[] = "bytes";

// The script, then the end mark on the terminal.
std::string with_end_mark(const std::string& script) {
  return script + "echo " + kEndMark + "\n";
}

// The mark as the terminal gets it, the line feed made CR LF.
std::string end_mark() { return std::string(kEndMark) + "\r\n"; }

// Text with CR LF line ends, as the terminal gets it.
std::string on_terminal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += kLineEnd;
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Rows printed one after another, each with its line end.
std::string printed(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) out += row + kLineEnd;
  return out;
}

// The bytes with every control byte but the line end made visible.
std::string visible(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1b') {
      out += "<ESC>";
    } else if (c == '\r') {
      out += "<CR>";
    } else if (c == '\b') {
      out += "<BS>";
    } else {
      out += c;
    }
  }
  return out;
}

class PlainTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }

  // Waits until the terminal has been given exactly these bytes; with
  // more_to_come, these bytes first.
  static ::testing::AssertionResult given(Tmux& tmux, const std::string& bytes,
                                          bool more_to_come = false) {
    if (tmux.wait_until([&] {
          const std::string recorded = tmux.file(kRecording);
          return more_to_come ? recorded.starts_with(bytes) : recorded == bytes;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "given:    " << visible(tmux.file(kRecording))
           << "\nexpected: " << visible(bytes);
  }
};

TEST_F(PlainTerminalTest, TheDisplayIsPlainTextWhateverSaysSo) {
  const std::string table = "printf 'a b\\r\\nc d\\r\\n' > t.txt\n";
  const std::string converted =
      on_terminal(document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                           " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                           " c & d \\\\ \\hline % \\cline{1-2}\r\n"));
  struct Case {
    const char* name;
    // Gives the program its terminal type.
    const char* type;
    const char* arguments;
    std::string given;
  };
  const std::vector<Case> cases = {
      {"a file converted, the terminal dumb", "TERM=dumb", " t.txt", converted},
      {"a file converted, the terminal of no type", "env -u TERM", " t.txt",
       converted},
      {"a file converted, the terminal of an empty type", "TERM=", " t.txt",
       converted},
      {"the help screen, its colours left out", "TERM=dumb", " ?",
       printed(testing::kHelpScreen)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    tmux.start_recorded(
        with_end_mark(table +
                      framed(std::string(c.type) + " " +
                             testing::quoted_kolmaker_binary() + c.arguments)),
        kRecording);
    EXPECT_TRUE(given(tmux, c.given + end_mark()));
    EXPECT_EQ(tmux.file("status"), "0\n");
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));
  }
}

TEST_F(PlainTerminalTest, ATypedLineIsWrittenAgainFromACarriageReturn) {
  Tmux tmux;
  tmux.start_recorded(
      with_end_mark(
          framed("TERM=dumb " + testing::quoted_kolmaker_binary() + " > out")),
      kRecording);
  std::string so_far = printed(testing::kConsoleNotice);
  ASSERT_TRUE(given(tmux, so_far));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.keys_read_raw(); }))
      << tmux.terminal_settings();
  struct Step {
    // Text typed as it stands, or else a key by tmux's name.
    std::string text;
    std::string key;
    std::string given;
  };
  const std::vector<Step> steps = {
      {"a b", "", "a b"},
      {"", "Enter", kLineEnd},
      {"abcdef", "", "abcdef"},
      // The line is written again up to the cursor, a blank over the
      // character that went.
      {"", "BSpace", "\rabcde \rabcde"},
      {"", "Home", "\r"},
      {"", "Right", "a"},
      {"", "Right", "b"},
      // Deleting to the end blanks the rest and comes back by the text.
      {"", "C-e", "   \rab"},
      {"", "Enter", kLineEnd},
      {"", "Enter", kLineEnd},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text + step.key);
    if (step.key.empty()) {
      tmux.type_text(step.text);
    } else {
      tmux.send_keys(step.key);
    }
    so_far += step.given;
    // Each key is pressed once the one before has been answered, so the
    // editor takes each alone; the last ends the run and the script's mark
    // follows at once.
    ASSERT_TRUE(given(tmux, so_far, /*more_to_come=*/true));
  }
  // The short row is told of after the document, set in, with no colour.
  const std::string notice =
      "    " +
      testing::notice_text(testing::kJapaneseNotices,
                           testing::kJapaneseNotices.filled, "2") +
      kLineEnd;
  EXPECT_TRUE(given(tmux, so_far + notice + end_mark()));
  EXPECT_EQ(tmux.file("status"), "0\n");
  EXPECT_EQ(tmux.file("out"),
            "a b\r\nab\r\n\r\n" + console_separators() +
                document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                         " a & b \\\\ \\hline % \\cline{1-2}\r\n"
                         " ab & ??? \\\\ \\hline % \\cline{1-2}\r\n"));
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
}

// A signal that ends the run puts the terminal's colour back only where an
// escape sequence may be written.
TEST_F(PlainTerminalTest, ARunEndedByASignalWritesNoEscape) {
  Tmux tmux;
  tmux.start_recorded(
      // What the shell says of the signal is not the program's.
      with_end_mark(framed("{ TERM=dumb sh -c \"echo \\$\\$ > pid; exec " +
                           testing::quoted_kolmaker_binary() +
                           " > out\"; } 2> /dev/null")),
      kRecording);
  const std::string notice = printed(testing::kConsoleNotice);
  ASSERT_TRUE(given(tmux, notice));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.keys_read_raw(); }))
      << tmux.terminal_settings();
  ASSERT_EQ(kill(std::stoi(tmux.file("pid")), SIGTERM), 0);
  EXPECT_TRUE(given(tmux, notice + end_mark()));
  EXPECT_EQ(tmux.file("status"), "143\n");
  EXPECT_EQ(tmux.file("before"), tmux.file("after"));
}

}  // namespace
}  // namespace kolmaker
