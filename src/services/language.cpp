#include "services/language.h"

#include <algorithm>
#include <new>

#include "platform/platform.h"
#include "services/character_set.h"

namespace kolmaker {
namespace {

// The program's own language, as locales name it.
constexpr std::string_view kOwnLanguage = "ja";

// What a locale or a LANGUAGE entry names: the language, with its country
// ("en_US"), without its codeset or modifier.
std::string_view language_part(std::string_view name) {
  return name.substr(0, std::min(name.find_first_of(".@"), name.size()));
}

bool names_no_language(std::string_view language) {
  return language == "C" || language == "POSIX";
}

const BuiltInCatalog* catalog_named(std::string_view language,
                                    std::span<const BuiltInCatalog> catalogs) {
  const auto found = std::find_if(
      catalogs.begin(), catalogs.end(),
      [language](const BuiltInCatalog& c) { return c.language == language; });
  return found == catalogs.end() ? nullptr : &*found;
}

// The outcome for one language: the own language, a catalog, or nothing
// when the program cannot speak it and the next one is tried.
struct Choice {
  bool found = false;
  const BuiltInCatalog* catalog = nullptr;
};

Choice choice_for(std::string_view name, const LocaleSettings& settings,
                  std::span<const BuiltInCatalog> catalogs) {
  const std::string_view language = language_part(name);
  if (language.empty()) return {};
  if (names_no_language(language)) {
    return {true, settings.shows_japanese
                      ? nullptr
                      : catalog_named(kOtherLanguage, catalogs)};
  }
  // "de_AT", then "de".
  for (const std::string_view code :
       {language,
        language.substr(0, std::min(language.find('_'), language.size()))}) {
    if (code == kOwnLanguage) {
      if (settings.shows_japanese) return {true, nullptr};
      return {};
    }
    if (const BuiltInCatalog* catalog = catalog_named(code, catalogs)) {
      return {true, catalog};
    }
  }
  return {};
}

bool set(const std::optional<std::string>& value) {
  return value.has_value() && !value->empty();
}

}  // namespace

// The user's catalog. The locale's codeset is asked for only where the
// choice rests on it: asking sets up the locale, which reads its files and
// costs more than the rest of a short run, and a user whose variables name
// a language the program speaks, as LANGUAGE=en does, is spoken to in it
// whatever the codeset.
const BuiltInCatalog* UserLanguage::catalog_of_user() {
  platform::Process& process = process_;
  LocaleSettings settings;
  settings.language = process.environment_variable("LANGUAGE");
  settings.all = process.environment_variable("LC_ALL");
  settings.messages = process.environment_variable("LC_MESSAGES");
  settings.lang = process.environment_variable("LANG");
  settings.shows_japanese = true;
  const BuiltInCatalog* if_shown = catalog_for(settings, built_in_catalogs());
  settings.shows_japanese = false;
  const BuiltInCatalog* if_not = catalog_for(settings, built_in_catalogs());
  if (if_shown == if_not) return if_shown;
  return process.locale_shows_japanese() ? if_shown : if_not;
}

const BuiltInCatalog* UserLanguage::catalog() {
  if (!chosen_) {
    chosen_ = true;
    try {
      built_in_ = catalog_of_user();
    } catch (const std::bad_alloc&) {
      built_in_ = nullptr;
    }
  }
  return built_in_;
}

// The UTF-8 translation of a text of the program's own, if the user's
// language has one.
std::optional<std::string_view> UserLanguage::translation_of(
    std::string_view own) {
  const BuiltInCatalog* built_in = catalog();
  if (built_in == nullptr) return std::nullopt;
  return MessageCatalog(built_in->bytes).find(own);
}

const BuiltInCatalog* catalog_for(const LocaleSettings& settings,
                                  std::span<const BuiltInCatalog> catalogs) {
  std::string_view locale = "C";
  for (const std::optional<std::string>* value :
       {&settings.all, &settings.messages, &settings.lang}) {
    if (set(*value)) {
      locale = **value;
      break;
    }
  }
  if (!names_no_language(locale) && set(settings.language)) {
    std::string_view list = *settings.language;
    while (!list.empty()) {
      const std::size_t end = std::min(list.find(':'), list.size());
      const Choice choice = choice_for(list.substr(0, end), settings, catalogs);
      if (choice.found) return choice.catalog;
      list.remove_prefix(std::min(end + 1, list.size()));
    }
  }
  const Choice choice = choice_for(locale, settings, catalogs);
  if (choice.found) return choice.catalog;
  return catalog_named(kOtherLanguage, catalogs);
}

std::size_t UserLanguage::localised_into(std::string_view own,
                                         std::span<char> out) {
  const std::optional<std::string_view> translation = translation_of(own);
  return utf8().from_utf8_into(translation ? *translation : own, out);
}

std::string UserLanguage::localised(std::string_view own) {
  const std::optional<std::string_view> translation = translation_of(own);
  return std::string(translation ? *translation : own);
}

}  // namespace kolmaker
