#include "convert/line_source.h"

#include "convert/statement.h"
#include "services/channels.h"
#include "services/console_input.h"

namespace kolmaker::convert {
namespace {

// A table file: read through the input channel, to its end.
class FileLines : public LineSource {
 public:
  bool read(Text& line, bool first) const override {
    if (!first) {
      statement(Phase::reading, 0x0013);
      if (at_end(kInputChannel) != 0) return false;
    }
    statement(Phase::reading, 0x0011);
    read_line(kInputChannel, line);
    return true;
  }
  InputFile* file() const override { return input_file(kInputChannel); }
  void close() const override {
    statement(Phase::reading, 0x0003);
    close_channel(kInputChannel);
  }
  bool typed_at_console() const override { return false; }
};

class NamedFileLines : public FileLines {
 public:
  void open(const Text& name, std::string_view as_typed) const override {
    open_input(kInputChannel, name, as_typed);
  }
};

class StandardInputLines : public FileLines {
 public:
  void open(const Text&, std::string_view) const override {
    open_standard_input(kInputChannel);
  }
};

class ConsoleLines : public LineSource {
 public:
  void open(const Text&, std::string_view) const override {}
  bool read(Text& line, bool) const override {
    statement(Phase::console, 0x0001);
    line = console_read_line();
    statement(Phase::console, 0x0002);
    return !line.empty();
  }
  InputFile* file() const override { return nullptr; }
  void close() const override {}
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
