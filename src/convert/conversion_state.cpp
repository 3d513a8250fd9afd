#include "convert/conversion_state.h"

#include <algorithm>

#include "services/failure.h"

namespace kolmaker::convert {
namespace {

constexpr int kBadIndex = 9;

}  // namespace

void RowTable::fail_for_index() { throw RunTimeError(kBadIndex); }

Text& RowTable::made(std::size_t slot) {
  // Slots are made some at a time, as rows come one after another.
  constexpr std::size_t kSomeSlots = 64;
  rows_.resize(std::min<std::size_t>(kSlots, slot + kSomeSlots));
  return rows_[slot];
}

const Text& RowTable::operator[](Int16 index) const {
  static const Text kNotMade;
  const std::size_t slot = checked_slot(index);
  return slot < rows_.size() ? rows_[slot] : kNotMade;
}

}  // namespace kolmaker::convert
