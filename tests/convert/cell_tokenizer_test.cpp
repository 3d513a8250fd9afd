/*
 * Checks that the different ways of cutting a line into cells agree with each other and with cells
 * written out by hand. The first tests pull cells one by one out of a ConversionState. The next
 * compare split_plain with CellSplitter and split_csv_row on every short line of a small alphabet,
 * and check which lines it refuses. The last ones run cut_plain_line with two kinds of scan into a
 * recording sink, and check the bit masks of ByteBlock against a plain loop. Where a cell is
 * written with a bar, the bar parts its front from its rest.
 */
#include "convert/cell_tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_state.h"
#include "convert/csv_tokenizer.h"
#include "services/run.h"
#include "services/text.h"
#include "support/every_line.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"
#include "support/row_operations.h"

namespace kolmaker::convert {
namespace {

struct Case {
  const char* name;
  std::string line;
  std::vector<std::string> cells;
};

// GoogleTest finds this through the namespace of Case, so it has to stay in the same one. A
// failing case is then shown by its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CellTokenizerTest : public ::testing::TestWithParam<Case> {
 protected:
  // The order of these members matters: the run is built on the platform and the state on the run.
  // They are destroyed in reverse, so the texts of the state can still give their room back to the
  // run's store.
  testing::FakePlatform os;
  kolmaker::Run run{os};
  std::unique_ptr<ConversionState> state =
      std::make_unique<ConversionState>(run);
};

TEST_P(CellTokenizerTest, SplitsTheLineIntoItsCells) {
  const Case& c = GetParam();
  state->line_text = Text(run.texts(), c.line);
  std::vector<std::string> cells;
  std::vector<int> results;
  // The bound of 50 calls, far above the cells of any case, ends the test even if the result never
  // stops being 1.
  for (int calls = 0; calls < 50; ++calls) {
    const Int16 result = testing::next_cell(*state);
    cells.emplace_back(state->cell_text.bytes());
    results.push_back(result.value());
    if (result != 1) break;
  }
  EXPECT_EQ(cells, c.cells);
  // 1 while cells are left, 0 with the last.
  std::vector<int> expected(c.cells.size(), 1);
  // Three cells must give 1, 1, 0. An empty line still has one empty cell, so no case has an empty
  // list and back() is defined.
  expected.back() = 0;
  EXPECT_EQ(results, expected);
  // The cells are taken off the line itself, so nothing may be left of it after the last one.
  EXPECT_EQ(state->line_text.bytes(), "");
}

// Outside quotes, a minus at the front of a cell becomes "$-$" and a tilde there becomes a blank,
// but only the first byte counts: "--1" gives "$-$-1". Inside quotes both stay as typed. A quote
// opens a quoted cell only at the start of a cell and only if it is closed later; otherwise it is
// an ordinary byte.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTokenizerTest,
    ::testing::Values(
        Case{"Blanks", "a b c", {"a", "b", "c"}},
        Case{"RunOfBlanks", "a   b", {"a", "b"}},
        Case{"Quoted", "\"x y\" z", {"x y", "z"}},
        Case{"EmptyQuoted", "\"\" z", {"", "z"}},
        Case{"TextAfterClosingQuote", "\"q\"r s", {"q", "r", "s"}},
        Case{"UnclosedQuote", "\"open end", {"\"open", "end"}},
        Case{"QuoteInside", "a\"b c", {"a\"b", "c"}},
        Case{"MathMinus", "-5 - x-y", {"$-$5", "$-$", "x-y"}},
        Case{"SecondMinusKept", "--1", {"$-$-1"}},
        Case{"Tilde", "~ ~x \"~\"", {" ", " x", "~"}},
        Case{"QuotedMinusKept", "\"-1\" a", {"-1", "a"}},
        Case{"EmptyLine", "", {""}},
        Case{"QuotedLast", "a \"b c\"", {"a", "b c"}},
        Case{"LatexBytesCopied",
             "$x$ & \\\\ 100%",
             {"$x$", "&", "\\\\", "100%"}},
        // The ideographic space separates nothing, but goes where it
        // stands next to a separating blank.
        Case{"WideBlank",
             "a\x81\x40"
             "b c \x81\x40"
             "d",
             {"a\x81\x40"
              "b",
              "c", "d"}},
        Case{"DoubleByteCells", "\x95\x5C \x83\x5C", {"\x95\x5C", "\x83\x5C"}}),
    [&](const ::testing::TestParamInfo<Case>& param) {
      // The name becomes part of the test's name, so it must be unique and hold only letters,
      // digits and underscores.
      return std::string(param.param.name);
    });

