// Tables converted by the built program and typeset by real TeX, as a user
// would: the fragment \input into a document of one's own, or made into a
// whole document by removing the "% " of its commented lines. What TeX set is
// read back from the PDF (pdflatex) or the DVI (platex, and pdflatex's T1
// fonts), row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/expected_document.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/sjis.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::CommandResult;
using testing::find_on_path;
using testing::kUtf8DocumentHead;
using testing::kUtf8DocumentTail;
using testing::run_command;
using testing::run_kolmaker;
using testing::RunResult;
using testing::sjis;
using testing::TempFolder;

// The path of a tool on PATH; empty where it is missing, and then the first
// tool missing is named in `missing` with the Debian package that has it,
// as the reason to skip.
std::string tool(const char* name, const char* package, std::string& missing) {
  std::string path = find_on_path(name);
  if (path.empty() && missing.empty()) {
    missing = std::string(name) + " is not on PATH (Debian: " + package + ")";
  }
  return path;
}

// Each row of a table as it reads on the page, cell by cell: UTF-8, "−"
// (U+2212) for the math minus, empty cells left out (they set nothing).
using Rows = std::vector<std::vector<std::string>>;

// The page number under the table, the last thing on every page.
const std::vector<std::string> kPageNumber = {"1"};

Rows with_page_number(Rows rows) {
  rows.push_back(kPageNumber);
  return rows;
}

// How the user makes a document of the fragment.
enum class Form { kInput, kWholeDocument };

std::string form_name(Form form) {
  return form == Form::kInput ? "Input" : "WholeDocument";
}

void PrintTo(Form form, std::ostream* os) { *os << form_name(form); }

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The fragment the program writes for the table, run in the folder on a
// file of it.
std::string converted(const TempFolder& folder,
                      const std::vector<std::string>& options,
                      const std::string& table) {
  folder.write("table.txt", table);
  std::vector<std::string> arguments = options;
  arguments.push_back("table.txt");
  const RunResult result = run_kolmaker(arguments, "", nullptr, folder.path());
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("\\end{tabular}\r\n"), std::string::npos)
      << result.output;
  return result.output;
}

// How the program writes a document in a mode: the end of its lines, the
// commented line that names the class of the whole document, and the one
// that loads a package the table needs, if there is one.
struct DocumentLines {
  std::string line_end;
  std::string class_line;
  std::string package_line = "";
};

// Shift-JIS with CR LF, the class named in the old style.
const DocumentLines kShiftJisDocument = {"\r\n", "% \\documentstyle{article}"};
// /utf8: LF alone, and a LaTeX2e class, which reads its UTF-8 input where
// the old style's compatibility mode drops the accented letters.
const DocumentLines kUtf8Document = {"\n", "% \\documentclass{article}"};

// The fragment with the "% " taken off the lines (three, or four with a
// package) that make it a document of its own.
std::string uncommented(const std::string& fragment,
                        const DocumentLines& mode) {
  std::vector<std::string> document_lines = {
      mode.class_line + mode.line_end, "% \\begin{document}" + mode.line_end,
      "% \\end{document}" + mode.line_end};
  if (!mode.package_line.empty()) {
    document_lines.push_back(mode.package_line + mode.line_end);
  }
  std::string out;
  int taken = 0;
  std::size_t start = 0;
  while (start < fragment.size()) {
    std::size_t end = fragment.find(mode.line_end, start);
    end =
        end == std::string::npos ? fragment.size() : end + mode.line_end.size();
    std::string line = fragment.substr(start, end - start);
    for (const std::string& d : document_lines) {
      if (line == d) {
        line.erase(0, 2);
        ++taken;
      }
    }
    out += line;
    start = end;
  }
  EXPECT_EQ(taken, static_cast<int>(document_lines.size()))
      << "the lines of a whole document are not there:\n"
      << fragment;
  return out;
}

// Writes the document TeX is to typeset, doc.tex, in the form asked for:
// the fragment \input after the preamble, or the fragment made whole.
void write_document(const TempFolder& folder, Form form,
                    const std::string& fragment, const std::string& preamble,
                    const DocumentLines& mode = kShiftJisDocument) {
  if (form == Form::kInput) {
    folder.write("table.tex", fragment);
    folder.write("doc.tex", preamble +
                                "\\begin{document}\n\\input{table}\n"
                                "\\end{document}\n");
  } else {
    folder.write("doc.tex", uncommented(fragment, mode));
  }
}

// TeX and its readers keep their caches and settings in the folder, never in
// the tester's home, and write files nowhere else.
std::vector<std::string> tex_environment(const TempFolder& folder) {
  return {"HOME=" + folder.make_folder("home"),
          "TEXMFVAR=" + folder.make_folder("texmf-var"),
          "TEXMFCONFIG=" + folder.make_folder("texmf-config"), "openout_any=p"};
}

// Typesets doc.tex in the folder with the engine and checks that TeX took it
// without an error.
void typeset(const std::string& engine, std::vector<std::string> arguments,
             const TempFolder& folder) {
  for (const char* a :
       {"-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape"}) {
    arguments.push_back(a);
  }
  arguments.push_back("-output-directory=" + folder.path());
  arguments.push_back("doc.tex");
  const CommandResult result =
      run_command(engine, arguments, folder.path(), tex_environment(folder));
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string log = read_file(folder.path() + "/doc.log");
  EXPECT_NE(log, "") << "no log: " << result.output;
  std::vector<std::string> errors;
  for (const std::string& line : lines_of(log)) {
    if (line.rfind("! ", 0) == 0) errors.push_back(line);
  }
  EXPECT_EQ(errors, std::vector<std::string>{}) << log;
}

// --- The PDF of pdflatex, read with pdftotext ---

std::string pdf_text(const std::string& pdftotext, const std::string& mode,
                     const TempFolder& folder) {
  const CommandResult result =
      run_command(pdftotext, {"-enc", "UTF-8", mode, "doc.pdf", "-"},
                  folder.path(), tex_environment(folder));
  EXPECT_EQ(result.status, 0) << result.output;
  return result.output;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \f\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \f\r") - first + 1);
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
    const std::size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// In text order (-raw) every row of the table is one line: its words, in
// the order TeX set them.
std::vector<std::vector<std::string>> words_by_line(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : lines_of(text)) {
    const std::string t = trimmed(line);
    if (!t.empty()) lines.push_back(words_of(t));
  }
  return lines;
}

