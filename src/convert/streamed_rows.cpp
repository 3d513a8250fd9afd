/*
 * Keeps the rows in one block, each with its line end, and prints from its front while the row at
 * last_ stays behind. A caller writes at next_place and then calls place, or calls place first and
 * fills the spot returned. The final hand-over prints what is left before the last row and returns
 * that row for its end to be settled.
 */
#include "convert/streamed_rows.h"

#include <algorithm>
#include <cstring>

#include "services/channels.h"

namespace kolmaker::convert {

StreamedRows::StreamedRows(Run& run, std::string_view line_end,
                           std::string_view rule)
    : run_(run),
      line_end_(line_end),
      rule_(rule),
      rule_line_size_(rule.empty() ? 0 : rule.size() + line_end.size()) {}

void StreamedRows::make_room(std::size_t size) {
  // With last_ at 0 the one row held must stay, so nothing can go and the block can only grow.
  if (streaming_ && last_ > 0) {
    print_lines(run_, kConsoleChannel, std::string_view(block_.get(), last_));
    run_.output().flush();
    std::memmove(block_.get(), block_.get() + last_, used_ - last_);
    used_ -= last_;
    last_ = 0;
  }
  const std::size_t wanted = used_ + rule_line_size_ + size + line_end_.size();
  if (capacity_ >= wanted) return;
  const std::size_t capacity = std::max({wanted, 2 * capacity_, kBlock});
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ > 0) std::memcpy(larger.get(), block_.get(), used_);
  block_ = std::move(larger);
  capacity_ = capacity;
}

char* StreamedRows::place(std::size_t length, bool written_at_next_place) {
  // A row already written at next_place must not move, and make_room could shift or replace the
  // block; the span from next_place has left room for the line end.
  if (!written_at_next_place &&
      capacity_ - used_ < pending_rule() + length + line_end_.size()) {
    make_room(length);
  }
  // Written only when the second row comes, so a one-row table never gets the rule; it lies before
  // last_ and goes out with the first row.
  if (const std::size_t rule = pending_rule(); rule > 0) {
    char* const at = block_.get() + used_;
    std::memcpy(at, rule_.data(), rule_.size());
    std::memcpy(at + rule_.size(), line_end_.data(), line_end_.size());
    used_ += rule;
  }
  char* const row = block_.get() + used_;
  std::memcpy(row + length, line_end_.data(), line_end_.size());
  last_ = used_;
  used_ += length + line_end_.size();
  ++count_;
  return row;
}

// Leaves used_ and last_ as they are, so a second call would print the same rows again. The view
// returned points into block_.
std::string_view StreamedRows::hand_over_all_but_last() {
  if (last_ > 0) {
    print_lines(run_, kConsoleChannel, std::string_view(block_.get(), last_));
  }
  return {block_.get() + last_, used_ - last_ - line_end_.size()};
}

}  // namespace kolmaker::convert
