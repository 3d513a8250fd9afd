/*
 * Turns the program's arguments into settings in a RunOptions and a GnuCommandLine that holds the
 * remaining words, a request for help or version, and an error if there is one. The platform
 * reader matches the arguments against the option table and yields codes, which a switch then
 * applies one by one in the order the reader lists them. Values are compared in capitals, through
 * the same named lookups for separator and alignment whichever option gave them. Errors are
 * returned as texts with the option as typed, not thrown, so the caller decides how to tell them.
 */
#include "convert/gnu_options.h"

#include <array>

#include "platform/command_line.h"
#include "services/language.h"

namespace kolmaker::convert {
namespace {

using platform::OptionValue;

// The codes of the options without a letter.
enum Code : int {
  // Counting from 256 keeps these codes clear of the letter codes below, which are character
  // values such as 100 for 'd'.
  kUtf8 = 256,
  kClassic,
  kCsv,
  kEscape,
  kAlign,
  kBooktabs,
  kNoRules,
  kStrict,
  kVersion,
  kDelimiter = 'd',
  kOutput = 'o',
  kHelp = 'h',
};

constexpr std::array<platform::KnownOption, 12> kOptions{{
    {"utf8", OptionValue::none, kUtf8},
    {"classic", OptionValue::none, kClassic},
    {"csv", OptionValue::optional, kCsv},
    {"delimiter", OptionValue::required, kDelimiter},
    {"escape", OptionValue::none, kEscape},
    {"align", OptionValue::required, kAlign},
    {"booktabs", OptionValue::none, kBooktabs},
    {"no-rules", OptionValue::none, kNoRules},
    {"output", OptionValue::required, kOutput},
    {"strict", OptionValue::none, kStrict},
    {"help", OptionValue::none, kHelp},
    {"version", OptionValue::none, kVersion},
}};

constexpr std::string_view kUnknownOption = translatable(
    "{option} というオプションはありません (一覧は kolmaker --help)");
constexpr std::string_view kAmbiguousOption =
    translatable("{option} はどのオプションの略か決まりません");
constexpr std::string_view kValueMissing =
    translatable("{option} には値が要ります");
constexpr std::string_view kValueNotTaken =
    translatable("このオプションは値を取りません: {option}");
constexpr std::string_view kBadSeparator =
    translatable("区切りは , ; | tab のどれかです: {option}");
constexpr std::string_view kBadAlignment =
    translatable("--align の値は l, c, r を並べたものか auto です: {option}");

std::string_view refusal_text(platform::Refusal refusal) {
  switch (refusal) {
    // Leaves the switch for the return at the end, which also serves a value the switch does not
    // name.
    case platform::Refusal::unknown:
      break;
    case platform::Refusal::ambiguous:
      return kAmbiguousOption;
    case platform::Refusal::value_missing:
      return kValueMissing;
    case platform::Refusal::value_not_taken:
      return kValueNotTaken;
  }
  return kUnknownOption;
}

// A value as the slash options have theirs, in capitals; a tab typed as
// itself is named.
std::string in_capitals(std::string_view value) {
  if (value == "\t") return "TAB";
  std::string capitals(value);
  // Only a to z change, whatever the locale: "l,c,r" becomes "L,C,R", while digits and signs stay.
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return capitals;
}

// Takes one option given for the table; a value it cannot take is the
// error.
std::optional<UsageError> take(const platform::GivenOption& given,
                               RunOptions& options) {
  // An option given without a value stays without one here, which the lookups can tell from an
  // empty value.
  const std::optional<std::string> value =
      given.value ? std::optional(in_capitals(*given.value)) : std::nullopt;
  switch (given.code) {
    case kUtf8:
      options.unix_filter_typed = given.typed;
      break;
    case kClassic:
      options.classic = true;
      options.classic_typed = given.typed;
      break;
    case kCsv:
    case kDelimiter:
      // Both options write the same field, so the later one wins; a refused value leaves it empty
      // even if an earlier one was accepted.
      options.csv_separator = csv_separator_named(value);
      if (!options.csv_separator) {
        return UsageError{kBadSeparator, given.typed, {}};
      }
      break;
    case kEscape:
      options.escape = true;
      break;
    case kAlign: {
      std::optional<ColumnAlignment> alignment = alignment_named(value);
      if (!alignment) return UsageError{kBadAlignment, given.typed, {}};
      // Reached only with a recognised value, so a refused one leaves the earlier alignment in
      // place.
      options.alignment = std::move(*alignment);
      break;
    }
    case kBooktabs:
      options.booktabs = true;
      break;
    case kNoRules:
      options.no_rules = true;
      break;
    case kOutput:
      // Taken as typed, not from the capitals, since changing case could name another file.
      options.output = given.value;
      break;
    case kStrict:
      options.strict = true;
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

GnuCommandLine read_gnu_options(std::span<const std::string> arguments,
                                RunOptions& options) {
  const platform::ReadCommandLine read =
      platform::read_command_line(arguments, kOptions);
  GnuCommandLine line;
  // The words after "--" are the last ones in the list: with 5 words and 2 after the end, the
  // first 3 go to words and the last 2 to names.
  const std::size_t before_end = read.words.size() - read.words_after_end;
  line.words.assign(read.words.begin(),
                    read.words.begin() + static_cast<long>(before_end));
  line.names.assign(read.words.begin() + static_cast<long>(before_end),
                    read.words.end());
  line.interface_used = read.options_ended;
  for (const std::string& word : line.words) {
    if (word == kStandardInputWord) line.interface_used = true;
  }
  for (const platform::GivenOption& given : read.options) {
    if (given.code == kHelp || given.code == kVersion) {
      if (line.ask == GnuAsk::table) {
        line.ask = given.code == kHelp ? GnuAsk::help : GnuAsk::version;
      }
      // Skips the line that marks the interface as used, so asking for help alone does not set it.
      continue;
    }
    line.interface_used = true;
    std::optional<UsageError> error = take(given, options);
    // The first refused value is kept, but the loop goes on, so later options still reach the
    // settings.
    if (error && !line.error) line.error = std::move(error);
  }
  // An option refused is the error, told in the conventions the rest of the
  // command line asks for.
  if (read.refused) {
    // Set after the loop, this replaces an error that a value gave there.
    line.error = UsageError{refusal_text(read.refusal), *read.refused, {}};
  }
  return line;
}

}  // namespace kolmaker::convert