TEST(CellTokenizerRoomTest, ALineThatFillsTheStoreIsFailure14) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  auto state = std::make_unique<ConversionState>(run);
  // The line takes 25,002 of the 49,994 bytes of room and leaves 24,992, while a copy one byte
  // longer needs 25,004. The text is moved into the state; copying it would need the room twice
  // and fail already here.
  state->line_text = Text(run.texts(), std::string(25000, 'a'));
  // The line fits, but not together with its copy that has a blank added.
  EXPECT_EQ(testing::failure_of([&] { testing::next_cell(*state); }),
            Failure::no_room);
}

// The cells as the splitter takes them from the line cleaned of its blanks
// at both ends, each as its front and rest joined.
std::vector<std::string> split_by_splitter(std::string_view line,
                                           const CellRules& rules) {
  line.remove_prefix(leading_blanks(line, shift_jis()));
  line = line.substr(0, without_trailing_blanks(line, shift_jis()));
  CellSplitter splitter(line, shift_jis(), rules);
  std::vector<std::string> cells;
  Cell cell;
  bool more = true;
  // The result of take tells whether more cells follow the one just filled, so the cell is stored
  // before the loop ends, and an empty line still gives one entry.
  while (more) {
    more = splitter.take(cell);
    cells.push_back(std::string(cell.front) + "|" + std::string(cell.rest));
  }
  return cells;
}

// Every line of up to `longest` bytes of the alphabet, and the lines given.
std::vector<std::string> lines_of(std::string_view alphabet, int longest,
                                  std::vector<std::string> lines) {
  // The number of lines grows as a power of the length: five different bytes give 3,125 lines of
  // five bytes alone.
  const std::vector<std::string> every = testing::every_line(alphabet, longest);
  lines.insert(lines.end(), every.begin(), every.end());
  return lines;
}

std::vector<std::string> joined(std::span<const Cell> cells) {
  std::vector<std::string> texts;
  for (const Cell& cell : cells) {
    texts.push_back(std::string(cell.front) + "|" + std::string(cell.rest));
  }
  return texts;
}

struct NamedRules {
  const char* name;
  // A reference, so the rules must live as long as the table that names them.
  const CellRules& rules;
};
const NamedRules kRules[] = {
    {"typed", kTypedRules}, {"printed", kPrintedRules}, {"data", kDataRules}};

// CellSplitter serves as the measure here: for a line that split_plain accepts, the number of
// cells and each front and rest must be the same under all three sets of rules.
TEST(PlainLineTest, APlainLineSplitsAsTheSplitterSplitsIt) {
  // Every line of up to five bytes of blanks, letters, a digit, minus and
  // tilde.
  const std::vector<std::string> lines =
      lines_of(" a5-~", 5,
               {"", " ", "a", "a b", "  a  b  ", "-", "~", "- ~ -3 ~x",
                "--2 ~~", "a-b ~-", "% x", "@ @@", "-1.5e-3 -12% -nan"});
  for (const NamedRules& r : kRules) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(std::string(r.name) + " [" + line + "]");
      // split_plain gets a bare pointer and no size, so the room must be enough for the most cells
      // a line of this length can have.
      std::vector<Cell> cells(most_cells(line.size()));
      const std::size_t count =
          split_plain(line, ' ', r.rules, shift_jis(), cells.data());
      // A count of 0 means the line was refused, which must not happen to these lines. An accepted
      // line has at least one cell, even when it is empty.
      ASSERT_GT(count, 0u);
      EXPECT_EQ(joined(std::span(cells).first(count)),
                split_by_splitter(line, r.rules));
    }
  }
}

TEST(PlainLineTest, EachRulesMakeTheirFronts) {
  const std::string line = "-3 -x - ~ ~x \"-3\" \"~\"";
  struct RulesCase {
    const char* name;
    const CellRules& rules;
    std::vector<std::string> cells;
  };
  // Typed rules change every minus or tilde that leads an unquoted cell. Printed rules take the
  // minus only before a number, so "-x" stays, and the tilde only when it is the whole cell. Data
  // rules leave tildes alone and look at quoted values too, so a quoted "-3" also gets the front
  // "$-$".
  const std::vector<RulesCase> cases = {
      {"typed",
       kTypedRules,
       {"$-$|3", "$-$|x", "$-$|", " |", " |x", "|-3", "|~"}},
      {"printed",
       kPrintedRules,
       {"$-$|3", "|-x", "|-", " |", "|~x", "|-3", "|~"}},
      {"data", kDataRules, {"$-$|3", "|-x", "|-", "|~", "|~x", "$-$|3", "|~"}},
  };
  for (const RulesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_by_splitter(line, c.rules), c.cells);
  }
}

