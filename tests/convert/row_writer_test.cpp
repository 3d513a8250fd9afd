/*
 * Checks that a line of text becomes the right LaTeX table row by two ways that have to agree.
 * RowPipeline::store_line reads the line from the ConversionState, pads or marks it against the
 * column count kept there and appends the row to the state's store. PlainRowWriter writes a row
 * straight into a caller's buffer in one pass, or returns false and leaves the line. Its tests
 * build the same row by splitting, planning and writing cells, then compare the bytes and the
 * column count left behind. That count carries over from row to row, so the order of lines
 * matters.
 */
#include "convert/row_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/cell_escaping.h"
#include "convert/cell_syntax.h"
#include "convert/cell_tokenizer.h"
#include "convert/row_cells.h"
#include "convert/row_pipeline.h"
#include "convert/table_notices.h"
#include "services/run.h"
#include "support/every_line.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker::convert {
namespace {

using testing::failure_of;

// Gives each test its own platform, run and state. rows_of is static and takes the state as an
// argument, so a table of cases can hand it a new one per case.
class RowBuildingTest : public ::testing::Test {
 protected:
  // Stores each line as a table row, as a reading phase does, and gives the
  // rows built.
  static std::vector<std::string> rows_of(
      ConversionState& s, const std::vector<std::string>& lines) {
    // One pipeline serves the whole list and the column count stays in s, so a line is padded or
    // marked by what the lines before it fixed.
    RowPipeline pipeline(s);
    for (const std::string& line : lines) {
      // store_line takes no text argument: it reads s.line_text, so the line has to be put there
      // before the call.
      s.line_text = Text(s.run.texts(), line);
      pipeline.store_line(s);
    }
    std::vector<std::string> rows;
    for (Int16 i = 0; i < s.row_count; ++i) {
      // The bytes are copied into a string, so the result stays valid after the state is gone.
      rows.emplace_back(s.rows.bytes(i));
    }
    return rows;
  }