std::vector<std::vector<std::string>> words_by_row(const Rows& rows) {
  std::vector<std::vector<std::string>> lines;
  for (const std::vector<std::string>& row : rows) {
    std::vector<std::string> words;
    for (const std::string& cell : row) {
      for (const std::string& w : words_of(cell)) words.push_back(w);
    }
    lines.push_back(words);
  }
  return lines;
}

// In layout order (-layout) the columns of a row stand at least two blanks
// apart, while the blank inside a cell comes out as one blank or none, so
// cells are told apart by the wide gaps and compared without their blanks.
Rows cells_by_line(const std::string& text) {
  Rows lines;
  for (const std::string& line : lines_of(text)) {
    const std::string t = trimmed(line);
    if (t.empty()) continue;
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (start < t.size()) {
      std::size_t end = t.find("  ", start);
      if (end == std::string::npos) end = t.size();
      cells.push_back(without_blanks(t.substr(start, end - start)));
      start = t.find_first_not_of(' ', end);
      if (start == std::string::npos) break;
    }
    lines.push_back(cells);
  }
  return lines;
}

Rows cells_without_blanks(const Rows& rows) {
  Rows out;
  for (const std::vector<std::string>& row : rows) {
    std::vector<std::string> cells;
    for (const std::string& cell : row) cells.push_back(without_blanks(cell));
    out.push_back(cells);
  }
  return out;
}

