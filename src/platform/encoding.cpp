#include "platform/encoding.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cwchar>

#include "platform/cp932.h"

namespace kolmaker::platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string normalised(const std::string& codeset) {
  std::string out;
  for (char c : codeset) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

bool is_shift_jis(const std::string& codeset) {
  const std::string n = normalised(codeset);
  return n == "SJIS" || n == "SHIFTJIS" || n == "CP932" || n == "WINDOWS31J" ||
         n == "MSKANJI" || n == "IBM943";
}

// One character, of at most four bytes, converted whole; nothing when the
// converter cannot take it.
std::optional<std::string> convert_character(iconv_t converter,
                                             std::string_view character) {
  char in_buffer[4];
  if (converter == kNoConverter || character.size() > sizeof in_buffer) {
    return std::nullopt;
  }
  std::copy(character.begin(), character.end(), in_buffer);
  char out_buffer[16];
  char* in = in_buffer;
  char* out = out_buffer;
  std::size_t in_left = character.size();
  std::size_t out_left = sizeof out_buffer;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &out, &out_left) ==
          static_cast<std::size_t>(-1) ||
      in_left != 0) {
    return std::nullopt;
  }
  return std::string(out_buffer, out);
}

bool is_control(long cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// One Shift-JIS character that can be typed into a line: printable ASCII, a
// half-width katakana, or a lead byte and a trail byte.
bool is_typed_sjis(std::string_view s) {
  if (s.size() == 1) {
    const auto b = static_cast<unsigned char>(s[0]);
    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
  }
  return s.size() == 2 &&
         cp932::is_lead_byte(static_cast<unsigned char>(s[0])) &&
         cp932::is_trail_byte(static_cast<unsigned char>(s[1]));
}

}  // namespace

bool can_show_japanese(const std::string& codeset) {
  const std::string n = normalised(codeset);
  return n == "UTF8" || is_shift_jis(codeset) || n == "EUCJP" ||
         n == "EUCJPMS" || n == "EUCJISX0213";
}

Encoder::Encoder(const std::string& codeset, TextCodeset text) : text_(text) {
  to_utf8_ = normalised(codeset) == "UTF8";
  to_shift_jis_ = is_shift_jis(codeset);
  pass_through_ = text == TextCodeset::shift_jis ? to_shift_jis_ : to_utf8_;
  if (to_utf8_ || to_shift_jis_) return;
  // Another codeset is given the character's UTF-8 form to convert, which
  // the C library converts without a module for the plain ASCII of the C
  // locale.
  converter_ = iconv_open(codeset.c_str(), "UTF-8");
}

Encoder::~Encoder() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

std::string Encoder::locale_codeset() {
  // The locale is set once, by whichever thread asks first; the others wait
  // for it, so no character is measured while it changes.
  static const std::string codeset = [] {
    std::setlocale(LC_CTYPE, "");
    return std::string(nl_langinfo(CODESET));
  }();
  return codeset;
}

Glyph Encoder::glyph(std::string_view character) {
  if (character.empty()) return {};
  const auto b0 = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && (b0 < 0x20 || b0 == 0x7F)) return {};
  if (character.size() == 1 && b0 < 0x80) return {std::string(character), 1};
  if (text_ == TextCodeset::utf8) return convert_utf8(character);
  const std::string_view sjis_character = character;
  const int columns = static_cast<int>(sjis_character.size());
  if (pass_through_) {
    // Single bytes that stand for no Shift-JIS character, and a lead byte
    // with a byte that cannot follow it, such as ESC: the terminal would
    // take that byte as a control of its own.
    if (columns == 1 && (b0 == 0x80 || b0 == 0xA0 || b0 >= 0xFD)) return {};
    if (columns == 2 &&
        !cp932::is_trail_byte(static_cast<unsigned char>(sjis_character[1]))) {
      return {};
    }
    return {std::string(sjis_character), columns};
  }
  return convert(sjis_character);
}

namespace {

// The bytes of the UTF-8 sequence that starts with the byte, as far as the
// text has them.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  const std::size_t length = first < 0xC0   ? 1
                             : first < 0xE0 ? 2
                             : first < 0xF0 ? 3
                                            : 4;
  return std::min(length, text.size() - at);
}

}  // namespace

std::string Encoder::line(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequence_length(text, at);
    const Glyph one = glyph(text.substr(at, length));
    shown += one.bytes.empty() ? std::string_view("?") : one.bytes;
    at += length;
  }
  return shown;
}

Glyph Encoder::convert_utf8(std::string_view character) {
  // A character may come with combining marks after it: each is converted,
  // and the glyph takes the columns of them all.
  Glyph glyph;
  for (std::size_t at = 0; at < character.size();) {
    const std::size_t length = sequence_length(character, at);
    const Glyph one = convert_code_point(character.substr(at, length));
    if (one.bytes.empty()) return {};
    glyph.bytes += one.bytes;
    glyph.width =
        glyph.width < 0 || one.width < 0 ? -1 : glyph.width + one.width;
    at += length;
  }
  return glyph;
}

