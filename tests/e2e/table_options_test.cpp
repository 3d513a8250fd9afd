// The options for tables from elsewhere (/csv, /escape, /align: and
// /booktabs), run on the built program without a terminal, each document
// compared byte for byte with what a user's LaTeX is to get.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/expected_document.h"
#include "support/expected_notices.h"
#include "support/expected_report.h"
#include "support/locale_rows.h"
#include "support/private_locales.h"
#include "support/run_binary.h"
#include "support/sjis.h"
#include "support/temp_folder.h"
#include "support/usage_message.h"

namespace kolmaker {
namespace {

using testing::console_separators;
using testing::document;
using testing::error_stream_notice;
using testing::expect_report;
using testing::expect_told_as_usage;
using testing::finish_kolmaker;
using testing::in_codeset;
using testing::kJapaneseNotices;
using testing::kUsageStatus;
using testing::Language;
using testing::locale_rows;
using testing::LocaleRow;
using testing::locales_to_make;
using testing::notice_text;
using testing::notice_texts_in;
using testing::NoticeTexts;
using testing::PrivateLocales;
using testing::run_kolmaker;
using testing::RunResult;
using testing::sjis;
using testing::start_kolmaker;
using testing::StartOptions;
using testing::TempFolder;
using testing::utf8_document;

// Runs the program on the table, the file t.txt named after the options,
// in a folder of its own; environment: locale settings and the like.
RunResult convert(const std::vector<std::string>& options,
                  const std::string& table,
                  const std::vector<std::string>& environment = {}) {
  // The folder object lives until the return value is built, so the program has ended and its
  // output is collected before the folder goes away. Each call gets a new folder, so no run can
  // see a file left by another.
  TempFolder folder;
  folder.write("t.txt", table);
  StartOptions start;
  start.directory = folder.path();
  start.environment = environment;
  // The caller's list is const, so a copy takes the file's name. The name goes last, behind the
  // options, which is why a Case lists options only.
  std::vector<std::string> arguments = options;
  arguments.push_back("t.txt");
  // The empty string is the program's standard input here: the table comes from the file alone.
  return finish_kolmaker(start_kolmaker(arguments, "", start));
}

// The same with the table on standard input and no file named.
RunResult convert_input(const std::vector<std::string>& options,
                        const std::string& table) {
  // No t.txt is written and no name is added to the options, so the only place the table can come
  // from is standard input. Its bytes go in unchanged, and line ends are the caller's business.
  TempFolder folder;
  StartOptions start;
  start.directory = folder.path();
  return finish_kolmaker(start_kolmaker(options, table, start));
}

// The text with each line feed made the CR LF of the default mode.
std::string crlf(const std::string& text) {
  // The text must hold bare line feeds. "a\nb" grows from three bytes to "a\r\nb" with four, but a
  // text that already has CR LF would come out with CR CR LF.
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The lines joined, each ended by the line end.
std::string joined(const std::vector<std::string>& lines,
                   const std::string& line_end) {
  // The last line gets its line end too. A line here is a line of the file and not always a row of
  // the table: a quoted cell may run over two elements, and then the line end falls inside the
  // cell.
  std::string out;
  for (const std::string& line : lines) out += line + line_end;
  return out;
}

// The document in the mode, from the rows with a line feed after each:
// under /utf8 as they are, by default in Shift-JIS with CR LF.
std::string document_in(bool utf8, const std::string& columns,
                        const std::string& rows) {
  // Only the rows pass through crlf, because document() is handed rows whose line ends are already
  // those of the default mode. The Shift-JIS conversion then covers the whole document, so callers
  // write their rows in UTF-8 with bare line feeds for both modes.
  return utf8 ? utf8_document(columns, rows)
              : sjis(document(columns, crlf(rows)));
}

// The document with the rules of the booktabs package, whose header names
// it in the mode's way; body: the lines between the column line and the
// end of the tabular, a line feed after each.
std::string booktabs_document(bool utf8, const std::string& columns,
                              const std::string& body) {
  // Under /utf8 the package takes a header line of its own; in the default mode it is an option
  // inside \documentstyle, so that header is one line shorter.
  const std::string header =
      utf8 ? "% \\documentclass{article}\n% \\usepackage{booktabs}\n"
           : "% \\documentstyle[booktabs]{article}\n";
  // The column line gets its line feed here, but the body does not: \end{tabular} follows it
  // directly, so a body without a final line feed would run into that line.
  const std::string text = "% Output by kolumnmaker <2 Mar 1995>\n" + header +
                           "% \\begin{document}\n\\begin{center}\n" + columns +
                           "\n" + body +
                           "\\end{tabular}\n\\end{center}\n% \\end{document}\n";
  // The text is built with bare line feeds throughout and changed once at the end. This differs
  // from document_in, where only the rows are converted, so a body with CR LF in it would get a
  // second CR.
  return utf8 ? text : sjis(crlf(text));
}

std::string filled_notice(const std::string& lines) {
  return error_stream_notice(
      notice_text(kJapaneseNotices, kJapaneseNotices.filled, lines));
}

// Column lines of ruled tables with centered columns. The second \hline stands behind a %, so
// LaTeX reads it as a comment. None of them ends in a line feed, since the document functions take
// the column line without one.
constexpr char kTwoColumns[] = "\\begin{tabular}{|c|c|} \\hline % \\hline";
constexpr char kThreeColumns[] = "\\begin{tabular}{|c|c|c|} \\hline % \\hline";
constexpr char kFourColumns[] = "\\begin{tabular}{|c|c|c|c|} \\hline % \\hline";

// A run of the program and all it is to leave: the options before the
// file's name, the table's bytes, the document and standard error.
struct Case {
  // Shown by SCOPED_TRACE when a check fails, which is how a failure inside the shared loop is
  // traced back to its case.
  const char* name;
  std::vector<std::string> options;
  // Written to the file as it stands. Japanese text therefore has to be wrapped in sjis() for the
  // default mode, and the line ends have to be spelled out.
  std::string table;
  // The complete standard output in the bytes of the mode, header and footer included, and not
  // just the rows.
  std::string document;
  // A case that leaves this out demands an empty standard error; a notice nobody listed makes it
  // fail.
  std::string errors = "";
};

// Serves successful runs only, since it demands status 0; failures are checked with expect_report
// or expect_told_as_usage. The checks are EXPECT and not ASSERT, so one wrong case does not hide
// the ones after it.
void expect_runs(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = convert(c.options, c.table);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.document);
    EXPECT_EQ(result.errors, c.errors);
  }
}

// --- /csv ---

// A table as a spreadsheet exports it: a quoted cell with a comma, one with
// "" for a quote, an empty field, a quoted cell over two lines, a negative
// number, blanks around fields and a quoted negative number.
const std::vector<std::string> kShiftJisExport = {
    "Name,City,Amount,Note", "Taro,\"Sendai, Miyagi\",-12.5,\"say \"\"hi\"\"\"",
    "Hanako,,3,\"two",       "lines\"",
    "花子, 東京 ,\"-5\",表", "Jiro, \"a b\" ,0,",
};
// Six file lines make five rows, because the cell "two" runs on into the next line and the break
// becomes one blank. The empty City leaves two blanks between the & signs, the comma that ends
// Jiro's line gives an empty fourth cell and no filler, and -12.5 gets the math minus whether or
// not it is quoted, as "-5" does.
const char* const kShiftJisExportRows =
    " Name & City & Amount & Note \\\\ \\hline % \\cline{1-4}\n"
    " Taro & Sendai, Miyagi & $-$12.5 & say \"hi\" \\\\ \\hline % "
    "\\cline{1-4}\n"
    " Hanako &  & 3 & two lines \\\\ \\hline % \\cline{1-4}\n"
    " 花子 & 東京 & $-$5 & 表 \\\\ \\hline % \\cline{1-4}\n"
    " Jiro & a b & 0 &  \\\\ \\hline % \\cline{1-4}\n";
// The same in UTF-8, with the letters of other languages.
const std::vector<std::string> kUtf8Export = {
    "Name,City,Amount,Note",
    "René,\"São Paulo, SP\",-12.5,\"say \"\"olá\"\"\"",
    "Zoë,,3,\"two",
    "lines\"",
    "Jürgen, Zürich ,\"-5\",表",
    "Straße, \"a b\" ,0,",
};
// The same shape of table as the Shift-JIS one, row for row, but with letters such as é, ü and ß
// that Shift-JIS has no code for. That is why the two modes cannot share one export.
const char* const kUtf8ExportRows =
    " Name & City & Amount & Note \\\\ \\hline % \\cline{1-4}\n"
    " René & São Paulo, SP & $-$12.5 & say \"olá\" \\\\ \\hline % "
    "\\cline{1-4}\n"
    " Zoë &  & 3 & two lines \\\\ \\hline % \\cline{1-4}\n"
    " Jürgen & Zürich & $-$5 & 表 \\\\ \\hline % \\cline{1-4}\n"
    " Straße & a b & 0 &  \\\\ \\hline % \\cline{1-4}\n";

// Runs each of the four option lists with each of the three line ends, twelve runs in all. The
// expected document depends on the mode alone: whatever line end comes in, the output has the one
// that belongs to the mode.
TEST(TableOptionsTest, ASpreadsheetExportWithEveryKindOfLineEnd) {
  struct Mode {
    const char* name;
    std::vector<std::string> options;
    // Picks the export, its encoding and the expected rows together, so it has to agree with
    // whether the options hold /utf8.
    bool utf8;
  };
  const std::vector<Mode> modes = {
      {"the default mode", {"/csv"}, false},
      {"the default mode, the separator named", {"/csv:,"}, false},
      {"/utf8", {"/utf8", "/csv"}, true},
      {"/utf8 after /csv", {"/csv", "/utf8"}, true},
  };
  struct LineEnd {
    const char* name;
    std::string bytes;
  };
  // The line end also falls inside the quoted cell of Hanako's row. CR LF is two bytes there and
  // still has to become a single blank, just as LF and CR alone do.
  const std::vector<LineEnd> line_ends = {
      {"CR LF", "\r\n"}, {"LF", "\n"}, {"CR alone", "\r"}};
  for (const Mode& mode : modes) {
    for (const LineEnd& end : line_ends) {
      SCOPED_TRACE(std::string(mode.name) + ", " + end.name);
      // The lines are joined first and converted to Shift-JIS afterwards, because the literals in
      // this source are UTF-8.
      const std::string table = mode.utf8
                                    ? joined(kUtf8Export, end.bytes)
                                    : sjis(joined(kShiftJisExport, end.bytes));
      const RunResult result = convert(mode.options, table);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.output,
                document_in(mode.utf8, kFourColumns,
                            mode.utf8 ? kUtf8ExportRows : kShiftJisExportRows));
      EXPECT_EQ(result.errors, "");
    }
  }
}

