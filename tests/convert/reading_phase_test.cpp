#include "convert/reading_phase.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/line_source.h"
#include "convert/row_pipeline.h"
#include "convert/statement.h"
#include "services/run.h"
#include "services/text_store.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"
#include "support/row_operations.h"
#include "support/whole_run.h"

namespace kolmaker::convert {
namespace {

using namespace std::string_literals;

// What a stored row leaves behind: the row, the state that row building
// carries on to the next line, and the room the step took.
struct Stored {
  std::string row;
  std::string cell_text;
  std::string line_text;
  int row_separators = 0;
  int reference_separators = 0;
  int row_count = 0;
  int room_taken = 0;

  friend bool operator==(const Stored&, const Stored&) = default;
};

std::ostream& operator<<(std::ostream& out, const Stored& s) {
  return out << "row [" << s.row << "] cell [" << s.cell_text << "] line ["
             << s.line_text << "] separators " << s.row_separators << "/"
             << s.reference_separators << " rows " << s.row_count << " room "
             << s.room_taken;
}

class StoreRowTest : public ::testing::Test {
 protected:
  // Each way stores the same lines in a state of its own; the pipeline's
  // rows share its lists, as the rows of a reading phase do.
  Stored store(ConversionState& state, const std::string& line,
               RowPipeline* pipeline) {
    state.line_text = Text(run.texts(), line);
    const int before = run.texts().used();
    if (pipeline != nullptr) {
      pipeline->store_line(state);
    } else {
      testing::store_row_by_operations(state);
    }
    Stored s;
    s.room_taken = run.texts().used() - before;
    s.row = std::string(state.rows.bytes(state.row_count - 1));
    s.cell_text = std::string(state.cell_text.bytes());
    s.line_text = std::string(state.line_text.bytes());
    s.row_separators = state.row_separators.value();
    s.reference_separators = state.reference_separators.value();
    s.row_count = state.row_count.value();
    return s;
  }

  void expect_same(const std::vector<std::string>& lines, bool rules) {
    auto at_once = std::make_unique<ConversionState>(run);
    auto by_operations = std::make_unique<ConversionState>(run);
    at_once->frame = rules ? &kRuledFrame : &kNoFrame;
    by_operations->frame = rules ? &kRuledFrame : &kNoFrame;
    // Both see the cells for /align:auto alike.
    at_once->alignment = ColumnAlignment::by_cells();
    by_operations->alignment = ColumnAlignment::by_cells();
    RowPipeline pipeline(*at_once);
    for (const std::string& line : lines) {
      SCOPED_TRACE("line [" + line + "]");
      EXPECT_EQ(store(*at_once, line, &pipeline),
                store(*by_operations, line, nullptr));
    }
    for (std::size_t column = 0; column < 8; ++column) {
      EXPECT_EQ(at_once->alignment.letter(column),
                by_operations->alignment.letter(column))
          << "column " << column;
    }
  }

