/*
 * Converts single characters between Shift-JIS bytes, code points and UTF-8, keeping no state. The
 * Shift-JIS directions rest on the included tables, indexed by byte one way and searched by code
 * point the other; the UTF-8 directions are plain arithmetic.
 */
#include "platform/cp932.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kolmaker::platform::cp932 {
namespace {

constexpr std::uint16_t kNone = 0xFFFF;

#include "cp932_table.inc"

constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFC;
// Makes 189 places for each lead byte, including one for 0x7F, which is_trail_byte refuses, so
// that a place is found by subtraction alone.
constexpr int kTrails = kLastTrail - kFirstTrail + 1;

// The place of a lead byte among the lead bytes 0x81-0x9F and 0xE0-0xFC,
// or -1.
int lead_index(unsigned char b) {
  if (b >= 0x81 && b <= 0x9F) return b - 0x81;
  // The second range goes on where the first stops: 0xE0 gives 31 and 0xFC gives 59, hence the 60
  // rows checked below.
  if (b >= 0xE0 && b <= 0xFC) return b - 0xE0 + (0x9F - 0x81 + 1);
  return -1;
}

static_assert(std::size(kSingleBytes) == 256);
static_assert(std::size(kDoubleBytes) == 60 * kTrails);

}  // namespace

long to_unicode(std::string_view character) {
  std::uint16_t cp = kNone;
  if (character.size() == 1) {
    cp = kSingleBytes[static_cast<unsigned char>(character[0])];
  } else if (character.size() == 2) {
    const int lead = lead_index(static_cast<unsigned char>(character[0]));
    const int trail = static_cast<unsigned char>(character[1]);
    if (lead >= 0 && trail >= kFirstTrail && trail <= kLastTrail) {
      // For 0x82 0xA0 the lead is 1 and the trail offset 96, so the place is 1 * 189 + 96 = 285.
      cp = kDoubleBytes[lead * kTrails + (trail - kFirstTrail)];
    }
  }
  return cp == kNone ? -1 : cp;
}

std::string from_unicode(long code_point) {
  if (code_point < 0 || code_point >= kNone) return {};
  const auto key = static_cast<std::uint32_t>(code_point);
  // An entry holds the code point in its upper 16 bits and the Shift-JIS bytes in its lower ones.
  // The search needs the table in ascending order and lands on the first entry not below the key.
  const auto* found = std::lower_bound(
      std::begin(kFromUnicode), std::end(kFromUnicode), key << 16,
      [](std::uint32_t entry, std::uint32_t k) { return entry < k; });
  if (found == std::end(kFromUnicode) || (*found >> 16) != key) return {};
  const std::uint32_t sjis = *found & 0xFFFF;
  if (sjis < 0x100) return std::string(1, static_cast<char>(sjis));
  return {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
}

// Checks nothing: the -1 of to_unicode must be sorted out before the call.
std::string utf8_of(long code_point) {
  const auto cp = static_cast<std::uint32_t>(code_point);
  const auto byte = [](std::uint32_t v) { return static_cast<char>(v); };
  if (cp < 0x80) return std::string(1, byte(cp));
  if (cp < 0x800) return {byte(0xC0 | (cp >> 6)), byte(0x80 | (cp & 0x3F))};
  if (cp < 0x10000) {
    return {byte(0xE0 | (cp >> 12)), byte(0x80 | ((cp >> 6) & 0x3F)),
            byte(0x80 | (cp & 0x3F))};
  }
  return {byte(0xF0 | (cp >> 18)), byte(0x80 | ((cp >> 12) & 0x3F)),
          byte(0x80 | ((cp >> 6) & 0x3F)), byte(0x80 | (cp & 0x3F))};
}

long utf8_code_point(std::string_view sequence) {
  if (sequence.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(sequence[0]);
  std::size_t length = 0;
  long least = 0;
  if (b0 < 0x80) {
    length = 1;
  } else if (b0 >= 0xC0 && b0 < 0xE0) {
    length = 2;
    least = 0x80;
  } else if (b0 >= 0xE0 && b0 < 0xF0) {
    length = 3;
    least = 0x800;
  } else if (b0 >= 0xF0 && b0 < 0xF8) {
    length = 4;
    least = 0x10000;
  } else {
    return -1;
  }
  if (sequence.size() != length) return -1;
  if (length == 1) return b0;
  // Drops the length marks of the first byte: for length 3 the mask is 0x0F, so 0xE3 leaves 3.
  long cp = b0 & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(sequence[i]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The bytes 0xC0 0x80 decode to 0, below the least value 0x80 for two bytes, and are refused.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return -1;
  }
  return cp;
}

}  // namespace kolmaker::platform::cp932
