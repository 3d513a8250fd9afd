#include "services/conventions.h"

namespace kolmaker {
namespace {

constexpr std::string_view kClassicDocument = "% \\documentstyle{article}";
// A package is an option of the older style, which refuses \usepackage.
constexpr std::string_view kClassicDocumentStart = "% \\documentstyle[";
constexpr std::string_view kClassicDocumentEnd = "]{article}";
// A document class keeps accented letters, which the older style's
// compatibility mode drops.
constexpr std::string_view kUnixDocument = "% \\documentclass{article}";
constexpr std::string_view kPackageStart = "% \\usepackage{";
constexpr std::string_view kPackageEnd = "}";
// What one read of a disk file asks for, and one of a Unix filter's pipe:
// the size changes how many reads a table takes, never what it reads as.
constexpr std::size_t kDiskBlock = 64 * 1024;

class ClassicConventions : public Conventions {
 public:
  const CharacterSet& characters() const override { return shift_jis(); }
  InputLineEnds input_line_ends() const override {
    return InputLineEnds::returns;
  }
  std::size_t disk_read_size() const override { return kDiskBlock; }
  // A pipe or device gives a byte at a time, so nothing past the table is
  // taken from it.
  std::size_t device_read_size() const override { return 1; }
  std::string_view line_end() const override { return "\r\n"; }
  std::optional<char> dropped_output_byte() const override { return '\xFF'; }
  std::string document_line(std::string_view package) const override {
    if (package.empty()) return std::string(kClassicDocument);
    return std::string(kClassicDocumentStart)
        .append(package)
        .append(kClassicDocumentEnd);
  }
  std::string package_line(std::string_view) const override { return {}; }
  ReportStream report_stream() const override {
    return ReportStream::standard_output;
  }
  TypedLines typed_lines() const override {
    return TypedLines::copied_to_output;
  }
  bool reads_redirected_input_as_table() const override { return false; }
  bool waits_after_failure() const override { return true; }
};

class UnixConventions : public Conventions {
 public:
  const CharacterSet& characters() const override { return utf8(); }
  InputLineEnds input_line_ends() const override { return InputLineEnds::any; }
  // A filter reads its input to the end, in blocks.
  std::size_t disk_read_size() const override { return kDiskBlock; }
  std::size_t device_read_size() const override { return kDiskBlock; }
  std::string_view line_end() const override { return "\n"; }
  // A filter passes every byte.
  std::optional<char> dropped_output_byte() const override {
    return std::nullopt;
  }
  std::string document_line(std::string_view) const override {
    return std::string(kUnixDocument);
  }
  std::string package_line(std::string_view package) const override {
    if (package.empty()) return {};
    return std::string(kPackageStart).append(package).append(kPackageEnd);
  }
  ReportStream report_stream() const override {
    return ReportStream::standard_error;
  }
  TypedLines typed_lines() const override {
    return TypedLines::kept_from_output;
  }
  bool reads_redirected_input_as_table() const override { return true; }
  // A filter's report stays on the terminal where it was written.
  bool waits_after_failure() const override { return false; }
};

// Another's conventions, with any line end ending a table file's line.
class AnyLineEnds : public ConventionsOf {
 public:
  using ConventionsOf::ConventionsOf;
  InputLineEnds input_line_ends() const override { return InputLineEnds::any; }
};

// Another's conventions, with the reports on standard error.
class ReportsOnErrorStream : public ConventionsOf {
 public:
  using ConventionsOf::ConventionsOf;
  ReportStream report_stream() const override {
    return ReportStream::standard_error;
  }
};

}  // namespace

const Conventions& classic_conventions() {
  static const ClassicConventions classic;
  return classic;
}

const Conventions& unix_conventions() {
  static const UnixConventions unix_filter;
  return unix_filter;
}

const Conventions& with_any_line_ends(const Conventions& base) {
  if (base.input_line_ends() == InputLineEnds::any) return base;
  // Only the classic conventions end lines at returns alone.
  static const AnyLineEnds classic_any(classic_conventions());
  return classic_any;
}

const Conventions& with_reports_on_error_stream(const Conventions& base) {
  if (base.report_stream() == ReportStream::standard_error) return base;
  // Only the classic conventions, with their own line ends or any, report
  // on standard output.
  static const ReportsOnErrorStream classic(classic_conventions());
  static const ReportsOnErrorStream classic_any(
      with_any_line_ends(classic_conventions()));
  return base.input_line_ends() == InputLineEnds::any ? classic_any : classic;
}

}  // namespace kolmaker
