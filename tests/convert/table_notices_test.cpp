/*
 * Checks the notices a table conversion gives of what its rules changed: which lines they name, in
 * which language, and where they appear. Two tests call the scans for unescaped specials and for
 * well-formed UTF-8 directly; the others run whole conversions on a fake platform with the table
 * held in memory. For those, converted() takes a table and a Setting, runs the program and gathers
 * the status, the display and both streams into a Shown. on_display() and joined() build the rows
 * that a test expects to find there.
 */
#include "convert/table_notices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "services/conventions.h"
#include "services/run.h"
#include "services/run_display.h"
#include "support/expected_notices.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"
#include "support/sjis.h"
#include "support/whole_run.h"

namespace kolmaker::convert {
namespace {

using testing::kEnglishNotices;
using testing::kJapaneseNotices;
using testing::notice_text;
using testing::NoticeTexts;
using testing::sjis;

// The same bytes are read under both conventions, since what counts as a backslash, an underscore
// or a caret depends on where a two-byte character begins.
TEST(UnescapedSpecialTest, ReadByCharacter) {
  struct Case {
    const char* name;
    std::string text;
    bool shift_jis_special;
    bool utf8_special;
  };
  // Backslashes pair off from the left: in a\\% the two escape each other and the percent stands
  // bare, while in a\\\% the third is left over and escapes it. Dollars pair in the same way, so
  // "$3 and $4" holds one stretch of math and no special, but "$3" alone leaves its dollar
  // unmatched.
  const std::vector<Case> cases = {
      {"a percent", "50%", true, true},
      {"an ampersand", "R&D", true, true},
      {"a hash", "#1", true, true},
      {"escaped", "50\\% R\\&D \\#1", false, false},
      {"two backslashes escape each other", "a\\\\%", true, true},
      {"three escape what follows", "a\\\\\\%", false, false},
      {"a backslash before a blank escapes nothing after it", "\\ %", true,
       true},
      {"none", "a b \"c d\" -1 ~", false, false},
      // 表 and ソ end in 0x5C in Shift-JIS, which escapes nothing there;
      // the same bytes read as UTF-8 are single bytes, and the 0x5C a
      // backslash.
      {"after a character ending in 0x5C", sjis("表%"), true, false},
      {"after ソ", sjis("ソ&"), true, false},
      {"a character ending in 0x5C, then a backslash", sjis("表\\%"), false,
       true},
      {"UTF-8 characters", "表% ü", true, true},
      {"an underscore outside math", "run_1", true, true},
      {"a caret outside math", "x^2", true, true},
      {"both inside math", "$x_1^2$", false, false},
      {"after math closes", "$x$_1", true, true},
      {"a dollar that no dollar closes", "$3", true, true},
      {"two dollars close each other", "$3 and $4", false, false},
      {"an escaped dollar opens nothing", "\\$3 \\_ \\^{}", false, false},
      {"math between \\( and \\)", "\\(a_b\\) x", false, false},
      {"a \\( that no \\) closes", "\\(a", true, true},
      // ダ is 0x83 0x5F and タ 0x83 0x5E in Shift-JIS.
      {"Shift-JIS second bytes 0x5F and 0x5E are no specials",
       "\x83\x5F\x83\x5E", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holds_unescaped_special(c.text, shift_jis()),
              c.shift_jis_special);
    EXPECT_EQ(holds_unescaped_special(c.text, utf8()), c.utf8_special);
  }
}

// The bounds matter as much as the shape: F4 8F BF BF is U+10FFFF and passes, F4 90 80 80 would be
// U+110000 and fails. C0 AF and E0 80 AF both spell the slash, 0x2F, in more bytes than it needs,
// and ED A0 80 is the surrogate U+D800.
TEST(Utf8LookTest, WellFormedSequencesOnly) {
  struct Case {
    const char* name;
    std::string text;
    bool well_formed;
  };
  // A hex escape takes in every hex digit after it, so a letter from a to f or a digit must not
  // directly follow one in these literals; the x in the "cut short by ASCII" case is safe to write
  // there.
  const std::vector<Case> cases = {
      {"ASCII", "a b", true},
      {"two, three and four bytes", "\xC3\x98 \xE8\xA1\xA8 \xF0\x9F\x98\x80",
       true},
      {"the last code point", "\xF4\x8F\xBF\xBF", true},
      {"a lone continuation byte", "\x98", false},
      {"cut short", "\xE8\xA1", false},
      {"cut short by ASCII", "\xE8\xA1x", false},
      {"an overlong form", "\xC0\xAF", false},
      {"an overlong form of three bytes", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"Shift-JIS", "\x95\x5C\x83\x5C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_well_formed_utf8(c.text), c.well_formed);
  }
}

// What a conversion of a named file left: the display's rows from the
// first, which show nothing but the notices when standard output is
// redirected, and the two streams.
struct Shown {
  // No exit status yet; converted() overwrites it with that of the run.
  int status = -1;
  // In UTF-8 whatever the run used, without trailing blanks, and ending before the first blank
  // row. A row below a gap is therefore found in screen but not here.
  std::vector<std::string> rows;
  // The colour of each row's first character.
  std::vector<int> colours;
  // Every row of the display, each after a line feed.
  std::string screen;
  std::string output;
  std::string errors;
};

// The cases fill this by position, as in {{"/utf8"}, english, true, false, ENOSPC}, so the order
// of the fields must stay as it is and a new one belongs at the end with a default.
struct Setting {
  std::vector<std::string> options;
  std::map<std::string, std::string> environment;
  bool terminal = true;
  // Whether standard error is the terminal. If so, what the filter would write there is expected
  // on the display, and Shown::errors stays empty.
  bool error_console = false;
  // The errno of every write to standard output; 0 for none.
  int write_error = 0;
};

// Runs the program once on the table, stored as t.txt in the current directory. With no Setting
// given this is the default mode, with a terminal, an empty environment and Japanese notices.
Shown converted(const std::string& table, const Setting& setting = {}) {
  testing::FakePlatform os;
  os.terminal_fake.present = setting.terminal;
  // The rows are read back from row 1, so the cursor has to start there for the first text shown
  // to be the first row collected.
  os.terminal_fake.position = platform::CursorPosition{1, 1};
  os.process_fake.environment = setting.environment;
  os.streams_fake.error_console = setting.error_console;
  os.streams_fake.fail_writes_with = setting.write_error;
  testing::MemoryFiles files;
  files.directory = "/tables";
  files.add_file("/tables/t.txt", table);
  // Only the address is handed over, so the files must outlive the run.
  os.other_files = &files;
  std::vector<std::string> arguments = setting.options;
  // The file name goes after the options.
  arguments.push_back("t.txt");
  Shown shown;
  const testing::WholeRun whole = testing::run_whole(os, arguments);
  // This refers into whole, which must stay alive until the display has been read.
  Run& run = *whole.run;
  shown.status = whole.status;
  // The last row of the display is left out here; the loop that fills screen takes it in.
  for (int row = 1; row < run.display().rows(); ++row) {
    std::string text = run.display().row_text(row);
    // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the next line ends the loop.
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) break;
    // The display holds the run's own characters.
    shown.rows.push_back(run.conventions().characters().codeset() ==
                                 platform::TextCodeset::utf8
                             ? text
                             : testing::utf8(text));
    // Kept in step with rows, one colour for each. For a notice that is set in, this is the colour
    // of the blank it starts with.
    shown.colours.push_back(run.display().cell(row, 1).colour);
  }
  // Rows go in untrimmed and unconverted, so a search in screen needs its text in the characters
  // the run used.
  for (int row = 1; row <= run.display().rows(); ++row) {
    shown.screen += "\n" + run.display().row_text(row);
  }
  shown.output = os.streams_fake.output;
  shown.errors = os.streams_fake.error_output;
  return shown;
}

// The rows a notice takes on the display, each set in.
std::vector<std::string> on_display(const std::string& text,
                                    const std::string& first = "    ",
                                    const std::string& next = "    ") {
  // Splits the text at its line feeds. The first piece gets the prefix first and the later ones
  // next, so "x\ny" becomes "    x" and "    y" by default.
  std::vector<std::string> rows;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    // For the last piece end is npos, and substr cuts the overlong count to what is left of the
    // text.
    rows.push_back((rows.empty() ? first : next) + text.substr(at, end - at));
    if (end == std::string::npos) return rows;
    at = end + 1;
  }
}

// Strings the rows of several notices together in the order given. The tests compare whole lists,
// so that order is part of what they check.
std::vector<std::string> joined(
    const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(NoticesTest, EachChangeTheRulesMadeIsToldWithItsLines) {
  const NoticeTexts& ja = kJapaneseNotices;
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"a clean table", "a b\r\n-1 ~\r\n\"x y\" \\%\r\n", {}},
      {"line feeds alone", "a b\nc d\n",
       on_display(notice_text(ja, ja.line_feeds, "1"))},
      {"a line feed inside a row", "a b\r\nc\nd e\r\n",
       on_display(notice_text(ja, ja.line_feeds, "2"))},
      {"too many cells", "a b\r\n% note\r\nAnna Maria 5\r\nc d e\r\n",
       on_display(notice_text(ja, ja.too_many_cells, "3, 4"))},
      {"short rows", "a b c\r\nshort\r\n\r\nx y z\r\n",
       on_display(notice_text(ja, ja.filled, "2, 3"))},
      {"a first row of one cell leaves the count open", "one\r\na b\r\n", {}},
      {"specials", "Apples 50%\r\nR&D x\r\n#1 y\r\n",
       on_display(notice_text(ja, ja.unescaped_specials, "1, 2, 3"))},
      {"specials escaped", "50\\% R\\&D \\#1\r\n", {}},
      {"a Shift-JIS 0x5C before a percent", sjis("表% x\r\n"),
       on_display(notice_text(ja, ja.unescaped_specials, "1"))},
      {"a row of too many cells is not read for specials",
       "a b\r\nApples 50% fresh\r\n",
       on_display(notice_text(ja, ja.too_many_cells, "2"))},
      {"five lines, all named", "a b\r\n1\r\n2\r\n3\r\n4\r\n5\r\n",
       on_display(notice_text(ja, ja.filled, "2, 3, 4, 5, 6"))},
      {"six lines, the first five named and one more",
       "a b\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
       on_display(notice_text(ja, ja.filled, "2, 3, 4, 5, 6", 1))},
      {"the first five lines, then how many more",
       "a b\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
       on_display(notice_text(ja, ja.filled, "2, 3, 4, 5, 6", 2))},
      {"a long row read through the line text",
       "a b\r\n" + std::string(300, 'x') + "%\r\n",
       joined({on_display(notice_text(ja, ja.filled, "2")),
               on_display(notice_text(ja, ja.unescaped_specials, "2"))})},
      {"an underscore and a caret outside math", "run_1 x^2\r\n",
       on_display(notice_text(ja, ja.unescaped_specials, "1"))},
      {"a dollar that no dollar closes", "a $3\r\n",
       on_display(notice_text(ja, ja.unescaped_specials, "1"))},
      {"math, and specials escaped", "$x_1$ \\(a^2\\) \\_\\$\\^{}\r\n", {}},
      // Ø is 0xC3 0x98 in UTF-8: read as Shift-JIS, 0x98 takes the "_"
      // after it as its second byte, and no special is seen.
      {"a table in UTF-8", "\xC3\x98_1 x\r\n\xE8\xA1\xA8 y\r\n",
       on_display(ja.looks_like_utf8)},
      {"a table in Shift-JIS", sjis("表 ソ\r\n花子 x\r\n"), {}},
      {"bytes of UTF-8 and one that is not",
       "\xC3\x98 x\r\n\x95\x5C y\r\n",
       {}},
      {"a UTF-8 sequence cut short", "\xE8\xA1 x\r\n", {}},
      {"UTF-8 in a comment only", "% \xC3\x98\r\na b\r\n", {}},
      {"every kind, in order", "a b\r\nc%\r\nd e f\r\ng\nh\r\n",
       joined({on_display(notice_text(ja, ja.line_feeds, "4")),
               on_display(notice_text(ja, ja.too_many_cells, "3")),
               on_display(notice_text(ja, ja.filled, "2, 4")),
               on_display(notice_text(ja, ja.unescaped_specials, "2"))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown shown = converted(c.table);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.rows, c.shown);
    // One colour is expected for each expected row, so a clean table must leave both lists empty.
    EXPECT_EQ(shown.colours, std::vector<int>(c.shown.size(), kNoticeColour));
    // Never on standard output, nor on standard error.
    EXPECT_TRUE(shown.output.starts_with("% Output by")) << shown.output;
    // The literal is turned into Shift-JIS because these runs use the default mode; searching for
    // its UTF-8 bytes would prove nothing.
    EXPECT_EQ(shown.output.find(sjis("行目")), std::string::npos);
    EXPECT_EQ(shown.errors, "");
  }
}

// The whole file is one comment line: there is no document, and the user is
// told why.
TEST(NoticesTest, ATableThatBecameOneCommentIsToldOfToo) {
  // With line feeds alone the percent sign on the first line swallows the two rows after it. The
  // status is still 0, but not even the "% Output by" line is written.
  const Shown shown = converted("% prices\na b\nc d\n");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.output, "");
  EXPECT_EQ(shown.rows,
            joined({{"なぁーんにも入力されんかった"},
                    on_display(notice_text(
                        kJapaneseNotices, kJapaneseNotices.line_feeds, "1"))}));
}

TEST(NoticesTest, WhereTheyGoInEachMode) {
  const std::string table = "a b\nc\n";
  const NoticeTexts& ja = kJapaneseNotices;
  const NoticeTexts& en = kEnglishNotices;
  const std::map<std::string, std::string> english = {{"LANG", "en_US.UTF-8"}};
  struct Case {
    const char* name;
    Setting setting;
    std::vector<std::string> rows;
    std::string errors;
  };
  // With /utf8 the notice goes to standard error, terminal or not. When standard error is itself
  // the terminal, it shows on the display with "kolmaker: " before its first row and nothing set
  // in.
  const std::vector<Case> cases = {
      {"the default mode in English",
       {{}, english},
       on_display(notice_text(en, en.line_feeds, "1")),
       ""},
      {"the default mode without a terminal", {{}, {}, false}, {}, ""},
      {"the filter, standard error a file",
       {{"/utf8"}, {}},
       {},
       testing::error_stream_notice(notice_text(ja, ja.filled, "2"))},
      {"the filter in English",
       {{"/utf8"}, english},
       {},
       testing::error_stream_notice(notice_text(en, en.filled, "2"))},
      {"the filter without a terminal",
       {{"/utf8"}, english, false},
       {},
       testing::error_stream_notice(notice_text(en, en.filled, "2"))},
      {"the filter, standard error the terminal",
       {{"/utf8"}, english, true, true},
       on_display(notice_text(en, en.filled, "2"), "kolmaker: ", ""),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown shown = converted(table, c.setting);
    EXPECT_EQ(shown.status, 0);
    // Without a terminal the display is not compared; such a case rests on the two streams.
    if (c.setting.terminal) {
      EXPECT_EQ(shown.rows, c.rows);
    }
    EXPECT_EQ(shown.errors, c.errors);
    EXPECT_EQ(shown.output.find("Filled"), std::string::npos);
    EXPECT_EQ(shown.output.find("kolmaker: "), std::string::npos);
  }
}

// The notices tell what the rules did to a document that was written. A
// document that standard output would not take is told of by its report
// alone, wherever the notices would have gone.
TEST(NoticesTest, NoneAfterADocumentThatWasNotHandedOver) {
  const std::string table = "a b\nc\n";
  const NoticeTexts& ja = kJapaneseNotices;
  const NoticeTexts& en = kEnglishNotices;
  const std::map<std::string, std::string> english = {{"LANG", "en_US.UTF-8"}};
  struct Case {
    const char* name;
    Setting setting;
    int status;
    // Standard error: the report where the filter writes it there.
    std::string errors;
  };
  // A full disk, ENOSPC, ends with status 61 and a closed pipe, EPIPE, with 57. The statuses are
  // the ERR numbers in the reports.
  const std::vector<Case> cases = {
      // The report goes to standard output, and is lost with the document.
      {"the default mode, a full disk",
       {{}, english, true, false, ENOSPC},
       61,
       ""},
      {"the filter, a full disk",
       {{"/utf8"}, {}, true, false, ENOSPC},
       61,
       "kolmaker: ディスクに書き込むスペースがありません(ERR=61)\n"},
      {"the filter in English, a pipe with no reader",
       {{"/utf8"}, english, false, false, EPIPE},
       57,
       "kolmaker: Device I/O error (ERR=57)\n"},
      {"the filter, standard error the terminal",
       {{"/utf8"}, english, true, true, ENOSPC},
       61,
       ""},
  };
  // Both kinds this table can cause, in both languages, so each case is searched for the notice of
  // the other mode and language as well.
  const std::vector<std::string> notices = {
      notice_text(ja, ja.line_feeds, "1"), notice_text(en, en.line_feeds, "1"),
      notice_text(ja, ja.filled, "2"), notice_text(en, en.filled, "2")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown shown = converted(table, c.setting);
    EXPECT_EQ(shown.status, c.status);
    EXPECT_EQ(shown.errors, c.errors);
    // A case without options is a default run, whose display is in Shift-JIS; the others all pass
    // /utf8. A case with some other option would need this choice made differently.
    for (const std::string& notice : notices) {
      // The display holds the run's own characters.
      const std::string shown_notice =
          c.setting.options.empty() ? sjis(notice) : notice;
      // Searches screen rather than rows, because rows stops at the first blank row and could miss
      // a notice further down.
      EXPECT_EQ(shown.screen.find(shown_notice), std::string::npos) << notice;
      EXPECT_EQ(shown.errors.find(notice), std::string::npos) << notice;
    }
  }
  // With standard error the terminal, the report is what the display shows.
  const Shown shown =
      converted(table, {{"/utf8"}, english, true, true, ENOSPC});
  // Standard error stayed empty for this same setting above, so the display is where the report
  // has to be found.
  EXPECT_NE(shown.screen.find("No space left on the disk (ERR=61)"),
            std::string::npos);
}

TEST(NoticesTest, TheTableOptionsChangeWhatIsNoticed) {
  const NoticeTexts& ja = kJapaneseNotices;
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string table;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"escaped specials are no fault",
       {"/escape"},
       "Apples 50%\r\nR&D #1\r\n",
       {}},
      {"escaped specials of comma-separated rows",
       {"/csv", "/escape"},
       "Apples,50%\nR&D,#1\n",
       {}},
      {"unescaped specials of comma-separated rows",
       {"/csv"},
       "Apples,50%\nR&D,x\n",
       on_display(notice_text(ja, ja.unescaped_specials, "1, 2"))},
      {"comma-separated rows end at line feeds", {"/csv"}, "a,b\nc,d\n", {}},
      {"a quote left open, named by its line",
       {"/csv"},
       "a,b\r\n\"c,d\r\ne,f\r\n",
       joined({on_display(notice_text(ja, ja.unclosed_quote, "2")),
               on_display(notice_text(ja, ja.filled, "2"))})},
      {"a quoted cell over lines is one row, named by its first line",
       {"/csv"},
       "a,b\r\n\"c\r\nd\"\r\ne,f,g\r\n",
       joined({on_display(notice_text(ja, ja.too_many_cells, "4")),
               on_display(notice_text(ja, ja.filled, "2"))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty environment keeps the notices in Japanese, and the remaining fields of Setting
    // keep their defaults.
    const Shown shown = converted(c.table, {c.options, {}});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.rows, c.shown);
    EXPECT_TRUE(shown.output.starts_with("% Output by")) << shown.output;
  }
}

}  // namespace
}  // namespace kolmaker::convert
