// The lines of a table that is not kept in the text store, each of any
// length: taken from the input file's buffer where they lie whole, or typed
// at the console. A row whose quoted cell runs over its line takes the lines
// it needs, joined with a blank, as the table's rows are read in the text
// store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_state.h"
#include "convert/line_source.h"
#include "services/input_file.h"

namespace kolmaker::convert {

class WholeLines {
 public:
  // The source is open; the lines are counted in notices.
  WholeLines(ConversionState& state, const LineSource& source,
             TableNotices& notices);
  // The lines of a part of a table file, read from a line's start after
  // the file's first. Nothing of the run is touched, only the state's
  // rules read, so that parts may be read at once.
  WholeLines(ConversionState& state, InputFile& part, TableNotices& notices);
  WholeLines(const WholeLines&) = delete;
  WholeLines& operator=(const WholeLines&) = delete;

  // The next line as the first of a row, counted by the notices; false at
  // the end of the table. The line lies where it was read until the next
  // line is asked for. A table file with no line at all fails with
  // end_of_file, as it does read in the text store.
  bool next_row_line(std::string_view& line);
  // The next line that is the first of a row, past the comments and the
  // empty lines, which the notices count; false at the end of the table.
  bool next_row(std::string_view& line);
  // The row's line with each line that goes on with its quoted cell joined
  // to it. A quote still open at the end of the table is taken as closed at
  // the end of the row's first line: the lines joined after it are given
  // back, to be read again as rows.
  std::string_view join_quoted_lines(std::string_view line);

  // Whether the table can be read once more from its start, and reading it
  // so, with nothing of the first reading kept: a table file on disk can.
  bool can_read_again() const;
  void read_again();
  // From now on the lines are counted in notices.
  void count_in(TableNotices& notices) { notices_ = &notices; }
  // Whether lines given back are still to be read: the file's offset is
  // not where the next line comes from.
  bool holds_lines() const { return !given_back_.empty(); }
  // The file the lines are read from; nothing for typed lines.
  const InputFile* file() const { return file_; }

 private:
  struct GivenBack {
    long number = 0;
    std::string line;
  };
  // A line not read yet into gathered_ (or where it lies); false at the end.
  bool read_new_line(std::string_view& line);
  bool read_line_of_source(std::string_view& line);
  [[gnu::cold, gnu::noinline]] std::string_view give_back(
      long first_number, const std::vector<std::size_t>& lengths);

  ConversionState& state_;
  // Nothing for a part of a file.
  const LineSource* source_;
  TableNotices* notices_;
  InputFile* const file_;
  const bool quotes_run_over_;
  // A line that does not lie whole in the buffer, a typed line, and a row
  // joined from several lines.
  std::string gathered_;
  std::string joined_;
  std::string next_;
  // The lines given back, the next to be read last.
  std::vector<GivenBack> given_back_;
  std::string again_;
  bool started_ = false;
  bool ended_ = false;
};

// Plans the row of the line by plan(line), with the lines its quoted cell
// runs over: a line the rows cut the plain way holds no quote left open,
// and most lines are; any other takes those lines, and is planned again
// where it did. The line the row was planned from.
template <typename Rows, typename Plan>
std::string_view with_quoted_lines(const Rows& rows, WholeLines& lines,
                                   std::string_view line, Plan plan) {
  plan(line);
  if (rows.cut_plain()) return line;
  // The lines read on may have moved the line: a row given back its first
  // line has it where it was copied.
  const std::string_view joined = lines.join_quoted_lines(line);
  if (joined.data() != line.data() || joined.size() != line.size()) {
    plan(joined);
  }
  return joined;
}

}  // namespace kolmaker::convert
