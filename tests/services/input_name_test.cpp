#include "services/input_name.h"

#include <gtest/gtest.h>
#include <linux/limits.h>

#include <memory>
#include <string>
#include <vector>

#include "services/text.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"
#include "support/sjis.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::failure_of;
using testing::sjis;

// A name examined and found, as opening an input file does both.
InputName complete_input_name(std::string_view name) {
  return find_input_name(examine_input_name(name));
}

TEST(ShortFormTest, EightBytesADotAndThree) {
  struct Case {
    std::string component;
    std::optional<std::string> short_form;
  };
  const std::vector<Case> cases = {
      {"TABLE.TXT", "TABLE.TXT"},
      {"ABCDEFGHIJ", "ABCDEFGH.IJ"},
      {"ABCDEFGHIJKLMN", "ABCDEFGH.IJK"},
      {"ABC.DEFGH", "ABC.DEF"},
      {"ABCDEFGH", "ABCDEFGH"},
      {"A.B.C", std::nullopt},
      // The dot put in at the ninth byte is the component's one dot.
      {"LONGFILENAME.TXT", std::nullopt},
      // A double-byte character that would end after the eighth byte moves
      // behind the dot whole.
      {"ABCDEFG\x95\x5C", "ABCDEFG.\x95\x5C"},
      // One that does not fit the extension whole is left out whole, and
      // everything after it.
      {"A.BC\x95\x5C"
       "D",
       "A.BC"},
      {"A.\x95\x5C"
       "DE",
       "A.\x95\x5C"
       "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(short_form(c.component), c.short_form);
  }
}

class InputNameTest : public ::testing::Test {
 protected:
  InputNameTest() { os.files_fake.directory = folder.path(); }

  std::string path_of(const std::string& name) {
    const InputName completed = complete_input_name(name);
    EXPECT_EQ(completed.kind, InputName::Kind::path);
    return completed.path;
  }

  testing::TempFolder folder;
  testing::FakePlatform os;
};

TEST_F(InputNameTest, NamesAreFoundWithoutRegardToLetterCase) {
  const std::string lower = folder.write("table.txt", "");
  folder.write("sub/Mixed.Txt", "");
  const std::string exact = folder.write("sub/MIXED.TXT", "");
  folder.write("sub/mixed.txt", "");
  const std::string ten = folder.write("abcdefgh.ij", "");
  const std::string long_name = folder.write("long.file.name", "");
  const std::string japanese = folder.write("\x95\x5C.txt", "");
  const std::string bare = folder.write("table", "");
  struct Case {
    const char* name;
    std::string typed;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"LowerCaseFile", "TABLE.TXT", lower},
      {"ExactMatchWins", "SUB/MIXED.TXT", exact},
      {"BackslashSeparates", "SUB\\MIXED.TXT", exact},
      {"ShortFormOfTenLetters", "ABCDEFGHIJ", ten},
      {"LongNameAsWritten", "LONG.FILE.NAME", long_name},
      {"Dots", "./SUB/../TABLE.TXT", lower},
      {"Absolute", folder.path() + "/TABLE.TXT", lower},
      // 0x5C as a second byte separates nothing.
      {"SecondByte5C", "\x95\x5C.TXT", japanese},
      {"TrailingDot", "TABLE.", bare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(path_of(c.typed), c.path);
  }
}

TEST_F(InputNameTest, OfNamesDifferingInCaseOnlyTheFirstInByteOrderWins) {
  folder.write("Data", "");
  folder.write("dATA", "");
  folder.write("data", "");
  EXPECT_EQ(path_of("DATA"), folder.path() + "/Data");
}

TEST_F(InputNameTest, Failures) {
  folder.write("table.txt", "");
  // A full-width small letter, which the command line turns into a capital.
  folder.write("\x82\x81.txt", "");
  folder.make_folder("sub");
  struct Case {
    const char* name;
    std::string typed;
    std::optional<Failure> failure;
  };
  const std::vector<Case> cases = {
      {"Wildcard", "*.TXT", Failure::bad_file_name},
      {"Question", "X ?", Failure::bad_file_name},
      {"Plus", "A+B", Failure::bad_file_name},
      {"ControlByte", "A\x01", Failure::bad_file_name},
      {"Bracket", "[A]", Failure::bad_file_name},
      {"ColonInside", "AB:C", Failure::bad_file_name},
      {"UnknownDeviceIsAName", "ABCD:", Failure::bad_file_name},
      {"Hidden", ".PROFILE", Failure::bad_file_name},
      {"HiddenDirectory", "SUB/.GIT/X", Failure::bad_file_name},
      {"ParentOfTheRoot", "/..", Failure::bad_file_name},
      {"SecondDotNotFound", "A.B.C", Failure::bad_file_name},
      {"SecondDotBehindAMissingFolder", "NONE/A.B.C", Failure::bad_file_name},
      {"TooLong", std::string(PATH_MAX, 'A'), Failure::bad_file_name},
      {"Drive", "A:TABLE.TXT", Failure::not_ready},
      {"DriveRoot", "C:\\TABLE.TXT", Failure::not_ready},
      {"MissingFile", "NONE.TXT", Failure::file_not_found},
      {"MissingFileInAFolder", "SUB/NONE.TXT", Failure::file_not_found},
      {"MissingFolder", "NONE/TABLE.TXT", Failure::path_not_found},
      {"AFileAsAFolder", "TABLE.TXT/X", Failure::path_not_found},
      {"NulInAMissingFolder", "NONE/NUL", Failure::path_not_found},
      {"NulWithASecondDot", "NUL.A.B", Failure::bad_file_name},
      {"ConWithASecondDot", "SUB/CON.A.B", Failure::bad_file_name},
      // Only ASCII letters are matched without regard to case.
      {"FullWidthCapital", "\x82\x60.TXT", Failure::file_not_found},
      {"Screen", "SCRN:", Failure::bad_file_mode},
      {"Console", "cons:", Failure::bad_file_mode},
      {"Printer", "LPT3:X", Failure::bad_file_mode},
      {"Pipe", "PIPE:", Failure::not_ready},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of([&] { complete_input_name(c.typed); }), c.failure);
  }
}