Glyph Encoder::convert_code_point(std::string_view character) {
  const long unicode = cp932::utf8_code_point(character);
  if (unicode < 0 || is_control(unicode)) return {};
  const int width = wcwidth(static_cast<wchar_t>(unicode));
  if (pass_through_) return {std::string(character), width < 0 ? -1 : width};
  if (to_shift_jis_) {
    std::string sjis = cp932::from_unicode(unicode);
    if (sjis.empty()) return {};
    const int columns = static_cast<int>(sjis.size());
    return {std::move(sjis), columns};
  }
  const std::optional<std::string> converted =
      convert_character(converter_, character);
  if (!converted) return {};
  const bool has_control =
      std::any_of(converted->begin(), converted->end(), [](char c) {
        return is_control(static_cast<unsigned char>(c)) &&
               static_cast<unsigned char>(c) < 0x80;
      });
  if (has_control) return {};
  return {*converted, width < 0 ? -1 : width};
}

Glyph Encoder::convert(std::string_view sjis_character) {
  if (sjis_character.size() > 2) return {};
  const long unicode = cp932::to_unicode(sjis_character);
  if (unicode < 0) return {};
  if (to_utf8_) {
    if (is_control(unicode)) return {};
    const int width = wcwidth(static_cast<wchar_t>(unicode));
    return {cp932::utf8_of(unicode), width < 0 ? -1 : width};
  }
  const std::optional<std::string> converted =
      convert_character(converter_, cp932::utf8_of(unicode));
  if (!converted) return {};
  const std::string& bytes = *converted;
  const bool has_control = std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return is_control(static_cast<unsigned char>(c)) &&
           static_cast<unsigned char>(c) < 0x80;
  });
  if (has_control) return {};
  return {bytes, static_cast<int>(sjis_character.size())};
}

KeyEncoding::KeyEncoding(const std::string& codeset, TextCodeset text)
    : text_(text) {
  if (is_shift_jis(codeset)) {
    form_ = Form::shift_jis;
    return;
  }
  if (normalised(codeset) == "UTF8") {
    form_ = Form::utf8;
    return;
  }
  if (normalised(codeset) == "EUCJP") form_ = Form::euc_jp;
  // Another codeset's character is taken through its UTF-8 form.
  converter_ = iconv_open("UTF-8", codeset.c_str());
}

KeyEncoding::~KeyEncoding() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

int KeyEncoding::length(unsigned char first) {
  switch (form_) {
    case Form::utf8:
      if (first >= 0xC2 && first <= 0xDF) return 2;
      if (first >= 0xE0 && first <= 0xEF) return 3;
      if (first >= 0xF0 && first <= 0xF4) return 4;
      // ASCII, or a byte that cannot begin a character and is refused.
      return 1;
    case Form::shift_jis:
      return cp932::is_lead_byte(first) ? 2 : 1;
    case Form::euc_jp:
      // Half-width katakana after 0x8E, the supplementary kanji after 0x8F,
      // and the main set in pairs of 0xA1 to 0xFE.
      if (first == 0x8F) return 3;
      if (first == 0x8E || (first >= 0xA1 && first <= 0xFE)) return 2;
      return 1;
    case Form::single_bytes:
      return 1;
  }
  return 1;
}

bool KeyEncoding::continues(unsigned char byte) {
  switch (form_) {
    case Form::utf8:
      return byte >= 0x80 && byte <= 0xBF;
    case Form::shift_jis:
      return cp932::is_trail_byte(byte);
    case Form::euc_jp:
      return byte >= 0xA1 && byte <= 0xFE;
    case Form::single_bytes:
      return false;
  }
  return false;
}

std::optional<std::string> KeyEncoding::to_text(std::string_view character) {
  if (character.empty()) return std::nullopt;
  if (form_ == Form::shift_jis && text_ == TextCodeset::shift_jis) {
    if (!is_typed_sjis(character)) return std::nullopt;
    return std::string(character);
  }
  const auto first = static_cast<unsigned char>(character[0]);
  if (character.size() != static_cast<std::size_t>(length(first))) {
    return std::nullopt;
  }
  return convert(character);
}

std::optional<std::string> KeyEncoding::convert(std::string_view character) {
  long unicode = -1;
  if (form_ == Form::utf8) {
    unicode = cp932::utf8_code_point(character);
  } else if (form_ == Form::shift_jis) {
    unicode = is_typed_sjis(character) ? cp932::to_unicode(character) : -1;
  } else {
    const std::optional<std::string> utf8 =
        convert_character(converter_, character);
    if (!utf8) return std::nullopt;
    unicode = cp932::utf8_code_point(*utf8);
  }
  if (text_ == TextCodeset::utf8) {
    // Controls typed as characters would reach the line as bytes that are
    // not text.
    if (unicode < 0 || is_control(unicode)) return std::nullopt;
    return cp932::utf8_of(unicode);
  }
  std::string sjis = cp932::from_unicode(unicode);
  // Controls typed as characters, and anything Shift-JIS has no place for,
  // would reach the line as bytes that are not text.
  if (!is_typed_sjis(sjis)) return std::nullopt;
  return sjis;
}

}  // namespace kolmaker::platform
