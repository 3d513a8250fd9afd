// The program's operator new and delete, which hand out small blocks (see
// small_blocks.h). Only the program is built with them: the sanitizer and
// fuzz builds keep the checked allocator of their runtime.
#include <cstddef>
#include <new>

#include "services/small_blocks.h"

namespace {

void* take_or_null(std::size_t size) noexcept {
  try {
    return kolmaker::small_blocks::take(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return kolmaker::small_blocks::take(size);
}
void* operator new[](std::size_t size) {
  return kolmaker::small_blocks::take(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return take_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return take_or_null(size);
}

void operator delete(void* block) noexcept {
  kolmaker::small_blocks::give_back(block);
}
void operator delete[](void* block) noexcept {
  kolmaker::small_blocks::give_back(block);
}
void operator delete(void* block, std::size_t) noexcept {
  kolmaker::small_blocks::give_back(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  kolmaker::small_blocks::give_back(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  kolmaker::small_blocks::give_back(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  kolmaker::small_blocks::give_back(block);
}
