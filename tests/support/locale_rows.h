// The locales the tests start the program in, each with the language the
// program must speak there, written once for every test that checks what a
// user reads in the user's language.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/private_locales.h"

namespace kolmaker::testing {

enum class Language { japanese, english, german };

struct LocaleRow {
  const char* name;
  // The locale variables set (NAME=VALUE); every other one is left empty.
  std::vector<std::string> settings;
  // The codeset the settings give, as "locale charmap" says: a locale that
  // cannot be made here falls back to C, and the row would tell nothing.
  const char* charmap;
  Language language;
};

// The codeset iconv names for C and POSIX.
inline constexpr char kAscii[] = "ANSI_X3.4-1968";

// Every row, in the order the tests take them.
const std::vector<LocaleRow>& locale_rows();

// The rows of the names given, in the order given. A name the table does not
// hold throws std::out_of_range, which fails the test that asked.
std::vector<LocaleRow> locale_rows(
    std::initializer_list<std::string_view> names);

// The locales the rows need made (such as "ja_JP.SJIS"), each once: every
// value of their settings that ends in a codeset PrivateLocales can make.
std::vector<std::string> locales_to_make(const std::vector<LocaleRow>& rows);

// Runs check on each row whose locale gives its codeset here, within a trace
// of the row's name; then skips the test, naming the rows that could not be
// made, if any. The last statement of a test.
template <typename Check>
void for_each_locale_made(const PrivateLocales& locales,
                          const std::vector<LocaleRow>& rows, Check check) {
  std::string missing;
  for (const LocaleRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (!locales.gives_codeset(row.settings, row.charmap, row.name, missing)) {
      continue;
    }
    check(row);
  }
  if (!missing.empty()) {
    GTEST_SKIP() << "these locales cannot be made here:" << missing;
  }
}

}  // namespace kolmaker::testing
