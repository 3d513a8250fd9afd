#include "convert/cell_escaping.h"

#include <array>
#include <cstring>

namespace kolmaker::convert {
namespace {

// Whether the byte and the same byte after it would print as one other
// glyph, a ligature of the fonts: "--" an en dash, "''" a closing quote,
// ",," a low quote.
bool makes_ligature_twice(char c) {
  return kLigatureBytes.find(c) != std::string_view::npos;
}

// An empty group between two bytes keeps them from joining.
constexpr std::string_view kLigatureBreak = "{}";

constexpr std::array<bool, 256> kLookedAt = [] {
  std::array<bool, 256> looked{};
  for (const char c : kEscapedBytes)
    looked[static_cast<unsigned char>(c)] = true;
  for (const char c : kLigatureBytes) {
    looked[static_cast<unsigned char>(c)] = true;
  }
  return looked;
}();

// Whether the escaping looks at any byte of the text, all of them looked at
// at once.
bool looks_at_any(std::string_view text) {
  bool any = false;
  for (const char c : text) any |= kLookedAt[static_cast<unsigned char>(c)];
  return any;
}

void append_escaped(std::string_view text, const CharacterSet& set,
                    std::string& out) {
  // Where no byte below 0x80 is part of another character, the text is
  // escaped byte by byte into room for the longest escape of each, as the
  // plain writer escapes a row.
  if (set.ascii_stands_alone()) {
    const std::size_t at = out.size();
    out.resize(at + kMostEscapedPerByte * text.size());
    char* const end = escape_into(text, out.data() + at);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return;
  }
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

}  // namespace

char* escape_into(std::string_view text, char* out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!kLookedAt[static_cast<unsigned char>(c)]) {
      *out++ = c;
      continue;
    }
    const std::string_view escape = escape_for(c);
    if (escape.empty()) {
      *out++ = c;
    } else {
      std::memcpy(out, escape.data(), escape.size());
      out += escape.size();
    }
    if (makes_ligature_twice(c) && i + 1 < text.size() && text[i + 1] == c) {
      std::memcpy(out, kLigatureBreak.data(), kLigatureBreak.size());
      out += kLigatureBreak.size();
    }
  }
  return out;
}

std::size_t escaped_first_length(std::string_view text) {
  if (text.empty()) return 0;
  const char c = text.front();
  const std::size_t escape = escape_for(c).size();
  const bool ligature =
      makes_ligature_twice(c) && text.size() > 1 && text[1] == c;
  return (escape == 0 ? 1 : escape) + (ligature ? kLigatureBreak.size() : 0);
}

namespace {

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
      // A cell that holds no byte the escaping looks at, in whatever place
      // of a character, keeps its bytes where they are.
      if (!looks_at_any(cell.rest)) {
        escaped.add(cell);
        continue;
      }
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
