/*
 * Feeds the line editor bytes and edit codes and checks the line, the cursor, the waiting group
 * and what the listener is told. Typed characters gather in a group of up to sixteen bytes, which
 * goes into the line when the next character does not fit, before an edit key acts, or on
 * place_group; a group that would take the line past 255 bytes is refused whole with a beep.
 * Tables cover this for Shift-JIS and for UTF-8. The last part gives the same bytes to two
 * editors, one through take_byte alone and one through take_printable, and requires equal events
 * and equal state.
 */
#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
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
  int redraws = 0;
  // Holds the latest telling, whether it came by line_changed or by redraw. It starts empty with
  // the cursor at 0, which is also right for an editor that had nothing to tell.
  std::string line;
  int cursor = 0;

  void beep() override { ++beeps; }
  void line_changed(const std::string& new_line, int new_cursor) override {
    line = new_line;
    cursor = new_cursor;
  }
  void toggle_key_line() override { ++toggles; }
  void redraw(const std::string& new_line, int new_cursor) override {
    ++redraws;
    line = new_line;
    cursor = new_cursor;
  }
};

// What a feed came to. The step stays at editing when the bytes run out before an acceptance or a
// break, so a test that expects accepted also notices a CR that was taken as something else.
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
    // A plain char may be signed; the cast gives bytes from 0x80 up their values 128 to 255 before
    // the editor compares them.
    run.step = editor.take_byte(static_cast<unsigned char>(c));
    if (run.step != LineEditor::Step::editing) break;
  }
  run.line = editor.line();
  run.beeps = recorder.beeps;
  // Whatever the line became, the listener was told of it.
  EXPECT_EQ(recorder.line, editor.line());
  // Checked at the end of every feed, so each case of the tables that use it also proves that no
  // change of the line or the cursor went untold.
  EXPECT_EQ(recorder.cursor, editor.cursor());
  return run;
}

// The letters start again after 26, so groups of sixteen that follow each other differ and a line
// made of the wrong group shows. For example, letters(17) ends in "q".
std::string letters(int count, char first = 'a') {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(first + i % 26);
  return out;
}

// "あ", "い", "ソ" (whose second byte is a backslash).
const std::string kA = "\x82\xA0";
const std::string kI = "\x82\xA2";
const std::string kSo = "\x83\x5C";

// Each input ends in a CR, which places the waiting group and accepts the line. The cursor itself
// is not compared in the table: an X typed after a key marks where the key left it.
TEST(LineEditorTest, EditingCodes) {
  struct Case {
    const char* name;
    std::string in;
    std::string line;
    int beeps;
  };
  // 300 letters are eighteen groups of sixteen and twelve more. Fifteen groups fill 240 bytes;
  // each of the next three would make 256 and is refused, which gives the three beeps. The last
  // twelve, from 288 on, bring the line to 252 and fit.
  const std::string three_hundred = letters(300);
  // Leaves room for five bytes. Six letters inserted at the front form one group, 250 + 6 = 256,
  // and none of them gets in; five make exactly 255.
  const std::string two_fifty = letters(250);
  // TAB goes on to the next multiple of eight, so five blanks from cursor 3 and eight from cursor
  // 8. Typing over half of a double-byte character turns its other half into a blank, which keeps
  // the text behind it in place: X over the first byte of kA in kA + kI leaves "X " and kI. In "a"
  // + kA the letters XY replace the "a" and the first byte of kA, and one blank remains.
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
    // With 0x82 and two CRs the first CR becomes the second byte of a character, and it is the
    // second one that accepts. A feed that ended early or ran out would show here.
    EXPECT_EQ(run.step, LineEditor::Step::accepted);
    EXPECT_EQ(run.line, c.line);
    EXPECT_EQ(run.beeps, c.beeps);
  }
}

