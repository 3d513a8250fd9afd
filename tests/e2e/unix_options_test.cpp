// The options of Unix habit in runs without a terminal: the help and the
// version go to standard output, an option the program does not know is
// told on standard error in the user's language with the usage status, a
// name with its folder in front is a file, and what a user of Unix tools
// types gets what such a user expects, in each language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/locale_rows.h"
#include "support/private_locales.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/usage_message.h"

namespace kolmaker {
namespace {

using testing::document;
using testing::expect_told_as_usage;
using testing::finish_kolmaker;
using testing::in_codeset;
using testing::kAscii;
using testing::kUsageStatus;
using testing::Language;
using testing::locale_rows;
using testing::LocaleRow;
using testing::locales_to_make;
using testing::PrivateLocales;
using testing::RunResult;
using testing::start_kolmaker;
using testing::StartOptions;
using testing::TempFolder;
using testing::utf8_document;

// A table on standard input: a run that reads it writes a document.
constexpr char kTableOnInput[] = "a b\r\n\r\n";

// The program in the folder, with the environment entries given.
RunResult run_in(const std::string& folder,
                 const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment,
                 const std::string& input = kTableOnInput) {
  // Names in the arguments, such as t.txt, are looked up from this folder, so each test names its
  // files without a path. A caller that leaves the input out has the small table waiting there.
  StartOptions options;
  options.directory = folder;
  options.environment = environment;
  // The run is started with its input and then waited for; the result carries status, signal,
  // output and errors, which the tests compare one by one.
  return finish_kolmaker(start_kolmaker(arguments, input, options));
}

// What the program says of an unknown option, in UTF-8, as it writes it on
// standard error: its name first, one line.
std::string unknown_option(Language language, const std::string& word) {
  // The word stands inside the sentence in each language: for "-x" the English line is "kolmaker:
  // There is no option -x (kolmaker --help lists them)" with a line feed at its end.
  if (language == Language::english) {
    return "kolmaker: There is no option " + word +
           " (kolmaker --help lists them)\n";
  }
  if (language == Language::german) {
    return "kolmaker: Die Option " + word +
           " gibt es nicht (kolmaker --help zeigt alle)\n";
  }
  // Every language that is neither English nor German ends here, so a language added to the
  // enumeration would get the Japanese line until it has a branch of its own.
  return "kolmaker: " + word +
         " というオプションはありません (一覧は kolmaker --help)\n";
}

// The help goes to standard output, for a pager or grep; the version too.
// Neither reads the table waiting on standard input.
TEST(UnixOptionsTest, HelpAndVersionEndWellAndReadNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string locale;
    // The output's first line.
    std::string output;
  };
  // Shared by all rows under LANG=C, since options or names around --help must not change what it
  // prints.
  const std::string usage = "Usage: kolmaker [OPTION]... [FILE]";
  const std::vector<Case> cases = {
      {"--help", {"--help"}, "LANG=C", usage},
      {"-h", {"-h"}, "LANG=C", usage},
      {"--help after /utf8", {"/utf8", "--help"}, "LANG=C", usage},
      {"-h after /noline", {"/noline", "-h"}, "LANG=C", usage},
      {"--help before a name", {"--help", "t.txt"}, "LANG=C", usage},
      {"--help after a name", {"t.txt", "--help"}, "LANG=C", usage},
      {"--help in Japanese",
       {"--help"},
       "LANG=ja_JP.UTF-8",
       "使い方: kolmaker [オプション]... [ファイル]"},
      {"--help in German",
       {"--help"},
       "LANG=de_DE.UTF-8",
       "Aufruf: kolmaker [OPTION]... [DATEI]"},
      {"--version", {"--version"}, "LANG=C", "kolmaker 1.0"},
      {"--version after /noline",
       {"/noline", "--version"},
       "LANG=C",
       "kolmaker 1.0"},
      {"--version after both options in one word",
       {"/utf8/noline", "--version"},
       "LANG=C",
       "kolmaker 1.0"},
  };
  TempFolder folder;
  folder.write("t.txt", "a b\r\n");
  // No locale is asked for here, though two rows set ja_JP.UTF-8 and de_DE.UTF-8: their texts are
  // expected without this object being told to make either.
  PrivateLocales locales({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result =
        run_in(folder.path(), c.arguments, locales.environment({c.locale}));
    // A table is waiting on standard input, so a run that converted it would also end with 0; the
    // output's first line below tells the two apart.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    // If the output holds no line feed, find gives npos and substr keeps the whole text; the next
    // check then fails for the missing line end.
    EXPECT_EQ(result.output.substr(0, result.output.find('\n')), c.output);
    EXPECT_TRUE(result.output.ends_with("\n"));
    // The default documents end their lines with CR LF, but the help and the version must hold no
    // carriage return, even after a slash option such as /noline.
    EXPECT_EQ(result.output.find('\r'), std::string::npos);
    EXPECT_EQ(result.errors, "");
  }
  // The whole help in German, with its umlauts: no character of it passes
  // through Shift-JIS.
  const RunResult german = run_in(folder.path(), {"--help"},
                                  locales.environment({"LANG=de_DE.UTF-8"}));
  EXPECT_NE(german.output.find("Schrägstrich-Optionen, groß/klein egal"),
            std::string::npos)
      << german.output;
  EXPECT_NE(german.output.find("Rückgabewert: 0 bei Erfolg"),
            std::string::npos);
}

// What a user of Unix tools types, from a shell or from make, and what the
// user gets, in Japanese, English and German.
TEST(UnixOptionsTest, WhatAUnixUserTypesGetsWhatTheyExpect) {
  // The same message in each language, chosen at the comparison. A language other than Japanese or
  // German gets the English text.
  struct Texts {
    std::string ja, en, de;
    // Returns a reference into this object, so the Texts must outlive its use; here the table of
    // cases lives until the test ends.
    const std::string& in(Language language) const {
      return language == Language::japanese ? ja
             : language == Language::german ? de
                                            : en;
    }
  };
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // Standard input; the files are those of the folder below.
    std::string input;
    int status;
    std::string output;
    Texts errors;
  };
  const std::string columns = "\\begin{tabular}{|c|c|} \\hline % \\hline";
  // The literal is broken after \x9F because a hexadecimal escape takes in every hex digit that
  // follows: written together, the "e" of "Straße" would become part of the escape.
  const std::string rows =
      " M\xC3\xBCller & 3 \\\\ \\hline % \\cline{1-2}\n"
      " Stra\xC3\x9F"
      "e & ??? \\\\ \\hline % \\cline{1-2}\n";
  const std::string filled = utf8_document(columns, rows);
  const Texts filled_notice{
      "kolmaker: セルが足りないので，??? で埋めました: 2 行目\n",
      "kolmaker: Filled up with ??? cells: line 2\n",
      "kolmaker: Mit ?\?\?-Zellen aufgefüllt: Zeile 2\n"};
  const std::vector<Case> cases = {
      {"options after the name",
       {"/utf8", "results.csv", "/csv"},
       "",
       0,
       filled,
       filled_notice},
      {"GNU options after the name",
       {"results.csv", "--csv"},
       "",
       0,
       filled,
       filled_notice},
      {"a file that is not there",
       {"/utf8", "Müller.csv"},
       "",
       53,
       "",
       {"kolmaker: Müller.csv: ファイルが見つかりません(ERR=53)\n",
        "kolmaker: Müller.csv: File not found (ERR=53)\n",
        "kolmaker: Müller.csv: Datei nicht gefunden (ERR=53)\n"}},
      {"- is standard input",
       {"--csv", "-"},
       "M\xC3\xBCller,3\r\nStra\xC3\x9F"
       "e\r\n",
       0,
       filled,
       filled_notice},
      {"a piped table read to its end by the GNU interface",
       {"--csv"},
       "M\xC3\xBCller,3\r\nStra\xC3\x9F"
       "e\r\n",
       0,
       filled,
       filled_notice},
      {"a changed table under --strict",
       {"--strict", "--csv", "results.csv"},
       "",
       65,
       filled,
       filled_notice},
      {"two names",
       {"--csv", "results.csv", "other.csv"},
       "",
       kUsageStatus,
       "",
       {"kolmaker: 入力ファイルは一つだけです: results.csv と other.csv\n",
        "kolmaker: Only one input file may be named: results.csv and "
        "other.csv\n",
        "kolmaker: Nur eine Eingabedatei darf genannt werden: results.csv und "
        "other.csv\n"}},
  };
  TempFolder folder;
  // The same bytes as the piped input in the cases above, so a file, "-" and a bare pipe can share
  // one expected document.
  folder.write("results.csv",
               "M\xC3\xBCller,3\r\nStra\xC3\x9F"
               "e\r\n");
  // This file must exist: the row with two names is to fail for their number, not because the
  // second is missing.
  folder.write("other.csv", "a\n");
  const std::vector<LocaleRow> checked =
      locale_rows({"ja_JP.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"});
  PrivateLocales locales(locales_to_make(checked));
  testing::for_each_locale_made(locales, checked, [&](const LocaleRow& locale) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The input is passed even where it is empty, which replaces the default table; a run that
      // ignored its file name would then find nothing to convert.
      const RunResult result =
          run_in(folder.path(), c.arguments,
                 locales.environment(locale.settings), c.input);
      EXPECT_EQ(result.status, c.status);
      EXPECT_EQ(result.signal, 0);
      // One expected document serves all three locales: the language may change the messages but
      // not a byte of the output.
      EXPECT_EQ(result.output, c.output);
      EXPECT_EQ(result.errors, c.errors.in(locale.language));
    }
  });
}

