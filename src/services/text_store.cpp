/*
 * Throws RunTimeError, so a refused take leaves the count unchanged.
 */
#include "services/text_store.h"

namespace kolmaker {

void TextStore::fail(Failure failure) { throw RunTimeError(failure); }

}  // namespace kolmaker
