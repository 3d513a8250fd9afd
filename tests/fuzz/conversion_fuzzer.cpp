// Fuzzes the whole conversion of a table file: its bytes are read from a file
// in memory, with rules and without, by default and under /utf8, and once
// more with a mix of the table options chosen from the bytes; the document
// goes to an in-memory standard output. A failure is an outcome like any
// other; what may never happen is a document written from part of the input,
// or with a row too many or too few, a value of a CSV table lost, a special
// left unescaped under /escape, or a failure without its report alone.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_escaping.h"
#include "services/character_set.h"
#include "services/text_store.h"
#include "support/expected_document.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"
#include "support/whole_run.h"

namespace kolmaker::fuzzing {
namespace {

using testing::MemoryFiles;
using testing::require;
using testing::run_whole;
using testing::WholeRun;

constexpr char kEndOfText = 0x1A;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr char kFolder[] = "/tables";
constexpr char kTablePath[] = "/tables/t.txt";
constexpr char kTableName[] = "t.txt";

// Tables up to this size are also read byte by byte. That still takes a
// table past every edge where a run that reads whole buffers steps aside to
// the reading loop: the end of what one read of the input file delivered
// (read a byte at a time, every line lies across it; a whole buffer is 64
// KiB, more than such a table), the text store (a few hundred short lines
// after a wide first row fill it, and a long line after them runs out of
// room as it is read) and the row table (2,002 empty lines of CR LF, 4,004
// bytes). The output buffer's 64 KiB are more than any document the text
// store can hold, and how the table is read never changes what is written.
// A larger table is converted whole only: in each mode two runs, not four.
constexpr std::size_t kReadByteByByteUpTo = 4096;

// The lines the reading loop finds in a disk file, told apart as a reader of
// the file would: a 0x1A ends the file, a NUL is dropped, a carriage return
// ends a line (with the line feed after it) unless it directly follows a
// line feed of the text.
std::vector<std::string> lines_of(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kEndOfText));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string line;
    char previous = 0;
    bool ended = false;
    for (; at < bytes.size() && !ended; ++at) {
      const char b = bytes[at];
      if (b == '\r' && previous != '\n') {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        ended = true;
      } else if (b != '\0') {
        line += b;
      }
      previous = b;
    }
    lines.push_back(line);
  }
  return lines;
}