TEST(PlainLineTest, APlainLineOfValuesSplitsAsAnyRowOfValues) {
  for (const char separator : {',', ';', '|'}) {
    // With the separator in the alphabet, empty values and blanks on either side of a separator
    // come up among the lines without being listed.
    const std::string alphabet = std::string(" 5-~") + separator;
    for (const std::string& line :
         lines_of(alphabet, 5, {" - 5 , ~x ,, ", "a b ,c  d"})) {
      std::string shown = line;
      std::replace(shown.begin(), shown.end(), separator, ',');
      SCOPED_TRACE(std::string(1, separator) + " [" + shown + "]");
      std::vector<Cell> cells(most_cells(line.size()));
      const std::size_t count =
          split_plain(line, separator, kDataRules, shift_jis(), cells.data());
      ASSERT_GT(count, 0u);
      RowCells whole;
      split_csv_row(line, separator, shift_jis(), kDataRules, whole);
      EXPECT_EQ(joined(std::span(cells).first(count)), joined(whole.cells()));
    }
  }
}

TEST(PlainLineTest, AnyOtherLineIsLeftToTheSplitter) {
  // Each of these lines holds a quote, a control byte or a byte of 0x7F or above. One such byte is
  // enough to have the whole line refused, whichever separator and rules are asked for.
  for (const std::string line :
       {"\"a b\"", "a \"b", "a\tb", "\x95\x5C", "a \x81\x40", "\x7F", "a\nb",
        "\x1B", "\xA0", "a,\"b\""}) {
    // PrintToString writes unprintable bytes as escapes, so the trace stays readable.
    SCOPED_TRACE(::testing::PrintToString(line));
    std::vector<Cell> cells(most_cells(line.size()));
    EXPECT_EQ(split_plain(line, ' ', kTypedRules, shift_jis(), cells.data()),
              0u);
    EXPECT_EQ(split_plain(line, ',', kDataRules, shift_jis(), cells.data()),
              0u);
  }
}

}  // namespace
}  // namespace kolmaker::convert

namespace kolmaker::convert {
namespace {

// Everything cut_plain_line tells its sink, in order, as text: whether a
// run is escaped too, where the sink looks at it (kEscapes).
template <bool kEscapes>
class RecordingSink {
 public:
  static constexpr bool kSeesEscapes = kEscapes;
  explicit RecordingSink(std::string_view line) : line_(line) {}
  // Both kinds of begin answer 0 whatever the cell, so the sink itself brings no difference
  // between two recordings.
  std::size_t begin(const char* start, const char*) {
    log_ += "begin " + at(start) + ";";
    return 0;
  }
  std::size_t begin_quoted(const char* start, const char*) {
    log_ += "quoted " + at(start) + ";";
    return 0;
  }
  void byte(char c) { log_ += std::string("byte ") + c + ";"; }
  // Without kEscapes the flag is left out of the log, so two scans may differ in it and still
  // count as equal.
  void bytes(const char* from, const char* to, bool escaped) {
    log_ += "bytes " + at(from) + "-" + at(to) +
            (kEscapes && escaped ? " escaped;" : ";");
  }
  void end(const char* end, std::size_t dropped) {
    log_ += "end " + at(end) + "/" + std::to_string(dropped) + ";";
  }
  const std::string& log() const { return log_; }

 private:
  // Places are logged as offsets from the start of the line, which makes the logs of two runs
  // comparable. The pointer must lie within the line given to the constructor or just past its
  // end.
  std::string at(const char* p) const {
    return std::to_string(p - line_.data());
  }
  std::string_view line_;
  std::string log_;
};

struct CutRecord {
  bool cut = false;
  std::string log;
  bool special = false;
  bool high = false;
  // Equality covers all four members, so two cuts agree only if the bytes they noted on the way
  // agree too.
  bool operator==(const CutRecord&) const = default;
};
// GoogleTest prints a record through this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const CutRecord& r) {
  return out << (r.cut ? "cut " : "not cut ") << r.log << " special "
             << r.special << " high " << r.high;
}

template <bool kEscapes, typename Scan>
CutRecord cut_with(std::string_view line, char separator, const Scan& scan) {
  CutRecord record;
  RecordingSink<kEscapes> sink(line);
  LineBytes bytes;
  // Whether the separator is the blank is a template argument, so the value known only at run time
  // has to choose between two instances. The sink and the noted bytes are new for each cut, so
  // nothing carries over from one to the next.
  record.cut =
      separator == ' '
          ? cut_plain_line<true, true>(line, separator, bytes, sink, scan)
          : cut_plain_line<false, true>(line, separator, bytes, sink, scan);
  record.log = sink.log();
  record.special = bytes.special;
  record.high = bytes.high;
  return record;
}

// The same line cut by its bits and by its bytes, by the separator.
template <bool kEscapes>
void expect_same_cut(const std::string& line, char separator) {
  const CutRecord by_bits = cut_with<kEscapes>(
      line, separator,
      BitsOfLine<kEscapes>{WideLineBits<kEscapes>(line, separator)});
  const CutRecord by_bytes = cut_with<kEscapes>(line, separator, BytesOfLine{});
  // Whether the line is cut at all must agree in every case, also for a line that both scans
  // refuse.
  EXPECT_EQ(by_bits.cut, by_bytes.cut);
  // A line left to the whole way tells nothing that counts.
  if (by_bytes.cut) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next line.
    ASSERT_EQ(by_bits, by_bytes);
  }
}

