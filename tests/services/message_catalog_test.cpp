#include "services/message_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/language.h"

namespace kolmaker {
namespace {

// A catalog laid out as msgfmt lays one out, without the hash table: the
// header, the two tables, then the strings, each with a NUL after it.
std::vector<unsigned char> catalog_bytes(
    const std::map<std::string, std::string>& entries, bool big_endian) {
  std::vector<unsigned char> bytes;
  const auto put_word = [&](std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? 24 - 8 * i : 8 * i;
      bytes.push_back(static_cast<unsigned char>(word >> shift));
    }
  };
  const auto count = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  std::uint32_t strings = translations + 8 * count;
  put_word(0x950412DE);
  put_word(0);
  put_word(count);
  put_word(originals);
  put_word(translations);
  put_word(0);  // no hash table
  put_word(0);
  std::string text;
  for (const bool translated : {false, true}) {
    for (const auto& [original, translation] : entries) {
      const std::string& s = translated ? translation : original;
      put_word(static_cast<std::uint32_t>(s.size()));
      put_word(strings + static_cast<std::uint32_t>(text.size()));
      text += s;
      text += '\0';
    }
  }
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

const std::map<std::string, std::string> kEntries = {
    {"", "Language: en\nContent-Type: text/plain; charset=UTF-8\n"},
    {"ファイルが見つかりません(ERR=53)", "File not found (ERR=53)"},
    {"何かキーを押してください", "Press any key"},
    {"untranslated", ""},
    {"\xFF high byte", "sorted as unsigned"},
};

TEST(MessageCatalogTest, FindsEveryTranslationInEitherByteOrder) {
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const std::vector<unsigned char> bytes =
        catalog_bytes(kEntries, big_endian);
    const MessageCatalog catalog(bytes);
    ASSERT_TRUE(catalog.valid());
    EXPECT_EQ(catalog.find("ファイルが見つかりません(ERR=53)"),
              "File not found (ERR=53)");
    EXPECT_EQ(catalog.find("何かキーを押してください"), "Press any key");
    EXPECT_EQ(catalog.find("\xFF high byte"), "sorted as unsigned");
    // A text left untranslated, one not there, and one that is only the
    // start of another are found as none.
    EXPECT_EQ(catalog.find("untranslated"), std::nullopt);
    EXPECT_EQ(catalog.find("no such text"), std::nullopt);
    EXPECT_EQ(catalog.find("何かキー"), std::nullopt);
    // The empty text is the header, no message.
    EXPECT_EQ(catalog.find(""), std::nullopt);
    EXPECT_EQ(catalog.header_field("Language"), "en");
    EXPECT_EQ(catalog.header_field("Content-Type"),
              "text/plain; charset=UTF-8");
    EXPECT_EQ(catalog.header_field("Lang"), std::nullopt);
  }
}

TEST(MessageCatalogTest, BytesThatAreNoCatalogHoldNothing) {
  const std::vector<unsigned char> whole = catalog_bytes(kEntries, false);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"the header cut short", {whole.begin(), whole.begin() + 12}},
      {"the tables cut off", {whole.begin(), whole.begin() + 40}},
  };
  Case wrong_magic{"another magic number", whole};
  wrong_magic.bytes[0] ^= 1;
  cases.push_back(wrong_magic);
  Case revision{"a major revision this reader does not know", whole};
  revision.bytes[6] = 1;
  cases.push_back(revision);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MessageCatalog catalog(c.bytes);
    EXPECT_FALSE(catalog.valid());
    EXPECT_EQ(catalog.find("何かキーを押してください"), std::nullopt);
  }
}

TEST(MessageCatalogTest, AStringPastTheEndIsNotRead) {
  // The last translations cut off ("sorted as unsigned" and the end of
  // "Press any key"): the tables fit, but the strings they point to do not,
  // and no byte past the end is read.
  std::vector<unsigned char> bytes = catalog_bytes(kEntries, false);
  bytes.resize(bytes.size() - 25);
  const MessageCatalog catalog(bytes);
  EXPECT_EQ(catalog.find("何かキーを押してください"), std::nullopt);
  EXPECT_EQ(catalog.find("\xFF high byte"), std::nullopt);
  EXPECT_EQ(catalog.find("ファイルが見つかりません(ERR=53)"),
            "File not found (ERR=53)");
}

// Each catalog built into the program is one msgfmt made of a UTF-8 file,
// of the language it is listed under.
TEST(MessageCatalogTest, TheBuiltInCatalogsAreUtf8OfTheirLanguage) {
  ASSERT_FALSE(built_in_catalogs().empty());
  for (const BuiltInCatalog& built_in : built_in_catalogs()) {
    SCOPED_TRACE(std::string(built_in.language));
    const MessageCatalog catalog(built_in.bytes);
    ASSERT_TRUE(catalog.valid());
    EXPECT_EQ(catalog.header_field("Language"), built_in.language);
    EXPECT_EQ(catalog.header_field("Content-Type"),
              "text/plain; charset=UTF-8");
  }
}

}  // namespace
}  // namespace kolmaker
