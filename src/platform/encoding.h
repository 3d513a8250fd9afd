// Shift-JIS text shown in the terminal's own encoding: converted with the C
// library's iconv when the locale is UTF-8 (or another codeset it knows), and
// passed as it is when the locale is itself Shift-JIS.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kolmaker::platform {

class Encoder {
 public:
  // codeset: the terminal's encoding, as nl_langinfo(CODESET) names it.
  explicit Encoder(const std::string& codeset);
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder();

  // One character: a single byte, or a lead byte and the byte after it.
  // Control characters and bytes that stand for no character give an empty
  // glyph. A width of -1 means the columns it takes are not known.
  Glyph glyph(std::string_view sjis_character);

  // The encoding of the user's locale.
  static std::string locale_codeset();

 private:
  Glyph convert(std::string_view sjis_character);

  bool pass_through_ = false;
  bool to_utf8_ = false;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace kolmaker::platform
