#include "convert/number_grammar.h"

namespace kolmaker::convert {
namespace {

// U+2212 MINUS SIGN in UTF-8.
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_at(std::string_view s, std::size_t i) {
  std::size_t end = i;
  while (end < s.size() && is_digit(s[end])) ++end;
  return end - i;
}

// Whether the text is one of the words for what is not a finite number.
bool names_no_finite_number(std::string_view s) {
  const auto same_word = [s](std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if ((s[i] | 0x20) != word[i]) return false;
    }
    return true;
  };
  return same_word("nan") || same_word("inf") || same_word("infinity");
}

// The integer part's digits from i, with their group marks: where they end,
// and the mark that groups them, if any.
std::size_t integer_end(std::string_view s, std::size_t i, char& group) {
  const std::size_t leading = digits_at(s, i);
  i += leading;
  group = '\0';
  if (leading == 0 || leading > 3) return i;
  // A group is its mark and exactly three digits.
  const auto group_at = [s](std::size_t at, char mark) {
    return at < s.size() && s[at] == mark && digits_at(s, at + 1) == 3;
  };
  for (const char mark : {',', '.', '\''}) {
    if (!group_at(i, mark)) continue;
    while (group_at(i, mark)) i += 4;
    group = mark;
    break;
  }
  return i;
}

}  // namespace

std::size_t sign_length(std::string_view text, const CharacterSet& set) {
  if (text.empty()) return 0;
  if (text.front() == '-' || text.front() == '+') return 1;
  if (text.starts_with(kMinusSign) &&
      set.length_at(text, 0) == kMinusSign.size()) {
    return kMinusSign.size();
  }
  return 0;
}

bool is_unsigned_number(std::string_view s) {
  // Most numbers of a table are digits, with a mark and digits after it at
  // most: a number however the mark is read, as a decimal mark or one
  // that groups three digits.
  const std::size_t leading = digits_at(s, 0);
  if (leading > 0) {
    if (leading == s.size()) return true;
    if (s[leading] == '.' || s[leading] == ',') {
      const std::size_t after = digits_at(s, leading + 1);
      if (after > 0 && leading + 1 + after == s.size()) return true;
    }
  }
  // Most numbers start with a digit, and no word for what is no finite
  // number does.
  if (!s.empty() && !is_digit(s.front()) && names_no_finite_number(s)) {
    return true;
  }
  char group = '\0';
  std::size_t i = integer_end(s, 0, group);
  const bool integer = i > 0;
  bool fraction = false;
  if (i < s.size() && (s[i] == '.' || s[i] == ',') && s[i] != group) {
    const std::size_t digits = digits_at(s, i + 1);
    fraction = digits > 0;
    i += 1 + digits;
  }
  if (!integer && !fraction) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const std::size_t digits = digits_at(s, i);
    if (digits == 0) return false;
    i += digits;
  }
  if (i < s.size() && s[i] == '%') ++i;
  return i == s.size();
}

bool is_number(std::string_view text, const CharacterSet& set) {
  return is_unsigned_number(text.substr(sign_length(text, set)));
}

}  // namespace kolmaker::convert
