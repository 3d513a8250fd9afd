// The options of Unix habit on a command line, read by the C library's
// getopt_long as every GNU tool reads them: anywhere among the arguments
// until "--", short ones bundled, long ones abbreviated, values after "=" or
// as the next argument.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kolmaker::platform {

enum class OptionValue { none, optional, required };

// An option the program knows: a long name without its "--", and the letter
// of its short form, if any, which is also its code; an option with no
// letter has a code of 256 or above.
struct KnownOption {
  std::string_view name;
  OptionValue value;
  int code;
};

struct GivenOption {
  int code = 0;
  // The value, where one was given.
  std::optional<std::string> value;
  // The option as typed, value included: "-dx", "--csv=;".
  std::string typed;
};

// Why an argument that starts with "-" was refused.
enum class Refusal {
  // No option of the program has that name or letter.
  unknown,
  // The name is the start of several long names.
  ambiguous,
  // A value is needed, and none follows.
  value_missing,
  // The option takes no value, and "=" gives one.
  value_not_taken,
};

struct ReadCommandLine {
  // In the order given.
  std::vector<GivenOption> options;
  // The arguments that are no options, in their order; "-" among them.
  std::vector<std::string> words;
  // How many of the words came after "--", at the end: only names.
  std::size_t words_after_end = 0;
  // Whether "--" ended the options.
  bool options_ended = false;
  // The first argument refused, as typed (the letter alone for a short
  // option in a bundle: "-x"), and why.
  std::optional<std::string> refused;
  Refusal refusal = Refusal::unknown;
};

// Reads the arguments, without the program's name. The letters are those of
// known options that have one.
ReadCommandLine read_command_line(std::span<const std::string> arguments,
                                  std::span<const KnownOption> known);

}  // namespace kolmaker::platform
