/*
 * Both directions go through convert, which opens a converter for the one call and throws when
 * iconv stops at bytes it cannot convert.
 */
#include "support/sjis.h"

#include <iconv.h>

#include <stdexcept>

namespace kolmaker::testing {
namespace {

std::string convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("no converter");
  }
  std::string source(in);
  // Room for the worst case, so iconv need not be called again: a half-width katakana is one byte
  // in CP932 and three in UTF-8.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = source.data();
  char* dst = out.data();
  std::size_t src_left = source.size();
  std::size_t dst_left = out.size();
  const std::size_t result = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("text cannot be converted");
  }
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

std::string sjis(std::string_view utf8_text) {
  return convert("CP932", "UTF-8", utf8_text);
}

std::string utf8(std::string_view sjis_text) {
  return convert("UTF-8", "CP932", sjis_text);
}

}  // namespace kolmaker::testing
