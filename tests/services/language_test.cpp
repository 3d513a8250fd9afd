#include "services/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/failure_messages.h"
#include "support/fake_platform.h"
#include "support/sjis.h"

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
  const auto locale = [](const char* lang, bool japanese = true) {
    LocaleSettings settings;
    if (lang != nullptr) settings.lang = lang;
    settings.shows_japanese = japanese;
    return settings;
  };
  LocaleSettings language_list = locale("ja_JP.UTF-8");
  language_list.language = "de:en";
  LocaleSettings language_first_known = locale("en_US.UTF-8");
  language_first_known.language = "de:ja:en";
  LocaleSettings language_under_c = locale("C", false);
  language_under_c.language = "en";
  LocaleSettings language_under_c_utf8 = locale("C.UTF-8");
  language_under_c_utf8.language = "en";
  LocaleSettings all_over_lang = locale("en_US.UTF-8");
  all_over_lang.all = "ja_JP.UTF-8";
  LocaleSettings messages_over_lang = locale("ja_JP.UTF-8");
  messages_over_lang.messages = "en_GB.UTF-8";
  LocaleSettings all_over_messages = messages_over_lang;
  all_over_messages.all = "ja_JP.UTF-8";
  LocaleSettings empty_values = locale("en_US.UTF-8");
  empty_values.all = "";
  empty_values.messages = "";
  empty_values.language = "";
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
      {"LANGUAGE is not looked at under C", language_under_c, "en"},
      {"LANGUAGE is looked at under C.UTF-8", language_under_c_utf8, "en"},
      {"LC_ALL before LANG", all_over_lang, ""},
      {"LC_MESSAGES before LANG", messages_over_lang, "en"},
      {"LC_ALL before LC_MESSAGES", all_over_messages, ""},
      {"empty values count as not set", empty_values, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuiltInCatalog* chosen = catalog_for(c.settings, kCatalogs);
    EXPECT_EQ(chosen == nullptr ? "" : std::string(chosen->language),
              c.expected);
  }
}

class LocalisedTest : public ::testing::Test {
 protected:
  testing::FakePlatform os;
};

TEST_F(LocalisedTest, TheUsersLanguageIsChosenOnceWhenAMessageIsShown) {
  os.process_fake.environment["LANG"] = "en_US.UTF-8";
  EXPECT_EQ(localised(failure_message(Failure::file_not_found)),
            "File not found (ERR=53)");
  // The choice stands for the run.
  os.process_fake.environment["LANG"] = "ja_JP.UTF-8";
  EXPECT_EQ(localised(kKeyPrompt), "Press any key");
  EXPECT_EQ(localised(kMemoryShortMessage), "Out of memory");
  reset_language();
  EXPECT_EQ(localised(kKeyPrompt), kKeyPrompt);
  EXPECT_EQ(localised(kMemoryShortMessage), kMemoryShortMessage);
}

TEST_F(LocalisedTest, TextsWithoutATranslationStayAsTheyAre) {
  os.process_fake.environment["LANG"] = "en_US.UTF-8";
  for (const std::string_view text :
       {std::string_view("*Break*"), std::string_view(""),
        std::string_view("kolumnmakr: kolmaker.exe ")}) {
    EXPECT_EQ(localised(text), text);
  }
}

TEST_F(LocalisedTest, ATranslationIsCutWhereTheRoomEnds) {
  os.process_fake.environment["LANG"] = "C";
  os.process_fake.shows_japanese = false;
  char room[9];
  const std::size_t written =
      localised_into(failure_message(Failure::file_not_found), room);
  EXPECT_EQ(std::string_view(room, written), "File not ");
}

}  // namespace
}  // namespace kolmaker
