// The failure tables of the manual pages, held to the program: each entry
// names its failure as the program's report does, in the page's language,
// and every failure a run can end with has its entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "services/character_set.h"
#include "services/failure.h"
#include "services/failure_messages.h"
#include "services/language.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

// The numbers a failure's report and exit status can show.
constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 255;

// Failures the program has a message for, but that no run reaches; a page
// may leave them out.
struct Unreached {
  Failure failure;
  const char* why;
};
const std::vector<Unreached> kUnreached = {
    {Failure::overflow,
     "a counter stays below 32,768: no text holds more than 32,767 bytes and "
     "no table more than 2,001 rows"},
    {Failure::out_of_paper, "nothing raises it: nothing is printed on paper"},
    {Failure::bad_file_number,
     "the conversion uses its own channels only, and an empty input name "
     "reads the console"},
    {Failure::already_open, "the conversion opens each channel once"},
};

bool unreached(int number) {
  return std::any_of(kUnreached.begin(), kUnreached.end(),
                     [number](const Unreached& u) {
                       return static_cast<int>(u.failure) == number;
                     });
}

// The message of a number, in Shift-JIS; empty for a number the program has
// no failure for.
std::string_view own_message(int number) {
  const std::string_view message =
      failure_message(static_cast<Failure>(number));
  return message == kUndefinedFailureMessage ? std::string_view() : message;
}

// A failure's name as a page must give it: its message in UTF-8, without
// the number in brackets at its end, nor the blank before it.
std::string name_of(int number, std::string_view utf8_message) {
  const std::string suffix = "(ERR=" + std::to_string(number) + ")";
  if (!utf8_message.ends_with(suffix)) {
    ADD_FAILURE() << "the message of failure " << number << " \""
                  << utf8_message << "\" does not end in " << suffix;
    return std::string(utf8_message);
  }
  std::string_view name =
      utf8_message.substr(0, utf8_message.size() - suffix.size());
  while (name.ends_with(' ')) name.remove_suffix(1);
  return std::string(name);
}

// The program's names of its failures by number, in Japanese, its own.
std::map<int, std::string> japanese_names() {
  std::map<int, std::string> names;
  for (int number = kFirstNumber; number <= kLastNumber; ++number) {
    const std::string_view message = own_message(number);
    if (message.empty()) continue;
    names[number] = name_of(number, message);
  }
  return names;
}

// The same in English, as a run shows them to a user whose locale is
// English: put into the user's language by the catalog built into the
// program.
std::map<int, std::string> english_names() {
  testing::FakeProcess process;
  process.environment["LANG"] = "en_US.UTF-8";
  UserLanguage language(process);
  std::map<int, std::string> names;
  for (int number = kFirstNumber; number <= kLastNumber; ++number) {
    const std::string_view message = own_message(number);
    if (message.empty()) continue;
    const std::string shown = language.localised(message);
    EXPECT_NE(shown, message) << "failure " << number << " has no English";
    names[number] = name_of(number, shown);
  }
  return names;
}

// The text a reader sees of a line of roff, as far as a failure's name
// needs: font changes and the zero-width \& dropped, \- a hyphen, "\ " a
// blank, \e a backslash. Any other escape stays as it is written.
std::string plain_text(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
      continue;
    }
    const char escape = line[i + 1];
    if (escape == 'f' && i + 2 < line.size()) {
      i += 2;  // \fB, \fI, \fR, \fP
      continue;
    }
    switch (escape) {
      case '&':
        break;
      case '-':
        text += '-';
        break;
      case ' ':
        text += ' ';
        break;
      case 'e':
        text += '\\';
        break;
      default:
        text += line.substr(i, 2);
        break;
    }
    ++i;
  }
  return text;
}

struct Entry {
  int number = 0;
  std::string name;
  int line = 0;  // of the name, in the page
};

// The entries of a page's failure table, and what in it is no entry as the
// table writes them: ".TP", then ".B" and the number, then a text line that
// starts with the name and a colon.
struct FailureTable {
  bool found = false;
  std::vector<Entry> entries;
  std::vector<std::string> faults;
};

bool is_request(std::string_view line, std::string_view name) {
  return line == name || (line.starts_with(name) && line.size() > name.size() &&
                          line[name.size()] == ' ');
}

FailureTable failure_table(std::istream& page, std::string_view heading) {
  FailureTable table;
  // What the lines of an entry are waiting for.
  enum class Awaited { entry, number, name } awaited = Awaited::entry;
  Entry entry;
  std::string line;
  int line_number = 0;
  const auto fault = [&](const std::string& what) {
    table.faults.push_back("line " + std::to_string(line_number) + ": " + what +
                           ": " + line);
  };
  while (std::getline(page, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(".\\\"")) continue;
    if (!table.found) {
      table.found = line == ".SS " + std::string(heading);
      continue;
    }
    if (is_request(line, ".SS") || is_request(line, ".SH")) break;
    switch (awaited) {
      case Awaited::entry:
        if (is_request(line, ".TP")) awaited = Awaited::number;
        break;
      case Awaited::number: {
        awaited = Awaited::entry;
        if (!is_request(line, ".B")) {
          fault("an entry without its number in bold");
          break;
        }
        const std::string number = plain_text(line.substr(2));
        const std::size_t first = number.find_first_not_of(' ');
        const std::size_t end = number.find_last_not_of(' ') + 1;
        if (first == std::string::npos ||
            !std::all_of(number.begin() + static_cast<std::ptrdiff_t>(first),
                         number.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char c) { return c >= '0' && c <= '9'; })) {
          fault("an entry whose number is no number");
          break;
        }
        entry.number = std::stoi(number.substr(first, end - first));
        awaited = Awaited::name;
        break;
      }
      case Awaited::name: {
        awaited = Awaited::entry;
        const std::string text = plain_text(line);
        const std::size_t colon = text.find(':');
        if (line.starts_with('.') || colon == std::string::npos) {
          fault("failure " + std::to_string(entry.number) +
                " without a text line that starts with its name and a colon");
          break;
        }
        entry.name = text.substr(0, colon);
        entry.line = line_number;
        table.entries.push_back(entry);
        break;
      }
    }
  }
  return table;
}

