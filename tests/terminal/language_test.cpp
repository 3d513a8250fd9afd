// The user's language at a real terminal, chosen from the locale as gettext
// chooses: Japanese where the locale names Japanese or no language and its
// codeset can show it, English otherwise. A report on a redirected standard
// output stays the Japanese Shift-JIS that files have always had.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/expected_report.h"
#include "support/help_screen.h"
#include "support/locale_rows.h"
#include "support/private_locales.h"
#include "support/run_binary.h"
#include "terminal/tmux.h"

namespace kolmaker {
namespace {

using testing::framed;
using testing::in_codeset;
using testing::kAscii;
using testing::kEnglishHelpScreen;
using testing::kGermanHelpScreen;
using testing::kHelpScreen;
using testing::Language;
using testing::locale_rows;
using testing::LocaleRow;
using testing::PrivateLocales;
using testing::Tmux;

// The report of a missing file, and the key wait after it.
constexpr char kJapaneseNotFound[] = "ファイルが見つかりません(ERR=53)";
constexpr char kEnglishNotFound[] = "File not found (ERR=53)";
constexpr char kJapanesePrompt[] = "何かキーを押してください";
constexpr char kEnglishPrompt[] = "Press any key";
// Shift-JIS has no "ü": the display shows it all the same.
constexpr char kGermanNotFound[] = "Datei nicht gefunden (ERR=53)";
constexpr char kGermanPrompt[] = "Bitte eine Taste drücken";
const std::regex kReportLine(
    "line=\\[No line number\\]  module=kolmaker at address "
    "[0-9A-F]{4}:[0-9A-F]{4}");

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The window reads UTF-8: text in another codeset that has more than ASCII
// does not read back as it was written.
bool window_reads(const std::string& charmap) {
  return charmap == "UTF-8" || charmap == kAscii;
}

class TerminalLanguageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    locales_ = std::make_unique<PrivateLocales>(
        testing::locales_to_make(locale_rows()));
  }
  static void TearDownTestSuite() { locales_.reset(); }

  void SetUp() override {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  }

  // The program with the locale settings given, as a command of the
  // window's shell.
  static std::string kolmaker(const std::vector<std::string>& settings,
                              const std::string& arguments) {
    return locales_->environment_words(settings) +
           testing::quoted_kolmaker_binary() + " " + arguments;
  }

  // Checks every locale row whose locale can be had here, and skips the
  // test, when the rest passed, naming those that cannot.
  template <typename Check>
  static void for_each_row(Check&& check) {
    std::string missing;
    for (const LocaleRow& row : locale_rows()) {
      SCOPED_TRACE(row.name);
      if (!locales_->gives_codeset(row.settings, row.charmap, row.name,
                                   missing)) {
        continue;
      }
      check(row, row.charmap);
    }
    if (!missing.empty()) {
      GTEST_SKIP() << "these locales cannot be made here:" << missing;
    }
  }

  static std::unique_ptr<PrivateLocales> locales_;
};

std::unique_ptr<PrivateLocales> TerminalLanguageTest::locales_;

TEST_F(TerminalLanguageTest, TheHelpScreenInTheUsersLanguage) {
  for_each_row([](const LocaleRow& row, const std::string& charmap) {
    Tmux tmux;
    tmux.start_recorded(framed(kolmaker(row.settings, "/help")), "bytes");
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
        << tmux.capture();
    EXPECT_EQ(tmux.file("status"), "0\n");
    const bool japanese = row.language == Language::japanese;
    const std::vector<std::string>& expected =
        japanese                           ? kHelpScreen
        : row.language == Language::german ? kGermanHelpScreen
                                           : kEnglishHelpScreen;
    const std::vector<std::string>& other =
        japanese ? kEnglishHelpScreen : kHelpScreen;
    const std::string screen = tmux.capture();
    const std::vector<std::string> shown = lines_of(screen);
    ASSERT_GE(shown.size(), expected.size()) << screen;
    if (window_reads(charmap)) {
      for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(shown[i], expected[i]);
      }
      return;
    }
    // The rows in the locale's codeset, as the terminal got them; none of
    // the other language's shows.
    EXPECT_EQ(shown[1], testing::kBanner);
    const std::string bytes = tmux.file("bytes");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i + 1);
      if (expected[i] == other[i]) continue;
      EXPECT_NE(bytes.find(in_codeset(expected[i], charmap)), std::string::npos)
          << expected[i];
      EXPECT_EQ(screen.find(other[i]), std::string::npos) << screen;
    }
  });
}

