#include "services/text.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "services/failure.h"
#include "services/text_store.h"

namespace kolmaker {
namespace {

constexpr unsigned char kBlank = 0x20;

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// The bytes of the blank that starts at i, a single blank or a whole wide
// one; 0 for any other character.
std::size_t blank_at(std::string_view s, std::size_t i,
                     const CharacterSet& set) {
  if (byte_at(s, i) == kBlank) return 1;
  const std::string_view wide = set.wide_blank();
  if (s[i] == wide.front() && s.substr(i, wide.size()) == wide &&
      set.length_at(s, i) == wide.size()) {
    return wide.size();
  }
  return 0;
}

std::size_t as_size(Int16 n) { return static_cast<std::size_t>(n.value()); }

void take_room_of(TextStore& store, std::size_t length) {
  if (length > static_cast<std::size_t>(Text::kMaxLength)) {
    throw RunTimeError(Failure::no_room);
  }
  store.take(TextStore::room_for_text(length));
}

void give_room_of(TextStore& store, std::size_t length) noexcept {
  store.give_back(TextStore::room_for_text(length));
}

// A number as its image shows it: a blank or a minus sign, then the digits.
std::string number_image_bytes(Int16 n) {
  const int value = n.value();
  std::string out(1, value < 0 ? '-' : ' ');
  out += std::to_string(value < 0 ? -value : value);
  return out;
}

// The room of the latest intermediate result of a statement that works in
// place. Placing the next result gives it back, as consuming it would; a
// failure gives it back too.
class HeldResult {
 public:
  explicit HeldResult(TextStore& store) : store_(store) {}
  HeldResult(const HeldResult&) = delete;
  HeldResult& operator=(const HeldResult&) = delete;
  ~HeldResult() { drop(); }

  void place(std::size_t length) {
    take_room_of(store_, length);
    drop();
    held_ = true;
    length_ = length;
  }
  void drop() noexcept {
    if (held_) give_room_of(store_, length_);
    held_ = false;
  }
  // The variable takes the result, and its room with it.
  void assign_to(const Text& variable) {
    give_room_of(store_, variable.bytes().size());
    held_ = false;
  }

 private:
  TextStore& store_;
  bool held_ = false;
  std::size_t length_ = 0;
};

// True when the bytes lie in the string's own storage, which an append may
// move.
bool inside(const std::string& s, std::string_view bytes) {
  const std::less<const char*> before;
  return !bytes.empty() && !before(bytes.data(), s.data()) &&
         before(bytes.data(), s.data() + s.capacity());
}

// Appends the parts to the bytes; a part from the bytes' own storage is read
// before that storage goes.
void append_parts(std::string& bytes,
                  std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (inside(bytes, part)) {
      std::string joined(bytes);
      for (std::string_view p : parts) joined.append(p);
      bytes.swap(joined);
      return;
    }
  }
  for (std::string_view part : parts) bytes.append(part);
}

// Places the result, then gives back the room of the operands that were
// intermediate results.
Text place(TextStore& store, std::string&& bytes, Operand& a) {
  Text result = adopt_bytes(store, std::move(bytes));
  a.release();
  return result;
}

}  // namespace

namespace {

std::string with_single_byte_letters(std::string_view s, unsigned char first,
                                     int shift, const CharacterSet& set) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = set.length_at(out, i);
    const unsigned char b = byte_at(out, i);
    if (n == 1 && b >= first && b < first + 26) {
      out[i] = static_cast<char>(b + shift);
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string single_byte_capitals(std::string_view s, const CharacterSet& set) {
  return with_single_byte_letters(s, 'a', 'A' - 'a', set);
}

std::string single_byte_small_letters(std::string_view s,
                                      const CharacterSet& set) {
  return with_single_byte_letters(s, 'A', 'a' - 'A', set);
}

std::size_t leading_blanks(std::string_view s, const CharacterSet& set) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = blank_at(s, i, set);
    if (n == 0) break;
    i += n;
  }
  return i;
}

std::size_t without_trailing_blanks(std::string_view s,
                                    const CharacterSet& set) {
  // The text is read by characters from its first byte, so a wide blank is
  // taken as one only where it is a whole character: the second byte of a
  // character such as 0x81 0x81 followed by "@" is never mistaken for the
  // start of one.
  // A last byte that is neither a blank nor the last byte of a wide blank
  // ends a character that stays, whatever comes before it.
  if (s.empty()) return 0;
  if (s.back() != ' ' && s.back() != set.wide_blank().back()) return s.size();
  // Where no byte of a blank can stand inside another character, the
  // blanks are taken off from the end.
  if (set.ascii_stands_alone()) {
    const std::string_view wide = set.wide_blank();
    std::size_t end = s.size();
    for (;;) {
      if (end > 0 && s[end - 1] == kBlank) {
        --end;
      } else if (s.substr(0, end).ends_with(wide)) {
        end -= wide.size();
      } else {
        return end;
      }
    }
  }
  std::size_t keep = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t blank = blank_at(s, i, set);
    if (blank > 0) {
      i += blank;
      continue;
    }
    i += set.length_at(s, i);
    keep = i;
  }
  return keep;
}