// Under /utf8 standard input is the table as a named file is; in the
// default mode it is still typed with the line editor, up to an empty line,
// and comes back before the document.
TEST(TableOptionsTest, ASpreadsheetExportOnStandardInput) {
  // The input mixes CR LF, a bare LF within a quoted cell and a bare LF at the end. The cell
  // "e\nf" has to come out as "e f" here too, so a line read from standard input is not taken for
  // a whole row.
  const RunResult filter =
      convert_input({"/utf8", "/csv"}, "a,\"b, c\"\r\nd,\"e\nf\"\n");
  EXPECT_EQ(filter.status, 0);
  EXPECT_EQ(filter.output,
            utf8_document(kTwoColumns,
                          " a & b, c \\\\ \\hline % \\cline{1-2}\n"
                          " d & e f \\\\ \\hline % \\cline{1-2}\n"));
  EXPECT_EQ(filter.errors, "");

  // The last \r\n is the empty line that ends the typing; without it the input would stop with no
  // sign that the table is complete.
  const std::string typed = "a,\"b, c\"\r\nd,-1\r\n\r\n";
  const RunResult classic = convert_input({"/csv"}, typed);
  EXPECT_EQ(classic.status, 0);
  // The order matters: first the typed text, then the separators of the console, then the
  // document. The document is built with document() directly, so its rows carry CR LF written out
  // instead of going through document_in.
  EXPECT_EQ(classic.output,
            typed + console_separators() +
                document(kTwoColumns,
                         " a & b, c \\\\ \\hline % \\cline{1-2}\r\n"
                         " d & $-$1 \\\\ \\hline % \\cline{1-2}\r\n"));
  EXPECT_EQ(classic.errors, "");
}

