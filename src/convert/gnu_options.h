// The GNU options: long names after "--" and letters after "-", read as
// every GNU tool reads them, anywhere among the arguments until "--". The
// arguments that are no options are the command tail's words, which the
// slash options and the file name are read from.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/run_options.h"

namespace kolmaker::convert {

// The help and the version each end the run at once; the first of them
// given is the one shown.
enum class GnuAsk { table, help, version };

// A command line the run cannot take: a text of the program's own with the
// option as typed in its place "{option}", and another in "{other}".
struct UsageError {
  std::string_view text;
  std::string option;
  std::string other;
};

struct GnuCommandLine {
  GnuAsk ask = GnuAsk::table;
  // Whether the GNU interface was used for the table: an option other than
  // the help and the version, "-" as a word, or "--".
  bool interface_used = false;
  // The words before "--", and those after it, which are only names.
  std::vector<std::string> words;
  std::vector<std::string> names;
  std::optional<UsageError> error;
};

// Reads the GNU options into options; the first argument refused is the
// error.
GnuCommandLine read_gnu_options(std::span<const std::string> arguments,
                                RunOptions& options);

// The standard input's name as a word of the command line, and standard
// output's as the value of -o.
inline constexpr std::string_view kStandardInputWord = "-";
inline constexpr std::string_view kStandardOutputWord = "-";

}  // namespace kolmaker::convert
