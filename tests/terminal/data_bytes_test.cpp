// Escape sequences and other control bytes in a table, shown at a real
// terminal: from a file, typed into the line editor and piped into it. The
// bytes show as "?" (or act as a line end, a bell or a tab), so the data
// never colours the screen, moves the cursor, clears the screen or retitles
// the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/help_screen.h"
#include "support/run_binary.h"
#include "support/sjis.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::document;
using testing::framed;
using testing::Tmux;

// The window's title before the run, and the line above the run's output.
constexpr char kTitle[] = "kolmaker-data";
constexpr char kLineBefore[] = "line-before";
constexpr char kLineAfter[] = "line-after";
constexpr int kScreenRows = 25;

// The rows the program shows when it reads the console, the first of them
// where the cursor stood.
using testing::kConsoleNotice;

// The rows between the lines entered at the console and the document.
const std::vector<std::string> kConsoleSeparators = {
    "以上が標準入力されたものです",
    "% ---------------- きりとり線 ---- 8< -----------------",
};
// The document's rows around the table's own, as shown.
const std::vector<std::string> kDocumentHead = {
    "% Output by kolumnmaker <2 Mar 1995>",
    "% \\documentstyle{article}",
    "% \\begin{document}",
    "\\begin{center}",
};
const std::vector<std::string> kDocumentTail = {
    "\\end{tabular}",
    "\\end{center}",
    "% \\end{document}",
};

// A script that gives the window its title and a first line, runs the
// command framed, and then writes a line of its own.
std::string script(const std::string& command) {
  return std::string("printf '\\033]2;") + kTitle + "\\007" + kLineBefore +
         "\\n'\n" + framed(command) + "echo " + kLineAfter + "\n";
}

// The whole window as captured: the rows, then blank rows to the bottom.
std::string screen_of(const std::vector<std::string>& rows) {
  std::string screen;
  for (const std::string& row : rows) screen += row + "\n";
  for (auto n = rows.size(); n < kScreenRows; ++n) screen += "\n";
  return screen;
}

void append(std::vector<std::string>& rows,
            const std::vector<std::string>& more) {
  rows.insert(rows.end(), more.begin(), more.end());
}

// A row of a table file: a name, then a cell of data.
struct FileRow {
  const char* name;
  std::string bytes;
  // What the row shows of the bytes.
  std::string shown;
  // The text after the data, unique on the screen.
  const char* after;
};

class DataBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }

  static void write_file(Tmux& tmux, const std::string& name,
                         const std::string& bytes) {
    std::ofstream(tmux.folder() + "/" + name, std::ios::binary) << bytes;
  }

  // The run has ended normally, the script has written its last line, and
  // the terminal is as it was found.
  static void expect_end(Tmux& tmux) {
    ASSERT_TRUE(tmux.wait_until([&] {
      return tmux.capture().find(std::string("\n") + kLineAfter) !=
             std::string::npos;
    })) << tmux.capture();
    EXPECT_EQ(tmux.file("status"), "0\n");
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));
  }

  // Nothing the data held changed the screen: the rows are exactly those
  // expected, the title is the one given before the run, and the text after
  // each piece of data shows in the terminal's own colours.
  static void expect_screen_untouched(Tmux& tmux,
                                      const std::vector<std::string>& rows,
                                      const std::vector<std::string>& after) {
    EXPECT_EQ(tmux.capture(), screen_of(rows));
    EXPECT_EQ(tmux.pane_title(), kTitle);
    const std::string screen = tmux.capture(/*escapes=*/true);
    for (const std::string& text : after) {
      std::size_t at = screen.find(text);
      ASSERT_NE(at, std::string::npos) << text << "\n" << screen;
      for (; at != std::string::npos; at = screen.find(text, at + 1)) {
        EXPECT_TRUE(testing::plain_colours_at(screen, at)) << text << "\n"
                                                           << screen;
      }
    }
  }

  // The table of the rows converted with standard output at the terminal, the
  // program's environment given first, and what the screen shows then.
  static void expect_file_shown_untouched(Tmux& tmux,
                                          const std::vector<FileRow>& table,
                                          const std::string& environment = "") {
    std::string bytes;
    std::vector<std::string> rows = {kLineBefore};
    append(rows, kDocumentHead);
    rows.push_back("\\begin{tabular}{cc}");
    std::vector<std::string> after;
    for (const FileRow& row : table) {
      bytes += std::string(row.name) + " " + row.bytes + "\r\n";
      rows.push_back(" " + std::string(row.name) + " & " + row.shown +
                     (&row == &table.back() ? "" : " \\\\"));
      after.push_back(row.after);
    }
    append(rows, kDocumentTail);
    rows.push_back(kLineAfter);
    after.push_back(kLineAfter);

    write_file(tmux, "t.txt", bytes);
    tmux.start(script(environment + testing::quoted_kolmaker_binary() +
                      " /noline t.txt"));
    expect_end(tmux);
    expect_screen_untouched(tmux, rows, after);
  }
};