// A short line of other characters is cut by its bits, found sixteen bytes
// at a time: the cut must be the one the bytes themselves give, wherever a
// byte of each kind falls, at the edges of the blocks too, and whether the
// escaping changes a run's bytes with it.
TEST(WideLineBitsTest, CutAShortLineAsItsBytesDo) {
  const std::vector<std::string> pieces = {"<",
                                           ">",
                                           "\\",
                                           "{",
                                           "}",
                                           "|",
                                           "`",
                                           "--",
                                           "''",
                                           ",,",
                                           "-'",
                                           "a-",
                                           "a",
                                           "bc",
                                           " ",
                                           ",",
                                           ";",
                                           "\"",
                                           "\"x y\"",
                                           "#",
                                           "^",
                                           "_",
                                           "&",
                                           "-",
                                           "~",
                                           "\x7f",
                                           "\x1f",
                                           "\t",
                                           "\xc3\xa9",
                                           "\xe3\x80\x80",
                                           "\xe3\x81\x82",
                                           "\"\"",
                                           "%",
                                           "$",
                                           "'",
                                           "12",
                                           "x\"y"};
  // The seed is fixed and the engine's sequence is set by the standard. Taking remainders instead
  // of using a distribution keeps the lines the same with every library, so a failing round can be
  // repeated.
  std::mt19937 random(33);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    // Lengths run from 0 to 69, so empty lines come up as well. As whole pieces are added and the
    // longest has five bytes, a line can end up to four bytes longer than drawn.
    const std::size_t length = random() % 70;
    while (line.size() < length) line += pieces[random() % pieces.size()];
    if (line.size() > WideLineBits<false>::kMostBytes) {
      // The cut may fall inside a piece, leaving half a character or an open quote at the end, and
      // the two scans must agree on that too.
      line.resize(WideLineBits<false>::kMostBytes);
    }
    for (const char separator : {' ', ',', ';'}) {
      SCOPED_TRACE("[" + line + "] by [" + std::string(1, separator) + "]");
      expect_same_cut<false>(line, separator);
      expect_same_cut<true>(line, separator);
    }
  }
}

// Each test of a block gives a bit for just the bytes it names, whatever
// the byte and wherever it stands, the block's zeros after the count
// included.
TEST(ByteBlockTest, EachTestMarksItsBytesAlone) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < ByteBlock::kSize; ++place) {
      // The shorter count makes the tested byte the last one before the zeros; the full count
      // leaves no zeros at all.
      for (const std::size_t count : {place + 1, ByteBlock::kSize}) {
        std::string bytes(ByteBlock::kSize, 'a');
        bytes[place] = static_cast<char>(value);
        // Bytes after the count read as zero and are tested like any others. With the value 0 at
        // place 2 and a count of 3, the test for 0 must leave bits 0 and 1 clear and set every bit
        // from 2 up.
        const ByteBlock block(bytes.data(), count);
        // The bits a test should give, byte by byte.
        const auto expected = [&](auto test) {
          std::uint32_t bits = 0;
          for (std::size_t i = 0; i < ByteBlock::kSize; ++i) {
            // The cast keeps bytes of 0x80 and above from turning negative where char is signed,
            // which would spoil the comparisons below.
            const auto b = i < count ? static_cast<unsigned char>(bytes[i]) : 0;
            // Bit i stands for byte i, the first byte being the lowest bit.
            if (test(b)) bits |= 1u << i;
          }
          return bits;
        };
        const auto b = static_cast<unsigned char>(value);
        SCOPED_TRACE(std::to_string(value) + " at " + std::to_string(place) +
                     " of " + std::to_string(count));
        EXPECT_EQ(block.equal(b), expected([&](int c) { return c == b; }));
        EXPECT_EQ(block.high_bytes(),
                  expected([](int c) { return c >= 0x80; }));
        struct Range {
          int low;
          int high;
        };
        // The ranges include both ends of the byte values, where a signed comparison would go
        // wrong. The first also takes in the zeros after the count, and the last is the single
        // value of the filler 'a'.
        for (const Range range :
             {Range{0x00, 0x1F}, Range{0x23, 0x26}, Range{0x5E, 0x5F},
              Range{0xF0, 0xFF}, Range{0x61, 0x61}}) {
          EXPECT_EQ(block.within(static_cast<unsigned char>(range.low),
                                 static_cast<unsigned char>(range.high)),
                    expected([&](int c) {
                      return c >= range.low && c <= range.high;
                    }))
              << range.low << "-" << range.high;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kolmaker::convert