struct TableCase {
  std::string name;
  std::vector<std::string> options;
  std::string table;  // the bytes of the table file
  Rows rows;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

const std::string kSample =
    "% sample\r\nName Age \"Home town\"\r\nTaro 20 Sendai\r\nHanako -3\r\n";
const Rows kSampleRows = {{"Name", "Age", "Home town"},
                          {"Taro", "20", "Sendai"},
                          {"Hanako", "−3", "???"}};

const std::vector<TableCase> kTables = {
    {"Rules", {}, kSample, kSampleRows},
    // The last row goes without its row end.
    {"NoRules", {"/noline"}, kSample, kSampleRows},
    // A heading of one cell comes before the columns are fixed, so it is not
    // filled up; the row with too many cells is a comment and sets nothing.
    {"RaggedRules",
     {},
     "Heading\r\na b c\r\nd e\r\nf g h i\r\nj\r\n",
     {{"Heading"}, {"a", "b", "c"}, {"d", "e", "???"}, {"j", "???", "???"}}},
    // The commented row is the last one, cut before its row end.
    {"RaggedNoRulesEndingInTooManyColumns",
     {"/noline"},
     "a b c\r\nd e\r\nj\r\nf g h i\r\n",
     {{"a", "b", "c"}, {"d", "e", "???"}, {"j", "???", "???"}}},
    {"MathMinus",
     {},
     "-3 - x-y\r\n--2 -a ~-\r\n",
     {{"−3", "−", "x-y"}, {"−-2", "−a", "-"}}},
    {"EmptyCells",
     {},
     "a ~ c\r\n~ b ~\r\n~x y ~z\r\n",
     {{"a", "c"}, {"b"}, {"x", "y", "z"}}},
    {"SingleColumn",
     {},
     "one\r\ntwo\r\nthree\r\n",
     {{"one"}, {"two"}, {"three"}}},
    {"SingleColumnNoRules",
     {"/noline"},
     "one\r\ntwo\r\nthree\r\n",
     {{"one"}, {"two"}, {"three"}}},
    {"SingleRowNoRules",
     {"/noline"},
     "alpha beta gamma\r\n",
     {{"alpha", "beta", "gamma"}}},
    {"QuotedCells",
     {},
     "\"New York\" \"Los Angeles\" Tokyo\r\n\"\" x \"a b c\"\r\n",
     {{"New York", "Los Angeles", "Tokyo"}, {"x", "a b c"}}},
};

class PdfLatexTest
    : public ::testing::TestWithParam<std::tuple<TableCase, Form>> {};

TEST_P(PdfLatexTest, EveryCellArrivesInItsRow) {
  const auto& [table, form] = GetParam();
  std::string missing;
  const std::string pdflatex = tool("pdflatex", "texlive-latex-base", missing);
  const std::string pdftotext = tool("pdftotext", "poppler-utils", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  write_document(folder, form, converted(folder, table.options, table.table),
                 "\\documentclass{article}\n");
  typeset(pdflatex, {}, folder);
  if (HasFailure()) return;

  const Rows expected = with_page_number(table.rows);
  const auto words = words_by_line(pdf_text(pdftotext, "-raw", folder));
  EXPECT_EQ(words.size(), expected.size())
      << "lines on the page: the table's rows and the page number";
  EXPECT_EQ(words, words_by_row(expected)) << "the words of each row";
  EXPECT_EQ(cells_by_line(pdf_text(pdftotext, "-layout", folder)),
            cells_without_blanks(expected))
      << "the cells of each row";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PdfLatexTest,
    ::testing::Combine(::testing::ValuesIn(kTables),
                       ::testing::Values(Form::kInput, Form::kWholeDocument)),
    [](const ::testing::TestParamInfo<PdfLatexTest::ParamType>& row) {
      return std::get<0>(row.param).name + "_" +
             form_name(std::get<1>(row.param));
    });

// --- The DVI of platex, read with pdvitype ---

// One character set on the page: what it is, its baseline, and where it
// starts and ends along the line, in DVI units (scaled points).
struct SetCharacter {
  std::string glyph;
  long long v = 0;
  long long start = 0;
  long long end = 0;
};

// How a glyph is named here: a character of a Japanese (JFM) font by its JIS
// code, as pTeX numbers the characters it sets, "JIS 493D"; any other by its
// font and code, "cmr10 65".
std::string jis_glyph(int code) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", code);
  return std::string("JIS ") + hex;
}

// The JIS X 0208 code of a Shift-JIS double-byte character.
int jis_of(unsigned char lead, unsigned char trail) {
  const int row = lead >= 0xE0 ? lead - 0xC1 : lead - 0x81;
  int high = row * 2 + 0x21;
  int low = 0;
  if (trail >= 0x9F) {
    ++high;
    low = trail - 0x7E;
  } else {
    low = trail - (trail >= 0x80 ? 0x20 : 0x1F);
  }
  return high * 256 + low;
}

// The characters of the DVI in the order they are set, from pdvitype's
// listing of every command with the positions it leaves.
std::vector<SetCharacter> set_characters(const std::string& listing) {
  static const std::regex font_line(R"(^Font \d+: (\S+?)( \(JFM\))?---)");
  static const std::regex current_font(R"(current font is (\S+))");
  static const std::regex set_command(
      R"(^\d+: (?:setchar(\d+)|set[1-4] (\d+)).*h:=(-?\d+)[+-]\d+=(-?\d+))");
  static const std::regex v_move(R"(v:=-?\d+[+-]\d+=(-?\d+))");
  static const std::regex level(R"(^level \d+:\(h=(-?\d+),v=(-?\d+))");
  std::vector<std::string> japanese_fonts;
  std::string font;
  long long v = 0;
  std::vector<SetCharacter> characters;
  for (const std::string& line : lines_of(listing)) {
    std::smatch m;
    if (std::regex_search(line, m, font_line)) {
      if (m[2].matched) japanese_fonts.push_back(m[1]);
    } else if (std::regex_search(line, m, current_font)) {
      font = m[1];
    } else if (std::regex_search(line, m, set_command)) {
      const int code = std::stoi(m[1].matched ? m[1].str() : m[2].str());
      const bool japanese =
          std::find(japanese_fonts.begin(), japanese_fonts.end(), font) !=
          japanese_fonts.end();
      characters.push_back(
          {japanese ? jis_glyph(code) : font + " " + std::to_string(code), v,
           std::stoll(m[3]), std::stoll(m[4])});
    } else if (std::regex_search(line, m, level)) {
      v = std::stoll(m[2]);
    } else if (std::regex_search(line, m, v_move)) {
      v = std::stoll(m[1]);
    }
  }
  return characters;
}

using Cell = std::vector<std::string>;
using GlyphRows = std::vector<std::vector<Cell>>;

constexpr long long kPoint = 65536;

// Rows are the runs of characters on one baseline. Within a row the cells
// stand at least 12pt apart (the column separation on both sides), so a gap
// of more than 8pt starts a cell; a blank within a cell is a gap of a few
// points, shown as " "; characters of one word touch or stand a kern apart.
GlyphRows typeset_rows(const std::vector<SetCharacter>& characters) {
  GlyphRows rows;
  const SetCharacter* previous = nullptr;
  for (const SetCharacter& c : characters) {
    if (previous == nullptr || c.v != previous->v) {
      rows.push_back({Cell{}});
    } else {
      const long long gap = c.start - previous->end;
      if (gap > 8 * kPoint || gap < -8 * kPoint) {
        rows.back().push_back(Cell{});
      } else if (gap > kPoint * 3 / 2) {
        rows.back().back().push_back(" ");
      }
    }
    rows.back().back().push_back(c.glyph);
    previous = &c;
  }
  return rows;
}

// The rows set in doc.dvi, read with the DVI reader (dvitype, or pdvitype
// for pTeX's Japanese fonts).
GlyphRows dvi_rows(const std::string& reader, const TempFolder& folder) {
  const CommandResult listing =
      run_command(reader, {"-output-level=4", "doc.dvi"}, folder.path(),
                  tex_environment(folder));
  EXPECT_EQ(listing.status, 0) << listing.output;
  return typeset_rows(set_characters(listing.output));
}

// The glyph one character of a cell other than the math minus is set in, or
// " " for a blank between words.
using GlyphOf = std::string (*)(const std::string& character);

// In platex: Japanese characters by the JIS code of their Shift-JIS bytes,
// letters and digits from the roman font. A cell does not mix Japanese with
// letters, since TeX puts a little space between them.
std::string japanese_glyph(const std::string& character) {
  const std::string bytes = sjis(character);
  if (bytes == " ") return " ";
  if (bytes.size() == 1) return "cmr10 " + std::to_string(bytes[0]);
  return jis_glyph(jis_of(static_cast<unsigned char>(bytes[0]),
                          static_cast<unsigned char>(bytes[1])));
}

// With \usepackage[T1]{fontenc} every letter is one glyph of the T1 roman
// font, an accented one at the code T1 gives it.
const std::string kT1Roman = "ecrm1000";
const std::vector<std::pair<std::string, int>> kT1Letters = {
    {"é", 0xE9}, {"ü", 0xFC}, {"ã", 0xE3}, {"ß", 0xFF}};

std::string t1_glyph(const std::string& character) {
  if (character == " ") return " ";
  if (character.size() == 1) {
    return kT1Roman + " " + std::to_string(character[0]);
  }
  for (const auto& [letter, code] : kT1Letters) {
    if (letter == character) return kT1Roman + " " + std::to_string(code);
  }
  ADD_FAILURE() << "no T1 code for " << character;
  return character;
}

// The glyphs a cell is set in, character by character: the math minus from
// the symbol font, every other character as the engine's fonts set it.
Cell glyphs_of(const std::string& cell, GlyphOf glyph_of) {
  const std::string minus = "−";
  Cell glyphs;
  std::size_t i = 0;
  while (i < cell.size()) {
    if (cell.compare(i, minus.size(), minus) == 0) {
      glyphs.push_back("cmsy10 0");
      i += minus.size();
      continue;
    }
    const auto first = static_cast<unsigned char>(cell[i]);
    const std::size_t length =
        first < 0x80 ? 1 : (first >= 0xF0 ? 4 : (first >= 0xE0 ? 3 : 2));
    glyphs.push_back(glyph_of(cell.substr(i, length)));
    i += length;
  }
  return glyphs;
}

GlyphRows glyph_rows(const Rows& rows, GlyphOf glyph_of) {
  GlyphRows out;
  for (const std::vector<std::string>& row : rows) {
    std::vector<Cell> cells;
    for (const std::string& cell : row) {
      cells.push_back(glyphs_of(cell, glyph_of));
    }
    out.push_back(cells);
  }
  return out;
}

// Japanese cells, among them characters whose second byte is a backslash
// (表 ソ 能 予 十) or another byte TeX reads as a command character when
// it stands alone ({ of ボ, ^ of タ, } of マ, ~ of ミ).
const std::string kJapaneseTable =
    "表計算 ソフト 能力\r\n"
    "ミカン ボタン 予定表\r\n"
    "かな 漢字 ABC\r\n"
    "\"表 ソ\" 十 -1\r\n"
    "能 マ\r\n";
const Rows kJapaneseRows = {{"表計算", "ソフト", "能力"},
                            {"ミカン", "ボタン", "予定表"},
                            {"かな", "漢字", "ABC"},
                            {"表 ソ", "十", "−1"},
                            {"能", "マ", "???"}};

class JapaneseLatexTest
    : public ::testing::TestWithParam<std::tuple<bool, Form>> {};

TEST_P(JapaneseLatexTest, EveryCharacterArrivesIntact) {
  const auto& [rules, form] = GetParam();
  std::string missing;
  const std::string platex = tool("platex", "texlive-lang-japanese", missing);
  const std::string pdvitype = tool("pdvitype", "texlive-binaries", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  const std::vector<std::string> options =
      rules ? std::vector<std::string>{} : std::vector<std::string>{"/noline"};
  write_document(folder, form, converted(folder, options, sjis(kJapaneseTable)),
                 "\\documentclass{jarticle}\n");
  typeset(platex, {"-kanji=sjis"}, folder);
  if (HasFailure()) return;

  const GlyphRows set = dvi_rows(pdvitype, folder);
  const GlyphRows expected =
      glyph_rows(with_page_number(kJapaneseRows), japanese_glyph);
  EXPECT_EQ(set.size(), expected.size())
      << "baselines on the page: the table's rows and the page number";
  EXPECT_EQ(set, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, JapaneseLatexTest,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(Form::kInput, Form::kWholeDocument)),
    [](const ::testing::TestParamInfo<JapaneseLatexTest::ParamType>& row) {
      return std::string(std::get<0>(row.param) ? "Rules" : "NoRules") + "_" +
             form_name(std::get<1>(row.param));
    });

// --- UTF-8 tables, converted with /utf8 ---

// How a user hands the program a UTF-8 table: by its file's name, or on
// standard input as to a filter, with the line ends of a Unix editor or of
// a Windows one.
struct Utf8Run {
  std::string name;
  std::vector<std::string> options;
  bool from_standard_input = false;
  std::string line_end;
};

void PrintTo(const Utf8Run& run, std::ostream* os) { *os << run.name; }

const std::vector<Utf8Run> kUtf8Runs = {
    {"Rules", {"/utf8"}, false, "\n"},
    {"NoRulesCrLfFromStandardInput", {"/utf8", "/noline"}, true, "\r\n"},
};

// The table with each of its lines ended by the line end.
std::string with_line_ends(const std::string& table,
                           const std::string& line_end) {
  std::string out;
  for (const char c : table) {
    if (c == '\n') {
      out += line_end;
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Where the text stops being well-formed UTF-8 (a byte that begins no
// sequence, a sequence cut short, overlong or past U+10FFFF, a surrogate),
// or npos when it is UTF-8 throughout.
std::size_t first_bad_utf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    unsigned char low = 0x80;  // the bounds of the byte after the lead
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else if (lead >= 0x80) {
      return i;
    }
    if (i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
        return i;
      }
    }
    i += length;
  }
  return std::string::npos;
}

// The document the program writes with /utf8 for the table, checked for
// what every such document is: UTF-8 throughout, lines ended by a line
// feed alone, and the commented lines of a LaTeX2e document around it.
std::string converted_utf8(const TempFolder& folder, const Utf8Run& run,
                           const std::string& table) {
  const std::string bytes = with_line_ends(table, run.line_end);
  std::vector<std::string> arguments = run.options;
  std::string input;
  if (run.from_standard_input) {
    input = bytes;
  } else {
    folder.write("table.txt", bytes);
    arguments.push_back("table.txt");
  }
  const RunResult result =
      run_kolmaker(arguments, input, nullptr, folder.path());
  EXPECT_EQ(result.status, 0) << result.errors;
  // Notices of the short rows, and nothing else.
  EXPECT_TRUE(result.errors.empty() || result.errors.starts_with("kolmaker: "))
      << result.errors;
  const std::string& document = result.output;
  EXPECT_EQ(first_bad_utf8(document), std::string::npos) << "not UTF-8:\n"
                                                         << document;
  EXPECT_EQ(document.find('\r'), std::string::npos) << "a CR byte in:\n"
                                                    << document;
  const std::string head = kUtf8DocumentHead;
  const std::string tail = kUtf8DocumentTail;
  EXPECT_EQ(document.substr(0, head.size()), head);
  EXPECT_TRUE(document.ends_with(tail)) << document;
  return document;
}

// pdftotext gives a letter that TeX built of an accent over a letter, as
// the fonts of a document without fontenc have it, as the letter and a
// combining accent. These are the letters of the tables here in the
// composed form (NFC) they were typed in.
const std::vector<std::pair<std::string, std::string>> kComposedLetters = {
    {"e\u0301", "é"}, {"u\u0308", "ü"}, {"a\u0303", "ã"}};

std::string composed(std::string text) {
  for (const auto& [decomposed, letter] : kComposedLetters) {
    std::size_t at = 0;
    while ((at = text.find(decomposed, at)) != std::string::npos) {
      text.replace(at, decomposed.size(), letter);
      at += letter.size();
    }
  }
  return text;
}

// Accented letters of three languages, a quoted cell with a blank in it,
// minus signs and an empty cell.
const std::string kAccentedTable =
    "Name Stadt Zahl\n"
    "René Zürich -3\n"
    "Straße \"São Paulo\" -0.5\n"
    "Jürgen ~ -12\n";
const Rows kAccentedRows = {{"Name", "Stadt", "Zahl"},
                            {"René", "Zürich", "−3"},
                            {"Straße", "São Paulo", "−0.5"},
                            {"Jürgen", "−12"}};

// The fragment \input into an article with T1 fonts, where each accented
// letter is a glyph of its own. It is read from the DVI: without the T1
// fonts' outlines (cm-super), the PDF holds them as bitmaps, and pdftotext
// reads each of their glyphs by its T1 code as a Latin-1 one, ß as ÿ.
class Utf8T1ArticleTest : public ::testing::TestWithParam<Utf8Run> {};

TEST_P(Utf8T1ArticleTest, EveryLetterArrivesInItsCell) {
  std::string missing;
  const std::string pdflatex = tool("pdflatex", "texlive-latex-base", missing);
  const std::string dvitype = tool("dvitype", "texlive-binaries", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  write_document(
      folder, Form::kInput, converted_utf8(folder, GetParam(), kAccentedTable),
      "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n", kUtf8Document);
  typeset(pdflatex, {"-output-format=dvi"}, folder);
  if (HasFailure()) return;

  const GlyphRows set = dvi_rows(dvitype, folder);
  const GlyphRows expected =
      glyph_rows(with_page_number(kAccentedRows), t1_glyph);
  EXPECT_EQ(set.size(), expected.size())
      << "baselines on the page: the table's rows and the page number";
  EXPECT_EQ(set, expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, Utf8T1ArticleTest,
                         ::testing::ValuesIn(kUtf8Runs),
                         [](const ::testing::TestParamInfo<Utf8Run>& row) {
                           return row.param.name;
                         });

// The whole document the three commented lines make, with nothing added:
// its class reads the UTF-8 letters, the default fonts build them of an
// accent and a letter, and the PDF's text is read back with pdftotext.
class Utf8WholeDocumentTest : public ::testing::TestWithParam<Utf8Run> {};

TEST_P(Utf8WholeDocumentTest, EveryWordArrivesIntact) {
  std::string missing;
  const std::string pdflatex = tool("pdflatex", "texlive-latex-base", missing);
  const std::string pdftotext = tool("pdftotext", "poppler-utils", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  folder.write("doc.tex",
               uncommented(converted_utf8(folder, GetParam(), kAccentedTable),
                           kUtf8Document));
  typeset(pdflatex, {}, folder);
  if (HasFailure()) return;

  const Rows expected = with_page_number(kAccentedRows);
  const auto words =
      words_by_line(composed(pdf_text(pdftotext, "-raw", folder)));
  EXPECT_EQ(words.size(), expected.size())
      << "lines on the page: the table's rows and the page number";
  EXPECT_EQ(words, words_by_row(expected)) << "the words of each row";
  EXPECT_EQ(cells_by_line(composed(pdf_text(pdftotext, "-layout", folder))),
            cells_without_blanks(expected))
      << "the cells of each row";
}

INSTANTIATE_TEST_SUITE_P(Runs, Utf8WholeDocumentTest,
                         ::testing::ValuesIn(kUtf8Runs),
                         [](const ::testing::TestParamInfo<Utf8Run>& row) {
                           return row.param.name;
                         });

// The Japanese table in UTF-8, typeset by platex reading UTF-8, \input into
// a jarticle or as the whole document. 表, ソ and 能, whose second byte in
// Shift-JIS is a backslash, must arrive as the three UTF-8 bytes they are.
class Utf8JapaneseLatexTest
    : public ::testing::TestWithParam<std::tuple<Utf8Run, Form>> {};

TEST_P(Utf8JapaneseLatexTest, EveryCharacterArrivesIntact) {
  const auto& [run, form] = GetParam();
  std::string missing;
  const std::string platex = tool("platex", "texlive-lang-japanese", missing);
  const std::string pdvitype = tool("pdvitype", "texlive-binaries", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  write_document(folder, form, converted_utf8(folder, run, kJapaneseTable),
                 "\\documentclass{jarticle}\n", kUtf8Document);
  typeset(platex, {"-kanji=utf8"}, folder);
  if (HasFailure()) return;

  const GlyphRows set = dvi_rows(pdvitype, folder);
  const GlyphRows expected =
      glyph_rows(with_page_number(kJapaneseRows), japanese_glyph);
  EXPECT_EQ(set.size(), expected.size())
      << "baselines on the page: the table's rows and the page number";
  EXPECT_EQ(set, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Utf8JapaneseLatexTest,
    ::testing::Combine(::testing::ValuesIn(kUtf8Runs),
                       ::testing::Values(Form::kInput, Form::kWholeDocument)),
    [](const ::testing::TestParamInfo<Utf8JapaneseLatexTest::ParamType>& row) {
      return std::get<0>(row.param).name + "_" +
             form_name(std::get<1>(row.param));
    });

// --- The options for tables from elsewhere ---

// A table converted with options, and what it is to read as once typeset.
struct OptionTable {
  std::string name;
  std::vector<std::string> options;
  DocumentLines mode;
  std::string table;  // its lines ended by "\n", as the mode then ends them
  Rows rows;
};

void PrintTo(const OptionTable& t, std::ostream* os) { *os << t.name; }

// The fragment the program writes for the table with the options, the
// table's lines ended as the mode ends its own.
std::string converted_with(const TempFolder& folder, const OptionTable& t) {
  folder.write("table.txt", with_line_ends(t.table, t.mode.line_end));
  std::vector<std::string> arguments = t.options;
  arguments.push_back("table.txt");
  const RunResult result = run_kolmaker(arguments, "", nullptr, folder.path());
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_NE(result.output.find("\\end{tabular}" + t.mode.line_end),
            std::string::npos)
      << result.output;
  return result.output;
}

// Typesets the table with pdflatex and reads its rows back with pdftotext,
// in text order word by word and in layout order cell by cell.
void expect_rows_read_back(const std::string& pdftotext,
                           const TempFolder& folder, const Rows& rows) {
  const Rows expected = with_page_number(rows);
  const auto words =
      words_by_line(composed(pdf_text(pdftotext, "-raw", folder)));
  EXPECT_EQ(words.size(), expected.size())
      << "lines on the page: the table's rows and the page number";
  EXPECT_EQ(words, words_by_row(expected)) << "the words of each row";
  EXPECT_EQ(cells_by_line(composed(pdf_text(pdftotext, "-layout", folder))),
            cells_without_blanks(expected))
      << "the cells of each row";
}

// Cells full of the characters LaTeX takes as commands. A tilde at the
// start of a cell is the program's mark of an empty cell, so there it is
// quoted.
const std::string kSpecialsTable =
    "R&D 50% a_b #1\n"
    "\\ {x} $5 ^\n"
    "\"~\" < > |\n"
    "a~b x^y \\\\ \"& %\"\n";
// As pdftotext reads them: the default fonts set the caret and the tilde
// as accents over nothing, read as U+02C6 and U+02DC, and the underscore
// as a rule, read as a gap between words.
const Rows kSpecialsRows = {{"R&D", "50%", "a b", "#1"},
                            {"\\", "{x}", "$5", "ˆ"},
                            {"˜", "<", ">", "|"},
                            {"a˜b", "xˆy", "\\\\", "& %"}};

const std::vector<OptionTable> kEscapedTables = {
    {"Escape", {"/escape"}, kShiftJisDocument, kSpecialsTable, kSpecialsRows},
    {"EscapeNoRules",
     {"/escape", "/noline"},
     kShiftJisDocument,
     kSpecialsTable,
     kSpecialsRows},
    {"EscapeUtf8",
     {"/utf8", "/escape"},
     kUtf8Document,
     kSpecialsTable,
     kSpecialsRows},
};

// A spreadsheet's export: a quoted comma, "" for a quote (which the
// default fonts set as a closing quotation mark), an empty field, a quoted
// cell over two lines, a negative number and a quoted one.
const std::vector<OptionTable> kCsvTables = {
    {"Csv",
     {"/csv"},
     kShiftJisDocument,
     "Name,City,Amount,Note\n"
     "Taro,\"Sendai, Miyagi\",-12.5,\"say \"\"hi\"\"\"\n"
     "Hanako,,3,\"two\nlines\"\n"
     "Jiro, \"New York\" ,\"-5\",x\n",
     {{"Name", "City", "Amount", "Note"},
      {"Taro", "Sendai, Miyagi", "−12.5", "say ”hi”"},
      {"Hanako", "3", "two lines"},
      {"Jiro", "New York", "−5", "x"}}},
    {"CsvSemicolonUtf8",
     {"/utf8", "/csv:;"},
     kUtf8Document,
     "Name;Stadt;Zahl;Note\n"
     "René;\"São Paulo; SP\";-0,5;\"say \"\"hi\"\"\"\n"
     "Jürgen;;3;\"two\nlines\"\n",
     {{"Name", "Stadt", "Zahl", "Note"},
      {"René", "São Paulo; SP", "−0,5", "say ”hi”"},
      {"Jürgen", "3", "two lines"}}},
};

class OptionsLatexTest
    : public ::testing::TestWithParam<std::tuple<OptionTable, Form>> {};

TEST_P(OptionsLatexTest, EveryCellPrintsAsTyped) {
  const auto& [table, form] = GetParam();
  std::string missing;
  const std::string pdflatex = tool("pdflatex", "texlive-latex-base", missing);
  const std::string pdftotext = tool("pdftotext", "poppler-utils", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  write_document(folder, form, converted_with(folder, table),
                 "\\documentclass{article}\n", table.mode);
  typeset(pdflatex, {}, folder);
  if (HasFailure()) return;
  expect_rows_read_back(pdftotext, folder, table.rows);
}

std::string option_table_name(
    const ::testing::TestParamInfo<std::tuple<OptionTable, Form>>& row) {
  return std::get<0>(row.param).name + "_" + form_name(std::get<1>(row.param));
}

INSTANTIATE_TEST_SUITE_P(
    Escaped, OptionsLatexTest,
    ::testing::Combine(::testing::ValuesIn(kEscapedTables),
                       ::testing::Values(Form::kInput, Form::kWholeDocument)),
    option_table_name);
INSTANTIATE_TEST_SUITE_P(
    Csv, OptionsLatexTest,
    ::testing::Combine(::testing::ValuesIn(kCsvTables),
                       ::testing::Values(Form::kInput, Form::kWholeDocument)),
    option_table_name);

// Cells whose bytes the fonts would join into other glyphs (dashes, quotes,
// guillemets, inverted marks, a double quote), a leading minus before a number
// and before text, and a tilde before text: under /escape each prints as typed,
// in the document's default font encoding and in T1. The default fonts have no
// straight single quote, so there a "'" is the typographic one, and they set
// a tilde as an accent over nothing, read as U+02DC.
const std::string kLigaturesTable =
    "a--b x---y `a` --help\n"
    "``q'' ,,x <<y>> !`?`\n"
    "-5 -rw-r--r-- ~5 a\"b\"\n";

struct FontEncoding {
  std::string name;
  std::string preamble;
  Rows rows;
  // Whether pdftotext's layout of the page may be read: the T1 fonts made
  // here are bitmaps, whose glyphs of the text companion fonts it places on
  // lines of their own.
  bool layout_read_back;
};

const FontEncoding kFontEncodings[] = {
    {"OT1",
     "\\documentclass{article}\n",
     {{"a--b", "x---y", "`a`", "--help"},
      {"``q’’", ",,x", "<<y>>", "!`?`"},
      {"−5", "-rw-r--r--", "˜5", "a\"b\""}},
     true},
    {"T1",
     "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n",
     {{"a--b", "x---y", "`a`", "--help"},
      {"``q''", ",,x", "<<y>>", "!`?`"},
      {"−5", "-rw-r--r--", "~5", "a\"b\""}},
     false},
};

class LigaturesLatexTest
    : public ::testing::TestWithParam<std::tuple<FontEncoding, bool>> {};

TEST_P(LigaturesLatexTest, EscapedCellsPrintAsTypedInEitherFontEncoding) {
  const auto& [encoding, utf8] = GetParam();
  std::string missing;
  const std::string pdflatex = tool("pdflatex", "texlive-latex-base", missing);
  const std::string pdftotext = tool("pdftotext", "poppler-utils", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  const OptionTable table{"Ligatures",
                          utf8 ? std::vector<std::string>{"/utf8", "/escape"}
                               : std::vector<std::string>{"/escape"},
                          utf8 ? kUtf8Document : kShiftJisDocument,
                          kLigaturesTable,
                          {}};
  TempFolder folder;
  write_document(folder, Form::kInput, converted_with(folder, table),
                 encoding.preamble, table.mode);
  typeset(pdflatex, {}, folder);
  if (HasFailure()) return;
  if (encoding.layout_read_back) {
    expect_rows_read_back(pdftotext, folder, encoding.rows);
    return;
  }
  EXPECT_EQ(words_by_line(composed(pdf_text(pdftotext, "-raw", folder))),
            words_by_row(with_page_number(encoding.rows)))
      << "the words of each row";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, LigaturesLatexTest,
    ::testing::Combine(::testing::ValuesIn(kFontEncodings), ::testing::Bool()),
    [](const ::testing::TestParamInfo<LigaturesLatexTest::ParamType>& row) {
      return std::get<0>(row.param).name +
             (std::get<1>(row.param) ? "_Utf8" : "_ShiftJis");
    });

// --- Columns aligned: where pdftotext puts each word ---

// A word on the page and the edges of its box, in points.
struct PlacedWord {
  std::string text;
  double left = 0;
  double right = 0;
  double bottom = 0;
};

// The words of the page (pdftotext -bbox), line by line from the top, each
// line from the left; the words of a line end at one height. A text column
// of -layout is too coarse for this: it places a word by its start and
// counts its characters after it, so the right edge of "−12" drifts a
// column from that of "12345" where TeX set both to end at one point.
std::vector<std::vector<PlacedWord>> placed_lines(const std::string& html) {
  static const std::regex word(
      R"re(<word xMin="([-\d.]+)" yMin="[-\d.]+" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<PlacedWord> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
       it != std::sregex_iterator(); ++it) {
    words.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]),
                     std::stod((*it)[3])});
  }
  std::stable_sort(words.begin(), words.end(),
                   [](const PlacedWord& a, const PlacedWord& b) {
                     return a.bottom < b.bottom;
                   });
  std::vector<std::vector<PlacedWord>> lines;
  for (const PlacedWord& w : words) {
    // Rows stand 12pt apart; the words of one share their box's bottom.
    if (lines.empty() || w.bottom - lines.back().front().bottom > 2) {
      lines.emplace_back();
    }
    lines.back().push_back(w);
  }
  for (auto& line : lines) {
    std::sort(line.begin(), line.end(),
              [](const PlacedWord& a, const PlacedWord& b) {
                return a.left < b.left;
              });
  }
  return lines;
}

// How far apart two edges TeX set at one place may be read.
constexpr double kSameEdge = 0.1;

// Numbers of every width, a decimal point, a decimal comma and minus signs
// in two columns, names of every width in the first, one word each.
const std::string kNumbersTable =
    "Item Price Qty\n"
    "apple 1 12345\n"
    "watermelon 12345 7\n"
    "fig 3.5 -12\n"
    "kiwi -0,5 .5\n";
const Rows kNumbersRows = {{"Item", "Price", "Qty"},
                           {"apple", "1", "12345"},
                           {"watermelon", "12345", "7"},
                           {"fig", "3.5", "−12"},
                           {"kiwi", "−0,5", ".5"}};
// The letters both /align:lrr and /align:auto give its columns.
constexpr char kNumbersLetters[] = "lrr";

class AlignedLatexTest : public ::testing::TestWithParam<OptionTable> {};

TEST_P(AlignedLatexTest, ColumnsLineUpOnTheirSide) {
  const OptionTable& table = GetParam();
  std::string missing;
  const std::string pdflatex = tool("pdflatex", "texlive-latex-base", missing);
  const std::string pdftotext = tool("pdftotext", "poppler-utils", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  write_document(folder, Form::kInput, converted_with(folder, table),
                 "\\documentclass{article}\n", table.mode);
  typeset(pdflatex, {}, folder);
  if (HasFailure()) return;

  const auto lines = placed_lines(pdf_text(pdftotext, "-bbox", folder));
  std::vector<std::vector<std::string>> words;
  for (const auto& line : lines) {
    words.emplace_back();
    for (const PlacedWord& w : line) words.back().push_back(w.text);
  }
  ASSERT_EQ(words, words_by_row(with_page_number(table.rows)));
  for (std::size_t column = 0; column < std::size(kNumbersLetters) - 1;
       ++column) {
    const char letter = kNumbersLetters[column];
    SCOPED_TRACE(std::string("column ") + std::to_string(column + 1) + ", " +
                 letter);
    const auto edge = [&](const PlacedWord& w) {
      return letter == 'l' ? w.left : w.right;
    };
    for (std::size_t row = 1; row < table.rows.size(); ++row) {
      EXPECT_NEAR(edge(lines[row][column]), edge(lines[0][column]), kSameEdge)
          << lines[row][column].text << " against " << lines[0][column].text;
    }
  }
}

const std::vector<OptionTable> kAlignedTables = {
    {"Letters", {"/align:lrr"}, kShiftJisDocument, kNumbersTable, kNumbersRows},
    {"ByCells",
     {"/align:auto"},
     kShiftJisDocument,
     kNumbersTable,
     kNumbersRows},
    {"ByCellsNoRules",
     {"/align:auto", "/noline"},
     kShiftJisDocument,
     kNumbersTable,
     kNumbersRows},
    {"LettersUtf8",
     {"/utf8", "/align:lrr"},
     kUtf8Document,
     kNumbersTable,
     kNumbersRows},
};

INSTANTIATE_TEST_SUITE_P(Tables, AlignedLatexTest,
                         ::testing::ValuesIn(kAlignedTables),
                         [](const ::testing::TestParamInfo<OptionTable>& row) {
                           return row.param.name;
                         });

// --- The rules of booktabs ---

// The whole document names the package in the mode's way: the old style
// takes it as an option of the class, a LaTeX2e class on a line of its own.
const DocumentLines kShiftJisBooktabsDocument = {
    "\r\n", "% \\documentstyle[booktabs]{article}"};
const DocumentLines kUtf8BooktabsDocument = {"\n", "% \\documentclass{article}",
                                             "% \\usepackage{booktabs}"};

// The rules drawn across the table: the DVI's rules, the table's alone on
// a page with a plain page number.
int rules_drawn(const std::string& dvitype, const TempFolder& folder) {
  const CommandResult listing =
      run_command(dvitype, {"-output-level=4", "doc.dvi"}, folder.path(),
                  tex_environment(folder));
  EXPECT_EQ(listing.status, 0) << listing.output;
  static const std::regex rule(R"(^\d+: (setrule|putrule) )");
  int rules = 0;
  for (const std::string& line : lines_of(listing.output)) {
    if (std::regex_search(line, rule)) ++rules;
  }
  return rules;
}

struct BooktabsTable {
  OptionTable table;
  // Over the first row, under it, under the last; none between columns.
  int rules;
};

void PrintTo(const BooktabsTable& t, std::ostream* os) { *os << t.table.name; }

// A short row and, last, a row of too many cells, which is a comment.
const std::string kBooktabsTable =
    "Name Age \"Home town\"\nTaro 20 Sendai\nHanako -3\n1 2 3 4\n";

const std::vector<BooktabsTable> kBooktabsTables = {
    {{"Booktabs",
      {"/booktabs"},
      kShiftJisBooktabsDocument,
      kBooktabsTable,
      kSampleRows},
     3},
    {{"BooktabsNoRules",
      {"/booktabs", "/noline"},
      kShiftJisBooktabsDocument,
      kBooktabsTable,
      kSampleRows},
     2},
    {{"BooktabsUtf8",
      {"/utf8", "/booktabs"},
      kUtf8BooktabsDocument,
      kBooktabsTable,
      kSampleRows},
     3},
    {{"BooktabsAlignedUtf8",
      {"/utf8", "/booktabs", "/align:auto"},
      kUtf8BooktabsDocument,
      kBooktabsTable,
      kSampleRows},
     3},
};

class BooktabsLatexTest
    : public ::testing::TestWithParam<std::tuple<BooktabsTable, Form>> {};

TEST_P(BooktabsLatexTest, TheTableHasTheRulesOfThePackage) {
  const auto& [booktabs, form] = GetParam();
  const OptionTable& table = booktabs.table;
  std::string missing;
  const std::string pdflatex = tool("pdflatex", "texlive-latex-base", missing);
  const std::string pdftotext = tool("pdftotext", "poppler-utils", missing);
  const std::string dvitype = tool("dvitype", "texlive-binaries", missing);
  const std::string kpsewhich = tool("kpsewhich", "texlive-binaries", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  if (run_command(kpsewhich, {"booktabs.sty"}, folder.path(),
                  tex_environment(folder))
          .status != 0) {
    GTEST_SKIP() << "booktabs.sty is not installed (Debian: "
                    "texlive-latex-recommended)";
  }
  write_document(folder, form, converted_with(folder, table),
                 "\\documentclass{article}\n\\usepackage{booktabs}\n",
                 table.mode);
  typeset(pdflatex, {}, folder);
  if (HasFailure()) return;
  expect_rows_read_back(pdftotext, folder, table.rows);
  typeset(pdflatex, {"-output-format=dvi"}, folder);
  if (HasFailure()) return;
  EXPECT_EQ(rules_drawn(dvitype, folder), booktabs.rules);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BooktabsLatexTest,
    ::testing::Combine(::testing::ValuesIn(kBooktabsTables),
                       ::testing::Values(Form::kInput, Form::kWholeDocument)),
    [](const ::testing::TestParamInfo<BooktabsLatexTest::ParamType>& row) {
      return std::get<0>(row.param).table.name + "_" +
             form_name(std::get<1>(row.param));
    });

// --- Escaped Shift-JIS cells in platex ---

// How jarticle's fonts set the specials /escape writes: from the symbols,
// the math italic, the roman and the text companion fonts.
const std::vector<std::pair<std::string, std::string>> kEscapedGlyphs = {
    {"\\", "cmsy10 110"}, {"{", "cmsy10 102"}, {"}", "cmsy10 103"},
    {"|", "cmsy10 106"},  {"<", "cmmi10 60"},  {">", "cmmi10 62"},
    {"^", "cmr10 94"},    {"~", "cmr10 126"},  {"&", "cmr10 38"},
    {"%", "cmr10 37"},    {"#", "cmr10 35"},   {"$", "tcrm1000 36"}};

std::string escaped_japanese_glyph(const std::string& character) {
  for (const auto& [special, glyph] : kEscapedGlyphs) {
    if (special == character) return glyph;
  }
  return japanese_glyph(character);
}

// pTeX puts a little space between a Japanese character and a symbol after
// it, which reads as a blank: the blanks are not what is compared here.
GlyphRows without_blank_glyphs(GlyphRows rows) {
  for (auto& row : rows) {
    for (Cell& cell : row) std::erase(cell, " ");
  }
  return rows;
}

// Characters whose second byte is a backslash (表 ソ 能 予 十) or another
// special ({ of ボ, } of マ, ^ of タ, ~ of ミ), next to the specials
// themselves.
const std::string kJapaneseSpecialsTable =
    "表\\ ソ& 能%\n"
    "#ボ {マ} タ^\n"
    "ミ~ <十> |予|\n"
    "\"表 ソ\" $能 \\\\\n";
const Rows kJapaneseSpecialsRows = {{"表\\", "ソ&", "能%"},
                                    {"#ボ", "{マ}", "タ^"},
                                    {"ミ~", "<十>", "|予|"},
                                    {"表 ソ", "$能", "\\\\"}};

class EscapedJapaneseLatexTest : public ::testing::TestWithParam<Form> {};

TEST_P(EscapedJapaneseLatexTest, EveryCharacterPrintsAsTyped) {
  std::string missing;
  const std::string platex = tool("platex", "texlive-lang-japanese", missing);
  const std::string pdvitype = tool("pdvitype", "texlive-binaries", missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder;
  const OptionTable table{
      "", {"/escape"}, kShiftJisDocument, sjis(kJapaneseSpecialsTable), {}};
  write_document(folder, GetParam(), converted_with(folder, table),
                 "\\documentclass{jarticle}\n");
  typeset(platex, {"-kanji=sjis"}, folder);
  if (HasFailure()) return;

  const GlyphRows set = without_blank_glyphs(dvi_rows(pdvitype, folder));
  const GlyphRows expected = without_blank_glyphs(glyph_rows(
      with_page_number(kJapaneseSpecialsRows), escaped_japanese_glyph));
  EXPECT_EQ(set.size(), expected.size())
      << "baselines on the page: the table's rows and the page number";
  EXPECT_EQ(set, expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, EscapedJapaneseLatexTest,
                         ::testing::Values(Form::kInput, Form::kWholeDocument),
                         [](const ::testing::TestParamInfo<Form>& row) {
                           return form_name(row.param);
                         });

}  // namespace
}  // namespace kolmaker
