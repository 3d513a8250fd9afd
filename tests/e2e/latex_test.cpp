// Tables converted by the built program and typeset by real TeX, as a user
// would: the fragment \input into a document of one's own, or made into a
// whole document by removing the "% " of its commented lines. What TeX set is
// read back from the PDF (pdflatex) or the DVI (platex), row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/sjis.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::CommandResult;
using testing::find_on_path;
using testing::run_command;
using testing::run_kolmaker;
using testing::RunResult;
using testing::sjis;
using testing::TempFolder;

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

// The fragment with the "% " taken off the three lines that make it a
// document of its own.
std::string uncommented(const std::string& fragment) {
  const std::vector<std::string> document_lines = {
      "% \\documentstyle{article}\r\n", "% \\begin{document}\r\n",
      "% \\end{document}\r\n"};
  std::string out;
  int taken = 0;
  std::size_t start = 0;
  while (start < fragment.size()) {
    std::size_t end = fragment.find("\r\n", start);
    end = end == std::string::npos ? fragment.size() : end + 2;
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
  EXPECT_EQ(taken, 3) << "the lines of a whole document are not there:\n"
                      << fragment;
  return out;
}

// Writes the document TeX is to typeset, doc.tex, in the form asked for.
void write_document(const TempFolder& folder, Form form,
                    const std::string& fragment,
                    const std::string& document_class) {
  if (form == Form::kInput) {
    folder.write("table.tex", fragment);
    folder.write("doc.tex", "\\documentclass{" + document_class +
                                "}\n\\begin{document}\n\\input{table}\n"
                                "\\end{document}\n");
  } else {
    folder.write("doc.tex", uncommented(fragment));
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
  const std::string pdflatex = find_on_path("pdflatex");
  if (pdflatex.empty()) {
    GTEST_SKIP() << "pdflatex is not on PATH (Debian: texlive-latex-base)";
  }
  const std::string pdftotext = find_on_path("pdftotext");
  if (pdftotext.empty()) {
    GTEST_SKIP() << "pdftotext is not on PATH (Debian: poppler-utils)";
  }
  TempFolder folder;
  write_document(folder, form, converted(folder, table.options, table.table),
                 "article");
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

// The glyphs a cell is set in: Japanese characters from their Shift-JIS
// bytes, the math minus from the symbol font, letters and digits from the
// roman one. A cell does not mix Japanese with letters, since TeX puts a
// little space between them.
Cell glyphs_of(const std::string& cell) {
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
    const std::string bytes = sjis(cell.substr(i, length));
    i += length;
    if (bytes == " ") {
      glyphs.push_back(" ");
    } else if (bytes.size() == 1) {
      glyphs.push_back("cmr10 " + std::to_string(bytes[0]));
    } else {
      glyphs.push_back(jis_glyph(jis_of(static_cast<unsigned char>(bytes[0]),
                                        static_cast<unsigned char>(bytes[1]))));
    }
  }
  return glyphs;
}

GlyphRows glyph_rows(const Rows& rows) {
  GlyphRows out;
  for (const std::vector<std::string>& row : rows) {
    std::vector<Cell> cells;
    for (const std::string& cell : row) cells.push_back(glyphs_of(cell));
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
  const std::string platex = find_on_path("platex");
  if (platex.empty()) {
    GTEST_SKIP() << "platex is not on PATH (Debian: texlive-lang-japanese)";
  }
  const std::string pdvitype = find_on_path("pdvitype");
  if (pdvitype.empty()) {
    GTEST_SKIP() << "pdvitype is not on PATH (Debian: texlive-binaries)";
  }
  TempFolder folder;
  const std::vector<std::string> options =
      rules ? std::vector<std::string>{} : std::vector<std::string>{"/noline"};
  write_document(folder, form, converted(folder, options, sjis(kJapaneseTable)),
                 "jarticle");
  typeset(platex, {"-kanji=sjis"}, folder);
  if (HasFailure()) return;

  const CommandResult listing =
      run_command(pdvitype, {"-output-level=4", "doc.dvi"}, folder.path(),
                  tex_environment(folder));
  ASSERT_EQ(listing.status, 0) << listing.output;
  const GlyphRows set = typeset_rows(set_characters(listing.output));
  const GlyphRows expected = glyph_rows(with_page_number(kJapaneseRows));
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

}  // namespace
}  // namespace kolmaker
