#!/usr/bin/env python3
"""Writes the table of the columns a Unicode code point takes on a terminal.

The program counts the columns of what it shows without asking the C library,
whose answer depends on the locale of the machine it runs on. The table is
read off Python's Unicode database by this script and kept in the source.

Usage, from the top of the repository:
  python3 tools/make_width_table.py src/services/code_point_columns.cpp
  clang-format -i src/services/code_point_columns.cpp

The tables are written one range to a line; clang-format then packs them into
columns as it does every other source file's lists.
"""

import sys
import unicodedata

LAST_CODE_POINT = 0x10FFFF

# The blocks whose unassigned code points EastAsianWidth.txt says are Wide:
# they are kept for ideographs still to come, which a terminal already shows
# in two columns. Python's answer for an unassigned code point is not always
# that file's default (some versions give Fullwidth for every one of them),
# so unassigned code points take these defaults and nothing else.
DEFAULT_WIDE_BLOCKS = (
    (0x3400, 0x4DBF),  # CJK Unified Ideographs Extension A
    (0x4E00, 0x9FFF),  # CJK Unified Ideographs
    (0xF900, 0xFAFF),  # CJK Compatibility Ideographs
    (0x20000, 0x2FFFD),  # Plane 2
    (0x30000, 0x3FFFD),  # Plane 3
)

ZERO_WIDTH_CATEGORIES = ("Mn", "Me")
WIDE_WIDTHS = ("W", "F")


def in_default_wide_block(code_point):
    return any(first <= code_point <= last
               for first, last in DEFAULT_WIDE_BLOCKS)


def columns(code_point):
    """0, 1 or 2. A combining mark takes no column of its own even where it
    is also Wide (the ideographic tone marks, the kana voiced sound marks):
    it stands on the character before it."""
    character = chr(code_point)
    category = unicodedata.category(character)
    if category in ZERO_WIDTH_CATEGORIES:
        return 0
    if category == "Cn":
        return 2 if in_default_wide_block(code_point) else 1
    return 2 if unicodedata.east_asian_width(character) in WIDE_WIDTHS else 1


def ranges_of(width):
    """The code points of this many columns, as sorted inclusive ranges, a
    range that ends just before the next joined to it."""
    ranges = []
    for code_point in range(LAST_CODE_POINT + 1):
        if columns(code_point) != width:
            continue
        if ranges and ranges[-1][1] == code_point - 1:
            ranges[-1][1] = code_point
        else:
            ranges.append([code_point, code_point])
    return ranges


def table(name, comment, ranges):
    lines = [f"// {line}" for line in comment]
    lines.append(f"constexpr CodePointRange {name}[] = {{")
    lines.extend(f"    {{0x{first:04X}, 0x{last:04X}}},"
                 for first, last in ranges)
    lines.append("};")
    return "\n".join(lines)


def source(wide, zero_width):
    version = unicodedata.unidata_version
    return f"""\
// Written by tools/make_width_table.py from Unicode {version}, then laid out
// by clang-format. Not to be edited by hand: change the script, run it again.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>

#include "services/character_set.h"

namespace kolmaker {{

namespace {{

// A run of code points, both ends included.
struct CodePointRange {{
  char32_t first;
  char32_t last;
}};

constexpr long kLastCodePoint = 0x{LAST_CODE_POINT:X};

{table("kWide", [
        "East Asian Wide and Fullwidth, and the unassigned code points of the",
        "blocks kept for ideographs. Combining marks are left out of it.",
    ], wide)}

{table("kZeroWidth", [
        "The combining marks: nonspacing (Mn) and enclosing (Me).",
    ], zero_width)}

// Sorted, each range after the end of the one before and not touching it, as
// the search below needs.
constexpr bool ascending(std::span<const CodePointRange> ranges) {{
  for (std::size_t i = 0; i < ranges.size(); ++i) {{
    if (ranges[i].last < ranges[i].first) return false;
    if (i > 0 && ranges[i].first <= ranges[i - 1].last + 1) return false;
  }}
  return true;
}}
static_assert(ascending(kWide));
static_assert(ascending(kZeroWidth));

bool starts_after(char32_t code_point, const CodePointRange& range) {{
  return code_point < range.first;
}}

bool contains(std::span<const CodePointRange> ranges, char32_t code_point) {{
  // The first range that starts after the code point: the code point can
  // only lie in the one before it.
  const auto after =
      std::upper_bound(ranges.begin(), ranges.end(), code_point, starts_after);
  return after != ranges.begin() && code_point <= std::prev(after)->last;
}}

}}  // namespace

// Surrogates are in neither table, so they take one column like anything else
// that is not a character.
int code_point_columns(long code_point) {{
  if (code_point < 0 || code_point > kLastCodePoint) return 1;
  const auto c = static_cast<char32_t>(code_point);
  if (contains(kZeroWidth, c)) return 0;
  if (contains(kWide, c)) return 2;
  return 1;
}}

}}  // namespace kolmaker
"""


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_width_table.py OUTPUT")
    wide = ranges_of(2)
    zero_width = ranges_of(0)
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
        out.write(source(wide, zero_width))
    print(f"make_width_table.py: {len(wide)} wide ranges, "
          f"{len(zero_width)} zero-width ranges, Unicode "
          f"{unicodedata.unidata_version}")


if __name__ == "__main__":
    main()
