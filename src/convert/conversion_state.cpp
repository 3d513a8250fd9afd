#include "convert/conversion_state.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

#include "services/failure.h"
#include "services/text_store.h"

namespace kolmaker::convert {
namespace {

// Slots are made some at a time, as rows come one after another.
constexpr std::size_t kSomeSlots = 64;

}  // namespace

void RowTable::fail_for_index() { throw RunTimeError(Failure::bad_index); }

RowTable::~RowTable() {
  static_assert(TextStore::kCapacity + kSlots * kLongestLineEnd <= 0xFFFF &&
                Text::kMaxLength < kNotKept);
  for (std::size_t slot = 0; slot < slots_made_; ++slot) {
    if (kept_[slot].kept()) {
      store_.give_back(TextStore::room_for_text(kept_[slot].length));
    }
  }
}

Text& RowTable::operator[](Int16 index) {
  const std::size_t slot = checked_slot(index);
  if (slot >= texts_.size()) {
    // Made before any is handed out, so that none moves later.
    if (texts_.capacity() < static_cast<std::size_t>(kSlots)) {
      texts_.reserve(kSlots);
    }
    texts_.resize(std::min<std::size_t>(kSlots, slot + kSomeSlots),
                  Text(store_));
  }
  return texts_[slot];
}

void RowTable::fail_for_room() { throw RunTimeError(Failure::no_room); }

void RowTable::make_slots(std::size_t slot) {
  // Made whole at once, so that it never moves; its pages are touched only
  // as rows reach them.
  if (!kept_) kept_ = std::make_unique_for_overwrite<Kept[]>(kSlots);
  const std::size_t made = std::min<std::size_t>(kSlots, slot + kSomeSlots);
  static_assert(kNotKept == 0xFFFF && std::is_trivial_v<Kept>);
  std::memset(&kept_[slots_made_], 0xFF, (made - slots_made_) * sizeof(Kept));
  slots_made_ = made;
}

void RowTable::make_piece() {
  piece_ = std::make_unique_for_overwrite<char[]>(kPieceSize);
}

void RowTable::end_rows_with(std::string_view line_end) {
  // Only rows placed later carry it.
  assert(line_end.size() <= kLongestLineEnd && piece_used_ == 0);
  line_end_size_ = std::min(line_end.size(), kLongestLineEnd);
  std::copy_n(line_end.begin(), line_end_size_, line_end_);
}

Int16 RowTable::kept_run_end(Int16 first, Int16 end) const {
  const std::size_t from = checked_slot(first);
  const auto to = std::min(
      static_cast<std::size_t>(std::max<int>(end.value(), 0)), slots_made_);
  if (from >= to || !kept_[from].kept()) return first;
  // Most tables are kept whole from their first row on.
  if (from < leading_run_) return Int16::from_size(std::min(to, leading_run_));
  std::size_t next = kept_[from].offset;
  std::size_t slot = from;
  for (; slot < to && kept_[slot].kept() && kept_[slot].offset == next;
       ++slot) {
    next += kept_[slot].length + line_end_size_;
  }
  return Int16::from_size(slot);
}

std::string_view RowTable::kept_lines(Int16 first, Int16 end) const {
  const std::size_t from = checked_slot(first);
  const std::size_t last = checked_slot(end - 1);
  assert(kept_run_end(first, end) == end);
  const std::size_t start = kept_[from].offset;
  return {piece_.get() + start,
          kept_[last].offset + kept_[last].length + line_end_size_ - start};
}

}  // namespace kolmaker::convert
