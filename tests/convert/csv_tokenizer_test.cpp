/*
 * Splits rows of separated text into cells and compares them with the cells expected, for several
 * separators and in both Shift-JIS and UTF-8. A second group of cases looks at one line at a time
 * and asks only whether a quoted cell is still open where the line ends, given whether one was
 * open where it began. The last test splits one line by three syntaxes, to show that the separator
 * decides what a tab and a quote mean.
 */
#include "convert/csv_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/cell_syntax.h"
#include "services/character_set.h"

namespace kolmaker::convert {
namespace {

// A cell as written: its front (the minus, the empty cell's blank), then
// its bytes, with "|" between them where it has a front.
std::vector<std::string> written(RowCells& list) {
  std::vector<std::string> out;
  for (const Cell& cell : list.cells()) {
    std::string text;
    // A cell without a front is written as its rest alone, so an expected empty string also says
    // that the cell was given no blank in front.
    if (!cell.front.empty()) text.append(cell.front).append("|");
    out.push_back(text.append(cell.rest));
  }
  return out;
}

struct SplitCase {
  const char* name;
  std::string row;
  char separator;
  // Chooses the character set the row is read by, which also decides what a wide blank is: 0x81
  // 0x40 in Shift-JIS, 0xE3 0x80 0x80 in UTF-8.
  bool utf8;
  std::vector<std::string> cells;
};

TEST(CsvTokenizerTest, SplitsARowIntoItsCells) {
  // Of four quotes in a row the first opens the cell, the next two stand for one quote and the
  // last closes it. A quoted -1 followed by 5 is joined to -15 before the minus is ruled on, so it
  // gives $-$ and 15. The quoted cell of a blank and -3 does not begin with its minus and stays as
  // written.
  const std::vector<SplitCase> cases = {
      {"commas", "a,b,c", ',', false, {"a", "b", "c"}},
      {"blanks around cells go", "  a , b  ,c ", ',', false, {"a", "b", "c"}},
      {"blanks inside a cell stay",
       "Home town,x",
       ',',
       false,
       {"Home town", "x"}},
      {"a quoted comma",
       "Taro,\"Sendai, Miyagi\",x",
       ',',
       false,
       {"Taro", "Sendai, Miyagi", "x"}},
      {"a doubled quote is one",
       "\"say \"\"hi\"\"\",b",
       ',',
       false,
       {"say \"hi\"", "b"}},
      {"a quoted cell of a quote alone", "\"\"\"\"", ',', false, {"\""}},
      {"blanks inside quotes stay", "\"  a  \",b", ',', false, {"  a  ", "b"}},
      {"a quote after blanks opens a cell",
       "a,  \"b,c\"  ,d",
       ',',
       false,
       {"a", "b,c", "d"}},
      {"text after the closing quote joins the cell",
       "\"ab\"cd,e",
       ',',
       false,
       {"abcd", "e"}},
      {"a quote inside an unquoted cell is a character",
       "5\" disk,x",
       ',',
       false,
       {"5\" disk", "x"}},
      {"empty fields", ",a,,b,", ',', false, {"", "a", "", "b", ""}},
      {"an empty row is one empty cell", "", ',', false, {""}},
      {"blanks alone are one empty cell", "   ", ',', false, {""}},
      {"an empty quoted cell", "\"\",x", ',', false, {"", "x"}},
      {"a minus before a number is the math minus, any other stays",
       "-3,-0.37,-1.2e-5,-,-x,--help,--3,x-y",
       ',',
       false,
       {"$-$|3", "$-$|0.37", "$-$|1.2e-5", "-", "-x", "--help", "--3", "x-y"}},
      {"a tilde is text", "~,~x,~5 s", ',', false, {"~", "~x", "~5 s"}},
      {"a quoted cell is ruled as an unquoted one",
       "\"-0,37\";\"-x\";\"~\";\" -3\"",
       ';',
       false,
       {"$-$|0,37", "-x", "~", " -3"}},
      {"a quoted minus with text after its quote",
       "\"-1\"5,x",
       ',',
       false,
       {"$-$|15", "x"}},
      {"a percent sign starts a cell like any other byte",
       "%GC,length",
       ',',
       false,
       {"%GC", "length"}},
      {"a quote left open ends with the row",
       "a,\"open, still",
       ',',
       false,
       {"a", "open, still"}},
      {"a quoted line end joined with a blank",
       "a,\"two lines\",b",
       ',',
       false,
       {"a", "two lines", "b"}},
      {"semicolons", "a;\"b;c\";1,5", ';', false, {"a", "b;c", "1,5"}},
      {"bars", "a|b|\"c|d\"", '|', false, {"a", "b", "c|d"}},
      {"tabs", "a\tb c\t\"x\ty\"", '\t', false, {"a", "b c", "x\ty"}},
      {"an empty field between tabs", "a\t\tb", '\t', false, {"a", "", "b"}},
      // 表 is 0x95 0x5C and ポ 0x83 0x7C in Shift-JIS: the second bytes are
      // a backslash and a bar, which part nothing.
      {"Shift-JIS second bytes",
       "\x95\x5C|\x83\x7C|x",
       '|',
       false,
       {"\x95\x5C", "\x83\x7C", "x"}},
      {"an ideographic space is a blank",
       "\x81\x40"
       "a\x81\x40,b",
       ',',
       false,
       {"a", "b"}},
      {"UTF-8 cells",
       "Ren\xC3\xA9,\"S\xC3\xA3o Paulo, SP\",\xE8\xA1\xA8",
       ',',
       true,
       {"Ren\xC3\xA9", "S\xC3\xA3o Paulo, SP", "\xE8\xA1\xA8"}},
      {"a UTF-8 ideographic space is a blank",
       "\xE3\x80\x80"
       "a\xE3\x80\x80,b",
       ',',
       true,
       {"a", "b"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so no cell of an earlier row can be in the list.
    RowCells cells;
    split_csv_row(c.row, c.separator, c.utf8 ? utf8() : shift_jis(), kDataRules,
                  cells);
    EXPECT_EQ(written(cells), c.cells);
  }
}

struct OpenCase {
  const char* name;
  std::string text;
  // The state the line before leaves behind. With it true the text begins inside a quoted cell, so
  // the first quote that is not doubled closes the cell instead of opening one.
  bool open_at_start;
  bool open_at_end;
};

TEST(CsvTokenizerTest, TellsWhetherAQuoteRunsOverTheLineEnd) {
  // A doubled quote is a character of the cell and closes nothing: in "a"" the first quote opens,
  // the last two are one quote, and the cell is still open. In a,"" the pair follows the
  // separator, so it opens and closes an empty cell.
  const std::vector<OpenCase> cases = {
      {"no quote", "a,b", false, false},
      {"a closed quote", "a,\"b,c\",d", false, false},
      {"a quote opened last", "a,\"b", false, true},
      {"a lone quote", "\"", false, true},
      {"a doubled quote keeps the cell open", "\"a\"\"", false, true},
      {"an empty quoted cell is closed", "a,\"\"", false, false},
      {"a quote inside an unquoted cell opens nothing", "5\" disk", false,
       false},
      {"after blanks a quote opens a cell", "a,  \"b", false, true},
      {"text after the closing quote", "\"a\"b,\"c", false, true},
      {"inside a cell: the line closes it", "end\",x", true, false},
      {"inside a cell: still open", "more text", true, true},
      {"inside a cell: a doubled quote", "say \"\"hi\"\"", true, true},
      {"inside a cell: an empty line", "", true, true},
      {"inside a cell: closed, then another opens", "a\",\"b", true, true},
      {"a Shift-JIS character is no quote", "\x95\x5C,\"\x83\x7C\"", false,
       false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The separator is needed although no cells are made, since a quote opens a cell only at its
    // start or after blanks there.
    EXPECT_EQ(quote_open_at_end(c.text, ',', shift_jis(), c.open_at_start),
              c.open_at_end);
  }
}

TEST(CellSyntaxTest, TabsAreBlanksUnlessTheyPartTheCells) {
  struct Case {
    const char* name;
    // A reference, so the syntax is not copied and has to outlive the cases.
    const CellSyntax& syntax;
    std::vector<std::string> cells;
  };
  // By blanks both bare tabs part cells and the quoted one becomes a blank. By commas the tabs
  // turn to blanks, and the quotes stay as characters because their cell has already begun with c.
  // By tabs the comma is plain text, and the tab inside the quotes is kept as it is.
  const std::string line = "a\tb,c\t\"d\te\"";
  const std::vector<Case> cases = {
      {"blanks", blank_separated(), {"a", "b,c", "d e"}},
      {"commas", csv_separated(','), {"a b", "c \"d e\""}},
      {"tabs", csv_separated('\t'), {"a", "b,c", "d\te"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowCells cells;
    // The rules come from the syntax itself here, so each syntax is tried with the rules it makes
    // of the same unescaped cells.
    c.syntax.split(line, shift_jis(), c.syntax.rules(unescaped_cells()), cells);
    EXPECT_EQ(written(cells), c.cells);
  }
}

}  // namespace
}  // namespace kolmaker::convert
