/*
 * Checks the text operations on Shift_JIS bytes: searching, cutting, replacing, trimming, changing
 * case, joining and making texts from numbers and arguments. Most tests run a table of named
 * cases, each under its own trace, against one TextStore from which the texts take their room. The
 * later part runs every in-place operation beside the composite expression it stands for and
 * compares bytes, room held and the least free room needed. Those comparisons rely on the store
 * being empty again after each run, so no text may outlive its case.
 */
#include "services/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/text_store.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"
#include "support/sjis.h"

namespace kolmaker {
namespace {

using testing::failure_of;
using testing::sjis;

class TextTest : public ::testing::Test {
 protected:
  testing::FakePlatform os;
  TextStore store;
};

// Copies the bytes into a string of its own, so the result stays valid when the argument is a
// temporary Text that is gone after the expression.
std::string bytes(const Text& t) { return std::string(t.bytes()); }

TEST_F(TextTest, FindText) {
  struct Case {
    const char* name;
    std::string text, pattern;
    int start;
    int expected;
  };
  // Positions count from one and 0 means not found. An empty pattern is found at the start only
  // while the start lies within the text: start 3 in "abc" gives 3, start 4 gives 0, and an empty
  // text gives 0 even from 1.
  const std::vector<Case> cases = {
      {"empty pattern finds the start", "abc", "", 1, 1},
      {"empty pattern at a later start", "abc", "", 3, 3},
      {"empty pattern past the end", "abc", "", 4, 0},
      {"empty text, empty pattern", "", "", 1, 0},
      {"empty text", "", "a", 1, 0},
      {"from a start", "abcabc", "bc", 3, 5},
      {"at the start itself", "abcabc", "bc", 2, 2},
      {"pattern longer than text", "ab", "abc", 1, 0},
      {"pattern longer than the rest", "abcab", "abc", 3, 0},
      {"start past the end", "abc", "c", 9, 0},
      {"match at the very end", "abc", "c", 3, 3},
      {"not there", "abc", "d", 1, 0},
      // A byte search ignores character boundaries: the second byte of 表
      // (0x95 0x5C) and a backslash make a pair of backslashes.
      {"inside a double-byte character", "\x95\x5C\\ x", "\\\\", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text t(store, c.text);
    EXPECT_EQ(find_text(t, c.pattern, c.start), c.expected);
  }
}

TEST_F(TextTest, FindTextRefusesAStartBelowOne) {
  for (int start : {0, -1, -32768}) {
    SCOPED_TRACE(start);
    // failure_of runs the function and returns the failure it raised, or std::nullopt when it went
    // through.
    EXPECT_EQ(failure_of([&] { find_text("abc", "a", start); }),
              Failure::bad_argument);
    // The start is refused even where the text is empty and the answer would otherwise be 0.
    EXPECT_EQ(failure_of([&] { find_text("", "", start); }),
              Failure::bad_argument);
  }
}

TEST_F(TextTest, LeftAndMid) {
  struct Case {
    const char* name;
    std::function<Text()> operation;
    std::string expected;
  };
  const Text abc(store, "abc");
  // The operations are stored unrun and called in the loop, so a failure is reported under the
  // name of its case. They refer to `abc`, which must therefore live as long as the table.
  const std::vector<Case> cases = {
      {"left of nothing", [&] { return left_of(store, abc, 0); }, ""},
      {"left past the end", [&] { return left_of(store, abc, 5); }, "abc"},
      {"left of empty", [&] { return left_of(store, "", 3); }, ""},
      {"left of two", [&] { return left_of(store, abc, 2); }, "ab"},
      {"mid to the end", [&] { return mid_of(store, abc, 2); }, "bc"},
      {"mid past the end", [&] { return mid_of(store, abc, 4); }, ""},
      {"mid of no bytes", [&] { return mid_of(store, abc, 2, 0); }, ""},
      {"mid running past the end", [&] { return mid_of(store, abc, 3, 5); },
       "c"},
      {"mid of one inside", [&] { return mid_of(store, abc, 2, 1); }, "b"},
      {"mid from one equals left", [&] { return mid_of(store, abc, 1, 2); },
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytes(c.operation()), c.expected);
  }
}

TEST_F(TextTest, LeftAndMidRefuseBadArguments) {
  const Text abc(store, "abc");
  EXPECT_EQ(failure_of([&] { left_of(store, abc, -1); }),
            Failure::bad_argument);
  EXPECT_EQ(failure_of([&] { mid_of(store, abc, 0); }), Failure::bad_argument);
  EXPECT_EQ(failure_of([&] { mid_of(store, abc, 1, -1); }),
            Failure::bad_argument);
  // A start past the end gives an empty text, but a start of 0 is refused even for an empty text.
  EXPECT_EQ(failure_of([&] { mid_of(store, "", 0); }), Failure::bad_argument);
}

TEST_F(TextTest, ReplaceMid) {
  struct Case {
    const char* name;
    std::string target;
    int start, count;
    std::string replacement;
    std::string expected;
  };
  // The target never changes its length. The number of bytes overwritten is the smallest of the
  // count, the replacement's length and what is left of the target: "XYZ" at 3 in "abc" with count
  // 5 gives min(5, 3, 1) = 1 byte, hence "abX".
  const std::vector<Case> cases = {
      {"cut at the end of the target", "abc", 3, 5, "XYZ", "abX"},
      {"shorter replacement overwrites its own length", "abc", 1, 5, "X",
       "Xbc"},
      {"count limits the bytes", "abcd", 2, 1, "XYZ", "aXcd"},
      {"count of zero changes nothing", "abc", 2, 0, "XYZ", "abc"},
      {"a blank over a tab", "a\tb", 2, 1, " ", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text target(store, c.target);
    replace_mid(target, c.start, c.count, c.replacement);
    EXPECT_EQ(bytes(target), c.expected);
  }
}

TEST_F(TextTest, ReplaceMidRefusesBadArgumentsAndKeepsTheTarget) {
  struct Case {
    const char* name;
    std::string target;
    int start, count;
  };
  // Unlike mid_of, a start just past the end is refused here. An empty target therefore has no
  // valid start at all, not even 1.
  const std::vector<Case> cases = {
      {"start past the end", "abc", 4, 1},
      {"start of zero", "abc", 0, 1},
      {"negative count", "abc", 1, -1},
      {"empty target", "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text target(store, c.target);
    EXPECT_EQ(failure_of([&] { replace_mid(target, c.start, c.count, "X"); }),
              Failure::bad_argument);
    // A refused call must leave the target untouched.
    EXPECT_EQ(bytes(target), c.target);
  }
}

TEST_F(TextTest, ReplaceMidWithTheTargetItself) {
  Text target(store, "abcd");
  // The replacement is the target's old value: bytes 2 to 4 become "abc". Copying byte by byte
  // from the front within the same buffer would read bytes it had just written and end in "aaaa".
  replace_mid(target, 2, 3, target);
  EXPECT_EQ(bytes(target), "aabc");
}

TEST_F(TextTest, Trims) {
  const std::string wide = "\x81\x40";  // the ideographic space
  struct Case {
    const char* name;
    std::string text;
    std::string left;
    std::string right;
  };
  // Blanks are the single byte 0x20 and the pair 0x81 0x40, in runs of any mixture; a tab is not
  // one. A 0x81 without a second byte and a 0x40 without a lead byte ("@") are ordinary characters
  // and stop the trim.
  const std::vector<Case> cases = {
      {"blanks on both sides", "  a b  ", "a b  ", "  a b"},
      {"no blanks", "ab", "ab", "ab"},
      {"blanks only", "   ", "", ""},
      {"empty", "", "", ""},
      {"ideographic spaces", wide + "a" + wide, "a" + wide, wide + "a"},
      {"mixed runs", " " + wide + " a " + wide + wide + " ",
       "a " + wide + wide + " ", " " + wide + " a"},
      {"ideographic spaces only", wide + " " + wide, "", ""},
      {"a leading tab stays", "\t a ", "\t a ", "\t a"},
      {"a lone final 0x81 stays", " \x81", "\x81", " \x81"},
      {"a lone leading 0x40 stays", "@ ", "@ ", "@"},
      // The full-width equals sign (0x81 0x81) followed by "@" holds the
      // bytes 0x81 0x40, but they are no ideographic space: the second byte
      // of a character and the next character.
      {"equals sign and at sign", "\x81\x81@", "\x81\x81@", "\x81\x81@"},
      {"equals sign, at sign and blanks", "\x81\x81@ " + wide,
       "\x81\x81@ " + wide, "\x81\x81@"},
      {"a kanji ending in 0x81 before a blank", "\x88\x81 ", "\x88\x81 ",
       "\x88\x81"},
      {"a real ideographic space after a kanji", "\x88\x9F" + wide,
       "\x88\x9F" + wide, "\x88\x9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytes(trim_blanks_left(store, c.text, shift_jis())), c.left);
    EXPECT_EQ(bytes(trim_blanks_right(store, c.text, shift_jis())), c.right);
  }
}

// The trailing blanks of every short text made of the bytes that matter,
// against the text read character by character from its first byte.
TEST_F(TextTest, TrailingBlanksAreFoundByCharactersFromTheStart) {
  // 0x81 is a lead byte that 0x40 completes to the ideographic space, 0x82 is a lead byte of other
  // characters, and 0x9F can be either a lead or a second byte. Strung together they make the
  // sequences where a search backwards from the end could mistake a character boundary.
  const std::string alphabet = " @a\x81\x40\x82\x9F";
  // Returns how many bytes remain once trailing blanks are gone: the end of the last character
  // that is no blank. For "a" followed by a blank and 0x81 0x40 it sets keep to 1 and then only
  // advances i, giving 1. For 0x81 0x81 0x40 it reads a pair and then "@", giving 3.
  const auto expected_keep = [&](std::string_view s) {
    std::size_t keep = 0;
    std::size_t i = 0;
    while (i < s.size()) {
      const auto b = static_cast<unsigned char>(s[i]);
      // A lead byte at the very end has no partner, so it counts as a single character that is
      // kept.
      const bool pair = shift_jis().sequence_length(b) == 2 && i + 1 < s.size();
      const bool wide_blank =
          pair && b == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40;
      if (pair) {
        i += 2;
        if (!wide_blank) keep = i;
      } else {
        i += 1;
        if (b != ' ') keep = i;
      }
    }
    return keep;
  };
  std::vector<std::string> texts = {""};
  for (int length = 1; length <= 5; ++length) {
    // The new texts are gathered apart, because inserting into `texts` while the loop walks it
    // would invalidate its iterators.
    std::vector<std::string> longer;
    for (const std::string& t : texts) {
      // Only the texts of the round before are extended; without this check shorter ones would be
      // extended again in every round and come up repeatedly.
      if (t.size() + 1 != static_cast<std::size_t>(length)) continue;
      for (char c : alphabet) longer.push_back(t + c);
    }
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(::testing::PrintToString(t));
    // without_trailing_blanks gives a length, trim_blanks_right the text itself, and both must
    // agree with the plain walk. ASSERT ends the test at the first mismatch, so one error is not
    // reported for thousands of texts.
    ASSERT_EQ(without_trailing_blanks(t, shift_jis()), expected_keep(t));
    ASSERT_EQ(bytes(trim_blanks_right(store, t, shift_jis())),
              t.substr(0, expected_keep(t)));
  }
}

TEST_F(TextTest, UpperCase) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Full-width letters change here as well as ASCII ones. The text has to be read by characters:
  // in 0x8A 0x61 the second byte equals "a", and changing it would make a different kanji.
  const std::vector<Case> cases = {
      {"ASCII letters", "ab/Noline.txt", "AB/NOLINE.TXT"},
      {"full-width small letters", "ab" + sjis("ｘｙｚ"),
       "AB" + sjis("ＸＹＺ")},
      {"full-width a and z", sjis("ａｚ"), sjis("ＡＺ")},
      {"kanji whose second byte is a letter", "\x8A\x61\x8A\x7A",
       "\x8A\x61\x8A\x7A"},
      {"half-width katakana", "\xB1\xB2x", "\xB1\xB2X"},
      {"a final lead byte", "a\x82", "A\x82"},
      {"full-width capitals stay", sjis("Ａ"), sjis("Ａ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytes(upper_case(store, c.text, shift_jis())), c.expected);
  }
}

// The spellings a file name may have had: only single-byte letters change,
// full-width ones and the letter bytes inside a kanji never do.
TEST_F(TextTest, SingleByteLettersInCapitalsOrSmall) {
  struct Case {
    const char* name;
    std::string text;
    std::string capitals;
    std::string small;
  };
  // The last case holds the neighbours of both letter ranges, "@" and "[" around A to Z and "`"
  // and "{" around a to z, so a range that is one too wide shows up.
  const std::vector<Case> cases = {
      {"ASCII letters", "Ab/Noline.TXT", "AB/NOLINE.TXT", "ab/noline.txt"},
      {"full-width letters", sjis("ａＡ"), sjis("ａＡ"), sjis("ａＡ")},
      {"kanji whose second byte is a letter", "\x8A\x61\x8A\x5A",
       "\x8A\x61\x8A\x5A", "\x8A\x61\x8A\x5A"},
      {"half-width katakana", "\xB1x\xB2Y", "\xB1X\xB2Y", "\xB1x\xB2y"},
      {"a final lead byte", "a\x82", "A\x82", "a\x82"},
      {"the bytes next to the letters", "@[`{", "@[`{", "@[`{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(single_byte_capitals(c.text, shift_jis()), c.capitals);
    EXPECT_EQ(single_byte_small_letters(c.text, shift_jis()), c.small);
  }
}

TEST_F(TextTest, NumberImage) {
  struct Case {
    int n;
    std::string expected;
  };
  // The first byte is the place of the sign, a blank for zero and positive numbers and "-" for
  // negative ones. Code that wants bare digits has to trim that blank, as the composites of
  // append_number do further down.
  for (const Case& c : std::vector<Case>{{0, " 0"},
                                         {3, " 3"},
                                         {-5, "-5"},
                                         {32767, " 32767"},
                                         {-32768, "-32768"},
                                         {10, " 10"}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(bytes(number_image(store, c.n)), c.expected);
  }
}

TEST_F(TextTest, SameTextComparesBytesOnly) {
  EXPECT_TRUE(same_text("", ""));
  EXPECT_TRUE(same_text(Text(store, "%"), "%"));
  // The shorter text is not padded with blanks before comparing, and case counts.
  EXPECT_FALSE(same_text("%", "% "));
  EXPECT_FALSE(same_text("a", "A"));
}

TEST_F(TextTest, CharOf) {
  EXPECT_EQ(bytes(char_of(store, 9)), "\t");
  EXPECT_EQ(bytes(char_of(store, 34)), "\"");
  // Code 0 gives a text of one byte, not an empty one. The expected string is built with a count
  // because a plain "\0" literal would be read as empty.
  EXPECT_EQ(bytes(char_of(store, 0)), std::string(1, '\0'));
  EXPECT_EQ(failure_of([&] { char_of(store, 256); }), Failure::bad_argument);
  EXPECT_EQ(failure_of([&] { char_of(store, -1); }), Failure::bad_argument);
}

TEST_F(TextTest, JoinText) {
  EXPECT_EQ(bytes(join_text(store, "ab", "cd")), "abcd");
  EXPECT_EQ(bytes(join_text(store, "", "")), "");
  // The limit is on the length of the result: 20000 + 12767 = 32767 bytes is still accepted, one
  // byte more is refused as a bad argument rather than as a lack of room.
  const std::string long_text(20000, 'x');
  EXPECT_EQ(
      failure_of([&] { join_text(store, long_text, std::string(12767, 'y')); }),
      std::nullopt);
  EXPECT_EQ(
      failure_of([&] { join_text(store, long_text, std::string(12768, 'y')); }),
      Failure::bad_argument);
}

TEST_F(TextTest, CommandTail) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string expected;
  };
  // The arguments are joined with one blank each, cut at the first carriage return, freed of
  // leading blanks and put in capitals, while trailing blanks stay. So "" and "x" join to " x" and
  // give "X". In contrast to upper_case, full-width letters are left alone, and a lead byte just
  // before the carriage return does not swallow it.
  const std::vector<Case> cases = {
      {"blanks around", {"  /noline", "data.txt  "}, "/NOLINE DATA.TXT  "},
      {"no arguments", {}, ""},
      {"blanks only", {"   "}, ""},
      {"arguments joined by one blank", {"a", "b", "c"}, "A B C"},
      {"an empty first argument", {"", "x"}, "X"},
      {"a leading tab stays", {"\t/help"}, "\t/HELP"},
      {"ends at a carriage return", {"ab\rcd"}, "AB"},
      {"full-width letters pass unchanged",
       {sjis("ａ") + "a"},
       sjis("ａ") + "A"},
      {"kanji whose second byte is a letter", {"\x8A\x61x"}, "\x8A\x61X"},
      {"a lead byte before the carriage return", {"a\x82\rb"}, "A\x82"},
      {"a leading ideographic space stays", {"\x81\x40x"}, "\x81\x40X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytes(command_tail(store, c.arguments, shift_jis())), c.expected);
  }
}

TEST_F(TextTest, LeadBytesAtTheEdgesOfTheirRanges) {
  struct Case {
    unsigned char byte;
    bool lead;
  };
  // Each range is probed at its ends and just outside: 0x81 to 0x9F and 0xE0 to 0xFC are lead
  // bytes, while 0xA1 to 0xDF between them are single-byte katakana. 0x5C can be the second byte
  // of a pair but never begins one.
  for (const Case& c : std::vector<Case>{{0x80, false},
                                         {0x81, true},
                                         {0x9F, true},
                                         {0xA0, false},
                                         {0xA1, false},
                                         {0xDF, false},
                                         {0xE0, true},
                                         {0xFC, true},
                                         {0xFD, false},
                                         {0x5C, false}}) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(shift_jis().sequence_length(c.byte) == 2, c.lead);
  }
}

// The in-place operations must be indistinguishable from the operations they
// stand for: the same bytes, the same room held afterwards, and the same
// least free room with which they succeed, so that the store runs out at
// the very same statement.
struct InPlaceCase {
  const char* name;
  std::string start;
  // Both functions work on the text they are given and leave their result in it, so outcome_of can
  // measure them in the same way.
  std::function<void(Text&)> in_place;
  std::function<void(Text&)> composite;
};

struct Outcome {
  std::string bytes;
  // The change in room held, not the total, so it is negative when the text shrinks: trimming "
  // " to nothing gives back its 6 bytes and yields -6.
  int used_after = 0;
  int least_free_room = 0;
  // The failure raised with no free room at all, or empty if the operation succeeds even then.
  std::optional<Failure> failure_without_room;
};

// Runs the operation once with the rest of the store free to record its result, then again with 0,
// 1, 2 and so on bytes free until it succeeds. The store should be empty on entry, since anything
// else held there would reduce the room that can be tried.
Outcome outcome_of(TextStore& store, const std::string& start,
                   const std::function<void(Text&)>& operation) {
  Outcome outcome;
  {
    // This target lives in a block of its own so that its room is back before the search begins.
    Text target(store, start);
    const int before = store.used();
    operation(target);
    outcome.bytes = std::string(target.bytes());
    outcome.used_after = store.used() - before;
  }
  // The least free room it succeeds with, found by trying each.
  for (int free = 0; free <= TextStore::kCapacity; ++free) {
    // Every try needs a fresh target, as the operation before may have changed it. It is placed
    // before the filler is worked out, so `free` counts the room beyond the target itself.
    Text target(store, start);
    const int filler = store.free_room() - free;
    // More room was asked for than the store has left beside the target, so larger values cannot
    // be tried either.
    if (filler < 0) break;
    store.take(filler);
    const std::optional<Failure> failure =
        failure_of([&] { operation(target); });
    if (free == 0) outcome.failure_without_room = failure;
    // failure_of has caught any failure by now, so this line is reached on every try and the
    // filler never stays behind.
    store.give_back(filler);
    if (!failure) {
      outcome.least_free_room = free;
      break;
    }
  }
  return outcome;
}

TEST_F(TextTest, InPlaceOperationsTakeRoomAsTheOperationsTheyStandFor) {
  const std::string long_line(300, 'x');
  // Each entry pairs an in-place call with the nested expression it must match. Where the source
  // is another text, both functions make it themselves, so its room counts on both sides alike.
  const std::vector<InPlaceCase> cases = {
      {"append one part", "a b", [&](Text& t) { append_texts(t, {" "}); },
       [&](Text& t) { t = join_text(store, t, " "); }},
      {"append to an empty text", "", [&](Text& t) { append_texts(t, {" "}); },
       [&](Text& t) { t = join_text(store, t, " "); }},
      {"append three parts to a row", " x &",
       [&](Text& t) {
         append_texts(t, {" ", "cell", " &"});
       },
       [&](Text& t) {
         // The row of 4 bytes holds 6 bytes of room, and the joins make texts of 5 (8), 9 (12) and
         // 11 (14) bytes. The last join holds its operand and its result at once beside the old
         // row, so 12 + 14 = 26 bytes must be free.
         t = join_text(
             store, join_text(store, join_text(store, t, " "), "cell"), " &");
       }},
      {"append empty parts", "ab",
       [&](Text& t) {
         append_texts(t, {"", ""});
       },
       [&](Text& t) { t = join_text(store, join_text(store, t, ""), ""); }},
      {"append a text to itself", std::string(40, 's'),
       [&](Text& t) {
         // The second part is a view of the very bytes being appended to. It has to contribute the
         // old value, 40 bytes, giving 40 + 1 + 40 = 81, even though a blank has been added in
         // between.
         append_texts(t, {" ", t.bytes()});
       },
       [&](Text& t) { t = join_text(store, join_text(store, t, " "), t); }},
      {"append to a long line", long_line,
       [&](Text& t) {
         append_texts(t, {" ", "z"});
       },
       [&](Text& t) { t = join_text(store, join_text(store, t, " "), "z"); }},
      {"trim the left", "  \x81\x40 ab ",
       [&](Text& t) { trim_left_in_place(t, shift_jis()); },
       [&](Text& t) { t = trim_blanks_left(store, t, shift_jis()); }},
      {"trim the right", " ab \x81\x40  ",
       [&](Text& t) { trim_right_in_place(t, shift_jis()); },
       [&](Text& t) { t = trim_blanks_right(store, t, shift_jis()); }},
      {"trim all blanks away", "    ",
       [&](Text& t) { trim_left_in_place(t, shift_jis()); },
       [&](Text& t) { t = trim_blanks_left(store, t, shift_jis()); }},
      {"cut a cell off and trim the rest", "abc  def  ",
       [&](Text& t) { cut_and_trim(t, 4, shift_jis()); },
       [&](Text& t) {
         // The position counts from one, so cutting at 4 drops "abc" and leaves "  def  ", which
         // trims to "def".
         t = trim_blanks_left(
             store, trim_blanks_right(store, mid_of(store, t, 4), shift_jis()),
             shift_jis());
       }},
      {"cut at the very end", "abc ",
       [&](Text& t) { cut_and_trim(t, 5, shift_jis()); },
       [&](Text& t) {
         t = trim_blanks_left(
             store, trim_blanks_right(store, mid_of(store, t, 5), shift_jis()),
             shift_jis());
       }},
      {"cut past the end", "abc",
       [&](Text& t) { cut_and_trim(t, 9, shift_jis()); },
       [&](Text& t) {
         // A cut past the end is no error: mid_of gives an empty text there and both trims keep it
         // empty.
         t = trim_blanks_left(
             store, trim_blanks_right(store, mid_of(store, t, 9), shift_jis()),
             shift_jis());
       }},
      {"cut before a double-byte blank", "a \x81\x40\x95\x5C ",
       [&](Text& t) { cut_and_trim(t, 2, shift_jis()); },
       [&](Text& t) {
         // From byte 2 on there are a blank, an ideographic space, a kanji and a blank; only the
         // kanji 0x95 0x5C remains.
         t = trim_blanks_left(
             store, trim_blanks_right(store, mid_of(store, t, 2), shift_jis()),
             shift_jis());
       }},
      {"take the left of another text", "old cell",
       [&](Text& t) { assign_left_of(t, Text(store, "-3 rest"), 2); },
       [&](Text& t) { t = left_of(store, Text(store, "-3 rest"), 2); }},
      {"take nothing from another text", "old",
       [&](Text& t) { assign_left_of(t, Text(store, "abc"), 0); },
       [&](Text& t) { t = left_of(store, Text(store, "abc"), 0); }},
      {"assign a text's bytes", "old line",
       [&](Text& t) { assign_text(t, "new"); },
       [&](Text& t) { t = Text(store, "new"); }},
      {"assign a text of two parts", "old",
       [&](Text& t) { assign_text(t, "$-$", "3"); },
       [&](Text& t) { t = Text(store, "$-$3"); }},
      {"a minus sign for the first byte", "-3 x ",
       [&](Text& t) { replace_first_byte(t, "$-$"); },
       [&](Text& t) { t = join_text(store, "$-$", mid_of(store, t, 2)); }},
      {"a blank for the first byte", "~ x ",
       [&](Text& t) { replace_first_byte(t, " "); },
       [&](Text& t) { t = join_text(store, " ", mid_of(store, t, 2)); }},
      {"a lone first byte", "-", [&](Text& t) { replace_first_byte(t, "$-$"); },
       [&](Text& t) { t = join_text(store, "$-$", mid_of(store, t, 2)); }},
      {"the column count", " a & b \\\\",
       [&](Text& t) { append_number(t, " \\hline % \\cline{1-", 2, "}"); },
       [&](Text& t) {
         // number_image gives " 2", and the left trim removes the blank in the sign's place, so
         // the row ends in "{1-2}".
         t = join_text(
             store,
             join_text(
                 store, join_text(store, t, " \\hline % \\cline{1-"),
                 trim_blanks_left(store, number_image(store, 2), shift_jis())),
             "}");
       }},
      {"a count of several digits", "row",
       [&](Text& t) { append_number(t, "{", 1234, "}"); },
       [&](Text& t) {
         t = join_text(
             store,
             join_text(store, join_text(store, t, "{"),
                       trim_blanks_left(store, number_image(store, 1234),
                                        shift_jis())),
             "}");
       }},
      {"a negative count keeps its sign", "row",
       [&](Text& t) { append_number(t, "{", -7, "}"); },
       [&](Text& t) {
         // The image "-7" has no blank in front, so the trim changes nothing and the row becomes
         // "row{-7}".
         t = join_text(
             store,
             join_text(
                 store, join_text(store, t, "{"),
                 trim_blanks_left(store, number_image(store, -7), shift_jis())),
             "}");
       }},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both forms run one after the other in the same store, so the first must leave it empty for
    // the second to be measured fairly.
    const Outcome in_place = outcome_of(store, c.start, c.in_place);
    const Outcome composite = outcome_of(store, c.start, c.composite);
    EXPECT_EQ(in_place.bytes, composite.bytes);
    EXPECT_EQ(in_place.used_after, composite.used_after);
    // Equal bytes are not enough: an in-place form that needed less room would go on where the
    // composite fails, and a program would run out of room at a different statement.
    EXPECT_EQ(in_place.least_free_room, composite.least_free_room);
    EXPECT_EQ(in_place.failure_without_room, composite.failure_without_room);
    // The texts of both runs are gone by now, so any room still held was taken by an operation and
    // not given back.
    EXPECT_EQ(store.used(), 0) << "room left behind";
  }
}

TEST_F(TextTest, InPlaceOperationsRefuseWhatTheOperationsRefuse) {
  const std::string longest(Text::kMaxLength, 'x');
  struct Case {
    const char* name;
    std::function<void()> action;
    std::optional<Failure> failure;
  };
  const std::vector<Case> cases = {
      {"a join of a text near the longest runs out of room first",
       [&] {
         // This text alone takes about two thirds of the store, so the first copy, one byte
         // longer, already finds no room. The join with "y", which would exceed the greatest
         // length, is never reached.
         Text t(store, std::string(Text::kMaxLength - 1, 'x'));
         append_texts(t, {" ", "y"});
       },
       Failure::no_room},
      {"a negative count",
       [&] {
         Text t(store, "a");
         // The source text is a temporary made in the call, and its room must come back too when
         // the count is refused.
         assign_left_of(t, Text(store, "abc"), -1);
       },
       Failure::bad_argument},
      {"a cut before the first byte",
       [&] {
         Text t(store, "abc");
         // Positions count from one, so 0 is refused just as mid_of refuses it.
         cut_and_trim(t, 0, shift_jis());
       },
       Failure::bad_argument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each action owns its texts, so they are released as the failure leaves it, and the store
    // must be empty right afterwards.
    EXPECT_EQ(failure_of(c.action), c.failure);
    EXPECT_EQ(store.used(), 0) << "room left behind";
  }
}

}  // namespace
}  // namespace kolmaker