TEST(UnixOptionsTest, AnUnknownOptionIsToldOnStandardErrorWithTheUsageStatus) {
  // Rows are picked by name, and the last two names describe a setting rather than a locale. A
  // renamed row in the shared list has to be renamed here too.
  const std::vector<LocaleRow> checked = locale_rows(
      {"C", "POSIX", "en_US.UTF-8", "de_DE.UTF-8", "C.UTF-8", "ja_JP.UTF-8",
       "ja_JP.SJIS", "ja_JP.eucJP", "LANGUAGE not looked at under the C locale",
       "LANGUAGE not looked at under POSIX messages"});
  struct WordRow {
    const char* name;
    std::vector<std::string> arguments;
    // The option the message names.
    std::string word;
  };
  // In "-x t.txt" and "/noline -x" the message must name "-x" alone, not the words around it. The
  // upper-case rows would fail if --HELP were taken for --help.
  const std::vector<WordRow> word_rows = {
      {"-x", {"-x"}, "-x"},
      {"--bogus", {"--bogus"}, "--bogus"},
      {"letter case counts: --HELP", {"--HELP"}, "--HELP"},
      {"letter case counts: -H", {"-H"}, "-H"},
      {"letter case counts: --Version", {"--Version"}, "--Version"},
      {"a word after the option", {"-x", "t.txt"}, "-x"},
      {"after /noline and a blank", {"/noline", "-x"}, "-x"},
  };
  TempFolder folder;
  folder.write("t.txt", "a b\r\n");
  PrivateLocales locales(locales_to_make(checked));
  // The expected message is built in UTF-8, while ja_JP.SJIS and ja_JP.eucJP use other codesets,
  // so the locale's charmap goes along with it.
  testing::for_each_locale_made(locales, checked, [&](const LocaleRow& locale) {
    for (const WordRow& word : word_rows) {
      SCOPED_TRACE(word.name);
      // A table waits on standard input, and is never read.
      expect_told_as_usage(folder.path(), word.arguments,
                           locales.environment(locale.settings), locale.charmap,
                           unknown_option(locale.language, word.word),
                           kTableOnInput);
    }
  });
}

