#include "services/conventions.h"

#include "platform/platform.h"

namespace kolmaker {
namespace {

constexpr std::string_view kClassicDocument = "% \\documentstyle{article}";
// A document class keeps accented letters, which the older style's
// compatibility mode drops.
constexpr std::string_view kUnixDocument = "% \\documentclass{article}";

class ClassicConventions : public Conventions {
 public:
  const CharacterSet& characters() const override { return shift_jis(); }
  InputLineEnds input_line_ends() const override {
    return InputLineEnds::returns;
  }
  std::size_t disk_read_size() const override { return 512; }
  // A pipe or device gives a byte at a time, so nothing past the table is
  // taken from it.
  std::size_t device_read_size() const override { return 1; }
  std::string_view line_end() const override { return "\r\n"; }
  std::optional<char> dropped_output_byte() const override { return '\xFF'; }
  std::string_view document_line() const override { return kClassicDocument; }
  bool reports_on_error_stream() const override { return false; }
  bool keeps_transcript() const override { return true; }
  bool reads_redirected_input_as_table() const override { return false; }
};

class UnixConventions : public Conventions {
  static constexpr std::size_t kBlock = 64 * 1024;

 public:
  const CharacterSet& characters() const override { return utf8(); }
  InputLineEnds input_line_ends() const override { return InputLineEnds::any; }
  // A filter reads its input to the end, in blocks.
  std::size_t disk_read_size() const override { return kBlock; }
  std::size_t device_read_size() const override { return kBlock; }
  std::string_view line_end() const override { return "\n"; }
  // A filter passes every byte.
  std::optional<char> dropped_output_byte() const override {
    return std::nullopt;
  }
  std::string_view document_line() const override { return kUnixDocument; }
  bool reports_on_error_stream() const override { return true; }
  bool keeps_transcript() const override { return false; }
  bool reads_redirected_input_as_table() const override { return true; }
};

const Conventions* chosen_conventions = &classic_conventions();

}  // namespace

const Conventions& classic_conventions() {
  static const ClassicConventions classic;
  return classic;
}

const Conventions& unix_conventions() {
  static const UnixConventions unix_filter;
  return unix_filter;
}

const Conventions& conventions() { return *chosen_conventions; }

void reset_conventions() { chosen_conventions = &classic_conventions(); }

void use_conventions(const Conventions& chosen) {
  chosen_conventions = &chosen;
  platform::current().terminal().use_text_codeset(
      chosen.characters().codeset());
}

}  // namespace kolmaker
