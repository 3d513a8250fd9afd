#include "convert/conversion_state.h"

#include "services/failure.h"

namespace kolmaker::convert {
namespace {

constexpr int kBadIndex = 9;

}  // namespace

void RowTable::fail_for_index() { throw RunTimeError(kBadIndex); }

Text& RowTable::made(std::size_t slot) {
  while (rows_.size() <= slot) rows_.emplace_back();
  return rows_[slot];
}

const Text& RowTable::operator[](Int16 index) const {
  static const Text kNotMade;
  const std::size_t slot = checked_slot(index);
  return slot < rows_.size() ? rows_[slot] : kNotMade;
}

}  // namespace kolmaker::convert
