#include "services/text_store.h"

#include "services/failure.h"

namespace kolmaker {

void TextStore::fail(int failure) {
  throw RunTimeError(static_cast<std::uint16_t>(failure));
}

}  // namespace kolmaker