  // The order of these members matters: run is built on os and state on run, and they are
  // destroyed the other way round.
  testing::FakePlatform os;
  kolmaker::Run run{os};
  std::unique_ptr<ConversionState> state =
      std::make_unique<ConversionState>(run);
};

TEST_F(RowBuildingTest, ARaggedTableWithRulesAndWithout) {
  struct Case {
    const char* name;
    bool rules;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"with rules",
       true,
       {
           " a & b & c \\\\ \\hline % \\cline{1-3}",
           " d & e & ??? \\\\ \\hline % \\cline{1-3}",
           "% <<< Too many columns >>> %  f & g & h & i \\\\ \\hline % "
           "\\cline{1-3}",
           " j & ??? & ??? \\\\ \\hline % \\cline{1-3}",
       }},
      {"without rules",
       false,
       {
           " a & b & c \\\\",
           " d & e & ??? \\\\",
           "% <<< Too many columns >>> %  f & g & h & i \\\\",
           " j & ??? & ??? \\\\",
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform fresh;
    kolmaker::Run fresh_run{fresh};
    // Each case needs a new state: the column count of the case before would otherwise decide how
    // this one's first row is padded.
    auto local = std::make_unique<ConversionState>(fresh_run);
    local->frame = c.rules ? &kRuledFrame : &kNoFrame;
    EXPECT_EQ(rows_of(*local, {"a b c", "d e", "f g h i", "j"}), c.rows);
    // Three cells make 2 separators, and the later row of four cells does not raise the count to
    // 3.
    EXPECT_EQ(local->reference_separators, 2);
  }
}

TEST_F(RowBuildingTest, ColumnsAreFixedByTheFirstRowOfTwoOrMoreCells) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> rows;
  };
  // A first row of one cell leaves the count open: after "x" comes "a b", which is not marked but
  // fixes two columns, and "c" is then padded. The row of "x" keeps its \cline{1-1}, since stored
  // rows are not rewritten. An empty line is one empty cell, so its row starts with the two blanks
  // that stand around nothing.
  const std::vector<Case> cases = {
      {"FirstRowOfOneCell",
       {"x", "a b", "c"},
       {" x \\\\ \\hline % \\cline{1-1}", " a & b \\\\ \\hline % \\cline{1-2}",
        " c & ??? \\\\ \\hline % \\cline{1-2}"}},
      {"SingleColumn",
       {"x", "y"},
       {" x \\\\ \\hline % \\cline{1-1}", " y \\\\ \\hline % \\cline{1-1}"}},
      {"EmptyRowInThreeColumns",
       {"a b c", ""},
       {" a & b & c \\\\ \\hline % \\cline{1-3}",
        "  & ??? & ??? \\\\ \\hline % \\cline{1-3}"}},
      {"BlankOnlyLine",
       {"a b", " \t "},
       {" a & b \\\\ \\hline % \\cline{1-2}",
        "  & ??? \\\\ \\hline % \\cline{1-2}"}},
      // Every tab is one blank, and runs of blanks are one separator.
      {"Tabs",
       {"a\tb", "a\t\tb", "\ta\t"},
       {" a & b \\\\ \\hline % \\cline{1-2}",
        " a & b \\\\ \\hline % \\cline{1-2}",
        " a & ??? \\\\ \\hline % \\cline{1-2}"}},
      {"MarkedRowKeepsAllItsCells",
       {"a b", "c d e f g"},
       {" a & b \\\\ \\hline % \\cline{1-2}",
        "% <<< Too many columns >>> %  c & d & e & f & g \\\\ \\hline % "
        "\\cline{1-2}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform fresh;
    kolmaker::Run fresh_run{fresh};
    auto local = std::make_unique<ConversionState>(fresh_run);
    // No frame is set here, so the \hline and \cline of the expected rows also check that a new
    // state starts with rules.
    EXPECT_EQ(rows_of(*local, c.lines), c.rows);
  }
}

TEST_F(RowBuildingTest, TheTableHolds2001Rows) {
  // Without rules a row of "x" is 5 bytes long, so 2001 of them reach the limit on the number of
  // rows before the room for bytes runs out.
  state->frame = &kNoFrame;
  RowPipeline rows(*state);
  for (int i = 0; i < 2001; ++i) {
    state->line_text = Text(run.texts(), "x");
    rows.store_line(*state);
  }
  EXPECT_EQ(state->row_count, 2001);
  EXPECT_EQ(state->rows.bytes(2000), " x \\\\");
  state->line_text = Text(run.texts(), "x");
  // Rows 0 to 2000 are taken; the next one would need index 2001.
  EXPECT_EQ(failure_of([&] { rows.store_line(*state); }), Failure::bad_index);
}

TEST_F(RowBuildingTest, RowsWithRulesFillTheStoreFirst) {
  int stored = 0;
  RowPipeline rows(*state);
  // The lambda captures stored by reference, so the count is still known after the failure has cut
  // the loop short. The row that fails is not counted, as ++stored runs only after store_line
  // returns. The loop bound of 2001 keeps the limit on the number of rows out of this test.
  const std::optional<Failure> failure = failure_of([&] {
    for (; stored < 2001; ++stored) {
      state->line_text = Text(run.texts(), "a b");
      rows.store_line(*state);
    }
  });
  EXPECT_EQ(failure, Failure::no_room);
  // Rows of 30 bytes take 32 bytes of room each.
  EXPECT_EQ(state->rows.bytes(0).size(), 30u);
  // The bounds in bytes: 1501 rows take 48032 and 1562 rows take 49984, at 32 each.
  EXPECT_GT(stored, 1500);
  EXPECT_LT(stored, 1563);
}

// The row of a plain line written in one pass is the row its cells are
// planned and written to, for every syntax, column count and rule.
TEST(PlainRowTest, WritesTheRowThePlanWrites) {
  for (const char separator : {' ', ',', ';', '|'}) {
    const CellSyntax& syntax =
        separator == ' ' ? blank_separated() : csv_separated(separator);
    const CellRules& cell_rules = syntax.rules(unescaped_cells());
    const std::string alphabet = std::string(" a5-~&") + separator;
    for (const std::string& line : testing::every_line(alphabet, 5)) {
      // 0 means that no row has fixed the columns yet; 1, 2 and 4 stand for tables of two, three
      // and five columns, so that short lines are padded and long ones refused.
      for (const int reference : {0, 1, 2, 4}) {
        for (const bool rules : {true, false}) {
          SCOPED_TRACE(std::string(1, separator) + " [" + line + "] " +
                       std::to_string(reference) + (rules ? " rules" : ""));
          // split_plain writes into an array that must already have room for the most cells the
          // line can hold, and returns how many it wrote. The resize afterwards only shrinks the
          // vector, so the cells stay in place.
          std::vector<Cell> cells(most_cells(line.size()));
          cells.resize(split_plain(line, syntax.plain_separator(), cell_rules,
                                   shift_jis(), cells.data()));
          ASSERT_FALSE(cells.empty());
          // plan_row may change the count it is given, and the writer does the same to its own.
          // Each side therefore gets a separate copy and a separate RowEnd, and the two counts are
          // compared at the end.
          int planned_reference = reference;
          const TableFrame& frame = rules ? kRuledFrame : kNoFrame;
          RowEnd planned_end(frame);
          const RowPlan plan = plan_row(cells, planned_reference, planned_end);
          std::string planned(plan.length, '\0');
          write_row(plan, planned.data());

          int written_reference = reference;
          RowEnd written_end(frame);
          std::vector<char> out(600, '?');
          PlainRow row;
          const bool written =
              PlainRowWriter(cell_rules, shift_jis(), unescaped_cells())
                  .write(line, separator, written_reference, written_end, out,
                         row);
          // A row of too many cells is left to the plan, for its mark.
          ASSERT_EQ(written, !plan.shape.too_many);
          if (!written) continue;
          EXPECT_EQ(std::string(out.data(), row.length), planned);
          EXPECT_EQ(written_reference, planned_reference);
          // separators counts the line's own cells, not the padding: "a" in a table of three
          // columns gives 0, though its row has three cells.
          EXPECT_EQ(row.separators, static_cast<int>(cells.size()) - 1);
          EXPECT_EQ(row.last.front, cells.back().front);
          EXPECT_EQ(row.last.rest, cells.back().rest);
          EXPECT_EQ(row.bytes.special, line_bytes(line).special);
        }
      }
    }
  }
}

TEST(PlainRowTest, LeavesOtherLinesAndRowsThatDoNotFit) {
  struct Case {
    const char* name;
    std::string_view line;
    char separator;
    std::size_t room;
  };
  // In the Shift-JIS case the second byte, 0x5C, is a backslash when read alone, but here it is
  // half of a character. The last case needs 30 bytes, 7 for the cells and 23 for the row end, so
  // with room for 24 the cells fit and the end does not.
  const Case cases[] = {
      {"a quote", "a \"b\"", ' ', 600},
      {"a tab", "a\tb", ' ', 600},
      {"a Shift-JIS character", "\x95\x5C a", ' ', 600},
      {"a control byte", "a\x1B", ',', 600},
      {"a quoted value", "a,\"b\"", ',', 600},
      {"no room for the cells", "- - -", ' ', 17},
      {"no room for the row end", "a b", ' ', 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reference = 0;
    RowEnd end(kRuledFrame);
    std::vector<char> out(c.room);
    PlainRow row;
    EXPECT_FALSE(PlainRowWriter(kTypedRules, shift_jis(), unescaped_cells())
                     .write(c.line, c.separator, reference, end, out, row));
  }
  // With room to spare the last of them fits.
  int reference = 0;
  RowEnd end(kRuledFrame);
  std::vector<char> out(60);
  PlainRow row;
  ASSERT_TRUE(PlainRowWriter(kTypedRules, shift_jis(), unescaped_cells())
                  .write("a b", ' ', reference, end, out, row));
  EXPECT_EQ(std::string(out.data(), row.length),
            " a & b \\\\ \\hline % \\cline{1-2}");
}

// Where no byte below 0x80 is part of another character, a plain line may
// hold UTF-8 and quoted cells, and its cells may be escaped: every line of
// a few pieces that it writes, it writes as the cells cut the whole way and
// escaped make it, by every syntax and set of rules; the lines it leaves
// are those that hold what it cannot be sure of.
TEST(PlainRowTest, AUtf8LineIsWrittenAsItsCellsCutTheWholeWayMakeIt) {
  // The pieces of several bytes are an accented letter, the ideographic space and a kana. The last
  // piece is a lead byte alone: no piece starts with a continuation byte, so it stays broken
  // whatever follows it.
  const std::vector<std::string> pieces = {"a",
                                           " ",
                                           "\"",
                                           "-",
                                           "5",
                                           "~",
                                           "&",
                                           "\xC3\xA9",
                                           "\xE3\x80\x80",
                                           "\xE3\x81\x82",
                                           "\t",
                                           ".",
                                           "\xC3"};
  struct Syntax {
    char separator;
    const CellSyntax& syntax;
  };
  const Syntax syntaxes[] = {{' ', blank_separated()},
                             {',', csv_separated(',')},
                             {';', csv_separated(';')}};
  int written_lines = 0;
  int left_lines = 0;
  for (const Syntax& by : syntaxes) {
    for (const CellEscaping* escaping :
         {&unescaped_cells(), &escaped_cells()}) {
      const CellRules& cell_rules = by.syntax.rules(*escaping);
      std::vector<std::string> lines = {""};
      std::vector<std::string> shorter = {""};
      std::vector<std::string> all_pieces = pieces;
      all_pieces.emplace_back(1, by.separator);
      // With the separator there are 14 pieces, so up to four of them make 1 + 14 + 196 + 2744 +
      // 38416 = 41371 lines for each syntax and escaping. For the blank syntax some lines come
      // twice, as the blank is already among the pieces.
      for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& line : shorter) {
          for (const std::string& piece : all_pieces) {
            longer.push_back(line + piece);
          }
        }
        lines.insert(lines.end(), longer.begin(), longer.end());
        // shorter must hold just the lines of the last length, so that the next round adds one
        // piece to each. The move comes after lines has taken its copies.
        shorter = std::move(longer);
      }
      for (const std::string& line : lines) {
        SCOPED_TRACE(std::string(1, by.separator) + " [" + line + "]");
        RowCells cut;
        by.syntax.split(line, utf8(), cell_rules, cut);
        // The span below may refer to cells kept in cut or in escaped, so both live until the row
        // has been compared.
        RowCells escaped;
        const std::span<const Cell> written_cells =
            escaping->apply(cut.cells(), utf8(), escaped);
        // Each line is planned as the first row of a table, so neither padding nor the mark for
        // too many cells comes into this comparison.
        int planned_reference = 0;
        RowEnd planned_end(kNoFrame);
        const RowPlan plan =
            plan_row(written_cells, planned_reference, planned_end);
        std::string planned(plan.length, '\0');
        write_row(plan, planned.data());

        // The plain cells, where the line is plain, are the same.
        std::vector<Cell> plain(most_cells(line.size()));
        plain.resize(
            split_plain(line, by.separator, cell_rules, utf8(), plain.data()));
        // split_plain gives no cells for a line that is not plain. For the others the sizes are
        // asserted first, because the loop indexes both lists.
        if (!plain.empty()) {
          ASSERT_EQ(plain.size(), cut.cells().size());
          for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(plain[i].front, cut.cells()[i].front) << i;
            EXPECT_EQ(plain[i].rest, cut.cells()[i].rest) << i;
          }
        }

        int written_reference = 0;
        RowEnd written_end(kNoFrame);
        std::vector<char> out(600, '?');
        PlainRow row;
        if (!PlainRowWriter(cell_rules, utf8(), *escaping)
                 .write(line, by.separator, written_reference, written_end, out,
                        row)) {
          ++left_lines;
          continue;
        }
        ++written_lines;
        // A line written the plain way is a plain line.
        EXPECT_FALSE(plain.empty());
        ASSERT_EQ(std::string(out.data(), row.length), planned);
        EXPECT_EQ(row.separators, static_cast<int>(cut.cells().size()) - 1);
        // The writer reports the last cell as it was cut, before escaping, so it is compared with
        // cut and not with written_cells. The two parts are joined because the border between
        // front and rest may lie elsewhere.
        const Cell last = cut.cells().back();
        EXPECT_EQ(std::string(row.last.front) + std::string(row.last.rest),
                  std::string(last.front) + std::string(last.rest));
        EXPECT_EQ(row.bytes.special, line_bytes(line).special);
        EXPECT_EQ(row.bytes.high, line_bytes(line).high);
      }
    }
  }
  // Both kinds are many: the test sees the writer at work, and its limits.
  EXPECT_GT(written_lines, 10000);
  EXPECT_GT(left_lines, 10000);
}

}  // namespace
}  // namespace kolmaker::convert
