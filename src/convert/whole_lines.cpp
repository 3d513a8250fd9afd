#include "convert/whole_lines.h"

#include "convert/statement.h"
#include "services/failure.h"

namespace kolmaker::convert {

WholeLines::WholeLines(ConversionState& state, const LineSource& source,
                       TableNotices& notices)
    : state_(state),
      source_(&source),
      notices_(&notices),
      file_(source.file(state.run)),
      quotes_run_over_(state.syntax->quotes_run_over_lines()) {}

WholeLines::WholeLines(ConversionState& state, InputFile& part,
                       TableNotices& notices)
    : state_(state),
      source_(nullptr),
      notices_(&notices),
      file_(&part),
      quotes_run_over_(state.syntax->quotes_run_over_lines()),
      // A part's first line is not the file's: no statement is told of it,
      // and a part may have no line at all.
      started_(true) {}

bool WholeLines::read_new_line(std::string_view& line) {
  // A failure on the way is the next line's.
  notices_->line_being_read(true);
  const bool read = read_line_of_source(line);
  notices_->line_being_read(false);
  return read;
}

bool WholeLines::read_line_of_source(std::string_view& line) {
  if (ended_) return false;
  const bool first = !started_;
  started_ = true;
  if (file_ == nullptr) {
    // A typed line is short: it is read as the console reads it, and
    // copied out of the store.
    if (!source_->read(state_.run, state_.line_text, first)) {
      ended_ = true;
      return false;
    }
    gathered_.assign(state_.line_text.bytes());
    state_.line_text.release();
    line = gathered_;
    return true;
  }
  if (first) statement(state_.run, Phase::reading, 0x0011);
  if (file_->take_line(line, gathered_)) return true;
  // The first line of a table file is read without a test for its end.
  if (first) throw RunTimeError(Failure::end_of_file);
  ended_ = true;
  return false;
}

bool WholeLines::next_row_line(std::string_view& line) {
  if (!given_back_.empty()) {
    again_ = std::move(given_back_.back().line);
    notices_->line_read_again(given_back_.back().number);
    given_back_.pop_back();
    line = again_;
    return true;
  }
  if (!read_new_line(line)) return false;
  notices_->line_read(line);
  return true;
}

bool WholeLines::next_row(std::string_view& line) {
  const CellSyntax& syntax = *state_.syntax;
  while (next_row_line(line)) {
    if (syntax.certainly_row(line)) return true;
    const LineKind kind = syntax.kind_of(line, state_.characters());
    if (kind == LineKind::empty) notices_->empty_line_skipped();
    if (kind == LineKind::row) return true;
  }
  return false;
}

std::string_view WholeLines::join_quoted_lines(std::string_view line) {
  const CellSyntax& syntax = *state_.syntax;
  const CharacterSet& set = state_.characters();
  if (!quotes_run_over_ || !syntax.quote_open_at_end(line, set, false)) {
    return line;
  }
  const long first_number = notices_->row_line_number();
  // The line is copied before the next is read over it.
  joined_.assign(line);
  std::vector<std::size_t> lengths{line.size()};
  for (bool open = true; open;) {
    std::string_view next;
    if (!given_back_.empty()) {
      next_ = std::move(given_back_.back().line);
      given_back_.pop_back();
      next = next_;
    } else if (read_new_line(next)) {
      notices_->line_joined(next);
    } else {
      return give_back(first_number, lengths);
    }
    lengths.push_back(next.size());
    open = syntax.quote_open_at_end(next, set, true);
    joined_.append(1, ' ').append(next);
  }
  return joined_;
}

std::string_view WholeLines::give_back(
    long first_number, const std::vector<std::size_t>& lengths) {
  notices_->quote_left_open();
  const std::string_view joined = joined_;
  std::vector<GivenBack> lines;
  std::size_t at = lengths.front() + 1;
  for (std::size_t i = 1; i < lengths.size(); ++i) {
    lines.push_back({first_number + static_cast<long>(i),
                     std::string(joined.substr(at, lengths[i]))});
    at += lengths[i] + 1;
  }
  for (auto given = lines.rbegin(); given != lines.rend(); ++given) {
    given_back_.push_back(std::move(*given));
  }
  return joined.substr(0, lengths.front());
}

bool WholeLines::can_read_again() const {
  return file_ != nullptr && file_->can_read_again();
}

void WholeLines::read_again() {
  file_->read_again();
  given_back_.clear();
  started_ = false;
  ended_ = false;
}

}  // namespace kolmaker::convert