TEST(TableOptionsTest, TheSeparatorsAndTheRulesOfTheCells) {
  // Fixes the mode to the default one, so the cases below can write their expected rows in UTF-8
  // with bare line feeds while their tables use CR LF.
  const auto rows = [](const std::string& columns, const std::string& text) {
    return document_in(false, columns, text);
  };
  const std::vector<Case> cases = {
      {"/csv:; parts at semicolons, and a comma is text",
       {"/csv:;"},
       "a;\"b;c\";1,5\r\nd;;-2\r\n",
       rows(kThreeColumns,
            " a & b;c & 1,5 \\\\ \\hline % \\cline{1-3}\n"
            " d &  & $-$2 \\\\ \\hline % \\cline{1-3}\n")},
      {"/csv:| parts at bars, but not at the second byte of ポ",
       {"/csv:|"},
       sjis("ポ|a|\"x|y\"\r\n"),
       rows(kThreeColumns, " ポ & a & x|y \\\\ \\hline % \\cline{1-3}\n")},
      {"/csv:tab parts at tabs, and blanks and commas are text",
       {"/csv:tab"},
       "a b\t\"c\td\"\t-1,5\r\n",
       rows(kThreeColumns,
            " a b & c\td & $-$1,5 \\\\ \\hline % \\cline{1-3}\n")},
      {"/CSV:TAB in capitals",
       {"/CSV:TAB"},
       "a b\tc\r\n",
       rows(kTwoColumns, " a b & c \\\\ \\hline % \\cline{1-2}\n")},
      {"/csv makes a tab a blank first",
       {"/Csv"},
       "a\tb,\tc\r\n",
       rows(kTwoColumns, " a b & c \\\\ \\hline % \\cline{1-2}\n")},
      {"the last /csv counts",
       {"/csv:;", "/csv"},
       "a;b,c\r\n",
       rows(kTwoColumns, " a;b & c \\\\ \\hline % \\cline{1-2}\n")},
      {"/csv:; against /noline",
       {"/csv:;/noline"},
       "a;b\r\n",
       rows("\\begin{tabular}{cc}", " a & b \n")},
      {"no line is a comment: a first value may start with %",
       {"/csv"},
       "% note,x\r\n %a,b\r\n",
       rows(kTwoColumns,
            " % note & x \\\\ \\hline % \\cline{1-2}\n"
            " %a & b \\\\ \\hline % \\cline{1-2}\n")},
      {"a % at the start of a quoted cell's next line is no comment",
       {"/csv"},
       "a,\"b\r\n% c\"\r\n",
       rows(kTwoColumns, " a & b % c \\\\ \\hline % \\cline{1-2}\n")},
      {"a quoted cell over three lines",
       {"/csv"},
       "\"a\r\nb\nc\",d\r\n",
       rows(kTwoColumns, " a b c & d \\\\ \\hline % \\cline{1-2}\n")},
      {"text after the closing quote joins the cell",
       {"/csv"},
       "\"ab\"cd,e\r\n",
       rows(kTwoColumns, " abcd & e \\\\ \\hline % \\cline{1-2}\n")},
      {"a quoted cell of blanks keeps them, blanks around it go",
       {"/csv"},
       "  \"  \"  ,x\r\n",
       rows(kTwoColumns, "    & x \\\\ \\hline % \\cline{1-2}\n")},
      {"a leading ~ is data, and a leading - too unless a number follows",
       {"/csv"},
       "~,-x,x~\r\n\"~\",\"-x\",\"\"\r\n-3,\"-0,37\",--help\r\n",
       rows(kThreeColumns,
            " ~ & -x & x~ \\\\ \\hline % \\cline{1-3}\n"
            " ~ & -x &  \\\\ \\hline % \\cline{1-3}\n"
            " $-$3 & $-$0,37 & --help \\\\ \\hline % \\cline{1-3}\n")},
      {"short rows are filled and long ones are comments",
       {"/csv"},
       "a,b,c\r\nd\r\ne,f,g,h\r\n",
       rows(kThreeColumns,
            " a & b & c \\\\ \\hline % \\cline{1-3}\n"
            " d & ??? & ??? \\\\ \\hline % \\cline{1-3}\n"
            "% <<< Too many columns >>> %  e & f & g & h \\\\ \\hline % "
            "\\cline{1-3}\n")},
      {"without rules",
       {"/csv", "/noline"},
       "a,b\r\nc,\"d,e\"\r\n",
       rows("\\begin{tabular}{cc}", " a & b \\\\\n c & d,e \n")},
      // What stands after the open quote is the cell up to the end of its
      // line, and the lines after it are rows again.
      {"a quote still open at the end",
       {"/csv"},
       "a,b\r\nx,\"c,d\r\ne,f\r\n",
       rows(kTwoColumns,
            " a & b \\\\ \\hline % \\cline{1-2}\n"
            " x & c,d \\\\ \\hline % \\cline{1-2}\n"
            " e & f \\\\ \\hline % \\cline{1-2}\n")},
  };
  // No case above sets errors, so even the runs with a short row, a long row or an open quote have
  // to leave standard error empty in the default mode.
  expect_runs(cases);
}

// The line has to bring its own line end. A count of zero gives an empty string.
std::string repeated(int count, const std::string& line) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

// The row table and the text store hold as many rows of a CSV file as of
// the same cells parted by blanks.
TEST(TableOptionsTest, TheLimitsOfTheTableUnderCsv) {
  // One row more than the table can hold. The message says that an array subscript is out of
  // range: the rows run out here, not the space for text, as each row is a single letter.
  expect_report(convert({"/csv", "/noline"}, repeated(2002, "a\r\n")), 9,
                "配列の添字が許される範囲にありません(ERR=9)");
  // 2001 rows is the most that fits. The last row of a table without rules has no \\, so the
  // expected text is 2000 rows with it and one without.
  const RunResult most = convert({"/csv", "/noline"}, repeated(2001, "a\r\n"));
  EXPECT_EQ(most.status, 0);
  EXPECT_EQ(most.output, document("\\begin{tabular}{c}",
                                  repeated(2000, " a \\\\\r\n") + " a \r\n"));
  // The message says that the space for text is too small. 2001 rows are still within the row
  // limit shown above, so with two cells in each row it is the text store that gives out first,
  // and the number is 14 and not 9.
  expect_report(convert({"/csv"}, repeated(2001, "a,b\r\n")), 14,
                "文字領域が足りません(ERR=14)");
  // Together with the run before, this brackets the limit of the text store between 1500 and 2001
  // such rows; it does not pin it to one row.
  const RunResult fits = convert({"/csv"}, repeated(1500, "a,b\r\n"));
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.output,
            document(kTwoColumns,
                     repeated(1500, " a & b \\\\ \\hline % \\cline{1-2}\r\n")));
}

// The notice of a quote still open names the line where it opened, on
// standard error under /utf8, in the user's language.
TEST(TableOptionsTest, AQuoteStillOpenIsClosedAtTheEndOfItsLine) {
  const std::string table = "a,b\nx,\"c,d\ne,f\n";
  const std::string rows =
      " a & b \\\\ \\hline % \\cline{1-2}\n"
      " x & c,d \\\\ \\hline % \\cline{1-2}\n"
      " e & f \\\\ \\hline % \\cline{1-2}\n";
  // The rows are picked by name from a shared list, and the same selection goes to locales_to_make
  // and to the loop, so that the locales made and the locales checked stay in step.
  const std::vector<LocaleRow> checked =
      locale_rows({"C.UTF-8", "en_US.UTF-8", "C"});
  // Has to outlive the loop below: the lambda holds it by reference and asks it for the
  // environment of each run.
  PrivateLocales locales(locales_to_make(checked));
  testing::for_each_locale_made(locales, checked, [&](const LocaleRow& locale) {
    const NoticeTexts& texts = notice_texts_in(locale.language);
    const RunResult filter =
        convert({"/utf8", "/csv"}, table, locales.environment(locale.settings));
    EXPECT_EQ(filter.status, 0);
    // The same in every locale; the user's language changes the notice and never the document.
    EXPECT_EQ(filter.output, utf8_document(kTwoColumns, rows));
    // "2" is the number of the input line where the quote opened, counted from 1 with the heading
    // row included.
    EXPECT_EQ(filter.errors, error_stream_notice(notice_text(
                                 texts, texts.unclosed_quote, "2")));
    // Without a terminal the default mode shows no notice at all.
    const RunResult classic =
        convert({"/csv"}, table, locales.environment(locale.settings));
    EXPECT_EQ(classic.status, 0);
    // The table has bare line feeds, yet the default mode writes CR LF; document_in adds them to
    // the rows that the /utf8 check uses as they are.
    EXPECT_EQ(classic.output, document_in(false, kTwoColumns, rows));
    EXPECT_EQ(classic.errors, "");
  });
}

// --- Tables from elsewhere, each value arriving whole ---

std::string specials_notice(const std::string& lines) {
  // One notice covers the whole table and lists its lines, as in "2, 3". Like filled_notice it is
  // in Japanese and fits runs without an environment of their own.
  return error_stream_notice(notice_text(
      kJapaneseNotices, kJapaneseNotices.unescaped_specials, lines));
}