  testing::FakePlatform os;
  kolmaker::Run run{os};
};

TEST_F(StoreRowTest, AtOnceGivesWhatTheOperationsGive) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"plain cells", {"a b c", "d e f"}},
      {"fillers and too many columns", {"a b c", "d", "e f", "g h i j"}},
      {"one cell first leaves the count open", {"x", "y", "a b", "c"}},
      {"an empty line", {"", "a b", ""}},
      {"blanks and tabs", {"  a \t b  ", "\ta\t\tb\t", "\t"}},
      {"ideographic spaces",
       {"\x81\x40"
        "a\x81\x40"
        "b\x81\x40",
        "a \x81\x40"}},
      {"minus and empty cells", {"-3 - ~ ~x --", "x-y -a ~-"}},
      {"numbers", {"a b c d", "1 -2 3.5 x", "-0,5 - ~ \"-4\"", "7 8 9 10 11"}},
      {"quotes",
       {"\"a b\" c", "\"\" x", "\"open cell", "a\"b c\"d", "\"a\"b c",
        "\" lone"}},
      {"double-byte characters", {"\x95\x5C \x83\x5C\x94\x5C", "\x81\x81@ b"}},
      {"a lone lead byte before a blank",
       {"a\x81 b", "\x81", "x \x81", "\"\x81 y", "-\x81 ~\x81"}},
      {"a lead byte last in a quoted cell", {"\"q\x81\" r\x81", "s\x81\x81"}},
      {"a long line", {std::string(300, 'x') + " " + std::string(200, 'y')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same(c.lines, true);
    expect_same(c.lines, false);
  }
}

TEST_F(StoreRowTest, AtOnceGivesWhatTheOperationsGiveForMixedLines) {
  // Lines made of the pieces the cell syntax cares about.
  const std::vector<std::string> pieces = {
      "a", "bc", "-",  "-1",   "~",        "~x",       "\"", "\"a b\"", "\"\"",
      " ", "  ", "\t", "\x81", "\x81\x40", "\x95\x5C", "%",  "c\"d",    "x y"};
  std::mt19937 random(20261221);
  for (int table = 0; table < 40; ++table) {
    std::vector<std::string> lines;
    for (int n = 0; n < 30; ++n) {
      std::string line;
      const auto count = random() % 8;
      for (unsigned i = 0; i < count; ++i) {
        if (i > 0 && random() % 3 != 0) line += ' ';
        line += pieces[random() % pieces.size()];
      }
      lines.push_back(line);
    }
    SCOPED_TRACE("table " + std::to_string(table));
    expect_same(lines, table % 2 == 0);
  }
}

// A line is tested for a comment by its first byte, which is made to be
// compared: the store must have room for it for a moment, even where the
// line is a comment and is dropped. Read into the last few bytes, a comment
// line fails there; with room for its first byte it is dropped.
TEST(ReadingPhaseTest, TheCommentTestTakesRoomForTheLinesFirstByte) {
  struct Case {
    int free_after_read;
    std::optional<Failure> failure;
  };
  for (const Case& c : {Case{0, Failure::no_room}, Case{2, Failure::no_room},
                        Case{TextStore::room_for_text(1), std::nullopt}}) {
    SCOPED_TRACE(c.free_after_read);
    testing::FakePlatform platform;
    kolmaker::Run run{platform};
    platform.terminal_fake.present = false;
    // Typed in with both standard handles redirected: the line is read into
    // the empty line text, and the empty line after it ends the table.
    platform.streams_fake.input = "%x\r\r";
    start_run(run);
    auto state = std::make_unique<ConversionState>(run);
    state->input = &console_lines();
    StoreRoom rest(run.texts(),
                   run.texts().free_room() - TextStore::room_for_text(2) -
                       c.free_after_read,
                   Failure::no_room);
    std::optional<Failure> failure;
    CallSite site;
    try {
      reading_phase(*state);
    } catch (const RunTimeError& error) {
      failure = error.failure();
      site = run.call_site();
    }
    EXPECT_EQ(failure, c.failure);
    if (failure) {
      EXPECT_EQ(site, (CallSite{static_cast<std::uint16_t>(Phase::reading),
                                kTestStatement}));
      EXPECT_EQ(state->line_text.bytes(), "%x");
    }
    EXPECT_EQ(state->row_count, 0);
  }
}

// What a whole run of a table file leaves.
struct Run {
  int status = 0;
  std::string output;
  std::string notices;
  int rows = 0;
  std::string line_text;
  std::string cell_text;
  int room_used = 0;

