// The rows of a table of any size, as a Unix filter keeps them: each goes to
// standard output as soon as it is written, in large blocks, once the
// document's head is out; only the last row is held back, as its row end
// may be cut. Until the head can be written (its column line needs the
// table's columns, and the alignment's letters) the rows are held in
// memory.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "services/run.h"

namespace kolmaker::convert {

class StreamedRows {
 public:
  // Rows are handed to standard output in blocks of at least this size.
  static constexpr std::size_t kBlock = 128 * 1024;

  // line_end: what follows each row; rule: the line that stands under the
  // first row of a table of two rows or more, none for a frame without it.
  StreamedRows(Run& run, std::string_view line_end, std::string_view rule);
  StreamedRows(const StreamedRows&) = delete;
  StreamedRows& operator=(const StreamedRows&) = delete;

  std::size_t count() const { return count_; }
  // The table's column count (as separators) once every row is read.
  int reference() const { return reference_; }
  void set_reference(int reference) { reference_ = reference; }

  // Where the next row may be written before it is placed; there is
  // always some room.
  std::span<char> next_place() {
    // A full block goes as soon as it may, the last row kept.
    if (capacity_ - used_ < pending_rule() + kRowRoom ||
        (streaming_ && used_ >= kBlock)) [[unlikely]] {
      make_room(kRowRoom);
    }
    const std::size_t at = used_ + pending_rule();
    return {block_.get() + at, capacity_ - at - line_end_.size()};
  }
  // The next row, of that length: written at next_place already, or to be
  // written into the place returned at once.
  char* place(std::size_t length, bool written_at_next_place);

  // From now on the rows go out as they come: the head of the document is
  // out. The rows held are handed over with the next block.
  void stream() { streaming_ = true; }
  bool streaming() const { return streaming_; }

  // Every row but the last handed over to standard output, each with its
  // line end; the last, without its line end. There is a row.
  std::string_view hand_over_all_but_last();

 private:
  // A row that plain lines write in place, and far more, fits in this much.
  static constexpr std::size_t kRowRoom = 4096;

  std::size_t pending_rule() const { return count_ == 1 ? rule_line_size_ : 0; }
  // Room for this many more bytes after the rows held: the rows before the
  // last handed over when they may go, the block made larger when they
  // cannot or it is still too small.
  void make_room(std::size_t size);

  Run& run_;
  const std::string_view line_end_;
  const std::string_view rule_;
  const std::size_t rule_line_size_;
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  // The bytes of the rows held, each with its line end, and where the last
  // of them starts.
  std::size_t used_ = 0;
  std::size_t last_ = 0;
  std::size_t count_ = 0;
  int reference_ = 0;
  bool streaming_ = false;
};

}  // namespace kolmaker::convert
