// The language the program speaks to its user in: Japanese, its own, or the
// language of a message catalog built into it, chosen from the user's locale
// the way gettext chooses. Nothing is looked at until a message is shown.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "services/message_catalog.h"

namespace kolmaker {

// Marks a text of the program's own that the user reads in their language,
// kept in UTF-8: po/kolmaker.pot is the list of every text so marked, as
// xgettext --keyword=translatable finds them.
consteval std::string_view translatable(std::string_view text) { return text; }

// A catalog written by msgfmt when the program is built, by its language
// code ("en"), as po/LINGUAS lists them.
struct BuiltInCatalog {
  std::string_view language;
  std::span<const unsigned char> bytes;
};
std::span<const BuiltInCatalog> built_in_catalogs();

// What the locale says about the messages' language.
struct LocaleSettings {
  std::optional<std::string> language;  // LANGUAGE
  std::optional<std::string> all;       // LC_ALL
  std::optional<std::string> messages;  // LC_MESSAGES
  std::optional<std::string> lang;      // LANG
  bool shows_japanese = true;           // the locale's codeset has it
};

// The language code the catalog must have: English, the language of a
// user whose own the program does not speak.
inline constexpr std::string_view kOtherLanguage = "en";

// The catalog a user of these settings reads, or nothing for the program's
// own Japanese. As gettext does, LANGUAGE is a list of languages looked at
// only when the locale is not C or POSIX, and the locale is LC_ALL, else
// LC_MESSAGES, else LANG. A locale that names no language (C, POSIX,
// C.UTF-8) is shown Japanese where its codeset can show it; a language the
// program has no catalog for, or Japanese where it cannot be shown, is
// shown the other language.
const BuiltInCatalog* catalog_for(const LocaleSettings& settings,
                                  std::span<const BuiltInCatalog> catalogs);

// The language of a run's user, chosen from the process's locale when a
// message is first shown.
class UserLanguage {
 public:
  explicit UserLanguage(platform::Process& process) : process_(process) {}

  // A text of the program's own in the user's language, in UTF-8 as both
  // are kept: the translation, or the text itself. Written to out as far as
  // whole characters reach, nothing allocated; the count written.
  std::size_t localised_into(std::string_view own, std::span<char> out);
  std::string localised(std::string_view own);

 private:
  // The user's catalog; nothing for the own language, which is also what a
  // run that cannot find out gets.
  const BuiltInCatalog* catalog();
  const BuiltInCatalog* catalog_of_user();
  std::optional<std::string_view> translation_of(std::string_view own);

  platform::Process& process_;
  bool chosen_ = false;
  const BuiltInCatalog* built_in_ = nullptr;
};

}  // namespace kolmaker
