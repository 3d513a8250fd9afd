#include "convert/conversion_state.h"

#include "services/failure.h"

namespace kolmaker::convert {
namespace {

constexpr int kBadIndex = 9;

std::size_t checked_slot(Int16 index) {
  if (index < 0 || index >= RowTable::kSlots) throw RunTimeError(kBadIndex);
  return static_cast<std::size_t>(index.value());
}

}  // namespace

Text& RowTable::operator[](Int16 index) { return rows_[checked_slot(index)]; }

const Text& RowTable::operator[](Int16 index) const {
  return rows_[checked_slot(index)];
}

}  // namespace kolmaker::convert