// The tables users meet in spreadsheet exports and the output of other
// programs, each as a user typed it, with the whole document and the
// notices they are to get.
TEST(TableOptionsTest, WhatOtherProgramsWriteArrivesWhole) {
  // A column line without rules has no bars and no \hline; the case with /booktabs uses it.
  constexpr char kTwoPlain[] = "\\begin{tabular}{cc}";
  const std::vector<Case> cases = {
      {"a first value that starts with %",
       {"/utf8", "/csv", "/escape"},
       "%GC,length\n45.2,1000\n",
       utf8_document(kTwoColumns,
                     " \\%GC & length \\\\ \\hline % \\cline{1-2}\n"
                     " 45.2 & 1000 \\\\ \\hline % \\cline{1-2}\n")},
      {"a tilde before text",
       {"/utf8", "/csv", "/escape"},
       "q,v\nduration,~5 s\n",
       utf8_document(
           kTwoColumns,
           " q & v \\\\ \\hline % \\cline{1-2}\n"
           " duration & \\textasciitilde{}5 s \\\\ \\hline % \\cline{1-2}\n")},
      {"empty fields beyond the last column",
       {"/utf8", "/csv"},
       "a,b,c\n4,5,6,\n7,,,, ,\n",
       utf8_document(kThreeColumns,
                     " a & b & c \\\\ \\hline % \\cline{1-3}\n"
                     " 4 & 5 & 6 \\\\ \\hline % \\cline{1-3}\n"
                     " 7 &  &  \\\\ \\hline % \\cline{1-3}\n")},
      {"a value beyond the last column makes a row of too many cells",
       {"/utf8", "/csv"},
       "a,b\n4,5,,6\n",
       utf8_document(kTwoColumns,
                     " a & b \\\\ \\hline % \\cline{1-2}\n"
                     "% <<< Too many columns >>> %  4 & 5 &  & 6 \\\\ "
                     "\\hline % \\cline{1-2}\n"),
       error_stream_notice(notice_text(kJapaneseNotices,
                                       kJapaneseNotices.too_many_cells, "2"))},
      {"a negative number quoted or not, with a decimal comma",
       {"/utf8", "/csv:;"},
       "\"x\";\"-0,37\"\nx;-0,37\n\"-\";-x\n",
       utf8_document(kTwoColumns,
                     " x & $-$0,37 \\\\ \\hline % \\cline{1-2}\n"
                     " x & $-$0,37 \\\\ \\hline % \\cline{1-2}\n"
                     " - & -x \\\\ \\hline % \\cline{1-2}\n")},
      {"a listing of files",
       {"/utf8", "/escape", "/noline"},
       "-rw-r--r-- 1 kim 1234 t.csv\n-rw------- 1 kim -5 x\n",
       utf8_document("\\begin{tabular}{ccccc}",
                     " -rw-r-{}-r-{}- & 1 & kim & 1234 & t.csv \\\\\n"
                     " -rw-{}-{}-{}-{}-{}-{}- & 1 & kim & $-$5 & x \n")},
      {"dashes and backquotes",
       {"/utf8", "/escape", "/noline"},
       "a--b x---y `a`\n",
       utf8_document("\\begin{tabular}{ccc}",
                     " a-{}-b & x-{}-{}-y & "
                     "\\textasciigrave{}a\\textasciigrave{} \n")},
      {"an underscore, a caret and a dollar that stop LaTeX",
       {"/utf8", "/booktabs"},
       "id val\nrun_1 5\nx^2 $3\n$x_1$ \\_\\$\n",
       booktabs_document(true, kTwoPlain,
                         "\\toprule\n id & val \\\\\n\\midrule\n"
                         " run_1 & 5 \\\\\n x^2 & $3 \\\\\n"
                         " $x_1$ & \\_\\$ \\\\\n\\bottomrule\n"),
       specials_notice("2, 3")},
      {"numbers of every spelling are set right",
       {"/utf8", "/align:auto", "/noline"},
       "v\n1.2e-5\n+5\n1,234.5\n12%\nNaN\n\xE2\x88\x92"
       "3\n",
       utf8_document("\\begin{tabular}{r}",
                     " v \\\\\n 1.2e-5 \\\\\n +5 \\\\\n 1,234.5 \\\\\n"
                     " 12% \\\\\n NaN \\\\\n \xE2\x88\x92"
                     "3 \n"),
       specials_notice("5")},
      {"lines of blanks among values",
       {"/utf8", "/csv"},
       "a,b\n\n  \n1,2\n\n",
       utf8_document(kTwoColumns,
                     " a & b \\\\ \\hline % \\cline{1-2}\n"
                     " 1 & 2 \\\\ \\hline % \\cline{1-2}\n"),
       error_stream_notice(notice_text(
           kJapaneseNotices, kJapaneseNotices.empty_lines, "2, 3, 5"))},
  };
  // In the listing of files the dash before rw stays as typed, since no number follows, while -5
  // in the same table becomes $-$5. Each further dash in a run gets {} before it, so "--" is not
  // joined into one longer dash by the fonts.
  expect_runs(cases);
}

// --- /escape ---

TEST(TableOptionsTest, EscapedCellsPrintAsTyped) {
  struct Cell {
    const char* name;
    // Becomes the second cell of a one-row table. A cell with blanks in it has to be quoted here,
    // or it would be parted into several.
    std::string typed;
    // The LaTeX expected for the cell, in UTF-8 for both modes. The blanks on either side of it
    // belong to the row and are added in the loop.
    std::string written;
    // Whether the cell is read the same way under /utf8, where a Shift-JIS
    // character is bytes of its own.
    bool in_both_modes = true;
  };
  const std::vector<Cell> cells = {
      {"a backslash", "\\", "\\textbackslash{}"},
      {"an opening brace", "{", "\\{"},
      {"a closing brace", "}", "\\}"},
      {"a percent sign", "50%", "50\\%"},
      {"an ampersand", "R&D", "R\\&D"},
      {"a hash", "#1", "\\#1"},
      {"an underscore", "a_b", "a\\_b"},
      {"a dollar", "$5", "\\$5"},
      {"a caret", "^", "\\^{}"},
      {"a tilde after a letter", "a~", "a\\textasciitilde{}"},
      {"a tilde before text", "~5", "\\textasciitilde{}5"},
      {"a backquote", "`a`", "\\textasciigrave{}a\\textasciigrave{}"},
      {"a double quote", "5\"", "5\\texttt{\\char34}"},
      {"dashes", "a--b---c", "a-{}-b-{}-{}-c"},
      {"quotes the fonts would join", "''x,,", "'{}'x,{},"},
      {"inverted marks", "!`?`", "!\\textasciigrave{}?\\textasciigrave{}"},
      {"a less-than sign", "<", "\\textless{}"},
      {"a greater-than sign", ">", "\\textgreater{}"},
      {"a bar", "|", "\\textbar{}"},
      {"specials alone, all of them", "\\{}%&#_$^~<>|",
       "\\textbackslash{}\\{\\}\\%\\&\\#\\_\\$\\^{}\\textasciitilde{}"
       "\\textless{}\\textgreater{}\\textbar{}"},
      {"a line break typed", "a\\\\b", "a\\textbackslash{}\\textbackslash{}b"},
      {"a command typed", "\\textbf{x}", "\\textbackslash{}textbf\\{x\\}"},
      {"a quoted cell with blanks", "\"a & b\"", "a \\& b"},
      {"a minus before a number is the math minus", "-5", "$-$5"},
      {"and before a number of any spelling", "-1,234.5e-3%",
       "$-$1,234.5e-3\\%"},
      {"any other leading minus is typed", "-$5", "-\\$5"},
      {"an option typed", "--help", "-{}-help"},
      {"a lone minus is typed", "-", "-"},
      {"a lone tilde is still the empty cell", "~", " "},
      {"a quoted tilde is typed", "\"~\"", "\\textasciitilde{}"},
      {"a quoted minus is typed", "\"-5\"", "-5"},
      {"Shift-JIS characters whose second byte is a backslash", "表ソ能",
       "表ソ能", false},
      {"a backslash after 表", "表\\", "表\\textbackslash{}", false},
      {"a backslash before 表", "\\表", "\\textbackslash{}表", false},
      {"specials after ソ and 能", "ソ_能%", "ソ\\_能\\%", false},
      // The second bytes of these are { ^ } ~ and |.
      {"Shift-JIS characters whose second byte is another special",
       "ボタマミポ", "ボタマミポ", false},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.name);
    // The x takes the first column, so the cell under test is never at the start of its line, and
    // the expected row is the same frame around each written cell.
    const std::string table = "x " + cell.typed + "\r\n";
    const std::string rows =
        " x & " + cell.written + " \\\\ \\hline % \\cline{1-2}\n";
    const RunResult classic = convert({"/escape"}, sjis(table));
    EXPECT_EQ(classic.status, 0);
    EXPECT_EQ(classic.output, document_in(false, kTwoColumns, rows));
    EXPECT_EQ(classic.errors, "");
    // The cells left out are those whose point is a second byte that looks like a special
    // character. In UTF-8 no byte of these characters is in the ASCII range, so there would be
    // nothing to mistake.
    if (!cell.in_both_modes) continue;
    // No notice of unescaped specials either.
    const RunResult filter = convert({"/utf8", "/escape"}, table);
    // The table still has its CR LF here, and the output has to have bare line feeds all the same.
    EXPECT_EQ(filter.status, 0);
    EXPECT_EQ(filter.output, utf8_document(kTwoColumns, rows));
    EXPECT_EQ(filter.errors, "");
  }
}

