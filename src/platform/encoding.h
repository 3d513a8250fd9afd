// Shift-JIS text shown in the terminal's own encoding, and characters typed
// in it taken as Shift-JIS: converted by the built-in table when the locale
// is UTF-8, through UTF-8 with the C library's iconv for another codeset it
// knows, and passed as they are when the locale is itself Shift-JIS.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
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

// Characters typed at the terminal, in its encoding, as the line editor
// takes them in Shift-JIS. Only a character Shift-JIS can show is given:
// never a control byte, never a byte that is no character.
class KeyEncoding : public TypedCharacters {
 public:
  // codeset: the terminal's encoding, as nl_langinfo(CODESET) names it.
  explicit KeyEncoding(const std::string& codeset);
  KeyEncoding(const KeyEncoding&) = delete;
  KeyEncoding& operator=(const KeyEncoding&) = delete;
  ~KeyEncoding() override;

  int length(unsigned char first) override;
  bool continues(unsigned char byte) override;
  std::optional<std::string> to_sjis(std::string_view character) override;

 private:
  enum class Form {
    utf8,
    shift_jis,
    euc_jp,
    // A codeset where each byte is one character.
    single_bytes,
  };

  std::optional<std::string> convert(std::string_view character);

  Form form_ = Form::single_bytes;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace kolmaker::platform