TEST_F(InputNameTest, WithoutACurrentDirectoryOnlyAbsoluteNamesWork) {
  folder.write("t", "");
  os.files_fake.directory.reset();
  EXPECT_EQ(failure_of([] { complete_input_name("T"); }), Failure::not_ready);
  EXPECT_EQ(path_of(folder.path() + "/T"), folder.path() + "/t");
}

TEST_F(InputNameTest, Devices) {
  folder.make_folder("sub");
  struct Case {
    std::string typed;
    InputName::Kind kind;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"KYBD:", InputName::Kind::keyboard, ""},
      {"kybd:x", InputName::Kind::keyboard, ""},
      {"COM1:", InputName::Kind::serial, "/dev/ttyS0"},
      {"COM2:", InputName::Kind::serial, "/dev/ttyS1"},
      {"NUL", InputName::Kind::path, "/dev/null"},
      {"SUB/NUL.TXT", InputName::Kind::path, "/dev/null"},
      {"CON", InputName::Kind::terminal, ""},
      {"SUB\\CON.DAT", InputName::Kind::terminal, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const InputName completed = complete_input_name(c.typed);
    EXPECT_EQ(completed.kind, c.kind);
    EXPECT_EQ(completed.path, c.path);
  }
}

TEST_F(InputNameTest, TheLengthIsThatOfTheCompletedName) {
  folder.write("t.txt", "");
  EXPECT_EQ(complete_input_name("T.TXT").length,
            static_cast<int>(folder.path().size() + 6));
  EXPECT_EQ(complete_input_name("KYBD:").length, 5);
}

// Folders that may be searched but not listed, in memory, under the current
// folder /w: their entries are asked for by name, one spelling at a time.
class UnlistedFolderTest : public ::testing::Test {
 protected:
  // Lays out a fresh tree for the lookup: folders under /w that may not be
  // listed, and files under /w.
  testing::MemoryFiles& lay_out(const std::vector<std::string>& unlisted,
                                const std::vector<std::string>& entries) {
    files = std::make_unique<testing::MemoryFiles>();
    files->directory = "/w";
    for (const std::string& folder : unlisted) {
      files->add_folder("/w/" + folder);
      files->refuse_listing("/w/" + folder);
    }
    for (const std::string& entry : entries) files->add_file("/w/" + entry, "");
    os.other_files = files.get();
    return *files;
  }

  // The name as typed, found as the command tail hands it over: in
  // capitals, with its own spelling beside it.
  std::string path_of(const std::string& typed) {
    const std::string capitals(upper_case(typed, shift_jis()).bytes());
    const InputName completed =
        find_input_name(examine_input_name(capitals, typed));
    EXPECT_EQ(completed.kind, InputName::Kind::path);
    return completed.path;
  }

  // Outlives the platform that points to it.
  std::unique_ptr<testing::MemoryFiles> files;
  testing::FakePlatform os;
};

