#include "services/input_name.h"

#include <gtest/gtest.h>
#include <linux/limits.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <ostream>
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
InputName complete_input_name(platform::Files& files, std::string_view name) {
  return find_input_name(files, examine_input_name(files, name, shift_jis()));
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
    EXPECT_EQ(short_form(c.component, shift_jis()), c.short_form);
  }
}

class InputNameTest : public ::testing::Test {
 protected:
  InputNameTest() { os.files_fake.directory = folder.path(); }

  std::string path_of(const std::string& name) {
    const InputName completed = complete_input_name(os.files(), name);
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
    EXPECT_EQ(failure_of([&] { complete_input_name(os.files(), c.typed); }),
              c.failure);
  }
}

TEST_F(InputNameTest, WithoutACurrentDirectoryOnlyAbsoluteNamesWork) {
  folder.write("t", "");
  os.files_fake.directory.reset();
  EXPECT_EQ(failure_of([&] { complete_input_name(os.files(), "T"); }),
            Failure::not_ready);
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
    const InputName completed = complete_input_name(os.files(), c.typed);
    EXPECT_EQ(completed.kind, c.kind);
    EXPECT_EQ(completed.path, c.path);
  }
}

TEST_F(InputNameTest, TheLengthIsThatOfTheCompletedName) {
  folder.write("t.txt", "");
  EXPECT_EQ(complete_input_name(os.files(), "T.TXT").length,
            static_cast<int>(folder.path().size() + 6));
  EXPECT_EQ(complete_input_name(os.files(), "KYBD:").length, 5);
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
    TextStore store;
    const std::string capitals(upper_case(store, typed, shift_jis()).bytes());
    const InputName completed = find_input_name(
        os.files(),
        examine_input_name(os.files(), capitals, shift_jis(), typed));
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
    // The folder itself is asked for in capitals in /w, which holds it in
    // small letters, before /w is listed.
    std::vector<std::string> asked = {"/w/NL"};
    for (const std::string& spelling : c.asked) {
      asked.push_back("/w/nl/" + spelling);
    }
    EXPECT_EQ(tree.looked_up(), asked);
  }
}

// Passes every question on to a tree of files and keeps the folders it was
// asked to list. Told not to answer by name, it leaves the lookup nothing
// but the listings to find an entry in.
class ListingsKept : public platform::Files {
 public:
  explicit ListingsKept(platform::Files& tree) : tree_(tree) {}

  std::vector<std::string> listed;
  bool answers_by_name = true;

  std::optional<std::string> current_directory() override {
    return tree_.current_directory();
  }
  platform::Status names_in(const std::string& folder,
                            std::vector<std::string>& names) override {
    listed.push_back(folder);
    return tree_.names_in(folder, names);
  }
  platform::Status look_up(const std::string& path) override {
    if (answers_by_name) return tree_.look_up(path);
    return platform::Status::failed(platform::Operation::open,
                                    platform::DeviceKind::disk, ENOENT);
  }
  platform::Status open_for_input(const std::string& path,
                                  platform::OpenedFile& file) override {
    return tree_.open_for_input(path, file);
  }
  platform::Status open_device(const std::string& path,
                               platform::OpenedFile& file) override {
    return tree_.open_device(path, file);
  }

 private:
  platform::Files& tree_;
};

// What a name came to: the path found, or the failure raised.
struct Found {
  std::string path;
  std::optional<Failure> failure;
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
  *out << found.path;
  if (found.failure) PrintTo(*found.failure, out);
}

