// The cells a row's line is cut into, and the bytes of their own that some
// of them need: a quoted cell's bytes taken out of their quotes, or a cell
// escaped. Such a cell is pointed at its bytes only once all are written, so
// no cell is ever left pointing where its bytes have since moved.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_rules.h"

namespace kolmaker::convert {

class RowCells {
 public:
  RowCells() = default;
  RowCells(const RowCells&) = delete;
  RowCells& operator=(const RowCells&) = delete;

  // Empty, for the next row; the lists keep their room.
  void clear() {
    cells_.clear();
    owned_.clear();
    bytes_.clear();
  }

  // A copy of the line that cells may lie in, such as the line with its
  // tabs made blanks: made before any cell points into it, and left alone
  // until the next row.
  std::string& line_copy() { return line_copy_; }

  // A cell whose bytes lie elsewhere, in the line or in the program's own
  // texts, and outlive the list.
  void add(Cell cell) { cells_.push_back(cell); }

  // A cell whose bytes the list keeps: they are appended to own_bytes()
  // between begin_own() and end_own(), and the cell is its front and those
  // bytes but the first `skipped`, whose place the front takes.
  void begin_own() { own_start_ = bytes_.size(); }
  std::string& own_bytes() { return bytes_; }
  // The bytes appended since begin_own().
  std::string_view own_cell_bytes() const {
    return std::string_view(bytes_).substr(own_start_);
  }
  void end_own(std::string_view front, std::size_t skipped) {
    const std::size_t at = own_start_ + skipped;
    owned_.push_back({cells_.size(), at, bytes_.size() - at});
    cells_.push_back({front, {}});
  }

  // The cells, every one pointed at its bytes: valid until the list is
  // changed.
  std::span<Cell> cells() {
    for (const Owned& own : owned_) {
      cells_[own.cell].rest = std::string_view(bytes_).substr(own.at, own.size);
    }
    return cells_;
  }

 private:
  struct Owned {
    std::size_t cell;
    std::size_t at;
    std::size_t size;
  };

  std::vector<Cell> cells_;
  std::vector<Owned> owned_;
  std::string bytes_;
  std::string line_copy_;
  std::size_t own_start_ = 0;
};

}  // namespace kolmaker::convert