  friend bool operator==(const Run&, const Run&) = default;
};

std::ostream& operator<<(std::ostream& out, const Run& r) {
  return out << "status " << r.status << ", " << r.rows << " rows, line ["
             << r.line_text << "] cell [" << r.cell_text << "], room "
             << r.room_used << ", " << r.output.size() << " bytes out";
}

Run run_table(const std::string& bytes, std::vector<std::string> arguments,
              std::size_t most_per_read) {
  testing::FakePlatform platform;
  platform.terminal_fake.present = false;
  testing::MemoryFiles files;
  files.directory = "/tables";
  files.most_per_read = most_per_read;
  files.add_file("/tables/t.txt", bytes);
  platform.other_files = &files;
  arguments.push_back("t.txt");
  const testing::WholeRun run = testing::run_whole(platform, arguments);
  return {run.status,
          platform.streams_fake.output,
          platform.streams_fake.error_output,
          run.state->row_count.value(),
          std::string(run.state->line_text.bytes()),
          std::string(run.state->cell_text.bytes()),
          run.run->texts().used()};
}

std::string repeated(const std::string& line, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += line;
  return all;
}

// A file read a byte at a time never has a line whole in its buffer, so
// every line of it is read by the reading loop and every row built in the
// ordinary way: a run of the same file read in blocks must come out the
// same, to the byte, the status and the state left.
TEST(ReadingPhaseTest, LinesTakenWholeFromTheBufferMakeTheSameRun) {
  std::vector<std::pair<std::string, std::string>> tables = {
      {"rows", "a b\r\nc d\r\n"},
      {"a return alone, then text", "a b\rc d\r\ne f\r\n"},
      {"a return, then the end of the text",
       "a b\r\x1A"
       "c d\r\n"},
      {"line feeds inside a line", "a\nb c\r\nd\r\n"},
      {"a dropped NUL", "a\0b c\r\nd\r\n"s},
      {"comments between rows", "% x\r\na b\r\n%\r\n\r\nc\r\n"},
      {"a comment left last", "a b\r\n% last\r\n"},
      {"tabs, quotes, minus and tilde",
       "\"a b\"\t-3 ~x\r\n\t\"open c\r\n-\t~\r\n"},
      {"Shift-JIS",
       "\x95\x5C \x83\x5C\x81\x40\r\n\x81\x40"
       "a\x81\x81@\r\n"},
      {"ragged", "a\r\nb c d\r\ne f\r\ng h i j\r\n"},
      {"lines about the run length", std::string(254, 'x') + "\r\n" +
                                         std::string(255, 'y') + "\r\n" +
                                         std::string(256, 'z') + " w\r\n"},
      {"lines across blocks", repeated("ab cd ef gh\r\n", 100)},
      {"plain rows with specials, fillers and too many cells",
       repeated("a b c\r\nR&D 50% #1\r\nd\r\ne f g h\r\n  -  ~ \r\n\r\n", 40)},
      {"a dropped 0xFF in a row", "a\xFF b\r\nc d\r\n"},
      // At the limits: the text store runs out with rules, the row table
      // without; near both the rows are built operation by operation.
      {"1,400 rows", repeated("a b\r\n", 1400)},
      {"1,550 rows", repeated("a b\r\n", 1550)},
      {"long rows to the store's end",
       repeated("abcdefghij klmnopqrst\r\n", 1000)},
      {"2,001 rows", repeated("- -\r\n", 2001)},
      {"2,002 rows", repeated("- -\r\n", 2002)},
  };
  std::mt19937 random(11);
  const std::string alphabet = "ab  -~\"\t\r\r\n\x81\x40%";
  for (int t = 0; t < 40; ++t) {
    std::string bytes;
    const std::size_t size = random() % 3000;
    while (bytes.size() < size) bytes += alphabet[random() % alphabet.size()];
    tables.emplace_back("generated " + std::to_string(t), bytes);
  }
  const std::vector<std::vector<std::string>> option_sets = {
      {}, {"/noline"}, {"/utf8"}};
  for (const auto& [name, bytes] : tables) {
    for (const std::vector<std::string>& options : option_sets) {
      SCOPED_TRACE(name + (options.empty() ? "" : ", " + options.front()));
      EXPECT_EQ(run_table(bytes, options, SIZE_MAX),
                run_table(bytes, options, 1));
    }
  }
}

// The same holds for the options that change how rows are read and made:
// comma-separated rows, whose quoted cells may take more than one line,
// and escaped cells, which are always built at once.
TEST(ReadingPhaseTest, TheTableOptionsMakeTheSameRunByteByByte) {
  std::vector<std::pair<std::string, std::string>> tables = {
      {"a spreadsheet export",
       "Name,City,Note\r\nTaro,\"Sendai, Miyagi\",x\r\n"
       "Hanako,-3,\"say \"\"hi\"\"\r\nthere\"\r\n"},
      {"a quote open to the end", "a,b\n\"open,x\nc,d\ne,f\n"},
      {"specials", "R&D 50% a_b #1\r\n\\ {x} $5 ^ ~ < > |\r\n"},
      {"comments and empty lines", "% x\r\na,b\r\n\r\n%,\"\r\nc\r\n"},
      {"tabs", "a\tb\t\"c\td\"\r\ne\t\tf\r\n"},
      {"Shift-JIS", "\x95\x5C,\x83\x7C|\"\x94\x5C\"\r\n"},
      {"1,540 rows", repeated("a,b\r\n", 1540)},
      {"1,545 rows", repeated("a,b\r\n", 1545)},
      {"2,002 rows", repeated("-,-\r\n", 2002)},
      {"specials to the store's end", repeated("%&#,_$\r\n", 900)},
      {"an escaped row, then a longer one whose quote runs over",
       "x\r\na," + std::string(20, '&') + "\r\n\"" + std::string(40, '&') +
           "\r\ny\"\r\n"},
  };
  std::mt19937 random(20);
  const std::string alphabet = "ab ,;-~\"\"\t\r\n\r\n%&\\\x81\x40";
  for (int t = 0; t < 40; ++t) {
    std::string bytes;
    const std::size_t size = random() % 2000;
    while (bytes.size() < size) bytes += alphabet[random() % alphabet.size()];
    tables.emplace_back("generated " + std::to_string(t), bytes);
  }
  const std::vector<std::vector<std::string>> option_sets = {
      {"/csv"},          {"/csv:;", "/noline"}, {"/csv:tab"},
      {"/escape"},       {"/csv", "/escape"},   {"/align:auto", "/booktabs"},
      {"/utf8", "/csv"},
  };
  for (const auto& [name, bytes] : tables) {
    for (const std::vector<std::string>& options : option_sets) {
      SCOPED_TRACE(name + ", " + options.front());
      EXPECT_EQ(run_table(bytes, options, SIZE_MAX),
                run_table(bytes, options, 1));
    }
  }
}

// What a run of a table writes without a terminal: its document's rows,
// and under /utf8 the notices on standard error, in English.
struct Read {
  int status = 0;
  std::vector<std::string> rows;
  std::string notices;
  friend bool operator==(const Read&, const Read&) = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
  out << "status " << r.status << ", rows";
  for (const std::string& row : r.rows) out << " [" << row << "]";
  return out << ", notices [" << r.notices << "]";
}

// The rows of a document without rules, each with its row end: a filter's
// rows go out as they are read, and are kept nowhere.
std::vector<std::string> written_rows(const std::string& document) {
  std::vector<std::string> rows;
  const std::size_t start = document.find("\\begin{tabular}");
  const std::size_t end = document.find("\\end{tabular}");
  if (start == std::string::npos || end == std::string::npos) return rows;
  std::size_t at = document.find('\n', start) + 1;
  while (at < end) {
    const std::size_t line_end = document.find('\n', at);
    rows.push_back(document.substr(at, line_end - at));
    at = line_end + 1;
  }
  // The last row's row end was cut.
  if (!rows.empty()) rows.back() += "\\\\";
  return rows;
}

Read read_csv(const std::string& bytes, bool from_console) {
  testing::FakePlatform platform;
  platform.terminal_fake.present = false;
  platform.process_fake.environment = {{"LANG", "C"}};
  platform.process_fake.shows_japanese = false;
  testing::MemoryFiles files;
  files.directory = "/tables";
  files.add_file("/tables/t.csv", bytes);
  platform.other_files = &files;
  // Typed lines come to the line editor in the default mode only; there
  // the notices are for the terminal alone.
  std::vector<std::string> arguments = {"/noline", "/csv"};
  if (from_console) {
    platform.streams_fake.input = bytes;
  } else {
    arguments.push_back("/utf8");
    arguments.push_back("t.csv");
  }
  const testing::WholeRun run = testing::run_whole(platform, arguments);
  Read read;
  read.status = run.status;
  if (from_console) {
    for (int row = 0; row < run.state->row_count.value(); ++row) {
      read.rows.emplace_back(run.state->rows.bytes(row));
    }
  } else {
    read.rows = written_rows(platform.streams_fake.output);
  }
  read.notices = platform.streams_fake.error_output;
  return read;
}

TEST(ReadingPhaseTest, AQuotedCellTakesTheLinesItRunsOver) {
  const std::string unclosed =
      "kolmaker: A quote was still open at the end of the table,\n"
      "so it was closed at the end of its line: ";
  const std::string filled = "kolmaker: Filled up with ??? cells: ";
  struct Case {
    const char* name;
    std::string bytes;
    bool from_console;
    std::vector<std::string> rows;
    std::string notices;
  };
  const std::vector<Case> cases = {
      {"two lines joined with a blank",
       "a,\"b\r\nc\",d\r\ne,f,g\r\n",
       false,
       {" a & b c & d \\\\", " e & f & g \\\\"},
       ""},
      {"three lines, one of them empty, and a comment mark inside",
       "\"x\n\n%y\",z\nw\n",
       false,
       {" x  %y & z \\\\", " w & ??? \\\\"},
       filled + "line 4\n" +
           "kolmaker: A %, & or # that no backslash escapes, a _ or ^ "
           "outside $...$, or a $\nthat no $ closes, which LaTeX takes as a "
           "comment, a column, a parameter\nor an error (see /escape): "
           "line 1\n"},
      {"a row that starts after a joined one is named by its own line",
       "\"a\nb\",c\nd\n",
       false,
       {" a b & c \\\\", " d & ??? \\\\"},
       filled + "line 3\n"},
      {"a quote open to the end closes with its line",
       "a,b\n\"open,x\nc,d\ne,f\n",
       false,
       {" a & b \\\\", " open,x & ??? \\\\", " c & d \\\\", " e & f \\\\"},
       unclosed + "line 2\n" + filled + "line 2\n"},
      {"a line read again opens a quote of its own",
       "\"a\n5\" ,\"x\ny\n",
       false,
       {" a \\\\", " 5\" & x \\\\", " y & ??? \\\\"},
       unclosed + "lines 1, 2\n" + filled + "line 3\n"},
      {"a line that starts with a percent sign, read again, is a row",
       "a,\"b\n%c\nd,e\n",
       false,
       {" a & b \\\\", " %c & ??? \\\\", " d & e \\\\"},
       unclosed + "line 1\n" + filled + "line 2\n" +
           "kolmaker: A %, & or # that no backslash escapes, a _ or ^ "
           "outside $...$, or a $\nthat no $ closes, which LaTeX takes as a "
           "comment, a column, a parameter\nor an error (see /escape): "
           "line 2\n"},
      {"lines of blanks are no rows",
       "a,b\n\n   \n\t\nc,d\n",
       false,
       {" a & b \\\\", " c & d \\\\"},
       "kolmaker: Empty lines were skipped: lines 2, 3, 4\n"},
      {"an empty line inside a quoted cell is part of it",
       "a,\"b\n\nc\"\n",
       false,
       {" a & b  c \\\\"},
       ""},
      {"typed: a quoted cell over two lines",
       "a,\"b\rc\"\rd,e\r\r",
       true,
       {" a & b c \\\\", " d & e \\\\"},
       ""},
      {"typed: the empty line ends the table inside a quote",
       "a,\"b\rc,d\r\r",
       true,
       {" a & b \\\\", " c & d \\\\"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_csv(c.bytes, c.from_console), (Read{0, c.rows, c.notices}));
  }
}

// A comma-separated row takes the room its row and its last cell take, and
// a slot of the row table, as any row does; it needs no room for the
// working copies a row built operation by operation holds on the way, so
// near the store's end one more row may fit.
TEST(ReadingPhaseTest, CommaSeparatedRowsMeetTheSameLimits) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    int status;
  };
  const std::vector<Case> cases = {
      {"1,541 rows fill the store", repeated("a,b\r\n", 1541), {"/csv"}, 0},
      {"1,542 do not fit", repeated("a,b\r\n", 1542), {"/csv"}, 14},
      {"as escaped rows", repeated("a b\r\n", 1542), {"/escape"}, 14},
      {"2,001 rows fill the row table",
       repeated("-,-\r\n", 2001),
       {"/csv", "/noline"},
       0},
      {"2,002 do not fit", repeated("-,-\r\n", 2002), {"/csv", "/noline"}, 9},
      {"as blank-separated rows", repeated("- -\r\n", 2002), {"/noline"}, 9},
      {"one quoted cell larger than the store",
       "\"" + repeated("abcdefghij\r\n", 5000) + "\"\r\n",
       {"/csv"},
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = run_table(c.bytes, c.options, SIZE_MAX);
    EXPECT_EQ(run.status, c.status);
    if (c.status != 0) {
      EXPECT_EQ(run.output.find("\\begin{tabular}"), std::string::npos);
    }
  }
}

// A folder that may be searched but not listed is asked for the file by the
// name as it was typed, wherever the command tail puts it.
TEST(ReadingPhaseTest, AFolderThatCannotBeListedIsAskedForTheNameAsTyped) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"the name alone", {"nl/Mixed.Txt"}},
      {"after /noline", {"/noline", "nl/Mixed.Txt"}},
      {"right after /noline", {"/nolinenl/Mixed.Txt"}},
      {"among blanks", {"", "  nl/Mixed.Txt  "}},
      {"among ideographic spaces", {"\x81\x40nl/Mixed.Txt\x81\x40"}},
      {"after /noline and ideographic spaces",
       {"/Noline", "\x81\x40\x81\x40nl/Mixed.Txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform platform;
    platform.terminal_fake.present = false;
    testing::MemoryFiles files;
    files.directory = "/tables";
    files.add_file("/tables/nl/Mixed.Txt", "a b\r\n");
    files.refuse_listing("/tables/nl");
    platform.other_files = &files;
    const testing::WholeRun run = testing::run_whole(platform, c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(files.opened(), std::vector<std::string>{"/tables/nl/Mixed.Txt"});
  }
}

}  // namespace
}  // namespace kolmaker::convert