// Two letters are far from filling a group, so they are still waiting when the break comes. Both
// the line and the listener must have them by the time break_requested is returned, since the
// caller stops there.
TEST(LineEditorTest, BreakPlacesTheGroupFirst) {
  Recorder recorder;
  LineEditor editor(recorder, shift_jis());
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
    LineEditor editor(recorder, shift_jis());
    // HOME places the typed group and puts the cursor at 0, from where each right passes one whole
    // character. Three moves over "abc" end at 3; one more would type a blank and change the line
    // under test.
    for (char b : c.before + kHome) {
      editor.take_byte(static_cast<unsigned char>(b));
    }
    for (int i = 0; i < c.moves; ++i)
      editor.take_byte(byte_of(EditCode::right));
    // The delete code goes in through take_code, not as a byte like the codes before it. At the
    // end of the line it leaves everything as it was and, unlike right on a full line, does not
    // beep.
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
  // A group is placed when the next whole character would take it past sixteen bytes. Fourteen
  // letters and kA make sixteen and wait; fifteen and kA would make seventeen, so the fifteen are
  // placed and kA begins a new group. A lead byte on its own shows neither in the line nor in
  // pending until its second byte comes. Right at the end first places "ab", then puts its blank
  // into the new group.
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
    LineEditor editor(recorder, shift_jis());
    for (char b : c.in) editor.take_byte(static_cast<unsigned char>(b));
    EXPECT_EQ(editor.line(), c.line);
    EXPECT_EQ(editor.pending(), c.pending);
  }
}

// At the keyboard the group is placed whenever the typist pauses.
TEST(LineEditorTest, KeysTypedOneByOneIntoAFullLine) {
  Recorder recorder;
  LineEditor editor(recorder, shift_jis());
  // Placing after every byte makes groups of one letter, so the line reaches 255 one byte at a
  // time and the 256th letter is refused alone.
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
  // A refused group is dropped and not kept for another try; were the x still pending, the next
  // place_group would beep again.
  EXPECT_EQ(editor.pending(), "");
  // An empty group placed is no change and no beep.
  editor.place_group();
  EXPECT_EQ(recorder.beeps, 1);
}

TEST(LineEditorTest, TheKeyLineCodeIsToldAndChangesNothing) {
  Recorder recorder;
  LineEditor editor(recorder, shift_jis());
  for (char b : std::string("ab" + kKeyLine + kKeyLine + kKeyLine)) {
    editor.take_byte(static_cast<unsigned char>(b));
  }
  // Nothing but the key line code follows "ab", so it is this code that puts the waiting group
  // into the line, and the two codes after it find no group.
  EXPECT_EQ(recorder.toggles, 3);
  EXPECT_EQ(editor.line(), "ab");
  EXPECT_EQ(editor.cursor(), 2);
}

