#include "services/small_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace kolmaker::small_blocks {
namespace {

// Each block is preceded by its size class, in a header that keeps the
// block aligned as operator new's blocks are.
constexpr std::size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kLargestSmall / kGrain;
// The class of a block of the C library's.
constexpr std::size_t kLarge = 0;
constexpr std::size_t kChunk = 64 * 1024;

static_assert(kHeader % alignof(std::size_t) == 0 && kGrain % kHeader == 0);

struct FreeBlock {
  FreeBlock* next;
};

// Each thread keeps lists and a chunk of its own, so no lock is needed; a
// block given back by another thread joins that thread's list.
thread_local FreeBlock* free_lists[kClasses + 1];
thread_local char* chunk_next;
thread_local char* chunk_end;

void* with_header(char* base, std::size_t size_class) {
  *reinterpret_cast<std::size_t*>(base) = size_class;
  return base + kHeader;
}

}  // namespace

void* take(std::size_t size) {
  if (size > kLargestSmall) {
    // A size no block can have, header and all, is refused as the C
    // library's allocator would refuse it.
    if (size > SIZE_MAX - kHeader) throw std::bad_alloc();
    void* base = std::malloc(size + kHeader);
    if (base == nullptr) throw std::bad_alloc();
    return with_header(static_cast<char*>(base), kLarge);
  }
  const std::size_t size_class = size == 0 ? 1 : (size + kGrain - 1) / kGrain;
  if (FreeBlock* block = free_lists[size_class]) {
    free_lists[size_class] = block->next;
    return block;
  }
  const std::size_t room = kHeader + size_class * kGrain;
  if (static_cast<std::size_t>(chunk_end - chunk_next) < room) {
    // What is left of the old chunk is too small for this block; it stays
    // unused.
    void* chunk = std::malloc(kChunk);
    if (chunk == nullptr) throw std::bad_alloc();
    chunk_next = static_cast<char*>(chunk);
    chunk_end = chunk_next + kChunk;
  }
  char* base = chunk_next;
  chunk_next += room;
  return with_header(base, size_class);
}

void give_back(void* block) noexcept {
  if (block == nullptr) return;
  char* base = static_cast<char*>(block) - kHeader;
  const std::size_t size_class = *reinterpret_cast<std::size_t*>(base);
  if (size_class == kLarge) {
    std::free(base);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free_lists[size_class];
  free_lists[size_class] = freed;
}

}  // namespace kolmaker::small_blocks
