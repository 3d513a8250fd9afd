// A message catalog in the form gettext's msgfmt writes it (a .mo file): the
// program's own texts in UTF-8, each with its translation, read where the
// bytes lie. Nothing is allocated, as a report may be made when memory is
// short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kolmaker {

class MessageCatalog {
 public:
  // Bytes that are no catalog, or whose tables reach past their end, make a
  // catalog that holds nothing.
  explicit MessageCatalog(std::span<const unsigned char> bytes);

  // Whether the bytes are a catalog.
  bool valid() const { return count_ > 0; }
  // The translation of a text, found by its exact bytes; nothing for a text
  // the catalog does not hold or leaves untranslated.
  std::optional<std::string_view> find(std::string_view original) const;
  // The value of a field of the catalog's header ("Language", say).
  std::optional<std::string_view> header_field(std::string_view name) const;

 private:
  std::uint32_t word_at(std::size_t offset) const;
  // The string of entry `index` of the table at `table`; nothing when it
  // does not lie within the bytes.
  std::optional<std::string_view> string_of(std::uint32_t table,
                                            std::uint32_t index) const;

  std::span<const unsigned char> bytes_;
  // Written on a machine of the other byte order.
  bool swapped_ = false;
  std::uint32_t count_ = 0;
  std::uint32_t originals_ = 0;
  std::uint32_t translations_ = 0;
};

}  // namespace kolmaker