// The bytes are copied first, as a result is, and then given their room.
Text::Text(TextStore& store, std::string_view bytes)
    : store_(&store), bytes_(bytes) {
  if (bytes_.size() > static_cast<std::size_t>(kMaxLength)) {
    throw RunTimeError(Failure::no_room);
  }
  store.take(TextStore::room_for_text(bytes_.size()));
}

Text::Text(Adopt, TextStore& store, std::string&& bytes) : store_(&store) {
  if (bytes.size() > static_cast<std::size_t>(kMaxLength)) {
    throw RunTimeError(Failure::no_room);
  }
  store.take(TextStore::room_for_text(bytes.size()));
  bytes_ = std::move(bytes);
}

Text::Text(const Text& other) : Text(*other.store_, other.bytes()) {}

Text::Text(Text&& other) noexcept
    : store_(other.store_), bytes_(std::move(other.bytes_)) {
  other.bytes_.clear();
}

Text& Text::operator=(const Text& other) {
  if (this != &other) *this = Text(other);
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    release();
    // The room of the bytes is in the other's store, which the variable
    // takes with them.
    store_ = other.store_;
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

Text::~Text() { release(); }

void Text::release() noexcept {
  if (bytes_.empty()) return;
  store_->give_back(TextStore::room_for_text(bytes_.size()));
  bytes_.clear();
}

Text adopt_bytes(TextStore& store, std::string&& bytes) {
  return Text(Text::Adopt{}, store, std::move(bytes));
}

Text upper_case(TextStore& store, Operand t, const CharacterSet& set) {
  std::string out(t.bytes());
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = set.length_at(out, i);
    const auto b = static_cast<unsigned char>(out[i]);
    if (n > 1) {
      // Full-width small letters become full-width capitals; any other
      // character of several bytes, whatever its bytes, stays whole.
      set.capitalise_wide(std::span<char>(out.data() + i, n));
    } else if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 0x20);
    }
    i += n;
  }
  return place(store, std::move(out), t);
}

Text trim_blanks_left(TextStore& store, Operand t, const CharacterSet& set) {
  const std::string_view s = t.bytes();
  return place(store, std::string(s.substr(leading_blanks(s, set))), t);
}

Text trim_blanks_right(TextStore& store, Operand t, const CharacterSet& set) {
  const std::string_view s = t.bytes();
  return place(store, std::string(s.substr(0, without_trailing_blanks(s, set))),
               t);
}

