/*
 * Pairs environment settings with the codeset and the language expected under them, so that tests
 * can run the same checks over many locales. A test takes the whole table or picks rows by name,
 * and can pass either to locales_to_make to learn which locales those rows rely on. The table is
 * built once and only read afterwards.
 */
#include "support/locale_rows.h"

#include <algorithm>
#include <stdexcept>

#include "support/private_locales.h"

namespace kolmaker::testing {

const std::vector<LocaleRow>& locale_rows() {
  // Built on the first call, so it can be used even while other files' globals are being
  // initialized, and the reference returned stays good for later calls. The first field of a row
  // is the key by which tests pick it, compared whole, so rewording one means changing the tests
  // that name it.
  static const std::vector<LocaleRow> rows = {
      {"ja_JP.UTF-8", {"LANG=ja_JP.UTF-8"}, "UTF-8", Language::japanese},
      {"ja_JP.eucJP", {"LANG=ja_JP.eucJP"}, "EUC-JP", Language::japanese},
      {"ja_JP.SJIS", {"LANG=ja_JP.SJIS"}, "SHIFT_JIS", Language::japanese},
      // It names no language: Japanese, which its codeset can show.
      {"C.UTF-8", {"LANG=C.UTF-8"}, "UTF-8", Language::japanese},
      {"en_US.UTF-8", {"LANG=en_US.UTF-8"}, "UTF-8", Language::english},
      {"de_DE.UTF-8", {"LANG=de_DE.UTF-8"}, "UTF-8", Language::german},
      {"LANGUAGE=de before an English locale",
       {"LANGUAGE=de", "LANG=en_US.UTF-8"},
       "UTF-8",
       Language::german},
      {"fr_FR.UTF-8, a language without a catalog",
       {"LANG=fr_FR.UTF-8"},
       "UTF-8",
       Language::english},
      {"C", {"LANG=C"}, kAscii, Language::english},
      {"POSIX", {"LC_ALL=POSIX"}, kAscii, Language::english},
      {"Japanese where the codeset cannot show it",
       {"LC_MESSAGES=ja_JP.UTF-8", "LC_CTYPE=C"},
       kAscii,
       Language::english},
      {"LANGUAGE before the locale, tried in order",
       {"LANGUAGE=fr:en", "LANG=ja_JP.UTF-8"},
       "UTF-8",
       Language::english},
      {"LANGUAGE=en before a Japanese locale",
       {"LANGUAGE=en", "LANG=ja_JP.UTF-8"},
       "UTF-8",
       Language::english},
      {"LANGUAGE's first language the program speaks",
       {"LANGUAGE=fr:ja:en", "LANG=en_US.UTF-8"},
       "UTF-8",
       Language::japanese},
      // Under C or POSIX a LANGUAGE of English counts for nothing: the
      // codeset shows Japanese, which is what such a locale gets then.
      {"LANGUAGE not looked at under the C locale",
       {"LANGUAGE=en", "LANG=C", "LC_CTYPE=ja_JP.UTF-8"},
       "UTF-8",
       Language::japanese},
      {"LANGUAGE not looked at under POSIX messages",
       {"LANGUAGE=en", "LC_MESSAGES=POSIX", "LANG=ja_JP.UTF-8"},
       "UTF-8",
       Language::japanese},
      // LC_ALL=C sets the codeset too, which cannot show Japanese, whatever
      // LANG and LANGUAGE say.
      {"LC_ALL=C before a Japanese LANG and LANGUAGE",
       {"LANGUAGE=ja", "LC_ALL=C", "LANG=ja_JP.UTF-8"},
       kAscii,
       Language::english},
      {"LC_ALL before LC_MESSAGES",
       {"LC_ALL=ja_JP.UTF-8", "LC_MESSAGES=en_US.UTF-8", "LANG=en_US.UTF-8"},
       "UTF-8",
       Language::japanese},
      {"LC_MESSAGES before LANG",
       {"LC_MESSAGES=en_US.UTF-8", "LANG=ja_JP.UTF-8"},
       "UTF-8",
       Language::english},
  };
  return rows;
}

std::vector<LocaleRow> locale_rows(
    std::initializer_list<std::string_view> names) {
  std::vector<LocaleRow> chosen;
  for (const std::string_view name : names) {
    const std::vector<LocaleRow>& all = locale_rows();
    const auto found =
        std::find_if(all.begin(), all.end(),
                     [name](const LocaleRow& row) { return row.name == name; });
    // A misspelt name throws here; skipping it would let a test pass on fewer rows than it lists.
    // The rows come back as copies in the order asked for, and a name given twice gives its row
    // twice.
    if (found == all.end()) {
      throw std::out_of_range("no locale row named " + std::string(name));
    }
    chosen.push_back(*found);
  }
  return chosen;
}

std::vector<std::string> locales_to_make(const std::vector<LocaleRow>& rows) {
  std::vector<std::string> names;
  for (const LocaleRow& row : rows) {
    for (const std::string& setting : row.settings) {
      // For "LANG=ja_JP.UTF-8" this is "ja_JP.UTF-8". A setting without "=" is taken whole, since
      // npos + 1 wraps round to 0.
      const std::string value = setting.substr(setting.find('=') + 1);
      const std::size_t dot = value.find('.');
      // Passes over C and POSIX, and LANGUAGE lists such as "fr:ja:en", which name languages and
      // not a locale with a codeset.
      if (dot == std::string::npos) continue;
      const bool can_be_made =
          std::any_of(kLocaleCodesets.begin(), kLocaleCodesets.end(),
                      [&](const LocaleCodeset& codeset) {
                        // Everything after the dot has to equal the suffix, in the same case; a
                        // suffix that is only the beginning of it does not match.
                        return value.compare(dot + 1, std::string::npos,
                                             codeset.suffix) == 0;
                      });
      // Many rows share a locale such as en_US.UTF-8; it is listed once, where it first appears.
      if (can_be_made &&
          std::find(names.begin(), names.end(), value) == names.end()) {
        names.push_back(value);
      }
    }
  }
  return names;
}

}  // namespace kolmaker::testing