TEST_F(DataBytesTest, AFileShownAtTheTerminal) {
  // 0x9B is a Shift-JIS lead byte: it takes the byte after it, whatever
  // that is, as the second half of its character.
  Tmux tmux;
  expect_file_shown_untouched(
      tmux,
      {
          {"colour", "a\x1b[31mA1", "a?[31mA1", "A1"},
          {"home", "b\x1b[HB1", "b?[HB1", "B1"},
          {"jump", "c\x1b[10;10HC1", "c?[10;10HC1", "C1"},
          {"clear", "d\x1b[2JD1", "d?[2JD1", "D1"},
          // The bell rings: it is one of the bytes that act.
          {"title",
           "e\x1b]2;retitled\x07"
           "E1",
           "e?]2;retitledE1", "E1"},
          {"title2", "f\x1b]0;retitled\x1b\\F1", "f?]0;retitled?\\F1", "F1"},
          {"escape", "g\x1bG1", "g?G1", "G1"},
          {"backspace", "h\x08H1", "h?H1", "H1"},
          {"shifts", "i\x0e\x0fI1", "i??I1", "I1"},
          {"feeds", "j\x0b\x0cJ1", "j??J1", "J1"},
          {"delete", "k\x7fK1", "k?K1", "K1"},
          {"lead", "l\x9b[31mL1", "l" + testing::utf8("\x9b[") + "31mL1", "L1"},
          {"lead-esc", "m\x9b\x1b[2JM1", "m??[2JM1", "M1"},
      });
}

TEST_F(DataBytesTest, AFileShownAtAShiftJisTerminal) {
  Tmux tmux;
  // A Shift-JIS locale of the test's own. localedef warns that Shift-JIS
  // is no superset of ASCII and says so in its status: whether the locale
  // was made is asked below.
  const std::string locales = tmux.folder() + "/locales";
  std::system(("mkdir -p '" + locales +
               "' && localedef -f SHIFT_JIS -i ja_JP '" + locales +
               "/ja_JP.SJIS' > /dev/null 2>&1")
                  .c_str());
  const std::string environment =
      "LOCPATH='" + locales + "' LC_ALL=ja_JP.SJIS ";
  if (std::system((environment + "locale charmap 2>/dev/null | grep -qx "
                                 "SHIFT_JIS")
                      .c_str()) != 0) {
    GTEST_SKIP() << "no Shift-JIS locale can be made here";
  }
  // The terminal takes Shift-JIS as it stands; a lead byte with a byte
  // that cannot follow it is no character, and the byte is no control.
  // The window itself reads UTF-8, so the rows hold ASCII only.
  expect_file_shown_untouched(
      tmux,
      {
          {"clear", "a\x9b\x1b[2JA1", "a??[2JA1", "A1"},
          {"title",
           "b\x81\x1b]2;retitled\x07"
           "B1",
           "b??]2;retitledB1", "B1"},
          {"colour", "c\xe0\x1b[31mC1", "c??[31mC1", "C1"},
          {"backspace",
           "d\x9f\x08"
           "D1",
           "d??D1", "D1"},
          {"delete",
           "e\xfc\x7f"
           "E1",
           "e??E1", "E1"},
      },
      environment);
}

