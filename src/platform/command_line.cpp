#include "platform/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>

namespace kolmaker::platform {
namespace {

int has_arg(OptionValue value) {
  switch (value) {
    case OptionValue::none:
      break;
    case OptionValue::optional:
      return optional_argument;
    case OptionValue::required:
      return required_argument;
  }
  return no_argument;
}

const KnownOption* option_of_code(std::span<const KnownOption> known,
                                  int code) {
  for (const KnownOption& option : known) {
    if (option.code == code) return &option;
  }
  return nullptr;
}

// The long option an argument names, as typed, without its value.
std::string long_name_typed(std::string_view argument) {
  return std::string(argument.substr(0, argument.find('=')));
}

}  // namespace

ReadCommandLine read_command_line(std::span<const std::string> arguments,
                                  std::span<const KnownOption> known) {
  ReadCommandLine read;
  // Where no argument starts with "-", every one is a word, as the reader
  // would find: most runs of the old systems' command lines are read so,
  // without the reader's code.
  if (std::none_of(arguments.begin(), arguments.end(),
                   [](const std::string& a) { return a.starts_with('-'); })) {
    read.words.assign(arguments.begin(), arguments.end());
    return read;
  }
  // getopt_long takes a writable argv with the program's name first, and
  // may move the pointers in it; the strings stay as they are.
  std::vector<std::string> copies{"kolmaker"};
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& copy : copies) argv.push_back(copy.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  // "-" first: the words come back in their place, as code 1, whatever
  // POSIXLY_CORRECT says; ":" next: a missing value is told apart.
  std::string letters = "-:";
  std::vector<std::string> names;
  names.reserve(known.size());
  std::vector<option> options;
  for (const KnownOption& option : known) {
    names.emplace_back(option.name);
    if (option.code < 256) {
      letters += static_cast<char>(option.code);
      if (option.value == OptionValue::required) letters += ':';
      if (option.value == OptionValue::optional) letters += "::";
    }
  }
  for (std::size_t i = 0; i < known.size(); ++i) {
    options.push_back(
        {names[i].c_str(), has_arg(known[i].value), nullptr, known[i].code});
  }
  options.push_back({nullptr, 0, nullptr, 0});

  // The reader's state is the C library's own: set afresh for each reading,
  // with its own messages off, as the program words its own.
  optind = 0;
  opterr = 0;
  for (;;) {
    // The reader starts at the first argument however its state was set.
    const int before = optind > 0 ? optind : 1;
    int index = -1;
    const int code =
        getopt_long(argc, argv.data(), letters.c_str(), options.data(), &index);
    if (code == -1) break;
    // The argument the option came in: the one the reader passed, the one
    // before it where the value stood apart, or, inside a bundle of
    // letters, the one it is still in.
    int at = before;
    if (optind > before) {
      at = optind - 1;
      if (optarg != nullptr && optarg == argv[static_cast<std::size_t>(at)] &&
          at > before) {
        --at;
      }
    }
    const std::string_view argument = argv[static_cast<std::size_t>(at)];
    if (code == 1) {
      read.words.emplace_back(optarg);
      continue;
    }
    if (code == '?' || code == ':') {
      if (read.refused) continue;
      const bool is_long = argument.starts_with("--");
      if (code == ':') {
        read.refusal = Refusal::value_missing;
        read.refused = is_long ? long_name_typed(argument)
                               : std::string("-") + static_cast<char>(optopt);
      } else if (is_long) {
        const std::string name = long_name_typed(argument);
        const KnownOption* option = option_of_code(known, optopt);
        read.refusal = optopt != 0 && option != nullptr
                           ? Refusal::value_not_taken
                           : Refusal::unknown;
        if (read.refusal == Refusal::unknown) {
          // A name that starts several long names is no name the program
          // has either, but the user is told it was too short.
          int starts = 0;
          for (const KnownOption& known_option : known) {
            if (std::string_view(known_option.name)
                    .starts_with(std::string_view(name).substr(2))) {
              ++starts;
            }
          }
          if (starts > 1) read.refusal = Refusal::ambiguous;
        }
        read.refused = read.refusal == Refusal::value_not_taken
                           ? std::string(argument)
                           : name;
      } else {
        read.refusal = Refusal::unknown;
        // The reader goes by bytes: a letter of several bytes, which no
        // option has, is named by the whole argument.
        read.refused = optopt > 0 && optopt < 0x80
                           ? std::string("-") + static_cast<char>(optopt)
                           : std::string(argument);
      }
      continue;
    }
    GivenOption given;
    given.code = code;
    if (optarg != nullptr) given.value = std::string(optarg);
    // Spelled out in full, as the user is told of a value refused.
    const KnownOption* option = option_of_code(known, code);
    if (argument.starts_with("--") && option != nullptr) {
      given.typed = "--" + std::string(option->name);
      if (given.value) given.typed += "=" + *given.value;
    } else {
      given.typed = std::string("-") + static_cast<char>(code);
      if (given.value) given.typed += " " + *given.value;
    }
    read.options.push_back(std::move(given));
  }
  // Only "--" stops the reader before the end: what follows it is words.
  read.options_ended =
      optind > 1 &&
      std::strcmp(argv[static_cast<std::size_t>(optind - 1)], "--") == 0;
  for (int i = optind; i < argc; ++i) {
    read.words.emplace_back(argv[static_cast<std::size_t>(i)]);
    ++read.words_after_end;
  }
  return read;
}

}  // namespace kolmaker::platform
