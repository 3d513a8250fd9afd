#include "convert/cell_escaping.h"

namespace kolmaker::convert {
namespace {

// Whether the byte and the same byte after it would print as one other
// glyph, a ligature of the fonts: "--" an en dash, "''" a closing quote,
// ",," a low quote.
bool makes_ligature_twice(char c) { return c == '-' || c == '\'' || c == ','; }

// An empty group between two bytes keeps them from joining.
constexpr std::string_view kLigatureBreak = "{}";

void append_escaped(std::string_view text, const CharacterSet& set,
                    std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t bytes = set.length_at(text, i);
    const std::string_view escape = bytes == 1 ? escape_for(text[i]) : "";
    out.append(escape.empty() ? text.substr(i, bytes) : escape);
    // None of these bytes is part of a character of several, in either set.
    if (bytes == 1 && makes_ligature_twice(text[i]) && i + 1 < text.size() &&
        text[i + 1] == text[i]) {
      out.append(kLigatureBreak);
    }
    i += bytes;
  }
}

class Unescaped : public CellEscaping {
 public:
  std::span<const Cell> apply(std::span<const Cell> cells, const CharacterSet&,
                              RowCells&) const override {
    return cells;
  }
  bool keeps_bytes() const override { return true; }
};

class Escaped : public CellEscaping {
 public:
  std::span<const Cell> apply(std::span<const Cell> cells,
                              const CharacterSet& set,
                              RowCells& escaped) const override {
    escaped.clear();
    for (const Cell& cell : cells) {
      escaped.begin_own();
      append_escaped(cell.rest, set, escaped.own_bytes());
      escaped.end_own(cell.front, 0);
    }
    return escaped.cells();
  }
  bool keeps_bytes() const override { return false; }
};

}  // namespace

std::string_view escape_for(char c) {
  switch (c) {
    case '\\':
      return "\\textbackslash{}";
    case '{':
      return "\\{";
    case '}':
      return "\\}";
    case '%':
      return "\\%";
    case '&':
      return "\\&";
    case '#':
      return "\\#";
    case '_':
      return "\\_";
    case '$':
      return "\\$";
    case '^':
      return "\\^{}";
    case '~':
      return "\\textasciitilde{}";
    // The fonts would print these as quotes, or make "!`" and "?`" the
    // inverted marks. The font encoding of the document's default has no
    // straight double quote but in typewriter type.
    case '`':
      return "\\textasciigrave{}";
    case '"':
      return "\\texttt{\\char34}";
    // With the default font encoding these would print as other glyphs.
    case '<':
      return "\\textless{}";
    case '>':
      return "\\textgreater{}";
    case '|':
      return "\\textbar{}";
    default:
      return {};
  }
}

std::string escaped(std::string_view text, const CharacterSet& set) {
  std::string out;
  append_escaped(text, set, out);
  return out;
}

const CellEscaping& unescaped_cells() {
  static const Unescaped escaping;
  return escaping;
}

const CellEscaping& escaped_cells() {
  static const Escaped escaping;
  return escaping;
}

}  // namespace kolmaker::convert