// The options in any order, any letter case, with blanks or without, give
// the same document; given twice, one counts.
TEST(TableOptionsTest, EscapeAmongTheOtherOptionsInAnyOrder) {
  const std::string table = "R&D 50% -5\n~x a_b\n";
  const std::string utf8_rules = utf8_document(
      kThreeColumns,
      " R\\&D & 50\\% & $-$5 \\\\ \\hline % \\cline{1-3}\n"
      " \\textasciitilde{}x & a\\_b & ??? \\\\ \\hline % \\cline{1-3}\n");
  const std::string utf8_no_rules =
      utf8_document("\\begin{tabular}{ccc}",
                    " R\\&D & 50\\% & $-$5 \\\\\n"
                    " \\textasciitilde{}x & a\\_b & ??? \n");
  // Built with document() and CR LF written out. The text is plain ASCII, so it needs no pass
  // through sjis().
  const std::string classic_rules = document(
      kThreeColumns,
      " R\\&D & 50\\% & $-$5 \\\\ \\hline % \\cline{1-3}\r\n"
      " \\textasciitilde{}x & a\\_b & ??? \\\\ \\hline % \\cline{1-3}\r\n");
  struct Order {
    std::vector<std::string> options;
    std::string document;
    // Chooses the line end of the table and whether a notice is expected, so it has to agree with
    // the options of the row.
    bool utf8;
  };
  // A single string such as "/utf8/escape/noline" is one argument to the program and has to count
  // as three options. The rows without /noline keep the rules, and those without /utf8 expect the
  // document of the default mode.
  const std::vector<Order> orders = {
      {{"/escape", "/noline", "/utf8"}, utf8_no_rules, true},
      {{"/utf8", "/escape", "/noline"}, utf8_no_rules, true},
      {{"/noline", "/utf8", "/escape"}, utf8_no_rules, true},
      {{"/utf8/escape/noline"}, utf8_no_rules, true},
      {{"/noline/escape/utf8"}, utf8_no_rules, true},
      {{"/escape/utf8", "/noline"}, utf8_no_rules, true},
      {{"/ESCAPE", "/Utf8", "/NoLine"}, utf8_no_rules, true},
      {{"/utf8/escape"}, utf8_rules, true},
      {{"/escape", "/utf8"}, utf8_rules, true},
      {{"/Escape/UTF8"}, utf8_rules, true},
      {{"/escape", "/escape", "/utf8"}, utf8_rules, true},
      {{"/escape"}, classic_rules, false},
      {{"/ESCAPE"}, classic_rules, false},
  };
  for (const Order& order : orders) {
    std::string name;
    // The rows have no name of their own, so the options themselves tell which one failed.
    for (const std::string& option : order.options) name += option + " ";
    SCOPED_TRACE(name);
    const RunResult result =
        convert(order.options, order.utf8 ? table : crlf(table));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, order.document);
    EXPECT_EQ(result.errors, order.utf8 ? filled_notice("2") : "");
  }
}

// Without /escape the specials are the user's LaTeX, as ever, and the
// notice that tells of them names the option that would print them.
TEST(TableOptionsTest, TheNoticeOfSpecialsNamesEscape) {
  const std::vector<LocaleRow> checked = locale_rows({"C.UTF-8", "C"});
  PrivateLocales locales(locales_to_make(checked));
  testing::for_each_locale_made(locales, checked, [&](const LocaleRow& locale) {
    const NoticeTexts& texts = notice_texts_in(locale.language);
    const RunResult plain =
        convert({"/utf8"}, "R&D 50%\n", locales.environment(locale.settings));
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.output, utf8_document(kTwoColumns,
                                          " R&D & 50% \\\\ \\hline % "
                                          "\\cline{1-2}\n"));
    EXPECT_EQ(plain.errors, error_stream_notice(notice_text(
                                texts, texts.unescaped_specials, "1")));
    // The check above compares with the shared texts, so it would still pass if those texts and
    // the program both lost the hint. This one demands the option's name itself, in each language
    // tested.
    EXPECT_NE(plain.errors.find("/escape"), std::string::npos) << plain.errors;
  });
}

// --- /align: ---

TEST(TableOptionsTest, ColumnsAlignedByTheLettersGiven) {
  // Nearly all cases share this table, so that the column line is the one thing that differs
  // between them. Hanako's missing Score shows that a filler has no influence on the letters.
  const std::string table = "Name Age Score\r\nTaro 20 3.5\r\nHanako -3\r\n";
  const std::string rule_rows =
      " Name & Age & Score \\\\ \\hline % \\cline{1-3}\n"
      " Taro & 20 & 3.5 \\\\ \\hline % \\cline{1-3}\n"
      " Hanako & $-$3 & ??? \\\\ \\hline % \\cline{1-3}\n";
  const std::string plain_rows =
      " Name & Age & Score \\\\\n"
      " Taro & 20 & 3.5 \\\\\n"
      " Hanako & $-$3 & ??? \n";
  // Takes the letters with their bars, as in "|l|r|r|".
  const auto with_rules = [&](const std::string& letters) {
    return document_in(false,
                       "\\begin{tabular}{" + letters + "} \\hline % \\hline",
                       rule_rows);
  };
  // Takes the bare letters, as in "lrr", since a table without rules has no bars in its column
  // line.
  const auto without_rules = [&](const std::string& letters) {
    return document_in(false, "\\begin{tabular}{" + letters + "}", plain_rows);
  };
  // With three columns, "lr" gives l, r and then r again, while the fourth letter of "lrcl" is
  // dropped without complaint. When /align comes twice the later value replaces the earlier one
  // whole: "lll" leaves no trace in the result of "rcl". In the ragged table the heading has one
  // cell and the table three columns, so the second letter of "rl" serves columns two and three.
  const std::vector<Case> cases = {
      {"/align:lrr", {"/align:lrr"}, table, with_rules("|l|r|r|")},
      {"/align:lrr without rules",
       {"/align:lrr", "/noline"},
       table,
       without_rules("lrr")},
      {"/noline against /align:lrr",
       {"/noline/align:lrr"},
       table,
       without_rules("lrr")},
      {"/align:lrr against /noline",
       {"/align:lrr/noline"},
       table,
       without_rules("lrr")},
      {"fewer letters than columns: the last repeats",
       {"/align:lr"},
       table,
       with_rules("|l|r|r|")},
      {"one letter for all", {"/align:r"}, table, with_rules("|r|r|r|")},
      {"more letters than columns",
       {"/align:lrcl"},
       table,
       with_rules("|l|r|c|")},
      {"in capitals", {"/ALIGN:LrC"}, table, with_rules("|l|r|c|")},
      {"the last /align counts",
       {"/align:lll", "/align:rcl"},
       table,
       with_rules("|r|c|l|")},
      {"/align:lrr under /utf8",
       {"/utf8", "/align:lrr"},
       "Name Age Score\nTaro 20 3.5\nHanako -3\n",
       utf8_document("\\begin{tabular}{|l|r|r|} \\hline % \\hline", rule_rows),
       filled_notice("3")},
      // A heading of one cell, a short row and a long one: only the column
      // line changes, each row's \cline is as it was.
      {"a ragged table",
       {"/align:rl"},
       "Heading\r\na b c\r\nd e\r\nf g h i\r\nj\r\n",
       document_in(false, "\\begin{tabular}{|r|l|l|} \\hline % \\hline",
                   " Heading \\\\ \\hline % \\cline{1-1}\n"
                   " a & b & c \\\\ \\hline % \\cline{1-3}\n"
                   " d & e & ??? \\\\ \\hline % \\cline{1-3}\n"
                   "% <<< Too many columns >>> %  f & g & h & i \\\\ "
                   "\\hline % \\cline{1-3}\n"
                   " j & ??? & ??? \\\\ \\hline % \\cline{1-3}\n")},
  };
  expect_runs(cases);
}