// The terminal's word that the line must be shown again: the characters
// typed so far are placed first, so that the whole line is shown, and the
// line, its cursor and its mode stay as they were.
TEST(LineEditorTest, TheRedrawCodeShowsTheWholeLineAndChangesNothing) {
  struct Case {
    const char* name;
    std::string typed;
    std::string line;
    int cursor;
    bool insert_mode;
  };
  // In the last case two lefts take the cursor from 4 to 2 before insert mode goes on. The redraw
  // must report that cursor and not move it to the end of the line.
  const std::vector<Case> cases = {
      {"an empty line", "", "", 0, false},
      {"characters still in their group", "hello", "hello", 5, false},
      {"the cursor inside, in insert mode", "abcd" + kLeft + kLeft + kInsert,
       "abcd", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    LineEditor editor(recorder, shift_jis());
    for (char b : c.typed) editor.take_byte(static_cast<unsigned char>(b));
    EXPECT_EQ(editor.take_code(EditCode::redraw), LineEditor::Step::editing);
    // Placing the group may already have told the same line through line_changed, so the line
    // alone would not prove a redraw. The count does, and it is one even for an empty line.
    EXPECT_EQ(recorder.redraws, 1);
    EXPECT_EQ(recorder.line, c.line);
    EXPECT_EQ(recorder.cursor, c.cursor);
    EXPECT_EQ(editor.line(), c.line);
    EXPECT_EQ(editor.cursor(), c.cursor);
    EXPECT_EQ(editor.insert_mode(), c.insert_mode);
    EXPECT_EQ(editor.pending(), "");
    EXPECT_EQ(recorder.beeps, 0);
  }
}

TEST(LineEditorTest, CursorNeverStandsInsideACharacter) {
  Recorder recorder;
  LineEditor editor(recorder, shift_jis());
  // The characters start at 0, 1, 3 and 5, and the line ends at 6: one byte, two, two and one.
  const std::string typed = "a" + kSo + kA + "b";
  for (char b : typed) editor.take_byte(static_cast<unsigned char>(b));
  editor.place_group();
  std::vector<int> lefts;
  for (int i = 0; i < 5; ++i) {
    editor.take_byte(byte_of(EditCode::left));
    lefts.push_back(editor.cursor());
  }
  // Four lefts walk through the starts back to 0, and the fifth stays there.
  EXPECT_EQ(lefts, (std::vector<int>{5, 3, 1, 0, 0}));
  std::vector<int> rights;
  // Four rights reach the end at 6. A fifth would type a blank there, so the loop stops short of
  // it.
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
// The byte lengths of the five are two, two, three, four and two. Columns are another matter:
// kHyou and kFace take two, kE takes one and kAcute none, and typing over text goes by columns.
const std::string kSharpS = "\xC3\x9F";
const std::string kHyou = "\xE8\xA1\xA8";
const std::string kFace = "\xF0\x9F\x98\x80";
const std::string kAcute = "\xCC\x81";

// In UTF-8 a character of one to four bytes is moved over, deleted, typed
// over and refused whole; the line's limit stays in bytes.
TEST(LineEditorTest, Utf8CharactersAreEditedWhole) {
  struct Case {
    const char* name;
    // A string may hold a zero byte in its middle. The NUL case needs its s suffix for that, as a
    // plain literal turned into a string would end after the "a".
    std::string in;
    std::string line;
    int beeps;
  };
  // 254 bytes are fifteen full groups and one of fourteen. A three-byte character does not fit
  // into that last group, so the fourteen are placed first and the character is refused by itself
  // at 257, with one beep. A single "b" joins the fourteen and makes 255.
  const std::string two_fifty_four(254, 'a');
  // Typing over counts columns. kHyou over "a" and the first half of another kHyou leaves a blank
  // for the uncovered half; "abc" over "x" and kHyou covers three columns exactly, so no blank is
  // left. TAB after kHyou starts from column 2 and gives six blanks, though the character has
  // three bytes. An "x" inserted before a mark joins it, and the cursor then stands behind the
  // mark, so right passes the "a" and "y" comes last.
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

// A character of several bytes goes into a group whole: one that would not
// fit places the group before it. Taken a byte at a time or in one run.
TEST(LineEditorTest, AUtf8CharacterIsNeverSplitBetweenGroups) {
  struct Case {
    const char* name;
    std::string in;
    std::string line;
    std::string pending;
  };
  // In the first case the second 0xE8 cuts the first one short, which then counts as a character
  // of one byte: 14 + 1 = 15, and the three bytes of kHyou would make 18. kFace after twelve gives
  // exactly 16 and waits; after thirteen it would give 17. In the last case the two bytes of the
  // broken sequence fill the group to 16, and the "a" opens the next.
  const std::vector<Case> cases = {
      {"three bytes after fifteen wait for the next group",
       letters(14) + "\xE8" + kHyou, letters(14) + "\xE8", kHyou},
      {"four bytes after twelve fill the group", letters(12) + kFace, "",
       letters(12) + kFace},
      {"four bytes after thirteen wait for the next group", letters(13) + kFace,
       letters(13), kFace},
      {"a sequence cut short is its bytes, each a character",
       letters(14) + "\xE8\xA1" + "a", letters(14) + "\xE8\xA1", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder by_byte;
    LineEditor bytewise(by_byte, utf8());
    for (char b : c.in) bytewise.take_byte(static_cast<unsigned char>(b));
    EXPECT_EQ(bytewise.line(), c.line);
    EXPECT_EQ(bytewise.pending(), c.pending);
    Recorder by_run;
    LineEditor runwise(by_run, utf8());
    // None of these inputs holds a control byte, so the whole string must go in one call and the
    // count returned is its size.
    EXPECT_EQ(runwise.take_printable(c.in), c.in.size());
    EXPECT_EQ(runwise.line(), c.line);
    EXPECT_EQ(runwise.pending(), c.pending);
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
  // The letter and its mark are one stop of three bytes, 6 to 8, so 7, where the mark itself
  // begins, is not in the list. kFace takes 9 to 12, "z" stands at 13 and the line ends at 14.
  const std::vector<int> starts = {0, 1, 3, 6, 9, 13, 14};
  std::vector<int> seen = {editor.cursor()};
  for (int i = 0; i < 6; ++i) {
    editor.take_byte(byte_of(EditCode::left));
    // Each position goes in at the front, so a walk from right to left comes out in rising order.
    seen.insert(seen.begin(), editor.cursor());
  }
  EXPECT_EQ(seen, starts);
}

}  // namespace
}  // namespace kolmaker

namespace kolmaker {
namespace {

using testing::kBackspace;
using testing::kDeleteToEnd;
using testing::kEndOfLine;
using testing::kEscape;
using testing::kHome;
using testing::kInsert;
using testing::kLeft;
using testing::kRight;
using testing::kWordBack;

// Everything an editor told, in the order told.
class Told : public EditorListener {
 public:
  // One string for each call, with kind, cursor and line together, so two lists are equal when the
  // calls agree in number, order and content. A last-value recorder would miss a difference that
  // later calls cover up.
  std::vector<std::string> events;

  void beep() override { events.emplace_back("beep"); }
  void line_changed(const std::string& line, int cursor) override {
    events.push_back("line at " + std::to_string(cursor) + ": " + line);
  }
  void toggle_key_line() override { events.emplace_back("key line"); }
  void redraw(const std::string& line, int cursor) override {
    events.push_back("redraw at " + std::to_string(cursor) + ": " + line);
  }
};

// Two editors given the same bytes: one takes them a byte at a time, the
// other takes runs of characters at once where it can. A third, the
// assembler alone, says which bytes take_byte takes as characters.
class SideBySide {
 public:
  explicit SideBySide(const CharacterSet& set)
      : by_byte_(by_byte_told_, set), by_run_(by_run_told_, set), model_(set) {}

  // Gives the bytes to both: the run editor takes what it takes at once and
  // is given the byte it stops before by take_byte, as the console does.
  // False, with the failure added, when the two part.
  bool give(std::string_view bytes) {
    // Each round gives one run and at most one byte that stops it, and drops both from the front,
    // so the loop moves on even when the run is empty.
    while (!bytes.empty()) {
      std::size_t expected = 0;
      // The look ahead works on a copy. The model itself moves on in by_byte, together with the
      // byte editor, and so still knows of a character begun in an earlier call of give.
      CharacterAssembler ahead = model_;
      for (; expected < bytes.size(); ++expected) {
        const auto b = static_cast<unsigned char>(bytes[expected]);
        // A byte below 0x20 ends the run unless it completes a character. After 0x82 in Shift-JIS
        // a CR is a second byte and is taken; after 0xE8 in UTF-8 it cannot continue the sequence,
        // so the run stops before it.
        if (b < 0x20 && !ahead.continues(b)) break;
        ahead.take(b, [](std::string_view) {});
      }
      const std::size_t taken = by_run_.take_printable(bytes);
      // Checked before the byte editor gets anything: with a wrong count the two would be given
      // different bytes, and each later difference would only follow from this one.
      if (taken != expected) {
        ADD_FAILURE() << "took " << taken << " bytes of " << bytes.size()
                      << ", not " << expected;
        return false;
      }
      for (std::size_t i = 0; i < taken; ++i) by_byte(bytes[i]);
      // One comparison after the whole run is enough, because the groups placed in the middle of
      // it have each left an event.
      if (!same("after a run")) return false;
      bytes.remove_prefix(taken);
      if (bytes.empty()) break;
      const auto b = static_cast<unsigned char>(bytes.front());
      // The two calls act on separate editors, so the order in which they are evaluated does not
      // matter. Feeding goes on after an accepted step, and the editors must still agree on what
      // follows the CR.
      if (by_run_.take_byte(b) != by_byte(bytes.front())) {
        ADD_FAILURE() << "a different step for the byte stopped at";
        return false;
      }
      if (!same("after the byte stopped at")) return false;
      bytes.remove_prefix(1);
    }
    return true;
  }

  // The keyboard pauses: both place their groups.
  bool pause() {
    by_byte_.place_group();
    by_run_.place_group();
    return same("after the pause");
  }

  bool same(const char* when) const {
    // Events alone would not do: a letter waiting in a group or a changed insert mode may not have
    // been told yet. Comparing the held state shows such a difference at once and not some bytes
    // later.
    if (by_run_told_.events == by_byte_told_.events &&
        by_run_.line() == by_byte_.line() &&
        by_run_.cursor() == by_byte_.cursor() &&
        by_run_.pending() == by_byte_.pending() &&
        by_run_.insert_mode() == by_byte_.insert_mode()) {
      return true;
    }
    // This marks the test as failed without ending it, so the false result is what tells the
    // caller to stop. PrintToString makes bytes that are not printable readable in the message.
    ADD_FAILURE() << when << ": the editors part\n  told by byte: "
                  << ::testing::PrintToString(by_byte_told_.events)
                  << "\n  told by run:  "
                  << ::testing::PrintToString(by_run_told_.events)
                  << "\n  lines: " << ::testing::PrintToString(by_byte_.line())
                  << " / " << ::testing::PrintToString(by_run_.line())
                  << "\n  cursors: " << by_byte_.cursor() << " / "
                  << by_run_.cursor() << "\n  groups: "
                  << ::testing::PrintToString(by_byte_.pending()) << " / "
                  << ::testing::PrintToString(by_run_.pending());
    return false;
  }

  // The run editor's events and state; as long as same() has held, the byte editor's are equal to
  // them.
  const std::vector<std::string>& told() const { return by_run_told_.events; }
  const LineEditor& editor() const { return by_run_; }

 private:
  // The single way by which bytes reach the byte editor, so the model cannot fall out of step with
  // it. Control bytes go to the model as well, since one may cut short a sequence it is still
  // waiting to finish. The characters it reports are not needed and are dropped.
  LineEditor::Step by_byte(char c) {
    const auto b = static_cast<unsigned char>(c);
    model_.take(b, [](std::string_view) {});
    return by_byte_.take_byte(b);
  }

  // Members are constructed in the order declared, and the editors are built from these two
  // listeners, so the listeners must stay above them.
  Told by_byte_told_;
  Told by_run_told_;
  LineEditor by_byte_;
  LineEditor by_run_;
  CharacterAssembler model_;
};

const std::string kJa = "\x82\xA0";         // "あ" in Shift-JIS
const std::string kJi = "\x82\xA2";         // "い"
const std::string kJso = "\x83\x5C";        // "ソ", a backslash second
const std::string kUe = "\xC3\xA9";         // "é" in UTF-8
const std::string kUhyou = "\xE8\xA1\xA8";  // "表"
const std::string kUface = "\xF0\x9F\x98\x80";
const std::string kUacute = "\xCC\x81";

// Starting the second run at 'A' tells its letters from those of the first in the resulting line.
// With the wrap after 26, first has to be 'a' or 'A' for the bytes to stay letters.
std::string run_of(int count, char first = 'a') {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(first + i % 26);
  return out;
}

TEST(LineEditorTest, TakePrintableStopsWhereTakeByteHasAControlByte) {
  struct Case {
    const char* name;
    // Held by reference, so the character set has to outlive the case.
    const CharacterSet& set;
    std::string bytes;
    std::size_t taken;
  };
  using namespace std::string_literals;
  // The count covers bytes used up, not characters finished: a lead byte at the end is taken and
  // waits in the editor. In "a", 0x82, CR, "b", CR the first CR belongs to the character, which
  // gives 4. The last UTF-8 case takes 2 + 3 + 4 + 2 = 11 bytes and stops before the 0x1B.
  const std::vector<Case> cases = {
      {"nothing", shift_jis(), "", 0},
      {"a row up to its CR", shift_jis(), "a b\r\n", 3},
      {"a control byte first", shift_jis(), "\rab", 0},
      {"0x1A is a control byte", shift_jis(), "ab\x1A", 2},
      {"NUL is a control byte", shift_jis(), "ab\0c"s, 2},
      {"0x7F and the bytes above it are taken", shift_jis(),
       "\x7F\x80\xA0\xFD\xFF\t", 5},
      {"a CR after a lead byte is its second byte", shift_jis(), "a\x82\rb\r",
       4},
      {"the lead byte of a double-byte character at the end", shift_jis(),
       "ab\x82", 3},
      {"UTF-8: a CR cuts a sequence short", utf8(), "a\xE8\rb", 2},
      {"UTF-8: characters of two to four bytes", utf8(),
       kUe + kUhyou + kUface + kUacute + "\x1B", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Told told;
    LineEditor editor(told, c.set);
    EXPECT_EQ(editor.take_printable(c.bytes), c.taken);
  }
}

// The runs a table gives: each is handed over as the console hands it, a
// run at once and the byte it stops before by take_byte, and the two
// editors must tell and hold the same after every one.
TEST(LineEditorTest, TakePrintableDoesWhatTakeByteDoes) {
  struct Case {
    const char* name;
    const CharacterSet& set;
    // The borders between the strings are part of the case: a waiting lead byte, a half-filled
    // group or insert mode has to last from one call to the next.
    std::vector<std::string> runs;
  };
  // Runs of 10, 10 and 13 make 33 bytes: the second run fills the first group and places it, and
  // the last byte of the third places the second. Runs of 250, 3, 9 and 17 put 240 bytes into the
  // line; two groups of sixteen are then refused at 256, one in the run of 9 and one in the run of
  // 17, and the seven letters left over fit once the final pause places them.
  const std::vector<Case> cases = {
      {"a short row", shift_jis(), {"a b\r"}},
      {"sixteen fill a group and wait", shift_jis(), {run_of(16)}},
      {"the seventeenth places the group", shift_jis(), {run_of(17)}},
      {"groups of sixteen filling up", shift_jis(), {run_of(60)}},
      {"a group filled across runs",
       shift_jis(),
       {run_of(10), run_of(10), run_of(13)}},
      {"a double-byte character after fifteen",
       shift_jis(),
       {run_of(15) + kJa + "b"}},
      {"a double-byte character after fourteen",
       shift_jis(),
       {run_of(14) + kJa + run_of(3)}},
      {"the room of 255 refuses a group with a beep",
       shift_jis(),
       {run_of(300) + "\r"}},
      {"the room refused in runs of odd sizes",
       shift_jis(),
       {run_of(250), run_of(3), run_of(9), run_of(17)}},
      {"a line that just fits", shift_jis(), {run_of(255)}},
      {"insert mode", shift_jis(), {"abc" + kHome + kInsert, "XYZ"}},
      {"insert refused past the room",
       shift_jis(),
       {run_of(250) + kHome + kInsert, run_of(20)}},
      {"insert before a double-byte character",
       shift_jis(),
       {kJa + kJi + kLeft + kInsert, "xy" + kJso}},
      {"overwrite over a double-byte character's first byte",
       shift_jis(),
       {kJa + kJi + kLeft + kLeft, "X"}},
      {"two letters over half a double-byte character",
       shift_jis(),
       {"a" + kJa + kHome, "XY"}},
      {"a double-byte character over a double-byte character",
       shift_jis(),
       {kJa + kJi + kHome, kJso}},
      {"overwrite in the middle, a group at a time",
       shift_jis(),
       {run_of(40) + kHome + kRight + kRight, run_of(30, 'A')}},
      {"overwrite past the end of the line",
       shift_jis(),
       {kJa + kJi + "ab" + kHome + kRight, run_of(20, 'A')}},
      {"overwrite of a full line",
       shift_jis(),
       {run_of(255) + kHome, run_of(40, 'A')}},
      {"a character split across two runs",
       shift_jis(),
       {"ab\x82",
        "\xA0"
        "cd"}},
      {"a CR after a lead byte in a run of its own",
       shift_jis(),
       {"a\x82", "\r", "b\r"}},
      {"half-width katakana and stray bytes",
       shift_jis(),
       {"\xB1\xB2\x80\xA0\xFD\xFE\xFF", "\xFC"}},
      {"NUL and 0x1A between runs",
       shift_jis(),
       {"a", std::string(1, '\0'),
        "b\x1A"
        "c"}},
      {"the blank that right types at the end waits in the group",
       shift_jis(),
       {"ab" + kRight, "cdefghijklmnopqrstu"}},
      {"TAB, then a run", shift_jis(), {"ab\t", run_of(20)}},
      {"editing between runs",
       shift_jis(),
       {run_of(20), kBackspace + kWordBack, "xy", kEndOfLine + kDeleteToEnd,
        "z", kEscape, "new"}},
      {"UTF-8: characters of every length",
       utf8(),
       {"Ren" + kUe + kUhyou + kUface + "e" + kUacute + "\r"}},
      {"UTF-8: a character split across three runs",
       utf8(),
       {"a\xE8", "\xA1",
        "\xA8"
        "b"}},
      {"UTF-8: a sequence cut short by a letter", utf8(), {"\xE8\xA1", "a"}},
      {"UTF-8: a sequence cut short by a control byte",
       utf8(),
       {"\xE8\xA1" + kLeft + "a"}},
      {"UTF-8: bytes that begin nothing",
       utf8(),
       {"\xFF\x80\xC0\xF5", "\xED\xA0\xF4\x90"}},
      {"UTF-8: a wide character typed over narrow ones",
       utf8(),
       {"abc" + kHome, kUhyou}},
      {"UTF-8: narrow ones typed over a wide one",
       utf8(),
       {kUhyou + kUhyou + "b" + kHome, "xyz"}},
      {"UTF-8: a mark takes the letter typed before it",
       utf8(),
       {kUacute + "a" + kHome + kInsert, "x", kRight + "y"}},
      {"UTF-8: characters of three bytes fill the groups",
       utf8(),
       {kUhyou + kUhyou + kUhyou + kUhyou + kUhyou + kUhyou + kUhyou}},
      {"UTF-8: a character that does not fit in the room",
       utf8(),
       {std::string(254, 'a'), kUhyou}},
      {"UTF-8: NUL is refused with a beep",
       utf8(),
       {"ab", std::string(1, '\0'), "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SideBySide both(c.set);
    for (const std::string& run : c.runs) {
      // A pair that has parted has reported its failure already, and the runs after it would only
      // add failures that follow from the first.
      if (!both.give(run)) break;
    }
    // Places what still waits, so that the last group is compared as part of the line too. Sixteen
    // letters alone would otherwise stay in their group.
    both.pause();
  }
}

// Rows of random characters, keys and stray bytes, cut into runs at random
// places: the run editor must part from the byte editor nowhere. The seeds
// are fixed, so a failure comes back on every run.
TEST(LineEditorTest, TakePrintableMatchesTakeByteOnRandomRuns) {
  struct Case {
    const char* name;
    const CharacterSet& set;
    std::vector<std::string> pieces;
  };
  // The keys that put the cursor inside the line, the insert mode on and off
  // and the group into the line. The word keys, which search the line from
  // its start for every character they pass, are left to the table above.
  const std::vector<std::string> keys = {
      "\r",       "\n",       std::string(1, '\0'),
      "\x1A",     "\x01",     kHome,
      kLeft,      kRight,     kInsert,
      kBackspace, kEndOfLine, kDeleteToEnd,
      "\t"};
  // Whole characters stand beside single bytes on purpose. After a lone 0x82 whatever is drawn
  // next, a letter or a CR, may become its second byte.
  std::vector<std::string> sjis_pieces = {
      "a",    "b",    " ",    "Z",    "9",    kJa,    kJi,    kJso,
      "\x82", "\xE0", "\xFC", "\xB1", "\x80", "\xA0", "\xFD", "\xFF"};
  // The single bytes can form cut sequences or, by chance, a whole character: 0xE8, 0xA1 and 0x80
  // in a row are one of three bytes.
  std::vector<std::string> utf8_pieces = {
      "a",    "b",    " ",    "Z",    kUe,    kUhyou, kUface, kUacute,
      "\xE8", "\xA1", "\x80", "\xED", "\xF4", "\xC0", "\xFF", "\xE0"};
  // The thirteen keys join sixteen pieces of text, so a draw from the list gives a key 13 times in
  // 29, and the cursor is often inside the line when text comes.
  sjis_pieces.insert(sjis_pieces.end(), keys.begin(), keys.end());
  utf8_pieces.insert(utf8_pieces.end(), keys.begin(), keys.end());
  const std::vector<Case> cases = {
      {"Shift-JIS", shift_jis(), sjis_pieces},
      {"UTF-8", utf8(), utf8_pieces},
  };
  constexpr int kRows = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One generator serves all rows of a character set, so a row depends on every draw before it:
    // adding or removing a draw changes all rows that follow. The engine's numbers are fixed by
    // the standard, but uniform_int_distribution is left to the library, so rows may differ
    // between standard libraries.
    std::mt19937 random(20240521);
    for (int row = 0; row < kRows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      // Long stretches of letters now and then, to fill the line's room.
      std::string bytes;
      const int pieces = std::uniform_int_distribution<int>(1, 120)(random);
      for (int p = 0; p < pieces; ++p) {
        // About one piece in sixteen is a stretch of 0 to 89 letters. Single pieces alone, with
        // keys that delete among them, would seldom bring the line near 255, where groups are
        // refused.
        if (random() % 16 == 0) {
          bytes += run_of(static_cast<int>(random() % 90));
        } else {
          bytes += c.pieces[random() % c.pieces.size()];
        }
      }
      // A new pair for each row, so nothing waiting or switched on in one row reaches the next.
      SideBySide both(c.set);
      std::string_view rest = bytes;
      bool same = true;
      while (same && !rest.empty()) {
        // The length is at least 1, so the loop comes to an end, and the four values beyond the
        // rest make taking all of it likelier as it gets short: with 4 bytes left, five draws of
        // eight take them all. A cut may fall inside a character.
        const std::size_t cut = std::min<std::size_t>(
            rest.size(), 1 + random() % (rest.size() + 4));
        same = both.give(rest.substr(0, cut));
        rest.remove_prefix(cut);
        // About one cut in four is followed by a pause, which places a group at a size that the
        // bytes alone would not have given.
        if (same && random() % 4 == 0) same = both.pause();
      }
      // The first row that parts ends the rows of this character set; its number is in the trace
      // of the failure already reported.
      if (!same) break;
      if (!both.pause()) break;
    }
  }
}

// The runs of a line too long for the room, told group by group.
TEST(LineEditorTest, TakePrintableTellsEachGroupPlacedAndEachRefused) {
  SideBySide both(shift_jis());
  ASSERT_TRUE(both.give(run_of(250)));
  ASSERT_TRUE(both.give(run_of(20, 'A')));
  // The last fourteen letters are still waiting after the second run. Without the pause their
  // event would be absent and the line would end at 240.
  ASSERT_TRUE(both.pause());
  const std::string first = run_of(250);
  const std::string second = run_of(20, 'A');
  std::vector<std::string> expected;
  // Fifteen events, at 16, 32 and so on to 240. Each comes when the letter after a full group
  // arrives, the last one with the 241st letter, so the first run alone gives them all.
  for (int placed = 16; placed <= 240; placed += 16) {
    expected.push_back("line at " + std::to_string(placed) + ": " +
                       first.substr(0, static_cast<std::size_t>(placed)));
  }
  // The ten left of the first run and six of the second make a group that
  // does not fit; the fourteen after it do.
  expected.emplace_back("beep");
  expected.push_back("line at 254: " + first.substr(0, 240) + second.substr(6));
  EXPECT_EQ(both.told(), expected);
  EXPECT_EQ(both.editor().line(), first.substr(0, 240) + second.substr(6));
}

}  // namespace
}  // namespace kolmaker