struct ManPage {
  const char* name;
  const char* path;
  const char* heading;
  std::function<std::map<int, std::string>()> program_names;
};

const std::vector<ManPage>& man_pages() {
  static const std::vector<ManPage> pages = {
      {"the English page", KOLMAKER_MAN_PAGE, "Failures", english_names},
      {"the Japanese page", KOLMAKER_JAPANESE_MAN_PAGE, "エラー一覧",
       japanese_names},
  };
  return pages;
}

FailureTable table_of(const ManPage& page) {
  std::ifstream in(page.path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << page.path;
  FailureTable table = failure_table(in, page.heading);
  EXPECT_TRUE(table.found) << page.path << " has no section " << page.heading;
  for (const std::string& fault : table.faults) {
    ADD_FAILURE() << page.path << ", " << fault;
  }
  return table;
}

TEST(ManPageFailuresTest, TheTableIsReadAsAReaderSeesIt) {
  std::istringstream page(
      ".SH EXIT STATUS\n"
      ".TP\n"
      ".B 1\n"
      "Not in the table: before it.\n"
      ".SS Failures\n"
      ".TP 6\n"
      ".B 5\n"
      "Argument out of range: a table read from\n"
      ".BR KYBD: ,\n"
      "after its one line.\n"
      ".\\\" A comment between the lines of an entry.\n"
      ".TP\n"
      ".B 70\n"
      "\\fBFile\\fP or\\ disk \\&write\\-protected\\e: on a read\\-only disk.\n"
      ".TP\n"
      ".I n\n"
      ".TP\n"
      ".B 71\n"
      ".B Disk not ready:\n"
      ".TP\n"
      ".B 72\n"
      "Disk fault without a colon\n"
      ".SH ENVIRONMENT\n"
      ".TP\n"
      ".B 75\n"
      "Not in the table: after it.\n");
  const FailureTable table = failure_table(page, "Failures");
  EXPECT_TRUE(table.found);
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].number, 5);
  EXPECT_EQ(table.entries[0].name, "Argument out of range");
  EXPECT_EQ(table.entries[0].line, 8);
  EXPECT_EQ(table.entries[1].number, 70);
  EXPECT_EQ(table.entries[1].name, "File or disk write-protected\\");
  EXPECT_EQ(table.entries[1].line, 14);
  const std::vector<std::string> faults = {
      "line 16: an entry without its number in bold: .I n",
      "line 19: failure 71 without a text line that starts with its name and "
      "a colon: .B Disk not ready:",
      "line 22: failure 72 without a text line that starts with its name and "
      "a colon: Disk fault without a colon",
  };
  EXPECT_EQ(table.faults, faults);

  std::istringstream other(".SS Failures\n.TP\n.B 5\nName: text.\n");
  EXPECT_FALSE(failure_table(other, "Exit status").found);
}

// A failure the page names another way, or one the program does not have,
// sends a reader of the page looking for a message no run shows.
TEST(ManPageFailuresTest, EachEntryNamesItsFailureAsTheProgramDoes) {
  for (const ManPage& page : man_pages()) {
    SCOPED_TRACE(page.name);
    const std::map<int, std::string> names = page.program_names();
    const FailureTable table = table_of(page);
    EXPECT_FALSE(table.entries.empty()) << page.path << " lists no failure";
    int previous = 0;
    for (const Entry& entry : table.entries) {
      const std::string where = std::string(page.path) + " line " +
                                std::to_string(entry.line) + ", failure " +
                                std::to_string(entry.number);
      EXPECT_GT(entry.number, previous)
          << where << ": the failures are not in the order of their numbers";
      previous = entry.number;
      const auto name = names.find(entry.number);
      if (name == names.end()) {
        ADD_FAILURE() << where << " (\"" << entry.name
                      << "\"): the program has no such failure";
        continue;
      }
      EXPECT_EQ(entry.name, name->second)
          << where << ": the page names it \"" << entry.name
          << "\", the program \"" << name->second << "\"";
    }
  }
}

// Every failure that a run can end with, which its report names by number,
// is explained in each page.
TEST(ManPageFailuresTest, EveryFailureARunCanEndWithIsListed) {
  for (const Unreached& u : kUnreached) {
    EXPECT_FALSE(own_message(static_cast<int>(u.failure)).empty())
        << "failure " << static_cast<int>(u.failure)
        << " is taken as never reached (" << u.why
        << "), but the program has no such failure";
  }
  for (const ManPage& page : man_pages()) {
    SCOPED_TRACE(page.name);
    const std::map<int, std::string> names = page.program_names();
    const FailureTable table = table_of(page);
    for (const auto& [failure_number, name] : names) {
      const int number = failure_number;
      if (unreached(number)) continue;
      const bool listed =
          std::any_of(table.entries.begin(), table.entries.end(),
                      [number](const Entry& e) { return e.number == number; });
      EXPECT_TRUE(listed) << page.path << " does not list failure " << number
                          << " (\"" << name << "\")";
    }
  }
}

}  // namespace
}  // namespace kolmaker
