// How a cell's own bytes are written: as they are, so that a user may type
// LaTeX into cells, or escaped, so that LaTeX prints them as they were typed.
// The program's own LaTeX around them (the minus, the empty cell, fillers,
// row ends and rules) is never escaped. One is chosen at the start.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "convert/latex_bytes.h"
#include "convert/row_cells.h"
#include "services/character_set.h"

namespace kolmaker::convert {

// What LaTeX needs to print the character as typed; empty for one it prints
// as it is.
std::string_view escape_for(char c);

// The text escaped, character by character, with the ligatures the fonts
// would make of "--", "''" and ",," kept apart: a byte that is part of a
// character of several bytes, such as the 0x5C second byte of a Shift-JIS
// character, is never escaped.
std::string escaped(std::string_view text, const CharacterSet& set);

// The bytes the escaping looks at: those escape_for escapes, and those that
// make a ligature twice. A text with none of the first, and none of the
// second twice in a row, is written as it is.
inline constexpr std::string_view kEscapedBytes = "\\{}%&#_$^~`\"<>|";
inline constexpr std::array<ByteRun, 6> kEscapedRuns = {{{0x22, 0x26},
                                                         {0x3C, 0x3C},
                                                         {0x3E, 0x3E},
                                                         {0x5C, 0x5C},
                                                         {0x5E, 0x60},
                                                         {0x7B, 0x7E}}};
static_assert(bytes_are(kEscapedBytes, kEscapedRuns));
inline constexpr std::string_view kLigatureBytes = "-',";
// Whether the text holds a byte of the ligature bytes twice in a row.
constexpr bool holds_ligature(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == text[i - 1] &&
        kLigatureBytes.find(text[i]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The same text escaped into out, where no byte below 0x80 of the run's
// set is part of another character (UTF-8); out has room for
// kMostEscapedPerByte bytes for each of the text. Where the text ends.
inline constexpr std::size_t kMostEscapedPerByte = 17;
char* escape_into(std::string_view text, char* out);
// How many bytes the text's first byte takes escaped so.
std::size_t escaped_first_length(std::string_view text);

class CellEscaping {
 public:
  virtual ~CellEscaping() = default;

  // The cells as their row writes them: each cell's bytes rewritten, not
  // its front. Rewritten cells are those of `escaped`, made afresh, and
  // live as long as it is left alone; cells left as they are are the ones
  // given.
  virtual std::span<const Cell> apply(std::span<const Cell> cells,
                                      const CharacterSet& set,
                                      RowCells& escaped) const = 0;
  // Whether the cells' bytes are written as they are: a row then takes its
  // room as the table's own statements take it, cell by cell, and a LaTeX
  // special in it is the user's own.
  virtual bool keeps_bytes() const = 0;
};

const CellEscaping& unescaped_cells();
const CellEscaping& escaped_cells();

}  // namespace kolmaker::convert