TEST_F(DataBytesTest, KeysTypedIntoTheLineEditor) {
  Tmux tmux;
  tmux.start(script(testing::quoted_kolmaker_binary() + " /noline > out"));
  ASSERT_TRUE(tmux.wait_until([&] { return tmux.keys_read_raw(); }))
      << tmux.terminal_settings();
  // The control keys that are characters of the line, not editing keys.
  tmux.type_text("a");
  for (const char* key :
       {"C-a", "C-d", "C-o", "C-q", "C-v", "C-w", "C-x", "C-y", "C-z"}) {
    tmux.send_keys(key);
  }
  // Sequences typed whole are keys the editor does not know, or Alt and a
  // key: all are dropped, and the BEL is a key refused with a beep.
  tmux.type_text(
      "A1\x1b[31mB1\x1b]2;retitled\x07"
      "C1\x1b[2JD1\x1b[10;10HE1"
      "\x1b]0;retitled\x1b\\F1");
  const std::string line = "a?????????A1B12;retitledC1D1E10;retitledF1";
  ASSERT_TRUE(tmux.wait_until([&] {
    return tmux.capture().find(line) != std::string::npos;
  })) << tmux.capture();
  tmux.send_keys("Enter");
  tmux.send_keys("Enter");
  expect_end(tmux);

  std::vector<std::string> rows = {kLineBefore};
  append(rows, kConsoleNotice);
  append(rows, {line, "", kLineAfter});
  expect_screen_untouched(tmux, rows, {"A1", "B1", "C1", "D1", "E1", "F1"});
  // The bytes are the table's all the same; the beep for the BEL goes to
  // the redirected standard output.
  const std::string bytes =
      "a\x01\x04\x0f\x11\x16\x17\x18\x19\x1a"
      "A1B12;retitledC1D1E10;retitledF1";
  EXPECT_EQ(tmux.file("out"),
            "\a" + bytes + "\r\n\r\n" + testing::console_separators() +
                document("\\begin{tabular}{c}", " " + bytes + " \r\n"));
}

TEST_F(DataBytesTest, BytesPipedIntoTheLineEditor) {
  struct Case {
    const char* name;
    std::string bytes;
    // The line as the editor leaves it, shown.
    std::string shown;
    // The text after the data, shown where the line was edited and in the
    // document.
    const char* after;
  };
  // An ESC empties the line so far and a BEL is refused with a beep; a lead
  // byte takes the byte after it, an ESC too, into the line.
  const std::vector<Case> cases = {
      {"a colour", "a\x1b[31mA1", "[31mA1", "A1"},
      {"an ESC behind a lead byte", "b\x9b\x1b[2JB1", "b??[2JB1", "B1"},
      {"a title behind a lead byte",
       "c\x9b\x1b]2;retitled\x07"
       "C1",
       "c??]2;retitledC1", "C1"},
      {"the control bytes of a line",
       "d\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"
       "D1",
       "d???????????D1", "D1"},
      {"bytes that stand for no character",
       "e\x80\xa0\xfd\xfe"
       "E1",
       "e????E1", "E1"},
      {"a lead byte before a bracket", "f\x9b[HF1",
       "f" + testing::utf8("\x9b[") + "HF1", "F1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    write_file(tmux, "p.txt", c.bytes + "\r\n\r\n");
    tmux.start(script("cat p.txt | " + testing::quoted_kolmaker_binary() +
                      " /noline"));
    expect_end(tmux);
    std::vector<std::string> rows = {kLineBefore};
    append(rows, kConsoleNotice);
    append(rows, {c.shown, ""});
    append(rows, kConsoleSeparators);
    append(rows, kDocumentHead);
    append(rows, {"\\begin{tabular}{c}", " " + c.shown});
    append(rows, kDocumentTail);
    rows.push_back(kLineAfter);
    expect_screen_untouched(tmux, rows, {c.after, kLineAfter});
  }
}

}  // namespace
}  // namespace kolmaker
