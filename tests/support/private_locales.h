// Locales made for a test in a folder of its own, as few machines have the
// Japanese codesets installed; the statically linked program finds them
// through LOCPATH as the C library does.
#pragma once

#include <iconv.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace kolmaker::testing {

// The variables the program chooses its language and its codeset by. Every
// environment a test makes gives them all, empty where the test sets none,
// which the C library and the program take as not set: the tester's own
// settings play no part.
inline const std::vector<std::string> kLocaleVariables = {
    "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};

// The codeset of a locale this class can make, as its name ends.
struct LocaleCodeset {
  const char* suffix;
  const char* charmap;
};
inline const std::vector<LocaleCodeset> kLocaleCodesets = {
    {"UTF-8", "UTF-8"}, {"eucJP", "EUC-JP"}, {"SJIS", "SHIFT_JIS"}};

// The same shell word, quoted.
inline std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class PrivateLocales {
 public:
  // Makes each locale named as "ja_JP.SJIS" is: the source before the dot,
  // a codeset of kLocaleCodesets after it. One that cannot be made is left
  // out; charmap tells.
  explicit PrivateLocales(const std::vector<std::string>& names) {
    char pattern[] = "/tmp/kolmaker-locales-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no folder");
    path_ = pattern;
    // localedef warns that Shift-JIS is no superset of ASCII and says so in
    // its status, so the status is not asked; the locales are made side by
    // side, as each takes a while. Each is named by its path: a bare name
    // would go into the machine's own locale archive.
    std::string command = "{";
    for (const std::string& name : names) {
      const std::size_t dot = name.find('.');
      std::string charmap;
      for (const LocaleCodeset& codeset : kLocaleCodesets) {
        if (name.substr(dot + 1) == codeset.suffix) charmap = codeset.charmap;
      }
      if (dot == std::string::npos || charmap.empty()) {
        throw std::invalid_argument("no codeset known for " + name);
      }
      command += " localedef -i " + shell_quoted(name.substr(0, dot)) + " -f " +
                 charmap + " " + shell_quoted(path_ + "/" + name) +
                 " > /dev/null 2>&1 &";
    }
    command += " wait; }";
    std::system(command.c_str());
  }
  PrivateLocales(const PrivateLocales&) = delete;
  PrivateLocales& operator=(const PrivateLocales&) = delete;
  ~PrivateLocales() { std::system(("rm -rf " + shell_quoted(path_)).c_str()); }

  // The environment entries (NAME=VALUE) of the settings given, such as
  // "LANG=ja_JP.SJIS", with every other locale variable empty and LOCPATH
  // at the folder.
  std::vector<std::string> environment(
      const std::vector<std::string>& settings) const {
    std::vector<std::string> entries = {"LOCPATH=" + path_};
    for (const std::string& variable : kLocaleVariables) {
      std::string entry = variable + "=";
      for (const std::string& setting : settings) {
        if (setting.starts_with(variable + "=")) entry = setting;
      }
      entries.push_back(entry);
    }
    return entries;
  }

  // The same as words for a shell's env, each quoted, with a blank after.
  std::string environment_words(
      const std::vector<std::string>& settings) const {
    std::string words = "env ";
    for (const std::string& entry : environment(settings)) {
      words += shell_quoted(entry) + " ";
    }
    return words;
  }

  // Whether the settings give the codeset wanted; where not, the locale
  // named and the codeset it gave are added to `missing`, for the skip
  // that lists the locales that cannot be made here.
  bool gives_codeset(const std::vector<std::string>& settings,
                     const std::string& wanted, const std::string& name,
                     std::string& missing) const {
    const std::string given = charmap(settings);
    if (given == wanted) return true;
    missing += "\n  " + name + ": codeset " + given + " where " + wanted +
               " is needed";
    return false;
  }

  // The codeset the C library gives the settings' character type, as
  // "locale charmap" names it; the C locale's ASCII where the locale is
  // not there.
  std::string charmap(const std::vector<std::string>& settings) const {
    const std::string command =
        environment_words(settings) + "locale charmap 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      out.append(buffer, n);
    }
    pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

 private:
  std::string path_;
};

// The UTF-8 text in the codeset, as iconv names it, converted by the C
// library: how a locale of that codeset writes it.
inline std::string in_codeset(const std::string& utf8,
                              const std::string& codeset) {
  iconv_t converter = iconv_open(codeset.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("no converter to " + codeset);
  }
  std::string in = utf8;
  std::string out(4 * in.size() + 4, '\0');
  char* from = in.data();
  std::size_t from_left = in.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  const std::size_t converted =
      iconv(converter, &from, &from_left, &to, &to_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("not all of the text is in " + codeset);
  }
  out.resize(out.size() - to_left);
  return out;
}

}  // namespace kolmaker::testing
