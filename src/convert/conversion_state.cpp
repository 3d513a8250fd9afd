#include "convert/conversion_state.h"

#include <algorithm>
#include <cassert>

#include "services/failure.h"
#include "services/text_store.h"

namespace kolmaker::convert {
namespace {

// Slots are made some at a time, as rows come one after another.
constexpr std::size_t kSomeSlots = 64;

}  // namespace

void RowTable::fail_for_index() { throw RunTimeError(Failure::bad_index); }

RowTable::~RowTable() {
  static_assert(TextStore::kCapacity <= 0xFFFF && Text::kMaxLength < kNotKept);
  for (const Kept& row : kept_) {
    if (row.kept()) {
      text_store().give_back(TextStore::room_for_text(row.length));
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
    texts_.resize(std::min<std::size_t>(kSlots, slot + kSomeSlots));
  }
  return texts_[slot];
}

char* RowTable::place(Int16 index, std::size_t length) {
  const std::size_t slot = checked_slot(index);
  // Every row kept holds more room than its length, so the whole store's
  // room is more than all of them can need: the piece is made once, and a
  // row that would not fit could not have its room either.
  constexpr auto kPieceSize = static_cast<std::size_t>(TextStore::kCapacity);
  if (!piece_) piece_ = std::make_unique_for_overwrite<char[]>(kPieceSize);
  if (length > static_cast<std::size_t>(Text::kMaxLength) ||
      length > kPieceSize - piece_used_) {
    throw RunTimeError(Failure::no_room);
  }
  if (slot >= kept_.size()) {
    kept_.resize(std::min<std::size_t>(kSlots, slot + kSomeSlots),
                 Kept{0, kNotKept});
  }
  // A slot is placed once, and never one a row built by operations holds.
  assert(!kept_[slot].kept());
  assert(slot >= texts_.size() || texts_[slot].empty());
  text_store().take(TextStore::room_for_text(length));
  kept_[slot] = {static_cast<std::uint16_t>(piece_used_),
                 static_cast<std::uint16_t>(length)};
  char* out = piece_.get() + piece_used_;
  piece_used_ += length;
  return out;
}

}  // namespace kolmaker::convert
