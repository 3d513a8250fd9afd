#include "services/message_catalog.h"

#include <algorithm>

namespace kolmaker {
namespace {

constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kSwappedMagic = 0xDE120495;
// The major revision this reader knows; minor revisions add only what it
// does not read.
constexpr std::uint32_t kMajorRevision = 0;
// Magic, revision, count, the offsets of the two tables: the words read.
constexpr std::size_t kHeaderSize = 5 * 4;
// A table entry is a length and an offset.
constexpr std::size_t kEntrySize = 8;

}  // namespace

MessageCatalog::MessageCatalog(std::span<const unsigned char> bytes)
    : bytes_(bytes) {
  if (bytes_.size() < kHeaderSize) return;
  const std::uint32_t magic = word_at(0);
  if (magic != kMagic && magic != kSwappedMagic) return;
  swapped_ = magic == kSwappedMagic;
  if ((word_at(4) >> 16) != kMajorRevision) return;
  const std::uint32_t count = word_at(8);
  originals_ = word_at(12);
  translations_ = word_at(16);
  // Both tables whole within the bytes, and every string checked as it is
  // read.
  for (const std::uint32_t table : {originals_, translations_}) {
    if (table > bytes_.size() || count > (bytes_.size() - table) / kEntrySize) {
      return;
    }
  }
  count_ = count;
}

std::uint32_t MessageCatalog::word_at(std::size_t offset) const {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t at = swapped_ ? offset + i : offset + 3 - i;
    word = word << 8 | bytes_[at];
  }
  return word;
}

std::optional<std::string_view> MessageCatalog::string_of(
    std::uint32_t table, std::uint32_t index) const {
  const std::size_t entry = table + std::size_t{index} * kEntrySize;
  const std::uint32_t length = word_at(entry);
  const std::uint32_t offset = word_at(entry + 4);
  if (offset > bytes_.size() || length > bytes_.size() - offset) {
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + offset,
                          length);
}

std::optional<std::string_view> MessageCatalog::find(
    std::string_view original) const {
  // The empty text stands for the catalog's header, which is no message.
  if (original.empty()) return std::nullopt;
  // msgfmt sorts the originals by their bytes.
  std::uint32_t low = 0;
  std::uint32_t high = count_;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::optional<std::string_view> candidate =
        string_of(originals_, middle);
    if (!candidate) return std::nullopt;
    const int order = candidate->compare(original);
    if (order == 0) {
      const std::optional<std::string_view> translation =
          string_of(translations_, middle);
      if (!translation || translation->empty()) return std::nullopt;
      return translation;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> MessageCatalog::header_field(
    std::string_view name) const {
  // The header is the translation of the empty text: "Name: value" lines.
  if (count_ == 0) return std::nullopt;
  const std::optional<std::string_view> first = string_of(originals_, 0);
  if (!first || !first->empty()) return std::nullopt;
  std::optional<std::string_view> header = string_of(translations_, 0);
  if (!header) return std::nullopt;
  std::string_view rest = *header;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.size() > name.size() && line.starts_with(name) &&
        line[name.size()] == ':') {
      line.remove_prefix(name.size() + 1);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      return line;
    }
  }
  return std::nullopt;
}

}  // namespace kolmaker