TEST_F(UnlistedFolderTest, TheFirstSpellingThatIsThereIsTheEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> unlisted;
    std::vector<std::string> entries;
    std::string typed;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"as typed", {"nl"}, {"nl/t.txt", "nl/UP.TXT"}, "nl/t.txt", "nl/t.txt"},
      {"in capitals first",
       {"nl"},
       {"nl/t.txt", "nl/T.TXT"},
       "nl/t.txt",
       "nl/T.TXT"},
      {"as typed before small letters",
       {"nl"},
       {"nl/mixed.txt", "nl/Mixed.Txt"},
       "nl/Mixed.Txt",
       "nl/Mixed.Txt"},
      {"in small letters",
       {"nl"},
       {"nl/mixed.txt"},
       "nl/Mixed.Txt",
       "nl/mixed.txt"},
      {"the short form in capitals first",
       {"nl"},
       {"nl/abcdefgh.ij", "nl/ABCDEFGH.IJ"},
       "nl/abcdefghij",
       "nl/ABCDEFGH.IJ"},
      {"the short form as typed before small letters",
       {"nl"},
       {"nl/abcdefgh.ij", "nl/Abcdefgh.iJ"},
       "nl/AbcdefghiJ",
       "nl/Abcdefgh.iJ"},
      {"the short form in small letters",
       {"nl"},
       {"nl/abcdefgh.ij"},
       "nl/AbcdefghiJ",
       "nl/abcdefgh.ij"},
      {"the long name before its short form",
       {"nl"},
       {"nl/abcdefgh.ij", "nl/abcdefghij"},
       "nl/abcdefghij",
       "nl/abcdefghij"},
      // The listed folder below is searched as ever, without regard to case.
      {"a folder on the way",
       {"nl"},
       {"nl/sub/T.txt"},
       "nl/Sub/t.txt",
       "nl/sub/T.txt"},
      {"unlisted folders in a row",
       {"nl", "nl/Deep"},
       {"nl/Deep/x.txt"},
       "nl/Deep/x.txt",
       "nl/Deep/x.txt"},
      {"below a listed folder",
       {"sub/nl"},
       {"sub/nl/t.txt"},
       "SUB/nl/t.txt",
       "sub/nl/t.txt"},
      // The command line turns it into a full-width capital, which a listing
      // would never match.
      {"a full-width small letter as typed",
       {"nl"},
       {sjis("nl/ａ.txt")},
       sjis("nl/ａ.txt"),
       sjis("nl/ａ.txt")},
      {"backslashes and dots",
       {"nl"},
       {"nl/t.txt"},
       "sub\\..\\nl\\.\\t.txt",
       "nl/t.txt"},
      // Nothing there: the name goes on in capitals, for the open to refuse
      // as before.
      {"none of them", {"nl"}, {"nl/t.txt"}, "nl/none.txt", "nl/NONE.TXT"},
      {"no short form", {"nl"}, {"nl/a.b.c.d"}, "nl/a.b.c", "nl/A.B.C"},
      // A folder that is listed still prefers the exact entry in capitals.
      {"a listed folder", {}, {"t.txt", "T.TXT"}, "t.txt", "T.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lay_out(c.unlisted, c.entries);
    EXPECT_EQ(path_of(c.typed), "/w/" + c.path);
  }
}

TEST_F(UnlistedFolderTest, EachSpellingIsAskedForOnceInItsTurn) {
  struct Case {
    std::string typed;
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"nl/AbcdefghiJ",
       {"ABCDEFGHIJ", "AbcdefghiJ", "abcdefghij", "ABCDEFGH.IJ", "Abcdefgh.iJ",
        "abcdefgh.ij"}},
      {"nl/t.txt", {"T.TXT", "t.txt"}},
      {"nl/T.TXT", {"T.TXT", "t.txt"}},
      {"nl/Mixed.Txt", {"MIXED.TXT", "Mixed.Txt", "mixed.txt"}},
      // A second dot leaves no short form to ask for.
      {"nl/a.b.c", {"A.B.C", "a.b.c"}},
      {"nl/7.txt", {"7.TXT", "7.txt"}},
      {"nl/123", {"123"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const testing::MemoryFiles& tree = lay_out({"nl"}, {});
    path_of(c.typed);
    std::vector<std::string> asked;
    for (const std::string& spelling : c.asked) {
      asked.push_back("/w/nl/" + spelling);
    }
    EXPECT_EQ(tree.looked_up(), asked);
  }
}

}  // namespace
}  // namespace kolmaker
