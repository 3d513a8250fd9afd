#include "convert/cell_escaping.h"

namespace kolmaker::convert {
namespace {

void append_escaped(std::string_view text, const CharacterSet& set,
                    std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t bytes = set.length_at(text, i);
    const std::string_view escape = bytes == 1 ? escape_for(text[i]) : "";
    out.append(escape.empty() ? text.substr(i, bytes) : escape);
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
      escaped.end_own(cell.front);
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
      return "\\~{}";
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
