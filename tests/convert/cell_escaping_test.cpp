/*
 * Compares the LaTeX form of cells with strings written out by hand. Most tables of cases go
 * through escaped, where the text alone decides the output, under Shift-JIS, UTF-8 or both. The
 * last test goes through the apply of escaped_cells and unescaped_cells instead, which take a row
 * of cells, each with a front and a rest, and the room for their results.
 */
#include "convert/cell_escaping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/character_set.h"

namespace kolmaker::convert {
namespace {

// The name only labels a failure. The text is the cell as typed, and escaped is the exact output
// wanted, byte for byte.
struct Case {
  const char* name;
  std::string text;
  std::string escaped;
};

TEST(CellEscapingTest, EachSpecialPrintsAsTyped) {
  const std::vector<Case> cases = {
      {"backslash", "\\", "\\textbackslash{}"},
      {"braces", "{x}", "\\{x\\}"},
      {"percent", "50%", "50\\%"},
      {"ampersand", "R&D", "R\\&D"},
      {"hash", "#1", "\\#1"},
      {"underscore", "a_b", "a\\_b"},
      {"dollar", "$5", "\\$5"},
      {"circumflex", "x^2", "x\\^{}2"},
      {"tilde", "~5 s", "\\textasciitilde{}5 s"},
      {"less than", "<", "\\textless{}"},
      {"greater than", ">", "\\textgreater{}"},
      {"bar", "|", "\\textbar{}"},
      {"backquote", "`a`", "\\textasciigrave{}a\\textasciigrave{}"},
      {"double quote", "\"q\"", "\\texttt{\\char34}q\\texttt{\\char34}"},
      {"nothing special", "Name 1.5 -x (a) [b] @!? it's a-b",
       "Name 1.5 -x (a) [b] @!? it's a-b"},
      {"only specials", "\\{}%&#_$^~<>|`\"",
       "\\textbackslash{}\\{\\}\\%\\&\\#\\_\\$\\^{}\\textasciitilde{}"
       "\\textless{}\\textgreater{}\\textbar{}\\textasciigrave{}"
       "\\texttt{\\char34}"},
      {"an escape typed is escaped again", "\\%", "\\textbackslash{}\\%"},
      {"empty", "", ""},
  };
  // Each text here is plain ASCII, so the two character sets have to agree on the result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escaped(c.text, shift_jis()), c.escaped);
    EXPECT_EQ(escaped(c.text, utf8()), c.escaped);
  }
}

// 表, ソ and 能 end in 0x5C, and ポ in 0x7C, in Shift-JIS: those bytes are
// parts of characters, not backslashes or bars.
TEST(CellEscapingTest, BytesOfALongerCharacterAreNeverEscaped) {
  const std::vector<Case> cases = {
      {"second bytes 0x5C", "\x95\x5C\x83\x5C\x94\x5C",
       "\x95\x5C\x83\x5C\x94\x5C"},
      {"a second byte 0x7C", "\x83\x7C", "\x83\x7C"},
      {"second bytes 0x7B to 0x7E and 0x5E, 0x5F",
       "\x83\x7B\x83\x7D\x83\x7E\x83\x5E\x83\x5F",
       "\x83\x7B\x83\x7D\x83\x7E\x83\x5E\x83\x5F"},
      {"a backslash after one is escaped", "\x95\x5C\\",
       "\x95\x5C\\textbackslash{}"},
      {"a lone lead byte is a character of its own", "\x95", "\x95"},
  };
  // Only Shift-JIS is tried, since in UTF-8 a 0x5C is a backslash wherever it stands.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escaped(c.text, shift_jis()), c.escaped);
  }
  // The three bytes of a UTF-8 character are all 0x80 or above, so the backslash after them is a
  // real one and is escaped, as is the underscore.
  EXPECT_EQ(escaped("\xE8\xA1\xA8\\_", utf8()),
            "\xE8\xA1\xA8\\textbackslash{}\\_");
}

// The fonts join "--" into an en dash, "---" into an em dash, "''" and
// "``" into double quotes, ",," into a low quote, "<<" and ">>" into
// guillemets, "!`" and "?`" into inverted marks: none is left to join.
TEST(CellEscapingTest, NoLigatureIsLeftToTheFonts) {
  const std::vector<Case> cases = {
      {"en dash", "a--b", "a-{}-b"},
      {"em dash", "x---y", "x-{}-{}-y"},
      {"a listing of permissions", "-rw-r--r--", "-rw-r-{}-r-{}-"},
      {"closing double quote", "''", "'{}'"},
      {"opening double quote", "``", "\\textasciigrave{}\\textasciigrave{}"},
      {"low double quote", ",,", ",{},"},
      {"guillemets", "<<>>",
       "\\textless{}\\textless{}\\textgreater{}\\textgreater{}"},
      {"inverted marks", "!`?`", "!\\textasciigrave{}?\\textasciigrave{}"},
      {"lone bytes join nothing", "a-b 'c' d,e", "a-b 'c' d,e"},
  };
  // An empty group parts two marks that would join, so "---" needs two groups. Backquotes and
  // angle brackets become commands of their own and need none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escaped(c.text, shift_jis()), c.escaped);
    EXPECT_EQ(escaped(c.text, utf8()), c.escaped);
  }
}

TEST(CellEscapingTest, TheFrontOfACellIsTheProgramsOwn) {
  // The dollars of the front "$-$" must come out as they are, while the percent sign in the rest
  // of the same cell is escaped.
  const std::vector<Cell> cells = {
      {"$-$", "5%"}, {" ", "~"}, {"", "a&b"}, {"", ""}};
  RowCells room;
  std::vector<std::string> written;
  // Each cell is copied into a string here, before the same room is passed to the second apply.
  for (const Cell& cell : escaped_cells().apply(cells, shift_jis(), room)) {
    written.push_back(std::string(cell.front) + std::string(cell.rest));
  }
  EXPECT_EQ(written, (std::vector<std::string>{"$-$5\\%", " \\textasciitilde{}",
                                               "a\\&b", ""}));

  const std::vector<Cell> kept = {{"$-$", "5%"}};
  const std::span<const Cell> same =
      unescaped_cells().apply(kept, shift_jis(), room);
  // Without escaping, the result is the very row passed in, not a copy, so it is valid only as
  // long as that row.
  EXPECT_EQ(same.data(), kept.data());
  EXPECT_EQ(same.front().rest, "5%");
}

}  // namespace
}  // namespace kolmaker::convert
