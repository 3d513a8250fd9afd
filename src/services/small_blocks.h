// Nearly everything a run allocates is small and soon given back: the bytes
// of lines, cells and rows. Such blocks come from lists of freed blocks of
// their size, or are cut from a larger chunk, which costs far less than the
// C library's allocator; a block of more than 256 bytes is the C library's.
#pragma once

#include <cstddef>

namespace kolmaker::small_blocks {

inline constexpr std::size_t kLargestSmall = 256;

// A block of at least size bytes, aligned as operator new's; raises
// std::bad_alloc when no memory is left.
void* take(std::size_t size);
// Gives back a block from take, or does nothing for a null pointer. Any
// thread may give back a block that another took; it then serves that
// thread, and the blocks a thread holds when it ends are not used again.
// The program's one other thread, the key watcher, lives as long as the run.
void give_back(void* block) noexcept;

}  // namespace kolmaker::small_blocks
