// Fuzzes the whole conversion of a table file: its bytes are read from a file
// in memory, with rules and without, by default and under /utf8, and the
// document goes to an in-memory standard output. A failure is an outcome like
// any other; what may never happen is a document written from part of the
// input, or with a row too many or too few.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// the reading loop: the input file's 512-byte buffer (a return as its last
// byte, a long line across it), the text store (a few hundred short lines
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

// The same under /utf8: a line feed, a carriage return and line feed, or a
// carriage return alone ends a line, and a byte order mark at the very start
// of the file is no part of it.
std::vector<std::string> utf8_lines_of(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kEndOfText));
  if (bytes.starts_with(kByteOrderMark)) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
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

// How the program writes and reads under one of its conventions, as far as
// the promises here tell them apart.
struct Mode {
  // The option that chooses it; empty for the default.
  std::string_view option;
  std::vector<std::string> (*lines)(std::string_view bytes);
  std::string_view head;
  std::string_view tail;
  std::string_view line_end;
  // Standard output carries the document and nothing else: a run that
  // writes none leaves it empty, and the report of a failure goes to
  // standard error.
  bool output_is_document_only;
};

const Mode kDefaultMode{.option = {},
                        .lines = lines_of,
                        .head = testing::kDocumentHead,
                        .tail = testing::kDocumentTail,
                        .line_end = "\r\n",
                        .output_is_document_only = false};
const Mode kUtf8Mode{.option = "/utf8",
                     .lines = utf8_lines_of,
                     .head = testing::kUtf8DocumentHead,
                     .tail = testing::kUtf8DocumentTail,
                     .line_end = "\n",
                     .output_is_document_only = true};

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// What the table's lines say of any document made from it, worked out once
// for all the runs of one table.
struct TableLines {
  int rows = 0;
  // A row holds a line end of its own, so the document's lines are not one
  // per row.
  bool line_ends_inside = false;
};

// What the notices on standard error start with, and the one about rows
// written as comments, in the program's own language.
constexpr std::string_view kNoticeStart = "kolmaker: ";
constexpr std::string_view kTooManyNotice = "セルが多すぎるので";
constexpr std::string_view kTooManyMark = "% <<< Too many columns >>> % ";

TableLines table_lines(std::string_view input, const Mode& mode) {
  TableLines table;
  for (const std::string& line : mode.lines(input)) {
    if (starts_with(line, "%")) continue;
    ++table.rows;
    if (line.find_first_of("\r\n") != std::string::npos) {
      table.line_ends_inside = true;
    }
  }
  return table;
}

void check_document(std::string_view input, const Mode& mode,
                    const TableLines& table, const WholeRun& run,
                    const MemoryFiles::Reading& reading,
                    const testing::FakeStreams& streams) {
  const std::string& output = streams.output;
  if (mode.output_is_document_only) {
    require(run.status == 0 || output.empty(),
            "standard output not empty after a failure");
    // After a success, standard error holds the notices alone, each after
    // the program's name; a failure's report never starts so.
    const bool notices_only = streams.error_output.empty() ||
                              starts_with(streams.error_output, kNoticeStart);
    require(run.status != 0 || notices_only,
            "standard error holds more than notices after a success");
    require(run.status == 0 || !streams.error_output.empty(),
            "a failure without a report on standard error");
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
  }
  const bool written = starts_with(output, mode.head);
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

  require(run.state->row_count.value() == table.rows,
          "not one row per line that is not a comment");
  require(output.size() >= mode.tail.size() && output.ends_with(mode.tail),
          "a document without its end");
  if (table.line_ends_inside) return;
  // Between the column line and the end of the tabular, one written line per
  // row: the data holds no line end of its own here.
  const std::size_t step = mode.line_end.size();
  const std::size_t body = output.find(mode.line_end, mode.head.size()) + step;
  const std::size_t tail = output.size() - mode.tail.size();
  int written_rows = 0;
  for (std::size_t at = body; at < tail;
       at = output.find(mode.line_end, at) + step) {
    ++written_rows;
  }
  require(written_rows == table.rows,
          "the document's rows are not the table's");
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
// conventions: /utf8 makes the same run of it as the default does.
bool reads_alike(std::string_view input) {
  for (const char b : input) {
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  }
  return lines_of(input) == utf8_lines_of(input);
}

// The default mode's document as /utf8 writes it: the lines of the table
// hold no line end of their own, so every CR LF is the end of a written line.
std::string as_utf8_document(std::string_view document) {
  std::string converted(kUtf8Mode.head);
  document.remove_prefix(kDefaultMode.head.size());
  for (std::size_t at = 0; at < document.size();) {
    const std::size_t end =
        std::min(document.find(kDefaultMode.line_end, at), document.size());
    converted.append(document.substr(at, end - at));
    converted.append(kUtf8Mode.line_end);
    at = end + kDefaultMode.line_end.size();
  }
  return converted;
}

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

  Outcome convert_once(const Mode& mode, const TableLines& lines, bool rules,
                       std::size_t most_per_read) {
    testing::FakePlatform platform;
    platform.terminal_fake.present = false;
    files_.most_per_read = most_per_read;
    platform.other_files = &files_;
    std::vector<std::string> arguments;
    if (!mode.option.empty()) arguments.emplace_back(mode.option);
    if (!rules) arguments.push_back("/noline");
    arguments.push_back(kTableName);
    const std::size_t opened_before = files_.opened().size();
    const WholeRun run = run_whole(arguments);
    // The reading left by an earlier run says nothing of this one.
    const MemoryFiles::Reading unread;
    const MemoryFiles::Reading& reading = files_.opened().size() > opened_before
                                              ? files_.reading(kTablePath)
                                              : unread;
    check_document(input_, mode, lines, run, reading, platform.streams_fake);
    return {run.status, platform.streams_fake.output,
            platform.streams_fake.error_output, run.state->row_count.value(),
            text_store().used()};
  }

  Outcome convert(const Mode& mode, const TableLines& lines, bool rules) {
    const Outcome whole = convert_once(mode, lines, rules, SIZE_MAX);
    if (input_.size() > kReadByteByByteUpTo) return whole;
    // Read a byte at a time, no line ever lies whole in the buffer: every
    // line goes through the reading loop and every row through the row
    // building, and the run must come out the same.
    const Outcome trickled = convert_once(mode, lines, rules, 1);
    require(whole == trickled,
            "lines taken whole from the buffer made another run than lines "
            "read byte by byte");
    return whole;
  }

  // The table by default and under /utf8, with rules or without.
  void convert_in_both_modes(bool rules) {
    const Outcome by_default = convert(kDefaultMode, default_lines_, rules);
    const Outcome utf8 = convert(kUtf8Mode, utf8_lines_, rules);
    if (!reads_alike_) return;
    require(utf8.status == by_default.status && utf8.rows == by_default.rows &&
                utf8.room_used == by_default.room_used,
            "a table of plain ASCII made another run under /utf8");
    if (by_default.status != 0 || by_default.output.empty()) return;
    require(utf8.output == as_utf8_document(by_default.output),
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
  kolmaker::fuzzing::TableRuns runs(
      std::string_view(reinterpret_cast<const char*>(data), size));
  runs.convert_in_both_modes(true);
  runs.convert_in_both_modes(false);
  return 0;
}