TEST_F(TerminalLanguageTest,
       AFailureReportInTheUsersLanguageAndRedirectedInJapanese) {
  for_each_row([](const LocaleRow& row, const std::string& charmap) {
    Tmux tmux;
    // First with standard output redirected, which shows nothing at the
    // terminal, then with the report on the terminal.
    tmux.start_recorded(kolmaker(row.settings, "none.txt > out") +
                            "\necho $? > redirected\n" +
                            framed(kolmaker(row.settings, "none.txt")),
                        "bytes");
    const bool japanese = row.language == Language::japanese;
    const bool german = row.language == Language::german;
    const std::string message = japanese ? kJapaneseNotFound
                                : german ? kGermanNotFound
                                         : kEnglishNotFound;
    const std::string prompt = japanese ? kJapanesePrompt
                               : german ? kGermanPrompt
                                        : kEnglishPrompt;
    const bool readable = window_reads(charmap);
    ASSERT_TRUE(tmux.wait_until([&] {
      return readable ? tmux.capture().find(prompt) != std::string::npos
                      : tmux.file("bytes").find(in_codeset(prompt, charmap)) !=
                            std::string::npos;
    })) << tmux.capture();
    // The program waits for a key: nothing ends it before one comes.
    EXPECT_FALSE(tmux.has_file("status"));
    const std::string screen = tmux.capture();
    const std::vector<std::string> shown = lines_of(screen);
    ASSERT_GE(shown.size(), 5u) << screen;
    EXPECT_EQ(shown[0], "");
    EXPECT_TRUE(std::regex_match(shown[2], kReportLine)) << screen;
    EXPECT_EQ(shown[3], "");
    if (readable) {
      EXPECT_EQ(shown[1], message);
      EXPECT_EQ(shown[4], prompt);
    } else {
      const std::string bytes = tmux.file("bytes");
      for (const std::string& text : {message, prompt}) {
        EXPECT_NE(bytes.find(in_codeset(text, charmap)), std::string::npos)
            << text;
      }
      for (const char* english : {kEnglishNotFound, kEnglishPrompt}) {
        EXPECT_EQ(screen.find(english), std::string::npos) << screen;
      }
    }
    // Keys that arrive during the short pause are thrown away, so one is
    // typed until the program takes it.
    ASSERT_TRUE(tmux.wait_until([&] {
      tmux.send_keys("x");
      return tmux.has_file("after");
    })) << tmux.capture();
    EXPECT_EQ(tmux.file("status"), "53\n");
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));

    // The redirected report is the one files have always had, whatever the
    // locale.
    EXPECT_EQ(tmux.file("redirected"), "53\n");
    testing::RunResult redirected;
    redirected.output = tmux.file("out");
    redirected.status = 53;
    redirected.signal = 0;
    testing::expect_report(redirected, 53, kJapaneseNotFound);
  });
}

// Lines near the end of the help of --help in each language, which a
// window of 24 rows still shows once the whole help is out.
const std::vector<std::string> kEnglishHelp = {
    "Exit status: 0 on success, 64 for a command line it cannot take, 65 when",
    "--strict finds the table changed, else the number of the failure (ERR=)."};
const std::vector<std::string> kJapaneseHelp = {
    "終了状態: 0 は成功，64 は使い方の誤り，65 は --strict "
    "で表が変わったとき，",
    "ほかは失敗の番号 (ERR=)．"};
const std::vector<std::string> kGermanHelp = {
    "Rückgabewert: 0 bei Erfolg, 64 für eine unbrauchbare Befehlszeile, 65 "
    "wenn",
    "--strict die Tabelle geändert findet, sonst die Nummer des Fehlers "
    "(ERR=)."};

TEST_F(TerminalLanguageTest, TheOptionsOfUnixHabitAtTheTerminal) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string arguments;
    // The rows shown from the top of the window, a blank row after them.
    std::vector<std::string> shown;
    const char* status;
  };
  const std::vector<Case> cases = {
      // The help goes to standard output, here the terminal, in lines of
      // the locale's codeset.
      {"--help", {"LANG=en_US.UTF-8"}, "--help", kEnglishHelp, "0\n"},
      {"-h", {"LANG=en_US.UTF-8"}, "-h", kEnglishHelp, "0\n"},
      {"--help after /utf8",
       {"LANG=en_US.UTF-8"},
       "/utf8 --help",
       kEnglishHelp,
       "0\n"},
      {"-h after /noline, Japanese",
       {"LANG=ja_JP.UTF-8"},
       "/noline -h",
       kJapaneseHelp,
       "0\n"},
      {"-h in German", {"LANG=de_DE.UTF-8"}, "-h", kGermanHelp, "0\n"},
      {"letter case counts: --HELP is no option",
       {"LANG=en_US.UTF-8"},
       "--HELP",
       {"    There is no option --HELP (kolmaker --help lists them)"},
       "64\n"},
      {"an unknown option with standard output redirected",
       {"LANG=en_US.UTF-8"},
       "-x > out",
       {"    There is no option -x (kolmaker --help lists them)"},
       "64\n"},
      {"an unknown option in Japanese",
       {"LANG=ja_JP.UTF-8"},
       "-q",
       {"    -q というオプションはありません (一覧は kolmaker --help)"},
       "64\n"},
      {"an unknown option in German",
       {"LANG=de_DE.UTF-8"},
       "--hilfe",
       {"    Die Option --hilfe gibt es nicht (kolmaker --help zeigt alle)"},
       "64\n"},
      {"an unknown option under /utf8, the program named first",
       {"LANG=en_US.UTF-8"},
       "/utf8 -x",
       {"kolmaker: There is no option -x (kolmaker --help lists them)"},
       "64\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string charmap = locales_->charmap(c.settings);
    if (charmap != "UTF-8") {
      GTEST_SKIP() << "no UTF-8 locale for " << c.settings.front()
                   << " can be made here";
    }
    Tmux tmux;
    tmux.start(framed(kolmaker(c.settings, c.arguments)));
    ASSERT_TRUE(tmux.wait_until([&] { return tmux.has_file("after"); }))
        << tmux.capture();
    EXPECT_EQ(tmux.file("status"), c.status);
    EXPECT_EQ(tmux.file("before"), tmux.file("after"));
    // From the first line looked for, which a long text may have moved up
    // the window.
    const std::vector<std::string> all = lines_of(tmux.capture());
    const auto first = std::find(all.begin(), all.end(), c.shown.front());
    ASSERT_NE(first, all.end()) << tmux.capture();
    const std::vector<std::string> shown(first, all.end());
    ASSERT_GT(shown.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(shown[i], c.shown[i]);
    }
    EXPECT_EQ(shown[c.shown.size()], "");
    if (tmux.has_file("out")) {
      EXPECT_EQ(tmux.file("out"), "");
    }
  }
}

}  // namespace
}  // namespace kolmaker
