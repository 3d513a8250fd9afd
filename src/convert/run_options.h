// What the command line asks of the run, its GNU options and its slash
// options alike: gathered as the arguments are read, and put to use once all
// are known. Also the values an option may take, the same in either form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/column_alignment.h"

namespace kolmaker::convert {

struct RunOptions {
  // The conventions of the old systems asked for by name (--classic), and
  // how it and --utf8 were typed, for a user told that the two cannot stand
  // together.
  bool classic = false;
  std::string classic_typed;
  std::string unix_filter_typed;
  bool no_rules = false;
  bool booktabs = false;
  bool escape = false;
  // A table that gets any notice ends the run with kDataErrorStatus.
  bool strict = false;
  std::optional<char> csv_separator;
  ColumnAlignment alignment;
  // The file the document replaces once it is whole, as typed; "-" is
  // standard output.
  std::optional<std::string> output;
};

// The separator a value names, in capitals: ",", ";", "|" or "TAB"; a
// comma where no value is given. Nothing for any other value.
std::optional<char> csv_separator_named(std::optional<std::string_view> value);

// The alignment a value names, in capitals: letters of "LCR", or "AUTO".
std::optional<ColumnAlignment> alignment_named(
    std::optional<std::string_view> value);

}  // namespace kolmaker::convert
