#include "services/text.h"

#include <algorithm>
#include <cstring>

#include "services/failure.h"
#include "services/text_store.h"

namespace kolmaker {
namespace {

constexpr int kBadArgument = 5;
constexpr int kNoRoom = 14;
constexpr unsigned char kBlank = 0x20;
// The ideographic space, 0x81 0x40, counts as a blank for the trims.
constexpr unsigned char kWideBlankLead = 0x81;
constexpr unsigned char kWideBlankTrail = 0x40;

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

bool wide_blank_at(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && byte_at(s, i) == kWideBlankLead &&
         byte_at(s, i + 1) == kWideBlankTrail;
}

std::size_t as_size(Int16 n) { return static_cast<std::size_t>(n.value()); }

// Places the result, then gives back the room of the operands that were
// intermediate results.
Text place(std::string&& bytes, Operand& a) {
  Text result = adopt_bytes(std::move(bytes));
  a.release();
  return result;
}

}  // namespace

Text::Text(std::string_view bytes) : Text(Adopt{}, std::string(bytes)) {}

Text::Text(Adopt, std::string&& bytes) {
  if (bytes.size() > static_cast<std::size_t>(kMaxLength)) {
    throw RunTimeError(kNoRoom);
  }
  text_store().take(TextStore::room_for_text(bytes.size()));
  bytes_ = std::move(bytes);
}

Text::Text(const Text& other) : Text(other.bytes()) {}

Text::Text(Text&& other) noexcept : bytes_(std::move(other.bytes_)) {
  other.bytes_.clear();
}

Text& Text::operator=(const Text& other) {
  if (this != &other) *this = Text(other);
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

Text::~Text() { release(); }

void Text::release() noexcept {
  text_store().give_back(TextStore::room_for_text(bytes_.size()));
  bytes_.clear();
}

Text adopt_bytes(std::string&& bytes) {
  return Text(Text::Adopt{}, std::move(bytes));
}

Text upper_case(Operand t) {
  std::string out(t.bytes());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (is_lead_byte(b) && i + 1 < out.size()) {
      const auto trail = static_cast<unsigned char>(out[i + 1]);
      // Full-width small letters become full-width capitals; any other
      // double-byte character, whatever its second byte, stays whole.
      if (b == 0x82 && trail >= 0x81 && trail <= 0x9A) {
        out[i + 1] = static_cast<char>(trail - 0x21);
      }
      ++i;
    } else if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 0x20);
    }
  }
  return place(std::move(out), t);
}

Text trim_blanks_left(Operand t) {
  const std::string_view s = t.bytes();
  std::size_t i = 0;
  while (i < s.size()) {
    if (byte_at(s, i) == kBlank) {
      i += 1;
    } else if (wide_blank_at(s, i)) {
      i += 2;
    } else {
      break;
    }
  }
  return place(std::string(s.substr(i)), t);
}

Text trim_blanks_right(Operand t) {
  // The text is read by characters from its first byte, so a 0x81 0x40 pair
  // is taken as an ideographic space only where it is a whole character: the
  // second byte of a character such as 0x81 0x81 followed by "@" is never
  // mistaken for the start of one.
  const std::string_view s = t.bytes();
  std::size_t keep = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (wide_blank_at(s, i)) {
      i += 2;
    } else if (is_lead_byte(byte_at(s, i)) && i + 1 < s.size()) {
      i += 2;
      keep = i;
    } else {
      if (byte_at(s, i) != kBlank) keep = i + 1;
      i += 1;
    }
  }
  return place(std::string(s.substr(0, keep)), t);
}

Int16 find_text(Operand t, Operand pattern, Int16 start) {
  if (start < 1) throw RunTimeError(kBadArgument);
  const std::string_view s = t.bytes();
  const std::string_view p = pattern.bytes();
  const auto from = as_size(start);
  if (s.empty()) return 0;
  if (p.empty()) return from <= s.size() ? start : Int16(0);
  if (from > s.size()) return 0;
  const std::size_t at = s.find(p, from - 1);
  if (at == std::string_view::npos) return 0;
  return Int16::from_size(at + 1);
}

Text left_of(Operand t, Int16 count) {
  if (count < 0) throw RunTimeError(kBadArgument);
  return place(std::string(t.bytes().substr(0, as_size(count))), t);
}

Text mid_of(Operand t, Int16 start, Int16 count) {
  if (count < 0 || start < 1) throw RunTimeError(kBadArgument);
  const std::string_view s = t.bytes();
  const auto from = as_size(start);
  if (from > s.size()) return place(std::string(), t);
  return place(std::string(s.substr(from - 1, as_size(count))), t);
}

void replace_mid(Text& target, Int16 start, Int16 count, Operand replacement) {
  const std::size_t length = target.bytes_.size();
  if (start < 1 || count < 0 || as_size(start) > length) {
    throw RunTimeError(kBadArgument);
  }
  const std::size_t from = as_size(start) - 1;
  const std::size_t k =
      std::min({as_size(count), length - from, replacement.bytes().size()});
  // The replacement may be the target itself, so the bytes may overlap.
  std::memmove(target.bytes_.data() + from, replacement.bytes().data(), k);
  replacement.release();
}

Text char_of(Int16 code) {
  if (code < 0 || code > 255) throw RunTimeError(kBadArgument);
  return adopt_bytes(std::string(1, static_cast<char>(code.value())));
}

Text number_image(Int16 n) {
  const int value = n.value();
  std::string out(1, value < 0 ? '-' : ' ');
  out += std::to_string(value < 0 ? -value : value);
  return adopt_bytes(std::move(out));
}

Text join_text(Operand a, Operand b) {
  const std::size_t total = a.bytes().size() + b.bytes().size();
  if (total > static_cast<std::size_t>(Text::kMaxLength)) {
    throw RunTimeError(kBadArgument);
  }
  std::string out;
  out.reserve(total);
  out.append(a.bytes());
  out.append(b.bytes());
  Text result = adopt_bytes(std::move(out));
  a.release();
  b.release();
  return result;
}

bool same_text(Operand a, Operand b) { return a.bytes() == b.bytes(); }

Text command_tail(std::span<const std::string> arguments) {
  std::string joined;
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    if (n > 0) joined += ' ';
    joined += arguments[n];
  }
  std::size_t i = 0;
  while (i < joined.size() && byte_at(joined, i) == kBlank) ++i;
  const auto ends_tail = [](unsigned char b) { return b == 0x0D || b == 0x00; };
  std::string out;
  for (; i < joined.size() && !ends_tail(byte_at(joined, i)); ++i) {
    const unsigned char b = byte_at(joined, i);
    if (is_lead_byte(b)) {
      // A double-byte character passes as it is; a carriage return after
      // its first byte still ends the tail.
      out += static_cast<char>(b);
      if (i + 1 < joined.size() && !ends_tail(byte_at(joined, i + 1))) {
        out += joined[++i];
      }
    } else {
      out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
    }
  }
  return adopt_bytes(std::move(out));
}

}  // namespace kolmaker