// The lines as a line feed, a carriage return and line feed, or a carriage
// return alone end them, after the same 0x1A and NULs as above.
std::vector<std::string> lines_by_any_end(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kEndOfText));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string line;
    bool ended = false;
    for (; at < bytes.size() && !ended; ++at) {
      const char b = bytes[at];
      if (b == '\r') {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        ended = true;
      } else if (b == '\n') {
        ended = true;
      } else if (b != '\0') {
        line += b;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The lines under /utf8: any of the three line ends ends a line, and a byte
// order mark at the very start of the file is no part of it.
std::vector<std::string> utf8_lines_of(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  return lines_by_any_end(bytes);
}

// How the program writes and reads under one of its conventions, as far as
// the promises here tell them apart.
struct Mode {
  // The option that chooses it; empty for the default.
  std::string_view option;
  std::vector<std::string> (*lines)(std::string_view bytes);
  // The lines of a CSV file: any line end ends one, by default too.
  std::vector<std::string> (*csv_lines)(std::string_view bytes);
  std::string_view head;
  // The head of a document for the rules of the booktabs package.
  std::string_view booktabs_head;
  std::string_view tail;
  std::string_view line_end;
  // Standard output carries the document and nothing else: a run that
  // writes none leaves it empty, and the report of a failure goes to
  // standard error.
  bool output_is_document_only;
};

const Mode kDefaultMode{.option = {},
                        .lines = lines_of,
                        .csv_lines = lines_by_any_end,
                        .head = testing::kDocumentHead,
                        .booktabs_head =
                            "% Output by kolumnmaker <2 Mar 1995>\r\n"
                            "% \\documentstyle[booktabs]{article}\r\n"
                            "% \\begin{document}\r\n"
                            "\\begin{center}\r\n",
                        .tail = testing::kDocumentTail,
                        .line_end = "\r\n",
                        .output_is_document_only = false};
const Mode kUtf8Mode{.option = "/utf8",
                     .lines = utf8_lines_of,
                     .csv_lines = utf8_lines_of,
                     .head = testing::kUtf8DocumentHead,
                     .booktabs_head =
                         "% Output by kolumnmaker <2 Mar 1995>\n"
                         "% \\documentclass{article}\n"
                         "% \\usepackage{booktabs}\n"
                         "% \\begin{document}\n"
                         "\\begin{center}\n",
                     .tail = testing::kUtf8DocumentTail,
                     .line_end = "\n",
                     .output_is_document_only = true};

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// How the columns are aligned: all centred unless /align: says otherwise.
enum class Alignment { centred, by_numbers, by_letters };

// The letters /align: is given when a run aligns by letters: with more
// columns than letters, the last one repeats.
constexpr std::string_view kAlignLetters = "lcr";

// The table options of a run, beside /utf8 and /noline, and what they
// promise of its document.
struct TableOptions {
  std::vector<std::string> arguments;
  bool csv = false;
  // What parts the cells: a blank in the table's own syntax.
  char separator = ' ';
  bool escape = false;
  Alignment alignment = Alignment::centred;
  bool booktabs = false;
};

const TableOptions kNoOptions;

// The ways of parting cells, the alignments and, for each, how it is typed.
constexpr std::string_view kSyntaxOptions[] = {"", "/csv", "/csv:tab", "/csv:;",
                                               "/csv:|"};
constexpr char kSeparators[] = {' ', ',', '\t', ';', '|'};
constexpr std::string_view kAlignmentOptions[] = {"", "/align:auto",
                                                  "/align:lcr"};
constexpr std::size_t kSyntaxes = std::size(kSyntaxOptions);
constexpr std::size_t kAlignments = std::size(kAlignmentOptions);
// Every mix of a syntax, /escape or not, an alignment and /booktabs or not;
// the mix numbered 0 is no option at all, which the plain runs already make.
constexpr std::size_t kMixes = kSyntaxes * 2 * kAlignments * 2;

// The mix of table options a table is also converted with, and with rules or
// without: the sum of its bytes chooses, so any change to a table may give
// it another mix, and the runs of a table stay few. The options are typed in
// capitals for some tables, and written together as one word for some, as
// "/csv:tab/escape": a value ends at the "/" of the next option.
struct OptionRun {
  TableOptions options;
  bool rules = true;
};

OptionRun option_run_for(std::string_view input) {
  std::size_t sum = 0;
  for (const char b : input) sum += static_cast<unsigned char>(b);
  std::size_t mix = 1 + sum % (kMixes - 1);
  std::size_t rest = sum / (kMixes - 1);
  OptionRun run;
  TableOptions& options = run.options;
  std::vector<std::string_view> typed;
  const std::size_t syntax = mix % kSyntaxes;
  mix /= kSyntaxes;
  options.csv = syntax != 0;
  options.separator = kSeparators[syntax];
  typed.push_back(kSyntaxOptions[syntax]);
  options.escape = mix % 2 == 1;
  mix /= 2;
  if (options.escape) typed.push_back("/escape");
  const std::size_t alignment = mix % kAlignments;
  mix /= kAlignments;
  options.alignment = static_cast<Alignment>(alignment);
  typed.push_back(kAlignmentOptions[alignment]);
  options.booktabs = mix % 2 == 1;
  if (options.booktabs) typed.push_back("/booktabs");
  run.rules = rest % 2 == 0;
  rest /= 2;
  const bool capitals = rest % 2 == 1;
  rest /= 2;
  const bool one_word = rest % 2 == 1;
  for (const std::string_view option : typed) {
    if (option.empty()) continue;
    std::string word(option);
    if (capitals) {
      for (char& c : word) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    if (one_word && !options.arguments.empty()) {
      options.arguments.back() += word;
    } else {
      options.arguments.push_back(word);
    }
  }
  return run;
}

// What the table's lines say of any document made from it, worked out once
// for all the runs of one table in one mode.
struct TableLines {
  // Read in the table's own syntax: one row for each line that is not a
  // comment.
  int rows = 0;
  // A row holds a line end of its own, so the document's lines are not one
  // per row.
  bool line_ends_inside = false;
  // Read as CSV, a quoted cell may join lines. No cell holds a line end.
  bool quoted = false;
  // Every byte is below 0x80.
  bool ascii = false;
  // Every byte is printable ASCII, a tab, a line end or a NUL, which a
  // reader drops: the bytes of the lines are the bytes of the cells.
  bool plain_text = false;
};

// Whether a line read as CSV holds a value: a byte that is neither a blank
// nor a tab that parts no values. A line of wide blanks holds one here, but
// none for the program, so the lines counted so are as many as the rows
// only where the table holds no byte above 0x7F.
bool holds_value(std::string_view line, char separator) {
  return std::any_of(line.begin(), line.end(), [separator](char c) {
    return c != ' ' && (c != '\t' || separator == '\t');
  });
}

// What the notices on standard error start with, and some of them, in the
// program's own language.
constexpr std::string_view kNoticeStart = "kolmaker: ";
constexpr std::string_view kTooManyNotice = "セルが多すぎるので";
constexpr std::string_view kUnescapedNotice = "エスケープされていない";
constexpr std::string_view kUnclosedQuoteNotice = "引用符が表の終わりまで";
constexpr std::string_view kTooManyMark = "% <<< Too many columns >>> % ";

// Whether standard error holds a failure's report alone: one line, the
// program's name first and the failure's number last, which no notice
// follows.
bool holds_report_alone(std::string_view error_output) {
  return starts_with(error_output, kNoticeStart) &&
         error_output.find('\n') == error_output.size() - 1 &&
         error_output.find("(ERR=") != std::string_view::npos &&
         error_output.ends_with(")\n");
}

// The rules of the booktabs package, each on a line of its own.
constexpr std::string_view kTopRule = "\\toprule";
constexpr std::string_view kMidRule = "\\midrule";
constexpr std::string_view kBottomRule = "\\bottomrule";

bool is_ascii(std::string_view input) {
  return std::all_of(input.begin(), input.end(), [](char b) {
    return static_cast<unsigned char>(b) < 0x80;
  });
}

TableLines table_lines(std::string_view input, const Mode& mode) {
  TableLines table;
  for (const std::string& line : mode.lines(input)) {
    if (starts_with(line, "%")) continue;
    ++table.rows;
    if (line.find_first_of("\r\n") != std::string::npos) {
      table.line_ends_inside = true;
    }
  }
  // A quote is one byte in both character sets: no second byte of a
  // double-byte character is a quote.
  table.quoted = input.find('"') != std::string_view::npos;
  table.ascii = is_ascii(input);
  table.plain_text = std::all_of(input.begin(), input.end(), [](char b) {
    return (b >= ' ' && b <= '~') || b == '\t' || b == '\r' || b == '\n' ||
           b == '\0';
  });
  return table;
}

// What /align:auto makes of each column of a table whose cells say it
// plainly: digits after an optional "-", with at most one "." or "," and not
// ending in one, are a number; a cell with a letter that no number holds, or
// a "-" past its start and no letter, is none; a cell of some other mix, as
// "1,234.5", "1e5" or "nan", is left to the program. Only a table of such
// cells is judged, of letters, digits, "." "," and "-" parted by one
// separator (and no empty cell but in CSV), no empty line but comments in
// the table's own syntax, and a first row as wide as the table: its letters
// are then one for each column, 0 where a cell leaves the column open (as
// "-" or "12." do), and none at all for any other table.
std::string auto_letters(const std::vector<std::string>& lines,
                         const TableOptions& options) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines) {
    if (!options.csv && starts_with(line, "%")) continue;
    if (line.empty()) return {};
    std::vector<std::string> cells(1);
    for (const char c : line) {
      if (c == options.separator) {
        cells.emplace_back();
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' ||
                 c == ',' || c == '-') {
        cells.back() += c;
      } else {
        return {};
      }
    }
    for (const std::string& cell : cells) {
      if (cell.empty() && !options.csv) return {};
    }
    rows.push_back(std::move(cells));
  }
  if (rows.empty()) return {};
  // The columns are fixed by the first row of two cells or more.
  std::size_t columns = 1;
  for (const auto& row : rows) {
    if (row.size() > 1) {
      columns = row.size();
      break;
    }
  }
  if (rows.front().size() != columns) return {};
  std::string letters;
  for (std::size_t column = 0; column < columns; ++column) {
    bool numbers = false;
    bool words = false;
    bool open = false;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      // A row written as a comment, a cell filled in or an empty one: no say.
      if (rows[r].size() > columns || column >= rows[r].size()) continue;
      const std::string& cell = rows[r][column];
      if (cell.empty()) continue;
      const std::size_t digits = static_cast<std::size_t>(std::count_if(
          cell.begin(), cell.end(),
          [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
      const std::size_t points = static_cast<std::size_t>(
          std::count_if(cell.begin(), cell.end(),
                        [](char c) { return c == '.' || c == ','; }));
      // The letters of exponents and of NaN, Inf and Infinity.
      const auto in_numbers = [](char c) {
        return std::string_view("eEnNaAiIfFtTyY").find(c) !=
               std::string_view::npos;
      };
      const bool other_letter =
          std::any_of(cell.begin(), cell.end(), [&](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) &&
                   !in_numbers(c);
          });
      const bool number_letter =
          std::any_of(cell.begin(), cell.end(), in_numbers);
      if (other_letter ||
          (!number_letter && cell.find('-', 1) != std::string::npos)) {
        words = true;
      } else if (number_letter || points > 1) {
        open = true;
      } else if (digits > 0 && !cell.ends_with('.') && !cell.ends_with(',')) {
        numbers = true;
      } else {
        open = true;
      }
    }
    letters += words ? 'l' : open ? '\0' : numbers ? 'r' : 'l';
  }
  return letters;
}

// One run of a table: the mode, the table options and the rules.
struct RunChoice {
  const Mode& mode;
  const TableOptions& options;
  bool rules;

  std::string_view head() const {
    return options.booktabs ? mode.booktabs_head : mode.head;
  }
};

// The line that opens the tabular: a letter for each column, between rules
// unless /noline or /booktabs leaves them out, c for each unless /align:
// says otherwise; under /align:auto, the letters worked out from the cells
// where they could be.
void check_column_line(const RunChoice& choice, std::string_view line,
                       std::string_view expected_letters) {
  constexpr std::string_view kStart = "\\begin{tabular}{";
  const bool framed = choice.rules && !choice.options.booktabs;
  const std::string_view end = framed ? "|} \\hline % \\hline" : "}";
  require(starts_with(line, kStart) &&
              line.size() > kStart.size() + end.size() && line.ends_with(end),
          "the column line is not a tabular's start");
  std::string_view letters =
      line.substr(kStart.size(), line.size() - kStart.size() - end.size());
  std::size_t column = 0;
  while (!letters.empty()) {
    if (framed) {
      require(letters.front() == '|', "a column without its rule");
      letters.remove_prefix(1);
      require(!letters.empty(), "a rule without its column");
    }
    const char letter = letters.front();
    letters.remove_prefix(1);
    switch (choice.options.alignment) {
      case Alignment::centred:
        require(letter == 'c', "a column not centred without /align:");
        break;
      case Alignment::by_numbers:
        require(letter == 'l' || letter == 'r',
                "a column neither left nor right under /align:auto");
        require(column >= expected_letters.size() ||
                    expected_letters[column] == 0 ||
                    letter == expected_letters[column],
                "a column aligned against its numbers under /align:auto");
        break;
      case Alignment::by_letters:
        require(
            letter == kAlignLetters[std::min(column, kAlignLetters.size() - 1)],
            "a column not aligned as /align: said");
        break;
    }
    ++column;
  }
  require(expected_letters.empty() || column == expected_letters.size(),
          "not a column for each cell of the first row");
}

// Every value of a CSV table with no quote is in its document: as typed or
// escaped, with the math minus for its leading "-" or not.
void check_values_kept(std::string_view input, const RunChoice& choice,
                       std::string_view output) {
  const TableOptions& options = choice.options;
  for (std::string line : choice.mode.csv_lines(input)) {
    if (options.separator != '\t')
      std::replace(line.begin(), line.end(), '\t', ' ');
    std::size_t at = 0;
    for (bool more = true; more;) {
      const std::size_t end =
          std::min(line.find(options.separator, at), line.size());
      more = end < line.size();
      std::string value = line.substr(at, end - at);
      at = end + 1;
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(' ') + 1);
      if (value.empty()) continue;
      std::vector<std::string> spellings;
      for (const bool minus : {false, true}) {
        if (minus && value.front() != '-') continue;
        const std::string front = minus ? "$-$" : "";
        const std::string rest = minus ? value.substr(1) : value;
        spellings.push_back(
            front + (options.escape ? convert::escaped(rest, utf8()) : rest));
      }
      require(std::any_of(spellings.begin(), spellings.end(),
                          [&](const std::string& spelling) {
                            return output.find(spelling) !=
                                   std::string_view::npos;
                          }),
              "a value of a CSV table is not in its document");
    }
  }
}

// A row of a document under /escape holds no LaTeX special and no pair of
// bytes the fonts would join, but in the escapes and the program's own
// LaTeX: the row end and its rule, the mark of a row of too many cells, the
// math minus and " & " between the cells.
void check_cells_escaped(std::string_view line) {
  std::string row(line);
  if (const std::size_t rule = row.find(" \\\\ \\hline % \\cline{");
      rule != std::string::npos) {
    row.erase(rule);
  } else if (row.ends_with(" \\\\")) {
    row.erase(row.size() - 3);
  }
  if (starts_with(row, kTooManyMark)) row.erase(0, kTooManyMark.size());
  const auto replace_all = [&row](std::string_view from, std::string_view to) {
    for (std::size_t at = row.find(from); at != std::string::npos;
         at = row.find(from, at + to.size())) {
      row.replace(at, from.size(), to);
    }
  };
  for (const std::string_view escape :
       {"\\textbackslash{}", "\\textasciitilde{}", "\\textasciigrave{}",
        "\\texttt{\\char34}", "\\textless{}", "\\textgreater{}", "\\textbar{}",
        "\\^{}", "\\{", "\\}", "\\%", "\\&", "\\#", "\\_", "\\$", "$-$"}) {
    replace_all(escape, "X");
  }
  replace_all(" & ", " ");
  for (const std::string_view pair : {"--", "''", ",,"}) {
    require(row.find(pair) == std::string::npos,
            "a ligature left unbroken under /escape");
  }
  replace_all("{}", "");
  require(row.find_first_of("\\{}%&#_$^~<>|\"`") == std::string::npos,
          "a LaTeX special left unescaped under /escape");
}

void check_document(std::string_view input, const RunChoice& choice,
                    const TableLines& table, const WholeRun& run,
                    const MemoryFiles::Reading& reading,
                    const testing::FakeStreams& streams) {
  const Mode& mode = choice.mode;
  const TableOptions& options = choice.options;
  const std::string& output = streams.output;
  if (mode.output_is_document_only) {
    require(run.status == 0 || output.empty(),
            "standard output not empty after a failure");
    // After a success, standard error holds the notices alone, each after
    // the program's name.
    const bool notices_only = streams.error_output.empty() ||
                              starts_with(streams.error_output, kNoticeStart);
    require(run.status != 0 || notices_only,
            "standard error holds more than notices after a success");
    // The notices tell what the rules did to a document that was written:
    // a failure's report comes alone.
    require(run.status == 0 || holds_report_alone(streams.error_output),
            "a failure without its report alone on standard error");
    if (run.status == 0) {
      // Rows with too many cells are told of exactly when one was written.
      const bool too_many_written =
          output.find(std::string(mode.line_end).append(kTooManyMark)) !=
          std::string::npos;
      const bool too_many_told =
          streams.error_output.find(kTooManyNotice) != std::string::npos;
      require(too_many_written == too_many_told,
              "rows written as comments, and the notice of them, differ");
    }
    const std::string& error = streams.error_output;
    require(
        !options.escape || error.find(kUnescapedNotice) == std::string::npos,
        "a notice of unescaped specials under /escape");
    require((options.csv && table.quoted) ||
                error.find(kUnclosedQuoteNotice) == std::string::npos,
            "a notice of an open quote where no quote can be");
  }
  const std::string_view head = choice.head();
  const bool written = starts_with(output, head);
  if (!written) {
    // A failure or nothing to read: no part of a document.
    require(output.find("\\begin{tabular}") == std::string::npos,
            "part of a document written after a failure");
    require(!mode.output_is_document_only || output.empty(),
            "standard output holds something that is not a document");
    return;
  }
  require(run.status == 0, "a document written by a run that failed");

  // Read up to the 0x1A or, without one, until the file had nothing more.
  const std::size_t end = input.find(kEndOfText);
  require(
      end == std::string_view::npos ? reading.ended : reading.delivered > end,
      "a document written before the whole file was read");

  const auto rows = static_cast<int>(run.state->rows_read());
  if (options.csv) {
    const std::vector<std::string> csv_lines = mode.csv_lines(input);
    const int with_values = static_cast<int>(std::count_if(
        csv_lines.begin(), csv_lines.end(), [&](const std::string& line) {
          return holds_value(line, options.separator);
        }));
    require(rows <= with_values,
            "more rows than lines that hold values, read as CSV");
    require(table.quoted || !table.ascii || rows == with_values,
            "not one row per line that holds values, read as CSV with no "
            "quote");
  } else {
    require(rows == table.rows, "not one row per line that is not a comment");
  }
  require(output.size() >= head.size() + mode.tail.size() &&
              output.ends_with(mode.tail),
          "a document without its end");
  const std::size_t step = mode.line_end.size();
  const std::size_t column_end = output.find(mode.line_end, head.size());
  require(column_end != std::string::npos, "a document without its columns");
  const std::string letters =
      options.alignment == Alignment::by_numbers
          ? auto_letters(
                options.csv ? mode.csv_lines(input) : mode.lines(input),
                options)
          : std::string();
  check_column_line(
      choice,
      std::string_view(output).substr(head.size(), column_end - head.size()),
      letters);
  if (!options.csv && table.line_ends_inside) return;
  // Between the column line and the end of the tabular, one written line per
  // row, and the booktabs rules on lines of their own: the data holds no
  // line end of its own here.
  const std::size_t tail = output.size() - mode.tail.size();
  std::vector<std::string_view> lines;
  for (std::size_t at = column_end + step; at < tail;) {
    const std::size_t line_end = output.find(mode.line_end, at);
    lines.push_back(std::string_view(output).substr(at, line_end - at));
    at = line_end + step;
  }
  std::size_t rule_lines = 0;
  if (options.booktabs) {
    require(lines.size() >= 2 && lines.front() == kTopRule &&
                lines.back() == kBottomRule,
            "a booktabs table without its top and bottom rules");
    const bool mid_rule = choice.rules && rows > 1;
    require(!mid_rule || (lines.size() > 2 && lines[2] == kMidRule),
            "no rule under the first row of a booktabs table with rules");
    rule_lines = mid_rule ? 3 : 2;
  }
  require(lines.size() == static_cast<std::size_t>(rows) + rule_lines,
          "the document's rows are not the table's");
  if (options.csv && !table.quoted && table.plain_text) {
    check_values_kept(input, choice, output);
  }
  if (options.escape && table.ascii) {
    for (const std::string_view line : lines) {
      if (line != kTopRule && line != kMidRule && line != kBottomRule) {
        check_cells_escaped(line);
      }
    }
  }
}

// What a run leaves that another run of the same table must leave too.
struct Outcome {
  int status = 0;
  std::string output;
  std::string error_output;
  int rows = 0;
  int room_used = 0;

  bool operator==(const Outcome&) const = default;
};

// A table of plain ASCII whose lines end in the same places by both
// conventions: /utf8 makes the same run of it as the default does. Read as
// CSV, any line end ends a line by both.
bool reads_alike(std::string_view input) {
  return is_ascii(input) && lines_of(input) == utf8_lines_of(input);
}

// The default mode's document as /utf8 writes it: the lines of the table
// hold no line end of their own, so every CR LF is the end of a written line.
std::string as_utf8_document(std::string_view document,
                             const TableOptions& options) {
  const RunChoice by_default{kDefaultMode, options, true};
  const RunChoice utf8{kUtf8Mode, options, true};
  std::string converted(utf8.head());
  document.remove_prefix(by_default.head().size());
  for (std::size_t at = 0; at < document.size();) {
    const std::size_t end =
        std::min(document.find(kDefaultMode.line_end, at), document.size());
    converted.append(document.substr(at, end - at));
    converted.append(kUtf8Mode.line_end);
    at = end + kDefaultMode.line_end.size();
  }
  return converted;
}

// How standard output fails a run, if at all.
enum class OutputFault { none, disk_full, reader_gone };

// One table's runs share its file system in memory, which each open of the
// file starts reading afresh; each run has a platform and services of its
// own.
class TableRuns {
 public:
  explicit TableRuns(std::string_view input)
      : input_(input),
        default_lines_(table_lines(input, kDefaultMode)),
        utf8_lines_(table_lines(input, kUtf8Mode)),
        reads_alike_(reads_alike(input)) {
    files_.directory = kFolder;
    files_.add_file(kTablePath, std::string(input));
  }

  Outcome convert_once(const RunChoice& choice, const TableLines& lines,
                       std::size_t most_per_read, OutputFault fault) {
    testing::FakePlatform platform;
    platform.terminal_fake.present = false;
    if (fault == OutputFault::disk_full) {
      platform.streams_fake.fail_writes_with = ENOSPC;
    } else if (fault == OutputFault::reader_gone) {
      platform.streams_fake.fail_writes_with = EPIPE;
    }
    files_.most_per_read = most_per_read;
    platform.other_files = &files_;
    std::vector<std::string> arguments;
    if (!choice.mode.option.empty()) {
      arguments.emplace_back(choice.mode.option);
    }
    arguments.insert(arguments.end(), choice.options.arguments.begin(),
                     choice.options.arguments.end());
    if (!choice.rules) arguments.push_back("/noline");
    arguments.push_back(kTableName);
    const std::size_t opened_before = files_.opened().size();
    const WholeRun run = run_whole(platform, arguments);
    // The reading left by an earlier run says nothing of this one.
    const MemoryFiles::Reading unread;
    const MemoryFiles::Reading& reading = files_.opened().size() > opened_before
                                              ? files_.reading(kTablePath)
                                              : unread;
    check_document(input_, choice, lines, run, reading, platform.streams_fake);
    return {run.status, platform.streams_fake.output,
            platform.streams_fake.error_output,
            static_cast<int>(run.state->rows_read()), run.run->texts().used()};
  }

  Outcome convert(const RunChoice& choice, const TableLines& lines) {
    const Outcome whole =
        convert_once(choice, lines, SIZE_MAX, OutputFault::none);
    if (input_.size() > kReadByteByByteUpTo) return whole;
    // Read a byte at a time, no line ever lies whole in the buffer: every
    // line goes through the reading loop and every row through the row
    // building, and the run must come out the same.
    const Outcome trickled = convert_once(choice, lines, 1, OutputFault::none);
    require(whole == trickled,
            "lines taken whole from the buffer made another run than lines "
            "read byte by byte");
    return whole;
  }

  // The table by default and under /utf8, with rules or without, and with
  // the table options given.
  void convert_in_both_modes(bool rules,
                             const TableOptions& options = kNoOptions) {
    const Outcome by_default =
        convert({kDefaultMode, options, rules}, default_lines_);
    const Outcome utf8 = convert({kUtf8Mode, options, rules}, utf8_lines_);
    // A document told of by notices (a table of no rows may have notices
    // too, and no document) is handed over once more to a standard
    // output that takes none of it, a full disk or a pipe with no reader as
    // the bytes choose: the run fails, and tells of nothing but its failure.
    if (utf8.status == 0 && utf8.rows > 0 &&
        starts_with(utf8.error_output, kNoticeStart)) {
      const OutputFault fault = input_.size() % 2 == 0
                                    ? OutputFault::disk_full
                                    : OutputFault::reader_gone;
      const Outcome failed = convert_once({kUtf8Mode, options, rules},
                                          utf8_lines_, SIZE_MAX, fault);
      require(failed.status != 0,
              "a document that was not handed over, and a run that passed");
    }
    if (!(options.csv ? default_lines_.ascii : reads_alike_)) return;
    // The limits of the text store and of the row table are the default
    // mode's alone: a filter converts what they refuse.
    if (by_default.status == static_cast<int>(Failure::no_room) ||
        by_default.status == static_cast<int>(Failure::bad_index)) {
      require(utf8.status == 0,
              "a table past the text store's limits failed under /utf8");
      return;
    }
    require(utf8.status == by_default.status && utf8.rows == by_default.rows,
            "a table of plain ASCII made another run under /utf8");
    if (by_default.status != 0 || by_default.output.empty()) return;
    require(utf8.output == as_utf8_document(by_default.output, options),
            "a table of plain ASCII made another document under /utf8");
  }

 private:
  std::string_view input_;
  TableLines default_lines_;
  TableLines utf8_lines_;
  bool reads_alike_;
  MemoryFiles files_;
};

}  // namespace
}  // namespace kolmaker::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  kolmaker::fuzzing::TableRuns runs(input);
  runs.convert_in_both_modes(true);
  runs.convert_in_both_modes(false);
  const kolmaker::fuzzing::OptionRun mixed =
      kolmaker::fuzzing::option_run_for(input);
  runs.convert_in_both_modes(mixed.rules, mixed.options);
  return 0;
}
