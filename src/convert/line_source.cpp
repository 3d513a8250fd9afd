#include "convert/line_source.h"

#include "convert/statement.h"
#include "services/channels.h"
#include "services/console_input.h"

namespace kolmaker::convert {
namespace {

// A table file: read through the input channel, to its end.
class FileLines : public LineSource {
 public:
  bool read(Run& run, Text& line, bool first) const override {
    if (!first) {
      statement(run, Phase::reading, 0x0013);
      if (at_end(run, kInputChannel) != 0) return false;
    }
    statement(run, Phase::reading, 0x0011);
    read_line(run, kInputChannel, line);
    return true;
  }
  InputFile* file(Run& run) const override {
    return input_file(run, kInputChannel);
  }
  void close(Run& run) const override {
    statement(run, Phase::reading, 0x0003);
    close_channel(run, kInputChannel);
  }
  bool typed_at_console() const override { return false; }
};

class NamedFileLines : public FileLines {
 public:
  void open(Run& run, const Text& name,
            std::string_view as_typed) const override {
    open_input(run, kInputChannel, name, as_typed);
  }
};

class StandardInputLines : public FileLines {
 public:
  void open(Run& run, const Text&, std::string_view) const override {
    open_standard_input(run, kInputChannel);
  }
};

class ConsoleLines : public LineSource {
 public:
  void open(Run&, const Text&, std::string_view) const override {}
  bool read(Run& run, Text& line, bool) const override {
    statement(run, Phase::console, 0x0001);
    console_read_line(run, line);
    statement(run, Phase::console, 0x0002);
    return !line.empty();
  }
  InputFile* file(Run&) const override { return nullptr; }
  void close(Run&) const override {}
  bool typed_at_console() const override { return true; }
};

}  // namespace

const LineSource& named_file_lines() {
  static const NamedFileLines lines;
  return lines;
}

const LineSource& standard_input_lines() {
  static const StandardInputLines lines;
  return lines;
}

const LineSource& console_lines() {
  static const ConsoleLines lines;
  return lines;
}

}  // namespace kolmaker::convert
