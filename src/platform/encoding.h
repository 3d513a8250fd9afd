// The program's text, in Shift-JIS or UTF-8, shown in the terminal's own
// encoding, and characters typed in it taken into that text: converted by the
// built-in Shift-JIS table, through UTF-8 with the C library's iconv for
// another codeset it knows, and passed as they are when the terminal's
// codeset is the text's own.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/platform.h"

namespace kolmaker::platform {

// Whether a codeset, as nl_langinfo(CODESET) names it, has the characters of
// Japanese: UTF-8, Shift-JIS and EUC-JP do.
bool can_show_japanese(const std::string& codeset);

class Encoder {
 public:
  // codeset: the terminal's encoding, as nl_langinfo(CODESET) names it;
  // text: what the characters shown are in.
  explicit Encoder(const std::string& codeset,
                   TextCodeset text = TextCodeset::shift_jis);
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder();

  // One character of the text: a single byte, or a whole sequence. Control
  // characters and bytes that stand for no character give an empty glyph. A
  // width of -1 means the columns it takes are not known.
  Glyph glyph(std::string_view character);
  // A line of UTF-8 text, for an encoder of that text: each character as the
  // codeset has it, one it lacks as "?".
  std::string line(std::string_view text);

  // The encoding of the user's locale.
  static std::string locale_codeset();

 private:
  Glyph convert(std::string_view sjis_character);
  Glyph convert_utf8(std::string_view character);
  Glyph convert_code_point(std::string_view character);

  TextCodeset text_;
  bool pass_through_ = false;
  bool to_utf8_ = false;
  bool to_shift_jis_ = false;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

// Characters typed at the terminal, in its encoding, as the line editor
// takes them in the program's text. Only a character the text's codeset can
// show is given: never a control byte, never a byte that is no character.
class KeyEncoding : public TypedCharacters {
 public:
  // codeset: the terminal's encoding, as nl_langinfo(CODESET) names it;
  // text: what the characters are taken into.
  explicit KeyEncoding(const std::string& codeset,
                       TextCodeset text = TextCodeset::shift_jis);
  KeyEncoding(const KeyEncoding&) = delete;
  KeyEncoding& operator=(const KeyEncoding&) = delete;
  ~KeyEncoding() override;

  int length(unsigned char first) override;
  bool continues(unsigned char byte) override;
  std::optional<std::string> to_text(std::string_view character) override;

 private:
  enum class Form {
    utf8,
    shift_jis,
    euc_jp,
    // A codeset where each byte is one character.
    single_bytes,
  };

  std::optional<std::string> convert(std::string_view character);

  TextCodeset text_;
  Form form_ = Form::single_bytes;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace kolmaker::platform