Int16 find_text(Operand t, Operand pattern, Int16 start) {
  if (start < 1) throw RunTimeError(Failure::bad_argument);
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

Text left_of(TextStore& store, Operand t, Int16 count) {
  if (count < 0) throw RunTimeError(Failure::bad_argument);
  return place(store, std::string(t.bytes().substr(0, as_size(count))), t);
}

Text mid_of(TextStore& store, Operand t, Int16 start, Int16 count) {
  if (count < 0 || start < 1) throw RunTimeError(Failure::bad_argument);
  const std::string_view s = t.bytes();
  const auto from = as_size(start);
  if (from > s.size()) return place(store, std::string(), t);
  return place(store, std::string(s.substr(from - 1, as_size(count))), t);
}

void replace_mid(Text& target, Int16 start, Int16 count, Operand replacement) {
  const std::size_t length = target.bytes_.size();
  if (start < 1 || count < 0 || as_size(start) > length) {
    throw RunTimeError(Failure::bad_argument);
  }
  const std::size_t from = as_size(start) - 1;
  const std::size_t k =
      std::min({as_size(count), length - from, replacement.bytes().size()});
  // The replacement may be the target itself, so the bytes may overlap.
  std::memmove(target.bytes_.data() + from, replacement.bytes().data(), k);
  replacement.release();
}

Text char_of(TextStore& store, Int16 code) {
  if (code < 0 || code > 255) throw RunTimeError(Failure::bad_argument);
  return adopt_bytes(store, std::string(1, static_cast<char>(code.value())));
}

Text number_image(TextStore& store, Int16 n) {
  return adopt_bytes(store, number_image_bytes(n));
}

Text join_text(TextStore& store, Operand a, Operand b) {
  const std::size_t total = a.bytes().size() + b.bytes().size();
  if (total > static_cast<std::size_t>(Text::kMaxLength)) {
    throw RunTimeError(Failure::bad_argument);
  }
  std::string out;
  out.reserve(total);
  out.append(a.bytes());
  out.append(b.bytes());
  Text result = adopt_bytes(store, std::move(out));
  a.release();
  b.release();
  return result;
}

bool same_text(Operand a, Operand b) { return a.bytes() == b.bytes(); }

void keep_part(Text& target, std::size_t from, std::size_t length) {
  target.bytes_.erase(from + length);
  target.bytes_.erase(0, from);
}

void append_texts(Text& target, std::initializer_list<std::string_view> parts) {
  // Each join places its result while the one before it still holds room,
  // and the variable's old text is given back when the last is assigned.
  if (parts.size() == 0) return;
  HeldResult result(target.store());
  std::size_t length = target.bytes_.size();
  for (std::string_view part : parts) {
    length += part.size();
    if (length > static_cast<std::size_t>(Text::kMaxLength)) {
      throw RunTimeError(Failure::bad_argument);
    }
    result.place(length);
  }
  result.assign_to(target);
  append_parts(target.bytes_, parts);
}

void trim_left_in_place(Text& target, const CharacterSet& set) {
  const std::string_view s = target.bytes();
  const std::size_t from = leading_blanks(s, set);
  const std::size_t length = s.size() - from;
  take_room_of(target.store(), length);
  give_room_of(target.store(), s.size());
  keep_part(target, from, length);
}

void trim_right_in_place(Text& target, const CharacterSet& set) {
  const std::string_view s = target.bytes();
  const std::size_t length = without_trailing_blanks(s, set);
  take_room_of(target.store(), length);
  give_room_of(target.store(), s.size());
  keep_part(target, 0, length);
}

void cut_and_trim(Text& target, Int16 start, const CharacterSet& set) {
  if (start < 1) throw RunTimeError(Failure::bad_argument);
  const std::string_view s = target.bytes();
  const auto from = std::min(as_size(start) - 1, s.size());
  const std::string_view rest = s.substr(from);
  const std::string_view right =
      rest.substr(0, without_trailing_blanks(rest, set));
  const std::size_t blanks = leading_blanks(right, set);
  const std::size_t length = right.size() - blanks;
  HeldResult result(target.store());
  result.place(rest.size());
  result.place(right.size());
  result.place(length);
  result.assign_to(target);
  keep_part(target, from + blanks, length);
}

void assign_text(Text& target, std::string_view bytes, std::string_view more) {
  take_room_of(target.store(), bytes.size() + more.size());
  give_room_of(target.store(), target.bytes_.size());
  // The bytes are never the variable's own, so they are copied as they are.
  target.bytes_.clear();
  if (!bytes.empty()) target.bytes_.append(bytes);
  if (!more.empty()) target.bytes_.append(more);
}

void assign_left_of(Text& target, const Text& source, Int16 count) {
  if (count < 0) throw RunTimeError(Failure::bad_argument);
  const std::string_view left = source.bytes().substr(0, as_size(count));
  HeldResult result(target.store());
  result.place(left.size());
  result.assign_to(target);
  target.bytes_.assign(left);
}

void replace_first_byte(Text& target, std::string_view prefix) {
  const std::size_t length = target.bytes_.size();
  const std::size_t rest = length == 0 ? 0 : length - 1;
  HeldResult result(target.store());
  result.place(rest);
  if (prefix.size() + rest > static_cast<std::size_t>(Text::kMaxLength)) {
    throw RunTimeError(Failure::bad_argument);
  }
  result.place(prefix.size() + rest);
  result.assign_to(target);
  target.bytes_.replace(0, length - rest, prefix);
}

void append_number(Text& target, std::string_view before, Int16 n,
                   std::string_view after) {
  const std::size_t first = target.bytes_.size();
  const std::string image = number_image_bytes(n);
  const std::string_view digits =
      std::string_view(image).substr(image.front() == ' ' ? 1 : 0);
  const auto check = [](std::size_t length) {
    if (length > static_cast<std::size_t>(Text::kMaxLength)) {
      throw RunTimeError(Failure::bad_argument);
    }
  };
  HeldResult joined(target.store());
  check(first + before.size());
  joined.place(first + before.size());
  // The number's image, then the image without its blank, which is held
  // until the join that takes it has placed its result.
  HeldResult number(target.store());
  number.place(image.size());
  number.place(digits.size());
  check(first + before.size() + digits.size());
  joined.place(first + before.size() + digits.size());
  number.drop();
  check(first + before.size() + digits.size() + after.size());
  joined.place(first + before.size() + digits.size() + after.size());
  joined.assign_to(target);
  append_parts(target.bytes_, {before, digits, after});
}

void hold_room_briefly(TextStore& store, int room) {
  store.take(room);
  store.give_back(room);
}

std::string typed_command_tail(std::span<const std::string> arguments,
                               const CharacterSet& set) {
  std::string joined;
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    if (n > 0) joined += ' ';
    joined += arguments[n];
  }
  std::size_t i = 0;
  while (i < joined.size() && byte_at(joined, i) == kBlank) ++i;
  // A carriage return or a NUL ends the tail, as the command line's end.
  const auto ends_tail = [](unsigned char b) { return b == '\r' || b == 0; };
  std::string out;
  while (i < joined.size() && !ends_tail(byte_at(joined, i))) {
    // A character of several bytes passes whole; a carriage return after
    // its first byte still ends the tail.
    std::size_t n = set.length_at(joined, i);
    for (std::size_t k = 1; k < n; ++k) {
      if (ends_tail(byte_at(joined, i + k))) n = k;
    }
    out.append(joined, i, n);
    i += n;
  }
  return out;
}

Text command_tail(TextStore& store, std::span<const std::string> arguments,
                  const CharacterSet& set) {
  return adopt_bytes(
      store, single_byte_capitals(typed_command_tail(arguments, set), set));
}

}  // namespace kolmaker
