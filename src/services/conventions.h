// How a run meets its files, its streams and its user. The conventions of the
// old systems the program was made for are the default: Shift-JIS, CR LF,
// the report on standard output, the console's transcript. A Unix filter's
// are chosen on the command line. One is chosen at the start of the run, and
// each part asks it the one thing it varies by.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "services/character_set.h"

namespace kolmaker {

// Which bytes end a line of a table file.
enum class InputLineEnds {
  // A carriage return, with the line feed after it; a line feed alone stays
  // inside the line.
  returns,
  // A line feed, a carriage return and line feed, or a carriage return alone.
  any,
};

// Where the failure reports, "*Break*" and the key prompt go.
enum class ReportStream {
  // Standard output, after the document, in the program's own Shift-JIS
  // with CR LF line ends.
  standard_output,
  // Standard error, in the run's character set and line ends: standard
  // output carries the document alone.
  standard_error,
};

// Where the lines typed at the console, and its beeps, go besides the
// display.
enum class TypedLines {
  // Copied to a redirected standard output, with the marks that end them:
  // the console's transcript.
  copied_to_output,
  // Nowhere: they are the terminal's alone.
  kept_from_output,
};

class Conventions {
 public:
  virtual ~Conventions() = default;

  virtual const CharacterSet& characters() const = 0;
  virtual InputLineEnds input_line_ends() const = 0;
  // How many bytes one read of a disk file asks for, and one read of a pipe
  // or a device other than the keyboard or a serial port.
  virtual std::size_t disk_read_size() const = 0;
  virtual std::size_t device_read_size() const = 0;
  // What ends a line on standard output, and on the stream of the reports.
  virtual std::string_view line_end() const = 0;
  // A byte that standard output never carries, if any.
  virtual std::optional<char> dropped_output_byte() const = 0;
  // The commented line that names the document class in the header, with
  // the package the table needs, if any; and a line of its own that loads
  // the package, where the class line cannot.
  virtual std::string document_line(std::string_view package) const = 0;
  virtual std::string package_line(std::string_view package) const = 0;
  virtual ReportStream report_stream() const = 0;
  virtual TypedLines typed_lines() const = 0;
  // Whether a redirected standard input is a table file, read to its end,
  // rather than lines for the console's editor.
  virtual bool reads_redirected_input_as_table() const = 0;
  // Whether a failure at the console waits for a key before the terminal is
  // the user's again, as the old systems' screen was cleared after it.
  virtual bool waits_after_failure() const = 0;
};

// Another's conventions, each asked of it: the base of conventions that
// differ from another's in one thing or two.
class ConventionsOf : public Conventions {
 public:
  explicit ConventionsOf(const Conventions& base) : base_(base) {}
  const CharacterSet& characters() const override { return base_.characters(); }
  InputLineEnds input_line_ends() const override {
    return base_.input_line_ends();
  }
  std::size_t disk_read_size() const override { return base_.disk_read_size(); }
  std::size_t device_read_size() const override {
    return base_.device_read_size();
  }
  std::string_view line_end() const override { return base_.line_end(); }
  std::optional<char> dropped_output_byte() const override {
    return base_.dropped_output_byte();
  }
  std::string document_line(std::string_view package) const override {
    return base_.document_line(package);
  }
  std::string package_line(std::string_view package) const override {
    return base_.package_line(package);
  }
  ReportStream report_stream() const override { return base_.report_stream(); }
  TypedLines typed_lines() const override { return base_.typed_lines(); }
  bool reads_redirected_input_as_table() const override {
    return base_.reads_redirected_input_as_table();
  }
  bool waits_after_failure() const override {
    return base_.waits_after_failure();
  }

 private:
  const Conventions& base_;
};

const Conventions& classic_conventions();
const Conventions& unix_conventions();

// The same conventions, but a table file's lines end at any of the usual
// line ends: comma-separated values come from systems of both kinds.
const Conventions& with_any_line_ends(const Conventions& base);

// The same conventions, but the reports go to standard error: standard
// output is a file that only a whole document may replace. Chosen last.
const Conventions& with_reports_on_error_stream(const Conventions& base);

}  // namespace kolmaker
