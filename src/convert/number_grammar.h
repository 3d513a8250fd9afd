// What a cell holds when it holds a number, as spreadsheets and programs
// write numbers: the one grammar that decides both which columns are set
// right and which leading "-" is a minus sign rather than a hyphen.
#pragma once

#include <cstddef>
#include <string_view>

#include "services/character_set.h"

namespace kolmaker::convert {

// The bytes of the sign the text starts with: "-", "+", or the minus sign
// U+2212 where the set reads it as one character; 0 for none.
std::size_t sign_length(std::string_view text, const CharacterSet& set);

// Whether the text, with no sign, is a number: digits, in groups of three
// parted by "," "." or "'" if they are grouped at all (1,234 1.234 1'234),
// an optional decimal part after "." or "," (the mark that does not group),
// an optional exponent (e-5, E+8) and an optional "%" after it; or NaN,
// Inf or Infinity in any case. ".5" and "5." are numbers, "e5" is not.
bool is_unsigned_number(std::string_view text);

// The same with an optional sign before it.
bool is_number(std::string_view text, const CharacterSet& set);

}  // namespace kolmaker::convert