// The entry spelt in capitals wins over every other, so a folder that holds
// it is not listed; a folder that does not is listed as before, and every
// name comes to what the listings alone make of it.
TEST(InputNameListingTest, TheNameInCapitalsIsTakenWithoutAListing) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<std::string> unlisted;
    std::string typed;
    Found found;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {"there in capitals",
       {"T.TXT", "t.txt"},
       {},
       {},
       "t.txt",
       {"/w/T.TXT", std::nullopt},
       {}},
      {"there in capitals alone",
       {"T.TXT"},
       {},
       {},
       "T.TXT",
       {"/w/T.TXT", std::nullopt},
       {}},
      {"in small letters only",
       {"t.txt"},
       {},
       {},
       "T.TXT",
       {"/w/t.txt", std::nullopt},
       {"/w"}},
      {"not in capitals: the first in byte order",
       {"dATA", "data", "Data"},
       {},
       {},
       "data",
       {"/w/Data", std::nullopt},
       {"/w"}},
      {"folders in capitals on the way",
       {"SUB/DEEP/T.TXT", "sub/t.txt"},
       {},
       {},
       "sub/deep/t.txt",
       {"/w/SUB/DEEP/T.TXT", std::nullopt},
       {}},
      {"a folder in small letters before the file in capitals",
       {"sub/T.TXT"},
       {},
       {},
       "SUB/T.TXT",
       {"/w/sub/T.TXT", std::nullopt},
       {"/w"}},
      {"the file in small letters in a folder in capitals",
       {"SUB/t.txt"},
       {},
       {},
       "sub/t.txt",
       {"/w/SUB/t.txt", std::nullopt},
       {"/w/SUB"}},
      {"the short form, which is never the name in capitals",
       {"ABCDEFGH.IJ"},
       {},
       {},
       "abcdefghij",
       {"/w/ABCDEFGH.IJ", std::nullopt},
       {"/w"}},
      {"a folder given as the name",
       {},
       {"DIR"},
       {},
       "dir",
       {"/w/DIR", std::nullopt},
       {}},
      {"a missing file",
       {"t.txt"},
       {},
       {},
       "none.txt",
       {"", Failure::file_not_found},
       {"/w"}},
      {"a missing folder",
       {"t.txt"},
       {},
       {},
       "none/t.txt",
       {"", Failure::path_not_found},
       {"/w"}},
      {"a file in capitals taken for a folder",
       {"T.TXT"},
       {},
       {},
       "t.txt/x",
       {"", Failure::path_not_found},
       {"/w/T.TXT"}},
      {"a second dot behind a missing folder",
       {"t.txt"},
       {},
       {},
       "none/a.b.c",
       {"", Failure::bad_file_name},
       {"/w"}},
      {"no short form",
       {"t.txt"},
       {},
       {},
       "a.b.c",
       {"", Failure::bad_file_name},
       {"/w"}},
      {"the name in capitals in a folder that may not be listed",
       {"nl/T.TXT"},
       {},
       {"nl"},
       "nl/t.txt",
       {"/w/nl/T.TXT", std::nullopt},
       {"/w"}},
      {"another spelling in a folder that may not be listed",
       {"nl/t.txt"},
       {},
       {"nl"},
       "nl/t.txt",
       {"/w/nl/t.txt", std::nullopt},
       {"/w", "/w/nl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryFiles tree;
    tree.directory = "/w";
    tree.add_folder("/w");
    for (const std::string& folder : c.folders) tree.add_folder("/w/" + folder);
    for (const std::string& folder : c.unlisted) {
      tree.add_folder("/w/" + folder);
      tree.refuse_listing("/w/" + folder);
    }
    for (const std::string& file : c.files) tree.add_file("/w/" + file, "");
    ListingsKept files(tree);
    testing::FakePlatform os;
    os.other_files = &files;
    TextStore store;
    const auto find = [&] {
      Found found;
      const std::string capitals(
          upper_case(store, c.typed, shift_jis()).bytes());
      found.failure = failure_of([&] {
        found.path = find_input_name(os.files(),
                                     examine_input_name(os.files(), capitals,
                                                        shift_jis(), c.typed))
                         .path;
      });
      return found;
    };
    EXPECT_EQ(find(), c.found);
    EXPECT_EQ(files.listed, c.listed);
    // Where every folder may be listed, the listings alone say the same.
    if (c.unlisted.empty()) {
      files.answers_by_name = false;
      EXPECT_EQ(find(), c.found);
    }
  }
}

// On the system's own file system too, a name there in capitals is opened
// without a listing, and one that is not is found in it.
TEST(InputNameListingTest, OnTheFileSystemTheListingIsSkippedOnlyForCapitals) {
  testing::TempFolder folder;
  const std::string capitals = folder.write("SUB/T.TXT", "");
  folder.write("SUB/t.txt", "");
  const std::string small = folder.write("SUB/only.txt", "");
  testing::FakePlatform os;
  os.files_fake.directory = folder.path();
  ListingsKept files(os.files_fake);
  os.other_files = &files;
  EXPECT_EQ(complete_input_name(os.files(), "SUB/T.TXT").path, capitals);
  EXPECT_EQ(files.listed, std::vector<std::string>{});
  EXPECT_EQ(complete_input_name(os.files(), "SUB/ONLY.TXT").path, small);
  EXPECT_EQ(files.listed, std::vector<std::string>{folder.path() + "/SUB"});
}

}  // namespace
}  // namespace kolmaker
