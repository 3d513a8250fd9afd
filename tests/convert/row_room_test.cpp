// The row pipeline is held to the statements that build a row one at a
// time, near the text store's limit and at the row table's end: the same
// row and state where the row finds its room, the same failure at the same
// place where it does not.
#include "convert/row_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "convert/cell_escaping.h"
#include "convert/reading_phase.h"
#include "convert/row_pipeline.h"
#include "convert/statement.h"
#include "services/channels.h"
#include "services/conventions.h"
#include "services/input_file.h"
#include "services/run.h"
#include "services/text_store.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"
#include "support/row_operations.h"

namespace kolmaker::convert {
namespace {

// What storing a row, or reading a table, leaves: its failure and the place
// it names, or the rows, the state carried on and the room left.
struct Outcome {
  std::optional<Failure> failure;
  CallSite site;
  std::vector<std::string> rows;
  std::string cell_text;
  std::string line_text;
  int free_room = 0;
  int row_separators = 0;
  int reference_separators = 0;
  int row_count = 0;
  std::string letters;

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  if (o.failure) {
    out << "failure " << static_cast<int>(*o.failure) << " at " << std::hex
        << o.site.segment << ":" << o.site.offset << std::dec << ", ";
  }
  out << o.row_count << " rows, last [" << (o.rows.empty() ? "" : o.rows.back())
      << "], cell [" << o.cell_text << "], line [" << o.line_text << "], free "
      << o.free_room << ", separators " << o.row_separators << "/"
      << o.reference_separators << ", letters " << o.letters;
  return out;
}

// How a table is read and its rows built: the options that matter to a
// row's room.
struct Options {
  const char* name;
  const CharacterSet& set;
  const TableFrame& frame;
  bool align_by_cells;
};

const Options kOptions[] = {
    {"the default", shift_jis(), kRuledFrame, false},
    {"/noline", shift_jis(), kNoFrame, false},
    {"/booktabs", shift_jis(), kBooktabsFrame, false},
    {"/align:auto", shift_jis(), kRuledFrame, true},
    {"/utf8", utf8(), kRuledFrame, false},
    {"/utf8 /noline /align:auto", utf8(), kNoFrame, true},
};

void use_options(ConversionState& state, const Options& options) {
  state.character_set = &options.set;
  state.frame = &options.frame;
  if (options.align_by_cells) state.alignment = ColumnAlignment::by_cells();
}

Outcome outcome_of(ConversionState& state) {
  Outcome o;
  for (Int16 row = 0; row < state.row_count && row < RowTable::kSlots; ++row) {
    o.rows.emplace_back(state.rows.bytes(row));
  }
  o.cell_text = std::string(state.cell_text.bytes());
  o.line_text = std::string(state.line_text.bytes());
  o.free_room = state.run.texts().free_room();
  o.row_separators = state.row_separators.value();
  o.reference_separators = state.reference_separators.value();
  o.row_count = state.row_count.value();
  for (std::size_t column = 0; column < 6; ++column) {
    o.letters += state.alignment.letter(column);
  }
  return o;
}

template <typename Store>
Outcome caught(ConversionState& state, Store&& store) {
  try {
    store();
  } catch (const RunTimeError& error) {
    // What a failed row leaves half built is never written: only the
    // failure and its place count.
    Outcome o;
    o.failure = error.failure();
    o.site = state.run.call_site();
    return o;
  }
  return outcome_of(state);
}

// The row before the one stored: the cell it left, the column count, and
// how many rows the table holds.
struct Before {
  std::string kept_cell;
  int reference_separators;
  int row_count;
};

// One row stored with free_room left in the store, by the pipeline or by
// the statements one at a time, in a fresh state of a run whose store
// holds nothing.
Outcome store_one(kolmaker::Run& run, const Options& options,
                  const Before& before, const std::string& line, int free_room,
                  bool by_statements) {
  EXPECT_EQ(run.texts().used(), 0);
  auto state = std::make_unique<ConversionState>(run);
  use_options(*state, options);
  state->cell_text = Text(run.texts(), before.kept_cell);
  state->reference_separators = before.reference_separators;
  state->row_count = before.row_count;
  state->line_text = Text(run.texts(), line);
  const StoreRoom filler(run.texts(), run.texts().free_room() - free_room,
                         Failure::no_room);
  return caught(*state, [&] {
    statement(run, Phase::reading, kStoreStatement);
    if (by_statements) {
      testing::store_row_by_operations(*state);
    } else {
      RowPipeline(*state).store_line(*state);
    }
  });
}

// Every amount of free room from none to far more than the row can need:
// each byte of it where the store may run out, then in steps.
std::vector<int> free_rooms(const std::string& line) {
  std::vector<int> rooms;
  const int most = ample_room(line.size(), 6 * line.size() + 80) + 40;
  for (int room = 0; room <= most;
       room += room < 8 * static_cast<int>(line.size()) + 400 ? 1 : 13) {
    rooms.push_back(room);
  }
  return rooms;
}

void expect_same_rows(const Options& options, const Before& before,
                      const std::vector<std::string>& lines) {
  // One run serves every row: each state gives back its room as it goes.
  testing::FakePlatform os;
  kolmaker::Run run{os};
  // More room never makes a row fail: once the row has been stored
  // alike with a few more bytes free each time, it is stored alike with
  // any more.
  constexpr int kStoredAlike = 8;
  for (const std::string& line : lines) {
    int stored_alike = 0;
    const std::vector<int> rooms = free_rooms(line);
    for (std::size_t at = 0; at < rooms.size(); ++at) {
      // Then only the most room, where the row is stored at once.
      if (stored_alike == kStoredAlike) at = rooms.size() - 1;
      const int free_room = rooms[at];
      const Outcome by_pipeline =
          store_one(run, options, before, line, free_room, false);
      const Outcome by_statements =
          store_one(run, options, before, line, free_room, true);
      stored_alike = by_pipeline.failure ? 0 : stored_alike + 1;
      if (by_pipeline != by_statements) {
        ADD_FAILURE() << options.name << ", line [" << line << "], kept ["
                      << before.kept_cell << "], reference "
                      << before.reference_separators << ", row "
                      << before.row_count << ", free " << free_room
                      << "\n  pipeline:   " << by_pipeline
                      << "\n  statements: " << by_statements;
        return;
      }
    }
  }
}

// Lines made of the pieces the cell syntax cares about.
std::vector<std::string> random_lines(std::mt19937& random, int count) {
  const std::vector<std::string> pieces = {"a",
                                           "bc",
                                           "-",
                                           "-1",
                                           "~",
                                           "~x",
                                           "\"",
                                           "\"a b\"",
                                           "\"\"",
                                           " ",
                                           "  ",
                                           "\t",
                                           "\x81",
                                           "\x81\x40",
                                           "\x95\x5C",
                                           "%",
                                           "c\"d",
                                           "x y",
                                           "\xE3\x80\x80",
                                           "\xC3\xA9",
                                           "\xE3\x81",
                                           "12345678901234567890"};
  std::vector<std::string> lines;
  for (int n = 0; n < count; ++n) {
    std::string line;
    const auto length = random() % 9;
    for (unsigned i = 0; i < length; ++i) {
      if (i > 0 && random() % 3 != 0) line += ' ';
      line += pieces[random() % pieces.size()];
    }
    lines.push_back(line);
  }
  return lines;
}

// Each set of options is a test of its own, so that they run side by side.
class RowRoomTest : public ::testing::TestWithParam<const Options*> {};

TEST_P(RowRoomTest,
       ARowFindsItsRoomWhereItsStatementsWouldAndFailsWhereTheyFail) {
  const std::vector<std::string> lines = {
      "",
      "a",
      "a b",
      "  a \t b  ",
      "-3 - ~ ~x --",
      "\"a b\" c \"open",
      "\x81\x40 a \x81\x40",
      "a\x81 b",
      "x \x81",
      "\"q\x81\" r\x81",
      "-\x81 ~\x81",
      "\xE3\x80\x80 \xC3\xA9 \xE3\x81",
      std::string(60, 'x') + " " + std::string(40, 'y'),
  };
  const std::vector<Before> befores = {
      {"", 0, 0},
      {"a long cell kept from the row before", 2, 1},
      {"z", 1, 7},
      {"", 3, RowTable::kSlots - 1},
      {"q", 1, RowTable::kSlots},
  };
  for (const Before& before : befores) {
    expect_same_rows(*GetParam(), before, lines);
  }
}

TEST_P(RowRoomTest, RandomRowsFindTheirRoomAsTheirStatementsWould) {
  std::mt19937 random(20270104);
  const Before before{std::string(random() % 12, 'k'),
                      static_cast<int>(random() % 4),
                      static_cast<int>(random() % 3)};
  expect_same_rows(*GetParam(), before, random_lines(random, 25));
}

INSTANTIATE_TEST_SUITE_P(
    Options, RowRoomTest,
    ::testing::Values(&kOptions[0], &kOptions[1], &kOptions[2], &kOptions[3],
                      &kOptions[4], &kOptions[5]),
    [](const ::testing::TestParamInfo<const Options*>& param) {
      std::string name;
      for (const char c : std::string(param.param->name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

// The rows of the syntaxes that take a row's room as a whole: comma-
// separated values and escaped cells. The row's room is taken first, then
// its last cell's in place of the cell before.
TEST(WholeRowRoomTest, ARowOfValuesOrOfEscapedCellsTakesItsRoomWhole) {
  struct Case {
    const char* name;
    const CellSyntax& syntax;
    const CellEscaping& escaping;
  };
  const Case cases[] = {
      {"/csv", csv_separated(','), unescaped_cells()},
      {"/csv:;", csv_separated(';'), unescaped_cells()},
      {"/csv /escape", csv_separated(','), escaped_cells()},
      {"/escape", blank_separated(), escaped_cells()},
  };
  const std::vector<std::string> lines = {"", "a,b", "R&D 50%, \"x, y\"",
                                          "-3 ~x a_b", "\"a\"\"b\";c;d"};
  for (const Case& c : cases) {
    for (const std::string& line : lines) {
      for (const int row_count : {0, RowTable::kSlots - 1, RowTable::kSlots}) {
        SCOPED_TRACE(std::string(c.name) + " [" + line + "] row " +
                     std::to_string(row_count));
        const auto store = [&](int free_room) {
          testing::FakePlatform os;
          kolmaker::Run run{os};
          auto state = std::make_unique<ConversionState>(run);
          state->syntax = &c.syntax;
          state->escaping = &c.escaping;
          state->cell_text = Text(run.texts(), "kept");
          state->row_count = row_count;
          state->line_text = Text(run.texts(), line);
          const StoreRoom filler(run.texts(),
                                 run.texts().free_room() - free_room,
                                 Failure::no_room);
          return caught(*state, [&] {
            statement(run, Phase::reading, kStoreStatement);
            RowPipeline(*state).store_line(*state);
          });
        };
        const int ample = ample_room(line.size(), 8 * line.size() + 80);
        const Outcome stored = store(ample);
        if (row_count == RowTable::kSlots) {
          EXPECT_EQ(stored.failure, Failure::bad_index);
          EXPECT_EQ(stored.site,
                    (CallSite{static_cast<std::uint16_t>(Phase::reading),
                              kStoreStatement}));
          continue;
        }
        ASSERT_FALSE(stored.failure);
        const int row_room =
            TextStore::room_for_text(stored.rows.back().size());
        const int cell_room = TextStore::room_for_text(stored.cell_text.size());
        const int given_back =
            TextStore::room_for_text(line.size()) + TextStore::room_for_text(4);
        for (int free_room = 0; free_room < ample; ++free_room) {
          const Outcome o = store(free_room);
          const bool fits =
              free_room >= row_room && free_room - row_room >= cell_room;
          ASSERT_EQ(!o.failure, fits) << "free " << free_room;
          if (!fits) {
            EXPECT_EQ(o.failure, Failure::no_room);
            EXPECT_EQ(o.site,
                      (CallSite{static_cast<std::uint16_t>(Phase::reading),
                                kStoreStatement}));
            continue;
          }
          EXPECT_EQ(o.rows.back(), stored.rows.back());
          EXPECT_EQ(o.free_room, free_room - row_room - cell_room + given_back);
        }
      }
    }
  }
}

// A table read the long way: each line read through the input channel and
// tested for a comment, and each row built one statement at a time.
void read_by_statements(ConversionState& state) {
  statement(state.run, Phase::reading, 0x0001);
  open_input(state.run, kInputChannel, state.line_text);
  statement(state.run, Phase::reading, 0x0002);
  state.row_count = 0;
  state.rows.end_rows_with(state.run.conventions().line_end());
  state.reference_separators = 0;
  for (bool ended = false; !ended;) {
    statement(state.run, Phase::reading, 0x0011);
    read_line(state.run, kInputChannel, state.line_text);
    statement(state.run, Phase::reading, kTestStatement);
    const std::string_view line = state.line_text.bytes();
    hold_room_briefly(
        state.run.texts(),
        TextStore::room_for_text(std::min<std::size_t>(1, line.size())));
    if (!line.starts_with('%')) {
      statement(state.run, Phase::reading, kStoreStatement);
      testing::store_row_by_operations(state);
    }
    statement(state.run, Phase::reading, 0x0013);
    ended = at_end(state.run, kInputChannel) != 0;
  }
  statement(state.run, Phase::reading, 0x0003);
  close_channel(state.run, kInputChannel);
}

Outcome read_table(const Options& options, const std::string& bytes,
                   bool by_statements) {
  testing::FakePlatform platform;
  platform.terminal_fake.present = false;
  testing::MemoryFiles files;
  files.directory = "/tables";
  files.add_file("/tables/T.TXT", bytes);
  platform.other_files = &files;
  kolmaker::Run run{platform};
  start_run(run);
  if (&options.set == &utf8()) run.use_conventions(unix_conventions());
  auto state = std::make_unique<ConversionState>(run);
  use_options(*state, options);
  state->line_text = Text(run.texts(), "T.TXT");
  return caught(*state, [&] {
    if (by_statements) {
      read_by_statements(*state);
    } else {
      reading_phase(*state);
    }
  });
}

std::string repeated(const std::string& line, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += line;
  return all;
}

// Whole tables at the limits, the fuzzers' tables among them: the pipeline,
// with its rows taken whole from the file's buffer, reads each as the
// reading loop and the statements would.
TEST(TableRoomTest, WholeTablesAtTheLimitsAreReadAsByTheStatements) {
  std::vector<std::pair<std::string, std::string>> tables = {
      {"1,550 rows", repeated("a b\r\n", 1550)},
      {"rows to the store's end", repeated("abcdefghij klmnopqrst\r\n", 1000)},
      {"2,002 rows", repeated("- -\r\n", 2002)},
      {"long lines", repeated(std::string(200, 'x') + " -y ~z\r\n", 120)},
      {"a line of the store's size", std::string(24990, 'a') + "\r\n"},
      {"a row that outgrows the store", repeated("- ", 8000) + "\r\n"},
  };
  std::mt19937 random(31);
  for (int t = 0; t < 6; ++t) {
    std::string bytes;
    for (const std::string& line : random_lines(random, 700)) {
      bytes += line + "\r\n";
    }
    tables.emplace_back("random " + std::to_string(t), bytes);
  }
  const std::filesystem::path corpus = KOLMAKER_CONVERSION_CORPUS;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    tables.emplace_back(entry.path().filename().string(),
                        std::string(std::istreambuf_iterator<char>(in), {}));
  }
  ASSERT_GT(tables.size(), 40u);
  for (const auto& [name, bytes] : tables) {
    for (const Options& options : kOptions) {
      SCOPED_TRACE(name + ", " + options.name);
      EXPECT_EQ(read_table(options, bytes, false),
                read_table(options, bytes, true));
    }
  }
}

}  // namespace
}  // namespace kolmaker::convert
