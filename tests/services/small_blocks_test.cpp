#include "services/small_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace kolmaker::small_blocks {
namespace {

struct Taken {
  unsigned char* block;
  std::size_t size;
};

TEST(SmallBlocksTest, EveryBlockIsAlignedAndItsOwn) {
  std::vector<Taken> taken;
  // Small and large sizes, several of each, so that the blocks of many
  // classes lie side by side in a chunk and the chunks run out.
  for (int round = 0; round < 40; ++round) {
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u, 255u, 256u,
                             257u, 1000u, 70000u}) {
      auto* block = static_cast<unsigned char*>(take(size));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(
          reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t),
          0u)
          << size;
      std::memset(block, static_cast<int>(taken.size() & 0xFF), size);
      taken.push_back({block, size});
    }
  }
  // No block was written over by another.
  for (std::size_t i = 0; i < taken.size(); ++i) {
    for (std::size_t at = 0; at < taken[i].size; ++at) {
      ASSERT_EQ(taken[i].block[at], i & 0xFF) << "block " << i;
    }
  }
  for (const Taken& t : taken) give_back(t.block);
  give_back(nullptr);
}

TEST(SmallBlocksTest, AGivenBackBlockIsTakenAgainForItsSizeOnly) {
  void* first = take(40);
  give_back(first);
  // A block of another size class does not get it.
  void* other = take(100);
  EXPECT_NE(other, first);
  // One of the same class (33 to 48 bytes) does.
  void* again = take(33);
  EXPECT_EQ(again, first);
  give_back(again);
  give_back(other);
}

TEST(SmallBlocksTest, ABlockGivenBackByAnotherThreadIsUsedThere) {
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) blocks.push_back(take(24));
  std::vector<void*> again;
  std::thread other([&] {
    for (void* block : blocks) give_back(block);
    for (std::size_t i = 0; i < blocks.size(); ++i) again.push_back(take(24));
  });
  other.join();
  // The other thread took back the very blocks it was given.
  std::map<void*, int> count;
  for (void* block : blocks) count[block] += 1;
  for (void* block : again) count[block] += 1;
  for (const auto& [block, n] : count) EXPECT_EQ(n, 2) << block;
  for (void* block : again) give_back(block);
}

}  // namespace
}  // namespace kolmaker::small_blocks
