// What the rules did to the table that its document does not show: the
// input lines concerned, noted as the table is read and told to the user
// after the document is written. A clean table notes nothing.
#pragma once

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "convert/latex_bytes.h"
#include "services/character_set.h"
#include "services/run.h"

namespace kolmaker::convert {

// Whether a text holds what LaTeX does not print as typed and may stop at:
// a "%", "&" or "#" that no backslash escapes, which LaTeX takes as a
// comment, a column or a parameter; a "_" or "^" outside math; or a "$"
// that no "$" closes. Math is what stands between two "$", or between "\("
// and "\)". Read by character: the 0x5C second byte of a Shift-JIS
// character escapes nothing, and only an odd run of backslashes escapes
// what follows it.
bool holds_unescaped_special(std::string_view text, const CharacterSet& set);

// Whether every byte above 0x7F in the text is part of a well-formed UTF-8
// sequence, of the shortest form, for a code point up to U+10FFFF that is
// no surrogate.
bool is_well_formed_utf8(std::string_view text);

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
  // Whether a table read in a character set other than UTF-8 is looked at
  // for the bytes of UTF-8, which /utf8 reads.
  void watch_utf8_look(bool watch) {
    utf8_look_ = watch ? Utf8Look::none_seen : Utf8Look::not_watched;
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
  // How many lines were read, and whether the next is being read, where a
  // failure report finds them for as long as the notices live.
  const long* lines_read() const { return &line_number_; }
  const bool* line_read_now() const { return &line_being_read_; }
  void line_being_read(bool reading) { line_being_read_ = reading; }
  // The row's quote stayed open to the end of the table, and was taken as
  // closed at the end of its first line.
  void quote_left_open() { lines_[kUnclosedQuote].add(row_line_number_); }
  // The line just read holds no value, and was left out.
  void empty_line_skipped() { lines_[kEmptyLines].add(row_line_number_); }
  // A line that is to be a row, before it is stored.
  void row_line(std::string_view line, const CharacterSet& set) {
    row_line(line, set, line_bytes(line));
  }
  // The same for a line whose bytes were seen already.
  void row_line(std::string_view line, const CharacterSet& set,
                LineBytes bytes) {
    special_in_row_ = specials_as_typed_ && bytes.special &&
                      holds_unescaped_special(line, set);
    if (bytes.high && utf8_look_ != Utf8Look::not_watched) [[unlikely]] {
      note_high_bytes(line);
    }
  }
  // The row just stored, by the column counts row building left.
  void row_stored(int separators, int reference_separators) {
    if (separators != reference_separators || special_in_row_) {
      note_row(separators, reference_separators);
    }
  }

  // Tells the run's user about each kind of change noted, in order.
  void tell(Run& run) const;
  // Whether there is anything to tell, seen by the user or not.
  bool any() const;

  enum Kind : std::size_t {
    kLineFeeds,
    kUnclosedQuote,
    kEmptyLines,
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
  void note_high_bytes(std::string_view line);
  // The lines a notice of the kind names, in the user's language.
  std::string named_lines(Run& run, std::size_t kind) const;

  std::array<Lines, kKinds> lines_;
  long line_number_ = 0;
  bool line_being_read_ = false;
  long row_line_number_ = 0;
  bool line_feeds_stay_ = false;
  bool specials_as_typed_ = true;
  bool special_in_row_ = false;
  // What the rows' bytes above 0x7F were: none yet, all of them parts of
  // UTF-8 sequences, or not.
  enum class Utf8Look { not_watched, none_seen, utf8, not_utf8 };
  Utf8Look utf8_look_ = Utf8Look::not_watched;
};

// While it lives, a failure report names the line these notices count; a
// failure that ends its life keeps the count for the report.
class LinesReported {
 public:
  LinesReported(Run& run, const TableNotices& notices)
      : names_(run.report_names()),
        before_(names_.lines_read),
        before_reading_(names_.line_being_read),
        failures_(std::uncaught_exceptions()) {
    names_.lines_read = notices.lines_read();
    names_.line_being_read = notices.line_read_now();
  }
  LinesReported(const LinesReported&) = delete;
  LinesReported& operator=(const LinesReported&) = delete;
  ~LinesReported() {
    if (std::uncaught_exceptions() > failures_) {
      names_.lines_kept = *names_.lines_read;
      names_.kept_being_read = *names_.line_being_read;
      names_.lines_read = &names_.lines_kept;
      names_.line_being_read = &names_.kept_being_read;
      return;
    }
    names_.lines_read = before_;
    names_.line_being_read = before_reading_;
  }

 private:
  ReportNames& names_;
  const long* before_;
  const bool* before_reading_;
  int failures_;
};

}  // namespace kolmaker::convert