TEST(UnixOptionsTest, ANameWithItsFolderOrAMinusInsideIsAFile) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    int status;
    std::string errors;
  };
  // The two column lines show whether /noline took effect: "|c|c|" with rules, "cc" without.
  const std::string rules = "\\begin{tabular}{|c|c|} \\hline % \\hline";
  const std::string no_rules = "\\begin{tabular}{cc}";
  // Rows without /utf8 or "--" expect CR LF line ends; "--" alone already brings the UTF-8
  // document with plain line feeds. In "/noline-x.txt" the option is taken off and "-x.txt" is
  // left as the name, so its row " minus & x " comes without rules.
  const std::vector<Case> cases = {
      {"./-x.txt",
       {"./-x.txt"},
       document(rules, " minus & x \\\\ \\hline % \\cline{1-2}\r\n"),
       0,
       ""},
      {"/noline-x.txt: the options end there, without a blank",
       {"/noline-x.txt"},
       document(no_rules, " minus & x \r\n"),
       0,
       ""},
      {"a minus inside the name",
       {"a-b.txt"},
       document(rules, " inside & y \\\\ \\hline % \\cline{1-2}\r\n"),
       0,
       ""},
      {"a minus inside the name after /noline",
       {"/noline", "a-b.txt"},
       document(no_rules, " inside & y \r\n"),
       0,
       ""},
      {"./-x.txt under /utf8",
       {"/utf8", "./-x.txt"},
       utf8_document(rules, " minus & x \\\\ \\hline % \\cline{1-2}\n"),
       0,
       ""},
      {"-- ends the options: -x.txt is a name",
       {"--", "-x.txt"},
       utf8_document(rules, " minus & x \\\\ \\hline % \\cline{1-2}\n"),
       0,
       ""},
      // As getopt reads it: the letters -x, -., -t... of which -x is no
      // option.
      {"-x.txt is an option, though the file is there",
       {"-x.txt"},
       "",
       kUsageStatus,
       unknown_option(Language::english, "-x")},
      {"-x.txt after /noline and a blank is an option too",
       {"/noline", "-x.txt"},
       "",
       kUsageStatus,
       unknown_option(Language::english, "-x")},
  };
  TempFolder folder;
  // The first cell tells which file was read: "minus" for this one, "inside" for the other. As the
  // file exists, the rows that refuse "-x.txt" cannot fail merely for want of it.
  folder.write("-x.txt", "minus x\r\n");
  folder.write("a-b.txt", "inside y\r\n");
  PrivateLocales locales({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default table "a b" waits on standard input, so a run that missed the name and read the
    // input instead would write other cells and be noticed.
    const RunResult result =
        run_in(folder.path(), c.arguments, locales.environment({"LANG=C"}));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(UnixOptionsTest, AFilterTellsOfAShortRowInTheUsersLanguage) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    const char* charmap;
    std::string errors;
  };
  const std::string english = "kolmaker: Filled up with ??? cells: line 2\n";
  // With LANGUAGE=en:ja the first entry wins over the Japanese LANG. Plain C gives English, but
  // C.UTF-8 gives Japanese, so these two rows must not be merged.
  const std::vector<Case> cases = {
      {"en_US.UTF-8", {"LANG=en_US.UTF-8"}, "UTF-8", english},
      {"C", {"LANG=C"}, kAscii, english},
      {"LANGUAGE before a Japanese LANG",
       {"LANGUAGE=en:ja", "LANG=ja_JP.UTF-8"},
       "UTF-8",
       english},
      {"C.UTF-8",
       {"LANG=C.UTF-8"},
       "UTF-8",
       "kolmaker: セルが足りないので，??? で埋めました: 2 行目\n"},
  };
  TempFolder folder;
  folder.write("t.txt", "a b\nc\n");
  // ja_JP.UTF-8 is needed although no row expects Japanese from it: the LANGUAGE row sets it as
  // its LANG.
  PrivateLocales locales({"en_US.UTF-8", "ja_JP.UTF-8", "C.UTF-8"});
  std::string missing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A setting that does not give its codeset on this machine is passed over rather than failed,
    // and the remaining rows still run.
    if (!locales.gives_codeset(c.settings, c.charmap, c.name, missing)) {
      continue;
    }
    const RunResult result = run_in(folder.path(), {"/utf8", "t.txt"},
                                    locales.environment(c.settings));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.output,
              utf8_document("\\begin{tabular}{|c|c|} \\hline % \\hline",
                            " a & b \\\\ \\hline % \\cline{1-2}\n"
                            " c & ??? \\\\ \\hline % \\cline{1-2}\n"));
    EXPECT_EQ(result.errors, c.errors);
  }
  // The skip comes after the loop, since it leaves the test at once. A check that failed in an
  // earlier row still makes the test fail.
  if (!missing.empty()) {
    GTEST_SKIP() << "these locales cannot be made here:" << missing;
  }
}

}  // namespace
}  // namespace kolmaker