// A column is set right when the rows below the first hold at least one number in it and nothing
// that is neither a number nor empty. Fillers, empty cells and rows that became comments have no
// say. A column with no evidence at all, such as Spare, stays at the left.
TEST(TableOptionsTest, ColumnsAlignedByTheirCells) {
  const auto with_rules = [](const std::string& letters,
                             const std::string& rows) {
    return document_in(
        false, "\\begin{tabular}{" + letters + "} \\hline % \\hline", rows);
  };
  // One cell that is no number is enough for l: column a of the wrong forms has 1 and then 1,23,4.
  // The leading minus depends on the input. Parted by blanks and without /escape it becomes $-$
  // whatever follows, so --3 gives $-$-3 and a lone - gives $-$. Under /csv a number has to
  // follow, so --3 stays as typed. The alignment is l for --3 either way.
  const std::vector<Case> cases = {
      // Price: whole numbers and decimals; Change: signs and a decimal
      // comma; Note: a word among numbers; Qty: numbers, empty cells and a
      // filler; Spare: nothing but empty cells and fillers. The long row's
      // x in Change does not count, nor does the heading row.
      {"signs, decimals, words, empty cells and fillers",
       {"/align:auto"},
       "Item Price Change Note Qty Spare\r\n"
       "apple 120 -3 12 ~ ~\r\n"
       "pear 3.14 -0,5 abc 5\r\n"
       "plum .5 -12 7\r\n"
       "fig 1 x 3 4 5 6\r\n"
       "kiwi 2 -1 \"\" \"\" \"\"\r\n",
       with_rules(
           "|l|r|r|l|r|l|",
           " Item & Price & Change & Note & Qty & Spare \\\\ \\hline % "
           "\\cline{1-6}\n"
           " apple & 120 & $-$3 & 12 &   &   \\\\ \\hline % \\cline{1-6}\n"
           " pear & 3.14 & $-$0,5 & abc & 5 & ??? \\\\ \\hline % "
           "\\cline{1-6}\n"
           " plum & .5 & $-$12 & 7 & ??? & ??? \\\\ \\hline % "
           "\\cline{1-6}\n"
           "% <<< Too many columns >>> %  fig & 1 & x & 3 & 4 & 5 & 6 \\\\ "
           "\\hline % \\cline{1-6}\n"
           " kiwi & 2 & $-$1 &  &  &  \\\\ \\hline % \\cline{1-6}\n")},
      {"numbers as programs and spreadsheets write them",
       {"/align:auto"},
       "a b c d e f g\r\n1 2 3 4 5 6 7\r\n"
       "+5 1.2e-5 1,234.5 12% NaN 1.234,5 -Inf\r\n",
       with_rules("|r|r|r|r|r|r|r|",
                  " a & b & c & d & e & f & g \\\\ \\hline % \\cline{1-7}\n"
                  " 1 & 2 & 3 & 4 & 5 & 6 & 7 \\\\ \\hline % \\cline{1-7}\n"
                  " +5 & 1.2e-5 & 1,234.5 & 12% & NaN & 1.234,5 & $-$Inf \\\\ "
                  "\\hline % \\cline{1-7}\n")},
      {"forms that are no number",
       {"/align:auto"},
       "a b c d e f g\r\n1 2 3 4 5 6 7\r\n1,23,4 1.2.3 1e 12a 12%% 0x1F 8\r\n",
       with_rules("|l|l|l|l|l|l|r|",
                  " a & b & c & d & e & f & g \\\\ \\hline % \\cline{1-7}\n"
                  " 1 & 2 & 3 & 4 & 5 & 6 & 7 \\\\ \\hline % \\cline{1-7}\n"
                  " 1,23,4 & 1.2.3 & 1e & 12a & 12%% & 0x1F & 8 \\\\ "
                  "\\hline % \\cline{1-7}\n")},
      // A lone minus often marks a missing value in a column of numbers.
      {"a minus without digits counts for nothing",
       {"/align:auto"},
       "a b c\r\n1 2 x\r\n- 3 -\r\n",
       with_rules("|r|r|l|",
                  " a & b & c \\\\ \\hline % \\cline{1-3}\n"
                  " 1 & 2 & x \\\\ \\hline % \\cline{1-3}\n"
                  " $-$ & 3 & $-$ \\\\ \\hline % \\cline{1-3}\n")},
      // The leading minus becomes the math minus; a second one after it
      // leaves no number, whatever the first became.
      {"a minus after the leading one is no number",
       {"/align:auto"},
       "a b c d\r\n--3 -3 3 -3\r\n--3 3 -3 --3\r\n",
       with_rules("|l|r|r|l|",
                  " a & b & c & d \\\\ \\hline % \\cline{1-4}\n"
                  " $-$-3 & $-$3 & 3 & $-$3 \\\\ \\hline % \\cline{1-4}\n"
                  " $-$-3 & 3 & $-$3 & $-$-3 \\\\ \\hline % "
                  "\\cline{1-4}\n")},
      {"a minus after the leading one under /utf8",
       {"/utf8", "/align:auto"},
       "a b\n--3 -3\n",
       utf8_document("\\begin{tabular}{|l|r|} \\hline % \\hline",
                     " a & b \\\\ \\hline % \\cline{1-2}\n"
                     " $-$-3 & $-$3 \\\\ \\hline % \\cline{1-2}\n")},
      {"a minus after the leading one of a CSV file",
       {"/csv", "/align:auto"},
       "a,b\r\n--3,-3\r\n",
       with_rules("|l|r|",
                  " a & b \\\\ \\hline % \\cline{1-2}\n"
                  " --3 & $-$3 \\\\ \\hline % \\cline{1-2}\n")},
      {"the first row does not count",
       {"/align:auto"},
       "1 Name\r\nx 2\r\ny -3\r\n",
       with_rules("|l|r|",
                  " 1 & Name \\\\ \\hline % \\cline{1-2}\n"
                  " x & 2 \\\\ \\hline % \\cline{1-2}\n"
                  " y & $-$3 \\\\ \\hline % \\cline{1-2}\n")},
      {"a table of one row has no number below it",
       {"/align:auto"},
       "1 2\r\n",
       with_rules("|l|l|", " 1 & 2 \\\\ \\hline % \\cline{1-2}\n")},
      {"quoted numbers of a CSV file count",
       {"/csv", "/ALIGN:AUTO"},
       "Name,Value,Text\r\nA,\"-5\",\"-5 m\"\r\nB,\"1,5\",\r\nC,,7\r\n",
       with_rules("|l|r|l|",
                  " Name & Value & Text \\\\ \\hline % \\cline{1-3}\n"
                  " A & $-$5 & -5 m \\\\ \\hline % \\cline{1-3}\n"
                  " B & 1,5 &  \\\\ \\hline % \\cline{1-3}\n"
                  " C &  & 7 \\\\ \\hline % \\cline{1-3}\n")},
      {"without rules",
       {"/align:auto", "/noline"},
       "Name Age\r\nTaro 20\r\n",
       document_in(false, "\\begin{tabular}{lr}",
                   " Name & Age \\\\\n Taro & 20 \n")},
      {"after letters given",
       {"/align:lll", "/align:auto"},
       "a b\r\nc 1\r\n",
       with_rules("|l|r|",
                  " a & b \\\\ \\hline % \\cline{1-2}\n"
                  " c & 1 \\\\ \\hline % \\cline{1-2}\n")},
  };
  // Quotes do not make a number text in a CSV file: "-5" gets the math minus there and counts for
  // r, while "-5 m" is text and makes its column l although a 7 stands below it.
  expect_runs(cases);
}

