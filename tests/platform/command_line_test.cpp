/*
 * Runs read_command_line over one table of known options, first on lines it accepts and then on
 * lines it refuses. Both tests loop over named cases and compare the result with plain strings.
 * For accepted lines, found() turns the options into text, so a single comparison covers code,
 * value, typed form and order.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolmaker::platform {
namespace {

// Codes for options that have no letter start above every value a byte can hold, so they cannot
// meet a letter's code: 'o' is 111 and 'h' is 104 in ASCII, while csv gets 256 and classic 257.
constexpr int kLong = 256;
// The cases depend on how these names overlap: "--out" can only begin output, but "--c" begins
// both csv and classic and is therefore ambiguous. A new name starting with "out" would change the
// first result.
constexpr KnownOption kKnown[] = {
    {"output", OptionValue::required, 'o'},
    {"csv", OptionValue::optional, kLong},
    {"classic", OptionValue::none, kLong + 1},
    {"help", OptionValue::none, 'h'},
};

// An option found, as "code=value" ("code" alone without a value), with how
// it was typed.
std::vector<std::string> found(const ReadCommandLine& read) {
  std::vector<std::string> shown;
  for (const GivenOption& option : read.options) {
    std::string text = std::to_string(option.code);
    // Without a value there is no "=" at all, so "256 --csv" stays distinct from an empty value,
    // which would read "256= --csv=".
    if (option.value) text += "=" + *option.value;
    shown.push_back(text + " " + option.typed);
  }
  return shown;
}

TEST(CommandLineTest, OptionsAnywhereAndTheWordsInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> options;
    std::vector<std::string> words;
    // Counts the words that follow "--"; cases without that marker leave it at 0.
    std::size_t after_end = 0;
  };
  // In "-hot.tex" the h takes no value, so reading goes on to o, which takes the rest, "t.tex".
  // The typed form is normalised too: that o is expected as "-o t.tex", and "--out t" as
  // "--output=t".
  const std::vector<Case> cases = {
      {"no option", {"a", "/csv", "b"}, {}, {"a", "/csv", "b"}},
      {"a value apart and glued",
       {"-o", "t.tex", "x", "--output=u.tex"},
       {"111=t.tex -o t.tex", "111=u.tex --output=u.tex"},
       {"x"}},
      {"a value in a bundle",
       {"-hot.tex"},
       {"104 -h", "111=t.tex -o t.tex"},
       {}},
      {"a long name cut short", {"--out", "t"}, {"111=t --output=t"}, {}},
      {"an optional value only after =",
       {"--csv", ";", "--csv=|"},
       {"256 --csv", "256=| --csv=|"},
       {";"}},
      {"- is a word", {"-", "--classic"}, {"257 --classic"}, {"-"}},
      {"-- ends the options",
       {"a", "--", "-o", "--csv"},
       {},
       {"a", "-o", "--csv"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadCommandLine read = read_command_line(c.arguments, kKnown);
    // The streamed message is evaluated only when the expectation fails, which is when refused
    // holds a value to read.
    EXPECT_FALSE(read.refused.has_value()) << *read.refused;
    EXPECT_EQ(found(read), c.options);
    EXPECT_EQ(read.words, c.words);
    EXPECT_EQ(read.words_after_end, c.after_end);
    // The flag is derived from the count, so a case must put at least one word after "--" to
    // expect it set.
    EXPECT_EQ(read.options_ended, c.after_end > 0);
  }
}

TEST(CommandLineTest, TheFirstArgumentRefusedAndWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string refused;
    Refusal refusal;
  };
  // The refused text is the part at fault, not always the whole argument: "-hx" gives "-x" and
  // "--bogus=1" gives "--bogus", but "--classic=1" keeps its value, since the value is what is
  // refused.
  const std::vector<Case> cases = {
      {"an unknown letter", {"a", "-x"}, "-x", Refusal::unknown},
      {"an unknown letter in a bundle", {"-hx"}, "-x", Refusal::unknown},
      {"a letter of several bytes",
       {"-\xC3\xA9"},
       "-\xC3\xA9",
       Refusal::unknown},
      {"an unknown name", {"--bogus=1"}, "--bogus", Refusal::unknown},
      {"letter case counts", {"--HELP"}, "--HELP", Refusal::unknown},
      {"a name that starts two", {"--c"}, "--c", Refusal::ambiguous},
      {"a letter without its value", {"-o"}, "-o", Refusal::value_missing},
      {"a name without its value",
       {"--output"},
       "--output",
       Refusal::value_missing},
      {"a value where none is taken",
       {"--classic=1"},
       "--classic=1",
       Refusal::value_not_taken},
      {"the first of two", {"-x", "--bogus"}, "-x", Refusal::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadCommandLine read = read_command_line(c.arguments, kKnown);
    // Stops the test here if nothing was refused, because the next check reads the optional's
    // content.
    ASSERT_TRUE(read.refused.has_value());
    EXPECT_EQ(*read.refused, c.refused);
    EXPECT_EQ(read.refusal, c.refusal);
  }
  // Each reading starts afresh, whatever the one before left.
  const std::vector<std::string> help = {"-h"};
  EXPECT_EQ(found(read_command_line(help, kKnown)),
            std::vector<std::string>{"104 -h"});
}

}  // namespace
}  // namespace kolmaker::platform
