#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "support/edit_keys.h"

namespace kolmaker {
namespace {

using platform::byte_of;
using platform::EditCode;
using testing::kBackspace;
using testing::kBeep;
using testing::kBreak;
using testing::kDeleteLine;
using testing::kDeleteToEnd;
using testing::kDown;
using testing::kEndOfLine;
using testing::kEscape;
using testing::kFormFeed;
using testing::kHome;
using testing::kInsert;
using testing::kKeyLine;
using testing::kLeft;
using testing::kRight;
using testing::kUp;
using testing::kWordBack;
using testing::kWordOn;

// Keeps what the editor told, so that a test can see that every change was
// told and nothing else.
class Recorder : public EditorListener {
 public:
  int beeps = 0;
  int toggles = 0;
  std::string line;
  int cursor = 0;

  void beep() override { ++beeps; }
  void line_changed(const std::string& new_line, int new_cursor) override {
    line = new_line;
    cursor = new_cursor;
  }
  void toggle_key_line() override { ++toggles; }
};

struct Fed {
  LineEditor::Step step = LineEditor::Step::editing;
  std::string line;
  int beeps = 0;
};

// Feeds the bytes as redirected standard input delivers them, up to the
// acceptance or the break.
Fed feed(const std::string& bytes, const CharacterSet& set = shift_jis()) {
  Recorder recorder;
  LineEditor editor(recorder, set);
  Fed run;
  for (char c : bytes) {
    run.step = editor.take_byte(static_cast<unsigned char>(c));
    if (run.step != LineEditor::Step::editing) break;
  }
  run.line = editor.line();
  run.beeps = recorder.beeps;
  // Whatever the line became, the listener was told of it.
  EXPECT_EQ(recorder.line, editor.line());
  EXPECT_EQ(recorder.cursor, editor.cursor());
  return run;
}

std::string letters(int count, char first = 'a') {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(first + i % 26);
  return out;
}

// "あ", "い", "ソ" (whose second byte is a backslash).
const std::string kA = "\x82\xA0";
const std::string kI = "\x82\xA2";
const std::string kSo = "\x83\x5C";

TEST(LineEditorTest, EditingCodes) {
  struct Case {
    const char* name;
    std::string in;
    std::string line;
    int beeps;
  };
  const std::string three_hundred = letters(300);
  const std::string two_fifty = letters(250);
  const std::vector<Case> cases = {
      {"plain text", "abc\r", "abc", 0},
      {"an empty line", "\r", "", 0},
      {"three hundred letters: three groups refused", three_hundred + "\r",
       three_hundred.substr(0, 240) + three_hundred.substr(288, 12), 3},
      {"TAB at cursor 3 gives five blanks", "abc\t\r", "abc     ", 0},
      {"TAB at cursor 0 gives eight", "\tx\r", "        x", 0},
      {"TAB at cursor 8 gives eight", "abcdefgh\tx\r", "abcdefgh        x", 0},
      {"left then a letter overwrites", "abc" + kLeft + "X\r", "abX", 0},
      {"left at the start does nothing", kLeft + kLeft + "X\r", "X", 0},
      {"INS then a letter inserts", "abc" + kLeft + kInsert + "X\r", "abXc", 0},
      {"INS twice overwrites again", "abc" + kLeft + kInsert + kInsert + "X\r",
       "abX", 0},
      {"ESC deletes the line", "abc" + kEscape + "xy\r", "xy", 0},
      {"Ctrl-U deletes the line", "abc" + kDeleteLine + "xy\r", "xy", 0},
      {"BS deletes before the cursor", "abc" + kBackspace + "\r", "ab", 0},
      {"BS at the start deletes at the cursor",
       "abc" + kHome + kBackspace + "\r", "bc", 0},
      {"BS on an empty line", kBackspace + kBackspace + "\r", "", 0},
      {"right moves over a character", "abc" + kHome + kRight + "X\r", "aXc",
       0},
      {"right at the end types a blank", "ab" + kRight + kRight + "c\r",
       "ab  c", 0},
      {"HOME", "abc" + kHome + "X\r", "Xbc", 0},
      {"end of line", "abc" + kHome + kEndOfLine + "X\r", "abcX", 0},
      {"Ctrl-E deletes to the end",
       "abcdef" + kHome + kRight + kRight + kDeleteToEnd + "\r", "ab", 0},
      {"word back from the end", "abc def" + kWordBack + "X\r", "abc Xef", 0},
      {"word back over blanks", "abc " + kWordBack + "X\r", "Xbc ", 0},
      {"word back twice over punctuation",
       "ab,cd" + kWordBack + kWordBack + "X\r", "Xb,cd", 0},
      {"word back from inside a word", "abc def" + kLeft + kWordBack + "X\r",
       "abc Xef", 0},
      {"word back with no word before", "  " + kWordBack + "X\r", "X ", 0},
      {"word forward to the next word", "abc def ghi" + kHome + kWordOn + "X\r",
       "abc Xef ghi", 0},
      {"word forward from inside a word",
       "abc def" + kHome + kRight + kWordOn + "X\r", "abc Xef", 0},
      {"word forward with no next word", "abc   " + kHome + kWordOn + "X\r",
       "abc   X", 0},
      {"half-width katakana separates words",
       "ab\xB1"
       "cd" +
           kWordBack + "X\r",
       "ab\xB1Xd", 0},
      {"a double-byte character is a word", "ab " + kA + kI + kWordBack + "X\r",
       "ab X " + kI, 0},
      {"HOME ends insert mode", "abc" + kHome + kInsert + "X" + kHome + "Y\r",
       "Yabc", 0},
      {"TAB keeps insert mode", "ab" + kHome + kInsert + "\tX\r", "        Xab",
       0},
      {"right ends insert mode", "abc" + kHome + kInsert + "X" + kRight + "Y\r",
       "XaYc", 0},
      {"insert refused past 255", two_fifty + kHome + kInsert + "abcdef\r",
       two_fifty, 1},
      {"insert that just fits", two_fifty + kHome + kInsert + "abcde\r",
       "abcde" + two_fifty, 0},
      {"overwrite within the line never lengthens it",
       letters(255) + kHome + "XY\r", "XY" + letters(255).substr(2), 0},
      {"right at the end of a full line beeps", letters(255) + kRight + "\r",
       letters(255), 1},
      {"left moves over a double-byte character", kA + kI + kLeft + "X\r",
       kA + "X ", 0},
      {"overwriting a double-byte first byte blanks its second",
       kA + kI + kLeft + kLeft + "X\r", "X " + kI, 0},
      {"two letters over half a double-byte character",
       "a" + kA + kHome + "XY\r", "XY ", 0},
      {"a double-byte character over a double-byte character",
       kA + kI + kHome + kSo + "\r", kSo + kI, 0},
      {"BS deletes a double-byte character whole",
       "a" + kSo + kBackspace + "\r", "a", 0},
      {"Ctrl-E from before a double-byte character",
       kA + kI + kLeft + kDeleteToEnd + "\r", kA, 0},
      {"right over a double-byte character", kA + kI + kHome + kRight + "X\r",
       kA + "X ", 0},
      {"0x00 is the character 0xFE", std::string("a\0b\r", 4),
       "a\xFE"
       "b",
       0},
      {"0x7F is a character", "a\x7F\r", "a\x7F", 0},
      {"0x1A is a character",
       "a\x1A"
       "b\r",
       "a\x1A"
       "b",
       0},
      {"control bytes that are characters",
       "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A\r",
       "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 0},
      {"a line feed does nothing", "a\nb\r", "ab", 0},
      {"beep codes", "a" + kBeep + kFormFeed + kUp + kDown + "\r", "a", 4},
      {"a CR after a lead byte is its second byte", "\x82\r\r", "\x82\r", 0},
      {"0xFF is a character of the line", "a\xFF\r", "a\xFF", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fed run = feed(c.in);
    EXPECT_EQ(run.step, LineEditor::Step::accepted);
    EXPECT_EQ(run.line, c.line);
    EXPECT_EQ(run.beeps, c.beeps);
  }
}

TEST(LineEditorTest, BreakPlacesTheGroupFirst) {
  Recorder recorder;
  LineEditor editor(recorder);
  for (char c : std::string("ab" + kBreak)) {
    if (editor.take_byte(static_cast<unsigned char>(c)) ==
        LineEditor::Step::break_requested) {
      break;
    }
  }
  EXPECT_EQ(editor.line(), "ab");
  EXPECT_EQ(recorder.line, "ab");
  EXPECT_FALSE(editor.insert_mode());
}

TEST(LineEditorTest, DeleteKeyTakesTheCharacterAtTheCursor) {
  struct Case {
    const char* name;
    std::string before;  // typed, then HOME and as many rights as moves
    int moves;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"first character", "abc", 0, "bc"},
      {"a double-byte character whole", kA + "b", 0, "b"},
      {"at the end nothing", "abc", 3, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    LineEditor editor(recorder);
    for (char b : c.before + kHome) {
      editor.take_byte(static_cast<unsigned char>(b));
    }
    for (int i = 0; i < c.moves; ++i)
      editor.take_byte(byte_of(EditCode::right));
    EXPECT_EQ(editor.take_code(EditCode::delete_character),
              LineEditor::Step::editing);
    EXPECT_EQ(editor.line(), c.line);
    EXPECT_EQ(recorder.line, c.line);
    EXPECT_EQ(recorder.beeps, 0);
  }
}

TEST(LineEditorTest, TheGroupIsPlacedWhenFull) {
  struct Case {
    const char* name;
    std::string in;
    std::string line;
    std::string pending;
  };
  const std::vector<Case> cases = {
      {"sixteen bytes wait", letters(16), "", letters(16)},
      {"the seventeenth places them", letters(17), letters(16), "q"},
      {"a double-byte character after fourteen joins them", letters(14) + kA,
       "", letters(14) + kA},
      {"a double-byte character after fifteen places them", letters(15) + kA,
       letters(15), kA},
      {"a lead byte waits for its second byte", letters(15) + "\x82", "",
       letters(15)},
      {"the blank that right types at the end waits too", "ab" + kRight + "cd",
       "ab", " cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    LineEditor editor(recorder);
    for (char b : c.in) editor.take_byte(static_cast<unsigned char>(b));
    EXPECT_EQ(editor.line(), c.line);
    EXPECT_EQ(editor.pending(), c.pending);
  }
}

// At the keyboard the group is placed whenever the typist pauses.
TEST(LineEditorTest, KeysTypedOneByOneIntoAFullLine) {
  Recorder recorder;
  LineEditor editor(recorder);
  for (char b : letters(255)) {
    editor.take_byte(static_cast<unsigned char>(b));
    editor.place_group();
  }
  ASSERT_EQ(editor.line().size(), 255u);
  EXPECT_EQ(recorder.beeps, 0);
  editor.take_byte('x');
  editor.place_group();
  EXPECT_EQ(recorder.beeps, 1);
  EXPECT_EQ(editor.line(), letters(255));
  EXPECT_EQ(editor.pending(), "");
  // An empty group placed is no change and no beep.
  editor.place_group();
  EXPECT_EQ(recorder.beeps, 1);
}

TEST(LineEditorTest, TheKeyLineCodeIsToldAndChangesNothing) {
  Recorder recorder;
  LineEditor editor(recorder);
  for (char b : std::string("ab" + kKeyLine + kKeyLine + kKeyLine)) {
    editor.take_byte(static_cast<unsigned char>(b));
  }
  EXPECT_EQ(recorder.toggles, 3);
  EXPECT_EQ(editor.line(), "ab");
  EXPECT_EQ(editor.cursor(), 2);
}

TEST(LineEditorTest, CursorNeverStandsInsideACharacter) {
  Recorder recorder;
  LineEditor editor(recorder);
  const std::string typed = "a" + kSo + kA + "b";
  for (char b : typed) editor.take_byte(static_cast<unsigned char>(b));
  editor.place_group();
  std::vector<int> lefts;
  for (int i = 0; i < 5; ++i) {
    editor.take_byte(byte_of(EditCode::left));
    lefts.push_back(editor.cursor());
  }
  EXPECT_EQ(lefts, (std::vector<int>{5, 3, 1, 0, 0}));
  std::vector<int> rights;
  for (int i = 0; i < 4; ++i) {
    editor.take_byte(byte_of(EditCode::right));
    rights.push_back(editor.cursor());
  }
  EXPECT_EQ(rights, (std::vector<int>{1, 3, 5, 6}));
}

}  // namespace
}  // namespace kolmaker

namespace kolmaker {
namespace {

using namespace std::string_literals;

// "é", "ß", "表", U+1F600 and a combining acute accent, in UTF-8.
const std::string kE = "\xC3\xA9";
const std::string kSharpS = "\xC3\x9F";
const std::string kHyou = "\xE8\xA1\xA8";
const std::string kFace = "\xF0\x9F\x98\x80";
const std::string kAcute = "\xCC\x81";

// In UTF-8 a character of one to four bytes is moved over, deleted, typed
// over and refused whole; the line's limit stays in bytes.
TEST(LineEditorTest, Utf8CharactersAreEditedWhole) {
  struct Case {
    const char* name;
    std::string in;
    std::string line;
    int beeps;
  };
  const std::string two_fifty_four(254, 'a');
  const std::vector<Case> cases = {
      {"typed as they come", "Ren" + kE + "\r", "Ren" + kE, 0},
      {"left over a character of two bytes", "a" + kE + kLeft + "x\r", "ax", 0},
      {"left over one of four", "a" + kFace + kLeft + "x\r", "ax ", 0},
      {"backspace takes three bytes", "a" + kHyou + kBackspace + "\r", "a", 0},
      {"backspace takes four", "a" + kFace + "b" + kLeft + kBackspace + "\r",
       "ab", 0},
      {"a blank typed over a wide one leaves a blank",
       kHyou + "b" + kHome + "x\r", "x b", 0},
      {"a wide one typed over two narrow ones", "abc" + kHome + kHyou + "\r",
       kHyou + "c", 0},
      {"a wide one typed over a narrow and half a wide one",
       "a" + kHyou + "c" + kHome + kHyou + "\r", kHyou + " c", 0},
      {"typed over in one group, the spare column is typed over too",
       "x" + kHyou + "y" + kHome + "abc\r", "abcy", 0},
      {"inserted before a character", kSharpS + kHome + kInsert + "x\r",
       "x" + kSharpS, 0},
      {"a mark moves with its letter", "e" + kAcute + kLeft + "x\r", "x", 0},
      {"a mark goes with its letter", "ae" + kAcute + kBackspace + "\r", "a",
       0},
      {"three bytes do not fit in one left", two_fifty_four + kHyou + "\r",
       two_fifty_four, 1},
      {"one byte does", two_fifty_four + "b\r", two_fifty_four + "b", 0},
      {"a sequence cut short keeps its bytes",
       "\xE8\xA1"
       "a\r",
       "\xE8\xA1"
       "a",
       0},
      {"a byte that begins nothing is a character", "\xFF\x80\r", "\xFF\x80",
       0},
      {"tab counts columns, not bytes", kHyou + "\tx\r", kHyou + "      x", 0},
      {"a NUL has no character: refused", "a\0b\r"s, "ab", 1},
      {"a letter inserted before a mark takes it",
       kAcute + "a" + kHome + kInsert + "x" + kRight + "y\r",
       "x" + kAcute + "ay", 0},
      {"word on passes a kanji word", kHyou + kHyou + " b" + kHome + "\x06X\r",
       kHyou + kHyou + " X", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fed run = feed(c.in, utf8());
    EXPECT_EQ(run.line, c.line);
    EXPECT_EQ(run.beeps, c.beeps);
  }
}

// Wherever the cursor goes, it stands at the start of a whole character
// and never between a letter and its mark.
TEST(LineEditorTest, TheUtf8CursorNeverStandsInsideACharacter) {
  Recorder recorder;
  LineEditor editor(recorder, utf8());
  const std::string line = "a" + kE + kHyou + "e" + kAcute + kFace + "z";
  for (char c : line) editor.take_byte(static_cast<unsigned char>(c));
  editor.place_group();
  const std::vector<int> starts = {0, 1, 3, 6, 9, 13, 14};
  std::vector<int> seen = {editor.cursor()};
  for (int i = 0; i < 6; ++i) {
    editor.take_byte(byte_of(EditCode::left));
    seen.insert(seen.begin(), editor.cursor());
  }
  EXPECT_EQ(seen, starts);
}

}  // namespace
}  // namespace kolmaker