// --- /booktabs ---

TEST(TableOptionsTest, TheRulesOfBooktabs) {
  // Two columns and three rows, the smallest table here that shows all three rules with more than
  // one row below the middle one.
  const std::string sample = "Name Age\r\nTaro 20\r\nHanako -3\r\n";
  // Unlike a table with /noline alone, the last row keeps its \\, because LaTeX accepts a rule
  // such as \bottomrule only after a row has ended.
  const std::string sample_body =
      "\\toprule\n"
      " Name & Age \\\\\n"
      "\\midrule\n"
      " Taro & 20 \\\\\n"
      " Hanako & $-$3 \\\\\n"
      "\\bottomrule\n";
  const std::vector<Case> cases = {
      {"the sample",
       {"/booktabs"},
       sample,
       booktabs_document(false, "\\begin{tabular}{cc}", sample_body)},
      {"in any letter case",
       {"/BookTabs"},
       sample,
       booktabs_document(false, "\\begin{tabular}{cc}", sample_body)},
      {"under /utf8",
       {"/utf8", "/booktabs"},
       "Name Age\nRené 20\nHanako -3\n",
       booktabs_document(true, "\\begin{tabular}{cc}",
                         "\\toprule\n"
                         " Name & Age \\\\\n"
                         "\\midrule\n"
                         " René & 20 \\\\\n"
                         " Hanako & $-$3 \\\\\n"
                         "\\bottomrule\n")},
      {"/utf8 against /booktabs",
       {"/booktabs/utf8"},
       "Name Age\nTaro 20\nHanako -3\n",
       booktabs_document(true, "\\begin{tabular}{cc}", sample_body)},
      {"without the rule under the first row",
       {"/booktabs", "/noline"},
       sample,
       booktabs_document(false, "\\begin{tabular}{cc}",
                         "\\toprule\n"
                         " Name & Age \\\\\n"
                         " Taro & 20 \\\\\n"
                         " Hanako & $-$3 \\\\\n"
                         "\\bottomrule\n")},
      {"/noline first, /utf8 too",
       {"/noline/booktabs/utf8"},
       "Name Age\nTaro 20\n",
       booktabs_document(true, "\\begin{tabular}{cc}",
                         "\\toprule\n"
                         " Name & Age \\\\\n"
                         " Taro & 20 \\\\\n"
                         "\\bottomrule\n")},
      {"a table of one row",
       {"/booktabs"},
       "Name Age\r\n",
       booktabs_document(false, "\\begin{tabular}{cc}",
                         "\\toprule\n Name & Age \\\\\n\\bottomrule\n")},
      {"a table of one row without rules",
       {"/noline", "/booktabs"},
       "Name Age\r\n",
       booktabs_document(false, "\\begin{tabular}{cc}",
                         "\\toprule\n Name & Age \\\\\n\\bottomrule\n")},
      {"with the letters given",
       {"/booktabs", "/align:lr"},
       sample,
       booktabs_document(false, "\\begin{tabular}{lr}", sample_body)},
      {"with the letters chosen by the cells",
       {"/align:auto/booktabs"},
       sample,
       booktabs_document(false, "\\begin{tabular}{lr}", sample_body)},
      // A short row keeps its fillers, a long one is a comment that keeps
      // its row end, as the last row does.
      {"a ragged table",
       {"/booktabs"},
       "Name Age\r\nTaro\r\n1 2 3\r\nJiro 5\r\n4 5 6\r\n",
       booktabs_document(false, "\\begin{tabular}{cc}",
                         "\\toprule\n"
                         " Name & Age \\\\\n"
                         "\\midrule\n"
                         " Taro & ??? \\\\\n"
                         "% <<< Too many columns >>> %  1 & 2 & 3 \\\\\n"
                         " Jiro & 5 \\\\\n"
                         "% <<< Too many columns >>> %  4 & 5 & 6 \\\\\n"
                         "\\bottomrule\n")},
      {"Japanese cells",
       {"/booktabs"},
       sjis("名前 点数\r\n表 -3\r\n"),
       booktabs_document(false, "\\begin{tabular}{cc}",
                         "\\toprule\n"
                         " 名前 & 点数 \\\\\n"
                         "\\midrule\n"
                         " 表 & $-$3 \\\\\n"
                         "\\bottomrule\n")},
      {"a CSV file",
       {"/csv", "/booktabs"},
       "Name,City\r\nTaro,\"Sendai, Miyagi\"\r\n",
       booktabs_document(false, "\\begin{tabular}{cc}",
                         "\\toprule\n"
                         " Name & City \\\\\n"
                         "\\midrule\n"
                         " Taro & Sendai, Miyagi \\\\\n"
                         "\\bottomrule\n")},
  };
  expect_runs(cases);
}

// --- What is no option, and bad values ---

