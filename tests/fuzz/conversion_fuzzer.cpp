// Fuzzes the whole conversion of a table file: its bytes are read from a file
// in memory, with rules and without, and the document goes to an in-memory
// standard output. A failure is an outcome like any other; what may never
// happen is a document written from part of the input, or with a row too
// many or too few.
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

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

void check_document(std::string_view input, const WholeRun& run,
                    const MemoryFiles& files, const std::string& output) {
  const bool written = starts_with(output, testing::kDocumentHead);
  if (!written) {
    // A failure or nothing to read: no part of a document.
    require(output.find("\\begin{tabular}") == std::string::npos,
            "part of a document written after a failure");
    return;
  }
  require(run.status == 0, "a document written by a run that failed");

  // Read up to the 0x1A or, without one, until the file had nothing more.
  const MemoryFiles::Reading& reading = files.reading(files.opened().front());
  const std::size_t end = input.find(kEndOfText);
  require(
      end == std::string_view::npos ? reading.ended : reading.delivered > end,
      "a document written before the whole file was read");

  int rows = 0;
  bool line_ends_inside = false;
  for (const std::string& line : lines_of(input)) {
    if (starts_with(line, "%")) continue;
    ++rows;
    if (line.find_first_of("\r\n") != std::string::npos) {
      line_ends_inside = true;
    }
  }
  require(run.state->row_count.value() == rows,
          "not one row per line that is not a comment");
  require(output.size() >= std::string_view(testing::kDocumentTail).size() &&
              output.ends_with(testing::kDocumentTail),
          "a document without its end");
  if (line_ends_inside) return;
  // Between the column line and the end of the tabular, one written line per
  // row: the data holds no line end of its own here.
  const std::size_t body =
      output.find("\r\n", std::string_view(testing::kDocumentHead).size()) + 2;
  const std::size_t tail =
      output.size() - std::string_view(testing::kDocumentTail).size();
  int written_rows = 0;
  for (std::size_t at = body; at < tail; at = output.find("\r\n", at) + 2) {
    ++written_rows;
  }
  require(written_rows == rows, "the document's rows are not the table's");
}

// What a run leaves that another run of the same table must leave too.
struct Outcome {
  int status = 0;
  std::string output;
  int rows = 0;
  int room_used = 0;

  bool operator==(const Outcome&) const = default;
};

Outcome convert_once(std::string_view input, bool rules,
                     std::size_t most_per_read) {
  testing::FakePlatform platform;
  platform.terminal_fake.present = false;
  MemoryFiles files;
  files.directory = "/tables";
  files.most_per_read = most_per_read;
  files.add_file("/tables/t.txt", std::string(input));
  platform.other_files = &files;
  std::vector<std::string> arguments;
  if (!rules) arguments.push_back("/noline");
  arguments.push_back("t.txt");
  const WholeRun run = run_whole(arguments);
  check_document(input, run, files, platform.streams_fake.output);
  return {run.status, platform.streams_fake.output,
          run.state->row_count.value(), text_store().used()};
}

void convert(std::string_view input, bool rules) {
  const Outcome whole = convert_once(input, rules, SIZE_MAX);
  // Read a byte at a time, no line ever lies whole in the buffer: every
  // line goes through the reading loop and every row through the row
  // building, and the run must come out the same.
  const Outcome trickled = convert_once(input, rules, 1);
  require(whole == trickled,
          "lines taken whole from the buffer made another run than lines "
          "read byte by byte");
}

}  // namespace
}  // namespace kolmaker::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  kolmaker::fuzzing::convert(input, true);
  kolmaker::fuzzing::convert(input, false);
  return 0;
}
