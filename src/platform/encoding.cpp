#include "platform/encoding.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cwchar>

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

// The code point of one UTF-8 sequence, or -1.
long decode_utf8(std::string_view s) {
  if (s.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(s[0]);
  int length = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (static_cast<int>(s.size()) != length) return -1;
  if (length == 1) return b0;
  long cp = b0 & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  return cp;
}

bool is_control(long cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

Encoder::Encoder(const std::string& codeset) {
  if (is_shift_jis(codeset)) {
    pass_through_ = true;
    return;
  }
  to_utf8_ = normalised(codeset) == "UTF8";
  converter_ = iconv_open(codeset.c_str(), "CP932");
}

Encoder::~Encoder() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

std::string Encoder::locale_codeset() {
  std::setlocale(LC_CTYPE, "");
  return nl_langinfo(CODESET);
}

Glyph Encoder::glyph(std::string_view sjis_character) {
  if (sjis_character.empty()) return {};
  const auto b0 = static_cast<unsigned char>(sjis_character[0]);
  const int columns = static_cast<int>(sjis_character.size());
  if (columns == 1 && (b0 < 0x20 || b0 == 0x7F)) return {};
  if (columns == 1 && b0 < 0x80) return {std::string(sjis_character), 1};
  if (pass_through_) {
    // Single bytes that stand for no Shift-JIS character.
    if (columns == 1 && (b0 == 0x80 || b0 == 0xA0 || b0 >= 0xFD)) return {};
    return {std::string(sjis_character), columns};
  }
  return convert(sjis_character);
}

Glyph Encoder::convert(std::string_view sjis_character) {
  if (converter_ == kNoConverter || sjis_character.size() > 2) return {};
  char in_buffer[2];
  std::copy(sjis_character.begin(), sjis_character.end(), in_buffer);
  char out_buffer[16];
  char* in = in_buffer;
  char* out = out_buffer;
  std::size_t in_left = sjis_character.size();
  std::size_t out_left = sizeof out_buffer;
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter_, &in, &in_left, &out, &out_left) ==
          static_cast<std::size_t>(-1) ||
      in_left != 0) {
    return {};
  }
  std::string bytes(out_buffer, out);
  const int model_width = static_cast<int>(sjis_character.size());
  if (!to_utf8_) {
    const bool has_control =
        std::any_of(bytes.begin(), bytes.end(), [](char c) {
          return is_control(static_cast<unsigned char>(c)) &&
                 static_cast<unsigned char>(c) < 0x80;
        });
    if (has_control) return {};
    return {bytes, model_width};
  }
  const long cp = decode_utf8(bytes);
  if (cp < 0 || is_control(cp)) return {};
  const int width = wcwidth(static_cast<wchar_t>(cp));
  return {bytes, width < 0 ? -1 : width};
}

}  // namespace kolmaker::platform
