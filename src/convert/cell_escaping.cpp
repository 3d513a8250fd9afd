/*
 * Rewrites cell text so that LaTeX prints it as typed, or leaves it alone. The measuring pass and
 * the writing pass step by the same character lengths and look up the same escapes, so the length
 * reserved is the length written. Escaped::apply depends on this: its cells become views into one
 * string, which must not move while it is filled. Neither kind of escaping has state, so one
 * static object of each serves every caller.
 */
#include "convert/cell_escaping.h"

namespace kolmaker::convert {
namespace {

// The length of the text escaped.
std::size_t escaped_length(std::string_view text, const CharacterSet& set) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t bytes = set.length_at(text, i);
    // Only a character of one byte is looked up: "a_b" measures 1 + 2 + 1 = 4.
    const std::string_view escape = bytes == 1 ? escape_for(text[i]) : "";
    length += escape.empty() ? bytes : escape.size();
    i += bytes;
  }
  return length;
}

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
  void apply(std::span<CellSplitter::Cell>, const CharacterSet&,
             std::string&) const override {}
  bool keeps_bytes() const override { return true; }
};

class Escaped : public CellEscaping {
 public:
  void apply(std::span<CellSplitter::Cell> cells, const CharacterSet& set,
             std::string& room) const override {
    // The room is made large enough first, so that no cell moves.
    std::size_t length = 0;
    for (const CellSplitter::Cell& cell : cells) {
      length += escaped_length(cell.rest, set);
    }
    // The cells' bytes must not lie in the room already, as they would be lost here before they
    // are read.
    room.clear();
    room.reserve(length);
    for (CellSplitter::Cell& cell : cells) {
      const std::size_t start = room.size();
      append_escaped(cell.rest, set, room);
      // The end of the room is the end of this cell, since the next one is not yet appended.
      cell.rest = std::string_view(room).substr(start);
    }
  }
  bool keeps_bytes() const override { return false; }
};

}  // namespace

std::string_view escape_for(char c) {
  switch (c) {
    // The empty group ends the command's name, so that a letter after it is not read as part of
    // it.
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
    // As an accent, "\^" would be set over the next character; the empty group takes it instead.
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
  out.reserve(escaped_length(text, set));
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
