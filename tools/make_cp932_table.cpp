// Writes the table of Shift-JIS (code page 932) characters and their Unicode
// code points that the program is built with, read off the C library's own
// converter on the building machine. The program then shows and takes
// Japanese in a UTF-8 terminal without loading a converter when it runs.
//
// Usage: make_cp932_table OUTPUT
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kNone = 0xFFFF;

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::cerr << "make_cp932_table: the C library cannot convert from "
                << from << " to " << to << "\n";
      std::exit(1);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The bytes converted whole, or nothing.
  std::optional<std::string> operator()(const std::string& in) {
    std::string in_copy = in;
    char out_buffer[16];
    char* src = in_copy.data();
    char* dst = out_buffer;
    std::size_t in_left = in_copy.size();
    std::size_t out_left = sizeof out_buffer;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &src, &in_left, &dst, &out_left) ==
            static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    return std::string(out_buffer, dst);
  }

 private:
  iconv_t cd_;
};

std::uint32_t be32(const std::string& s) {
  std::uint32_t v = 0;
  for (char c : s) v = (v << 8) | static_cast<unsigned char>(c);
  return v;
}

std::string be32_bytes(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 3; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return s;
}

// The one code point a character stands for, below 0xFFFF, or kNone.
std::uint16_t code_point(Converter& to_unicode, const std::string& sjis) {
  const std::optional<std::string> out = to_unicode(sjis);
  if (!out || out->empty()) return kNone;
  if (out->size() != 4) {
    std::cerr << "make_cp932_table: a character stands for more than one "
                 "code point\n";
    std::exit(1);
  }
  const std::uint32_t cp = be32(*out);
  if (cp >= kNone) {
    std::cerr << "make_cp932_table: a code point beyond the table's reach\n";
    std::exit(1);
  }
  return static_cast<std::uint16_t>(cp);
}

bool is_lead(int b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_cp932_table OUTPUT\n";
    return 2;
  }
  Converter to_unicode("UCS-4BE", "CP932");
  Converter from_unicode("CP932", "UCS-4BE");

  std::vector<std::uint16_t> single(256);
  for (int b = 0; b < 256; ++b) {
    single[static_cast<std::size_t>(b)] =
        code_point(to_unicode, std::string(1, static_cast<char>(b)));
  }
  // Lead bytes 0x81-0x9F and 0xE0-0xFC, second bytes 0x40-0xFC.
  std::vector<std::uint16_t> pairs;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      pairs.push_back(code_point(to_unicode, sjis));
    }
  }
  // Every code point Shift-JIS can stand for, in order, with its bytes.
  std::vector<std::uint32_t> back;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::optional<std::string> sjis = from_unicode(be32_bytes(cp));
    if (!sjis || sjis->empty()) continue;
    if (cp >= kNone || sjis->size() > 2) {
      std::cerr << "make_cp932_table: a character beyond the table's reach\n";
      return 1;
    }
    back.push_back((cp << 16) | be32(*sjis));
  }

  std::ofstream out(argv[1], std::ios::binary);
  const auto list = [&out](const char* type, const char* name,
                           const auto& values) {
    out << "constexpr " << type << ' ' << name << "[] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
      out << (i % 8 == 0 ? "\n    " : " ") << "0x" << std::hex << values[i]
          << std::dec << ',';
    }
    out << "\n};\n";
  };
  out << "// Made by make_cp932_table from the C library's CP932 converter.\n"
         "// kNone (0xFFFF) marks bytes that stand for no character.\n";
  list("std::uint16_t", "kSingleBytes", single);
  list("std::uint16_t", "kDoubleBytes", pairs);
  list("std::uint32_t", "kFromUnicode", back);
  out.close();
  if (!out) {
    std::cerr << "make_cp932_table: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
