/*
 * Checks which language the program's messages come out in, and at what moment that question is
 * asked at all. One part hands locale settings straight to catalog_for and looks at the catalog it
 * returns, where null stands for the built-in Japanese. Another goes through a Run on a fake
 * platform, whose environment has to be set before the first text is localised, since that text
 * fixes the choice. The rest swaps in a process that records locale queries and counts what a
 * single text or a whole conversion asks for.
 */
#include "services/language.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/conventions.h"
#include "services/failure_messages.h"
#include "services/run.h"
#include "services/run_display.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"
#include "support/sjis.h"
#include "support/whole_run.h"

namespace kolmaker {
namespace {

// The catalogs are told apart by their language alone here.
const std::vector<BuiltInCatalog> kCatalogs = {{"en", {}}, {"fr_CA", {}}};

TEST(LanguageTest, TheLocaleChoosesAsGettextDoes) {
  struct Case {
    const char* name;
    LocaleSettings settings;
    // The catalog's language, or "" for the program's own Japanese.
    std::string expected;
  };
  // Settings with at most LANG filled in; a null lang leaves that field as LocaleSettings starts
  // it. The codeset flag is not worked out from the name, so a case such as ja_JP.ISO-8859-1 has
  // to pass false itself.
  const auto locale = [&](const char* lang, bool japanese = true) {
    LocaleSettings settings;
    if (lang != nullptr) settings.lang = lang;
    settings.shows_japanese = japanese;
    return settings;
  };
  LocaleSettings language_list = locale("ja_JP.UTF-8");
  language_list.language = "de:en";
  // Here de has no catalog and is passed over, and ja is the program's own language, so the search
  // ends there with a null catalog. It reaches neither the en behind it nor the en_US in LANG.
  LocaleSettings language_first_known = locale("en_US.UTF-8");
  language_first_known.language = "de:ja:en";
  // Under C or POSIX a LANGUAGE that would choose otherwise than the locale
  // counts for nothing: Japanese where the codeset shows it, English where
  // it does not, as the locale alone gives.
  LocaleSettings language_under_c = locale("C");
  language_under_c.language = "en";
  LocaleSettings language_under_posix = locale("POSIX", false);
  language_under_posix.language = "fr_CA";
  LocaleSettings language_under_c_utf8 = locale("C.UTF-8");
  language_under_c_utf8.language = "en";
  LocaleSettings all_over_lang = locale("en_US.UTF-8");
  all_over_lang.all = "ja_JP.UTF-8";
  LocaleSettings messages_over_lang = locale("ja_JP.UTF-8");
  messages_over_lang.messages = "en_GB.UTF-8";
  // The copy keeps LC_MESSAGES at en_GB, so an LC_ALL that was not looked at first would show as
  // English.
  LocaleSettings all_over_messages = messages_over_lang;
  all_over_messages.all = "ja_JP.UTF-8";
  // An empty value taken as set would hide the en_US.UTF-8 in LANG; the expected "en" shows that
  // the search goes on past it.
  LocaleSettings empty_values = locale("en_US.UTF-8");
  empty_values.all = "";
  empty_values.messages = "";
  empty_values.language = "";
  // Where the variables name no language, the codeset flag decides: C.UTF-8 with true gives
  // Japanese, C with false gives English. The catalog "en" serves a country too, as en_US and
  // en_GB show, while "fr_CA" serves its own country, so fr_FR ends at English.
  const std::vector<Case> cases = {
      {"ja_JP.UTF-8", locale("ja_JP.UTF-8"), ""},
      {"ja_JP.eucJP", locale("ja_JP.eucJP"), ""},
      {"ja_JP.SJIS", locale("ja_JP.SJIS"), ""},
      {"ja alone", locale("ja"), ""},
      {"C.UTF-8", locale("C.UTF-8"), ""},
      {"nothing set, a codeset with Japanese", LocaleSettings{}, ""},
      {"en_US.UTF-8", locale("en_US.UTF-8"), "en"},
      {"de_DE.UTF-8: no catalog, the other language", locale("de_DE.UTF-8"),
       "en"},
      {"a country's catalog", locale("fr_CA.UTF-8"), "fr_CA"},
      {"another country falls back to no catalog", locale("fr_FR.UTF-8"), "en"},
      {"C", locale("C", false), "en"},
      {"POSIX", locale("POSIX", false), "en"},
      {"nothing set, an ASCII codeset", locale(nullptr, false), "en"},
      {"Japanese where the codeset cannot show it",
       locale("ja_JP.ISO-8859-1", false), "en"},
      {"LANGUAGE before the locale", language_list, "en"},
      {"LANGUAGE's first language the program speaks", language_first_known,
       ""},
      {"LANGUAGE is not looked at under C", language_under_c, ""},
      {"LANGUAGE is not looked at under POSIX", language_under_posix, "en"},
      {"LANGUAGE is looked at under C.UTF-8", language_under_c_utf8, "en"},
      {"LC_ALL before LANG", all_over_lang, ""},
      {"LC_MESSAGES before LANG", messages_over_lang, "en"},
      {"LC_ALL before LC_MESSAGES", all_over_messages, ""},
      {"empty values count as not set", empty_values, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuiltInCatalog* chosen = catalog_for(c.settings, kCatalogs);
    // Null is written as an empty string so that both outcomes can be compared as text; the
    // explicit std::string gives the two arms of the conditional one type.
    EXPECT_EQ(chosen == nullptr ? "" : std::string(chosen->language),
              c.expected);
  }
}

// The run is built from os, so os has to be declared first. A test may still change the
// environment after the run exists, because the run reads it when the first text is localised.
class LocalisedTest : public ::testing::Test {
 protected:
  testing::FakePlatform os;
  kolmaker::Run run{os};
};

TEST_F(LocalisedTest, TheUsersLanguageIsChosenOnceWhenAMessageIsShown) {
  os.process_fake.environment["LANG"] = "en_US.UTF-8";
  EXPECT_EQ(run.language().localised(failure_message(Failure::file_not_found)),
            "File not found (ERR=53)");
  // The choice stands for the run.
  os.process_fake.environment["LANG"] = "ja_JP.UTF-8";
  // These two texts were not asked for before, so English here shows that the choice itself is
  // kept, not merely the translation of the first text.
  EXPECT_EQ(run.language().localised(kKeyPrompt), "Press any key");
  EXPECT_EQ(run.language().localised(kMemoryShortMessage), "Out of memory");
  // A fresh run chooses afresh.
  kolmaker::Run fresh(os);
  EXPECT_EQ(fresh.language().localised(kKeyPrompt), kKeyPrompt);
  EXPECT_EQ(fresh.language().localised(kMemoryShortMessage),
            kMemoryShortMessage);
}

TEST_F(LocalisedTest, TextsWithoutATranslationStayAsTheyAre) {
  os.process_fake.environment["LANG"] = "en_US.UTF-8";
  // LANG is English here so that a catalog is in use and each text is looked up in it without
  // success; the empty text counts as one more without an entry.
  for (const std::string_view text :
       {std::string_view("*Break*"), std::string_view(""),
        std::string_view("kolumnmakr: kolmaker.exe ")}) {
    EXPECT_EQ(run.language().localised(text), text);
  }
}

TEST_F(LocalisedTest, ATranslationIsCutWhereTheRoomEnds) {
  // LANG=C names no language, so the codeset flag on the next line is what makes the choice
  // English.
  os.process_fake.environment["LANG"] = "C";
  os.process_fake.shows_japanese = false;
  // Nine bytes take the first nine of "File not found (ERR=53)", the blank after "not" included.
  // No terminating zero is put in, so the returned length has to bound the view.
  char room[9];
  const std::size_t written = run.language().localised_into(
      failure_message(Failure::file_not_found), room);
  EXPECT_EQ(std::string_view(room, written), "File not ");
}

// The process of a fake platform that keeps what it was asked about the
// user's locale.
class AskedProcess : public testing::FakeProcess {
 public:
  // Names stand in the order asked, repeats included, so comparing with an expected list also
  // catches a second reading.
  std::vector<std::string> variables_asked;
  int codesets_asked = 0;

  // Other variables are answered without being noted, since a run may ask for them for reasons of
  // its own. The name is copied into a string so that the comparison is of text and not of
  // pointers.
  std::optional<std::string> environment_variable(const char* name) override {
    const std::string variable = name;
    for (const char* locale_variable :
         {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (variable == locale_variable) variables_asked.push_back(variable);
    }
    return FakeProcess::environment_variable(name);
  }
  bool locale_shows_japanese() override {
    ++codesets_asked;
    return FakeProcess::locale_shows_japanese();
  }
};

// Hands out the recording process in place of the base's process_fake. A test must therefore set
// environment and shows_japanese on asked; what it sets on process_fake is not seen through
// process().
class AskedPlatform : public testing::FakePlatform {
 public:
  AskedProcess asked;
  platform::Process& process() override { return asked; }
};

// Asking for the locale's codeset sets the locale up, which reads its files:
// it is asked only where the variables leave the language open.
TEST(LanguageTest, TheCodesetIsAskedForOnlyWhereTheChoiceRestsOnIt) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool shows_japanese;
    bool in_english;
    int codesets_asked;
  };
  // Japanese is the one result that rests on the codeset. English is settled without it, even when
  // reached from fr_FR for want of a catalog, while a named ja costs one question, because it
  // gives way to English where it cannot be shown.
  const std::vector<Case> cases = {
      {"a language with a catalog", {{"LANG", "en_US.UTF-8"}}, true, true, 0},
      {"LANGUAGE before Japanese",
       {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en"}},
       true,
       true,
       0},
      {"a language without a catalog",
       {{"LANG", "fr_FR.UTF-8"}},
       true,
       true,
       0},
      {"a locale that names no language, with Japanese",
       {{"LANG", "C.UTF-8"}},
       true,
       false,
       1},
      {"a locale that names no language, without it",
       {{"LANG", "C.UTF-8"}},
       false,
       true,
       1},
      {"nothing set", {}, false, true, 1},
      {"Japanese", {{"LANG", "ja_JP.UTF-8"}}, true, false, 1},
      {"Japanese where it cannot be shown",
       {{"LANG", "ja_JP.ISO-8859-1"}},
       false,
       true,
       1},
      {"LANGUAGE with Japanese first",
       {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "ja:en"}},
       false,
       true,
       1},
  };
  const std::string english = "Press any key";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AskedPlatform os;
    kolmaker::Run run(os);
    os.asked.environment = c.environment;
    os.asked.shows_japanese = c.shows_japanese;
    EXPECT_EQ(run.language().localised(kKeyPrompt),
              c.in_english ? english : std::string(kKeyPrompt));
    // The same text a second time: the count below is taken after both calls, so a choice made
    // anew would show as 2 instead of 1.
    EXPECT_EQ(run.language().localised(kKeyPrompt),
              c.in_english ? english : std::string(kKeyPrompt));
    EXPECT_EQ(os.asked.codesets_asked, c.codesets_asked);
  }
}

// What a conversion of a named file showed on the display, in UTF-8.
std::string shown_on_display(kolmaker::Run& run) {
  std::string shown;
  // Rows count from 1 and the bound is exclusive, so the last row is left out: of 25 rows, 1 to 24
  // are read.
  for (int row = 1; row < run.display().rows(); ++row) {
    shown += run.display().row_text(row);
  }
  return run.conventions().characters().codeset() == platform::TextCodeset::utf8
             ? shown
             : testing::utf8(shown);
}

// A conversion by name that shows nothing asks nothing about the user's
// language; one that shows a notice shows it in the user's language.
TEST(LanguageTest, ARunAsksForTheLanguageOnlyWhenItShowsSomething) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string table;
    std::map<std::string, std::string> environment;
    std::vector<std::string> variables_asked;
    int codesets_asked;
    std::string shown;
    // Without one, what the display shows no one sees; or, with no file
    // named, a table redirected to the line editor.
    bool terminal = true;
    bool by_name = true;
  };
  // The order matters, as the vectors are compared element by element. All four are read even when
  // LANGUAGE=en comes first and settles the choice.
  const std::vector<std::string> all = {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                        "LANG"};
  const std::string english = "Filled up with ??? cells";
  const std::string japanese = "セルが足りないので";
  // The table "a b", "c d" is even and gives no notice; "a b", "c" lacks one cell and gives one.
  // The cases without a terminal use the uneven table as well, so there it is the absent viewer,
  // not an absent notice, that keeps the language from being asked for.
  const std::vector<Case> cases = {
      {"nothing shown, C.UTF-8",
       {},
       "a b\r\nc d\r\n",
       {{"LANG", "C.UTF-8"}},
       {},
       0,
       ""},
      {"nothing shown, Japanese with LANGUAGE",
       {},
       "a b\r\nc d\r\n",
       {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en"}},
       {},
       0,
       ""},
      {"nothing shown under /utf8",
       {"/utf8"},
       "a b\nc d\n",
       {{"LANG", "C.UTF-8"}},
       {},
       0,
       ""},
      {"a notice under C.UTF-8",
       {},
       "a b\r\nc\r\n",
       {{"LANG", "C.UTF-8"}},
       all,
       1,
       japanese},
      {"a notice under LANGUAGE=en",
       {},
       "a b\r\nc\r\n",
       {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en"}},
       all,
       0,
       english},
      {"a notice in English",
       {"/utf8"},
       "a b\nc\n",
       {{"LANG", "en_US.UTF-8"}},
       all,
       0,
       english},
      {"a notice no one sees, without a terminal",
       {},
       "a b\r\nc\r\n",
       {{"LANG", "C.UTF-8"}},
       {},
       0,
       "",
       false},
      {"the console's notices no one sees, without a terminal",
       {},
       "a b\r\nc\r\n\r\n",
       {{"LANG", "C.UTF-8"}},
       {},
       0,
       "",
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AskedPlatform os;
    os.asked.environment = c.environment;
    os.terminal_fake.present = c.terminal;
    os.terminal_fake.position = platform::CursorPosition{1, 1};
    os.streams_fake.error_console = c.terminal;
    testing::MemoryFiles files;
    files.directory = "/tables";
    files.add_file("/tables/t.txt", c.table);
    os.other_files = &files;
    std::vector<std::string> arguments = c.options;
    // By name, t.txt is found in the directory /tables set above; otherwise the same table arrives
    // as redirected standard input.
    if (c.by_name) {
      arguments.emplace_back("t.txt");
    } else {
      os.streams_fake.input = c.table;
    }
    const testing::WholeRun whole = testing::run_whole(os, arguments);
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(os.asked.variables_asked, c.variables_asked);
    EXPECT_EQ(os.asked.codesets_asked, c.codesets_asked);
    // A notice may land on the display or on the error output, so the two are joined and an
    // expected silence covers both.
    const std::string shown =
        shown_on_display(*whole.run) + os.streams_fake.error_output;
    // Unwritten display rows may read as blanks, so nothing shown means that no other character is
    // found; this holds for an empty string too.
    if (c.shown.empty()) {
      EXPECT_EQ(shown.find_first_not_of(' '), std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    }
  }
}

}  // namespace
}  // namespace kolmaker
