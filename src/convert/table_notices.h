// What the rules did to the table that its document does not show: the
// input lines concerned, noted as the table is read and told to the user
// after the document is written. A clean table notes nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "services/character_set.h"
#include "services/run.h"

namespace kolmaker::convert {

// Whether a text holds a "%", "&" or "#" that no backslash escapes, which
// LaTeX takes as a comment, a column or a parameter. Read by character: the
// 0x5C second byte of a Shift-JIS character escapes nothing, and only an odd
// run of backslashes escapes what follows it.
bool holds_unescaped_special(std::string_view text, const CharacterSet& set);

// Whether a text holds a byte of those specials at all: most rows hold none,
// and are read no further.
inline bool holds_special_byte(std::string_view text) {
  // "#", "%" and "&" are 0x23, 0x25 and 0x26; "$" between them is none.
  for (const char c : text) {
    if (static_cast<unsigned char>(c - '#') <= '&' - '#' && c != '$') {
      return true;
    }
  }
  return false;
}

class TableNotices {
 public:
  // How many line numbers a notice names before it says how many more.
  static constexpr std::size_t kNamedLines = 5;

  // Where only a carriage return ends a line, a line feed stays inside one.
  void watch_line_feeds(bool stay_in_lines) {
    line_feeds_stay_ = stay_in_lines;
  }
  // Whether a row's specials are the user's LaTeX, which may be wrong, or
  // are escaped as they are written.
  void watch_specials(bool specials_as_typed) {
    specials_as_typed_ = specials_as_typed;
  }
  // Each line as it is read, comments and the table's end included: the
  // lines are counted from 1, and a row is named by its first line.
  void line_read(std::string_view line);
  // The same for a line the file's buffer gave whole, which holds no line
  // feed: one would have sent it through the reading loop.
  void whole_line_read() { row_line_number_ = ++line_number_; }
  // A line read to go on with the row before it, inside a quoted cell.
  void line_joined(std::string_view line);
  // A line read again, as a row of its own, by the number it was read as.
  void line_read_again(long number) { row_line_number_ = number; }
  long row_line_number() const { return row_line_number_; }
  // The row's quote stayed open to the end of the table, and was taken as
  // closed at the end of its first line.
  void quote_left_open() { lines_[kUnclosedQuote].add(row_line_number_); }
  // A line that is to be a row, before it is stored.
  void row_line(std::string_view line, const CharacterSet& set) {
    row_line(line, set, holds_special_byte(line));
  }
  // The same for a line already seen to hold a special's byte or none.
  void row_line(std::string_view line, const CharacterSet& set,
                bool special_byte) {
    special_in_row_ = specials_as_typed_ && special_byte &&
                      holds_unescaped_special(line, set);
  }
  // The row just stored, by the column counts row building left.
  void row_stored(int separators, int reference_separators) {
    if (separators != reference_separators || special_in_row_) {
      note_row(separators, reference_separators);
    }
  }

  // Tells the run's user about each kind of change noted, in order.
  void tell(Run& run) const;

  enum Kind : std::size_t {
    kLineFeeds,
    kUnclosedQuote,
    kTooManyCells,
    kFilled,
    kUnescapedSpecials,
    kKinds
  };

 private:
  struct Lines {
    std::array<long, kNamedLines> first{};
    long count = 0;
    void add(long line) {
      if (count < static_cast<long>(kNamedLines)) {
        first[static_cast<std::size_t>(count)] = line;
      }
      ++count;
    }
  };

  void note_row(int separators, int reference_separators);
  // The lines a notice of the kind names, in the user's language.
  std::string named_lines(Run& run, std::size_t kind) const;

  std::array<Lines, kKinds> lines_;
  long line_number_ = 0;
  long row_line_number_ = 0;
  bool line_feeds_stay_ = false;
  bool specials_as_typed_ = true;
  bool special_in_row_ = false;
};

}  // namespace kolmaker::convert
