#include "services/text_store.h"

#include "services/failure.h"

namespace kolmaker {
void TextStore::take(int room, int failure_when_full) {
  if (room > free_room()) {
    throw RunTimeError(static_cast<std::uint16_t>(failure_when_full));
  }
  used_ += room;
}

void TextStore::give_back(int room) noexcept { used_ -= room; }

TextStore& text_store() {
  static TextStore store;
  return store;
}

}  // namespace kolmaker