// Whether the root folder holds an entry that a name starting with the
// prefix would find, letter case aside.
bool root_holds(const std::string& prefix) {
  // With an error code given, a root folder that cannot be opened yields an empty walk instead of
  // an exception, and the answer is then false.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/", ignored)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) {
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which bytes of 80 hex and above are where char is signed. Only the entry's name is
      // lowered, so the prefix has to be in small letters already.
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

// An option is ended by a blank, another option or the end: what goes on
// with other letters, or with a name, is a name in the root folder.
TEST(TableOptionsTest, NamesThatOnlyStartLikeAnOption) {
  // The one line tells which option took effect: /escape leaves one cell and writes R\&D,x, /csv
  // parts it into R&D and x, and /booktabs puts rules around an unchanged R&D,x.
  const std::string table = "R&D,x\r\n";
  const std::string one_cell = "\\begin{tabular}{|c|} \\hline % \\hline";
  struct Row {
    std::vector<std::string> arguments;
    // The document, or the failure's number and message when empty.
    std::string document;
    // Read only when the document is empty; the rows that succeed leave it and the message at
    // their defaults.
    int number = 0;
    const char* message = "";
  };
  // "The file was not found": for a name such as /escapes.txt, which lies directly in the root
  // folder.
  const char* const not_found = "ファイルが見つかりません(ERR=53)";
  // "The path was not found": for a name such as /escape/t.txt, where the folder itself is
  // missing.
  const char* const no_path = "パス名が見つかりません(ERR=76)";
  const std::vector<Row> rows = {
      {{"/escape", "t.txt"},
       document(one_cell, " R\\&D,x \\\\ \\hline % \\cline{1-1}\r\n")},
      {{"/escapes.txt"}, "", 53, not_found},
      {{"/escape/t.txt"}, "", 76, no_path},
      {{"/csv", "t.txt"},
       document(kTwoColumns, " R&D & x \\\\ \\hline % \\cline{1-2}\r\n")},
      {{"/csvdata.txt"}, "", 53, not_found},
      {{"/csv/t.txt"}, "", 76, no_path},
      {{"/booktabs", "t.txt"},
       booktabs_document(false, "\\begin{tabular}{c}",
                         "\\toprule\n R&D,x \\\\\n\\bottomrule\n")},
      {{"/booktabsx"}, "", 53, not_found},
      {{"/booktabs/t.txt"}, "", 76, no_path},
  };
  // One folder serves all rows, and t.txt is in it even for those that are to fail, so their
  // report comes from the name given and not from a missing table.
  TempFolder folder;
  folder.write("t.txt", table);
  for (const Row& row : rows) {
    const std::string& first = row.arguments.front();
    SCOPED_TRACE(first);
    // The prefix is the part between the first slash and the next. For "/escape/t.txt" the second
    // slash is at 7, so substr(1, 6) gives "escape". "/escapes.txt" has no second slash; find
    // returns npos, the length is then cut to what is there, and the prefix is "escapes.txt".
    if (row.document.empty() &&
        root_holds(first.substr(1, first.find('/', 1) - 1))) {
      // Skipping ends the whole test and not just this row, so the rows after it do not run on
      // such a machine.
      GTEST_SKIP() << "the root folder holds a name that " << first
                   << " could find";
    }
    // convert() is of no use here, because it would add t.txt to every argument list, and some
    // rows are to run without it.
    const RunResult result =
        run_kolmaker(row.arguments, "", nullptr, folder.path());
    if (row.document.empty()) {
      expect_report(result, row.number, row.message);
    } else {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.output, row.document);
    }
    // Holds for the failures too: the reports with a number do not go to standard error, unlike
    // the messages about bad values in the next test.
    EXPECT_EQ(result.errors, "");
  }
}

// Which option had the bad value; with the language it picks the sentence in bad_value.
enum class Bad { separator, alignment };

// What the program says of a bad value, in UTF-8, as it writes it on
// standard error: its name first, a line feed after it.
std::string bad_value(Language language, Bad bad, const std::string& typed) {
  // German is dealt with first for both options. Below it a choice between English and the rest
  // remains, so any language that is neither German nor English gets the Japanese sentence.
  if (language == Language::german) {
    return bad == Bad::separator
               ? "kolmaker: Das Trennzeichen von /csv ist eines von , ; | "
                 "tab: " +
                     typed + "\n"
               : "kolmaker: Der Wert von /align sind die Buchstaben l, c und r "
                 "oder auto: " +
                     typed + "\n";
  }
  // The text after the last colon is what the user typed, unchanged: /CSV:AB is repeated in
  // capitals and not in the form the program compares.
  if (bad == Bad::separator) {
    return language == Language::english
               ? "kolmaker: The separator of /csv is one of , ; | tab: " +
                     typed + "\n"
               : "kolmaker: /csv の区切りは , ; | tab のどれかです: " + typed +
                     "\n";
  }
  return language == Language::english
             ? "kolmaker: The value of /align is the letters l, c and r, or "
               "auto: " +
                   typed + "\n"
             : "kolmaker: /align の値は l, c, r を並べたものか auto です: " +
                   typed + "\n";
}

// Each bad value is tried in each locale that could be made. The language decides the sentence,
// and the option decides which of the two sentences it is.
TEST(TableOptionsTest, ABadValueIsToldOnStandardErrorWithTheUsageStatus) {
  const std::vector<LocaleRow> checked =
      locale_rows({"C", "en_US.UTF-8", "LANGUAGE=en before a Japanese locale",
                   "de_DE.UTF-8", "C.UTF-8", "ja_JP.SJIS"});
  struct WordRow {
    std::vector<std::string> arguments;
    Bad bad;
    // The option as the message names it: as typed.
    std::string typed;
  };
  // Another option ends the value, so "/align:lxz/noline" is reported as /align:lxz. /t.txt is no
  // option and therefore stays part of the value, which makes "/align:lr/t.txt" bad as a whole
  // although lr alone would do. A good beginning is not enough either, as autos, tabs and ;; show,
  // and a missing value is as bad as a wrong one.
  const std::vector<WordRow> word_rows = {
      {{"/align:lxz", "t.txt"}, Bad::alignment, "/align:lxz"},
      {{"/align:", "t.txt"}, Bad::alignment, "/align:"},
      {{"/align", "t.txt"}, Bad::alignment, "/align"},
      {{"/align"}, Bad::alignment, "/align"},
      {{"/Align:LXZ", "t.txt"}, Bad::alignment, "/Align:LXZ"},
      {{"/align:autos", "t.txt"}, Bad::alignment, "/align:autos"},
      {{"/align:lxz/noline", "t.txt"}, Bad::alignment, "/align:lxz"},
      {{"/align:lr/t.txt"}, Bad::alignment, "/align:lr/t.txt"},
      {{"/noline", "/csv", "/align:q", "t.txt"}, Bad::alignment, "/align:q"},
      {{"/csv:ab", "t.txt"}, Bad::separator, "/csv:ab"},
      {{"/csv:", "t.txt"}, Bad::separator, "/csv:"},
      {{"/CSV:AB", "t.txt"}, Bad::separator, "/CSV:AB"},
      {{"/csv:tabs", "t.txt"}, Bad::separator, "/csv:tabs"},
      {{"/csv:;;", "t.txt"}, Bad::separator, "/csv:;;"},
      {{"/csv:ab/noline", "t.txt"}, Bad::separator, "/csv:ab"},
      {{"/csv:;/t.txt"}, Bad::separator, "/csv:;/t.txt"},
  };
  // The table is there and well formed, so what the program complains of can only be the option.
  TempFolder folder;
  folder.write("t.txt", "a,b\r\n");
  // The lambda uses this object by reference for the environment of every run, so it has to stay
  // alive until the loop is done.
  PrivateLocales locales(locales_to_make(checked));
  testing::for_each_locale_made(locales, checked, [&](const LocaleRow& locale) {
    for (const WordRow& word : word_rows) {
      // The arguments joined with blanks name the row in a failure, on top of the locale that is
      // being checked.
      std::string name;
      for (const std::string& a : word.arguments) name += a + " ";
      SCOPED_TRACE(name);
      // bad_value gives UTF-8 in every locale, so the charmap goes along with it for a locale such
      // as ja_JP.SJIS, whose encoding is a different one.
      expect_told_as_usage(folder.path(), word.arguments,
                           locales.environment(locale.settings), locale.charmap,
                           bad_value(locale.language, word.bad, word.typed));
    }
  });
}

}  // namespace
}  // namespace kolmaker
