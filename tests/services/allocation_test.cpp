// The program's own operator new and delete, in a test binary of their own:
// every allocation here, GoogleTest's included, goes through them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A size near the top of the range wraps round once anything is added to it: SIZE_MAX - 8 plus 16
// is 7, which would look like a small request that can be met. SIZE_MAX / 2 survives such a sum,
// so it has to be refused for being too large in itself.
TEST(AllocationTest, AnImpossibleSizeIsRefused) {
  for (std::size_t size : {SIZE_MAX, SIZE_MAX - 8, SIZE_MAX / 2}) {
    SCOPED_TRACE(size);
    EXPECT_THROW((void)::operator new(size), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](size), std::bad_alloc);
    // The nothrow forms answer the same refusal with a null pointer; an exception here would fail
    // the test.
    EXPECT_EQ(::operator new(size, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](size, std::nothrow), nullptr);
  }
}

TEST(AllocationTest, EveryFormGivesBackWhatItTook) {
  // Each form in turn, small and large, so that a block given back through
  // the wrong list would be handed out twice below.
  std::vector<void*> blocks;
  for (std::size_t size : {1u, 40u, 256u, 257u, 5000u}) {
    void* plain = ::operator new(size);
    ::operator delete(plain);
    void* sized = ::operator new(size);
    ::operator delete(sized, size);
    void* array = ::operator new[](size);
    ::operator delete[](array);
    void* sized_array = ::operator new[](size);
    ::operator delete[](sized_array, size);
    void* nothrow = ::operator new(size, std::nothrow);
    ASSERT_NE(nothrow, nullptr);
    ::operator delete(nothrow, std::nothrow);
    void* nothrow_array = ::operator new[](size, std::nothrow);
    ASSERT_NE(nothrow_array, nullptr);
    ::operator delete[](nothrow_array, std::nothrow);
    // This block is taken after six blocks of its size were given back, and is kept, so that five
    // blocks are alive together when they are compared.
    blocks.push_back(::operator new(size));
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      EXPECT_NE(blocks[i], blocks[j]);
    }
  }
  for (void* block : blocks) ::operator delete(block);
}

TEST(AllocationTest, OverAlignedBlocksKeepTheirAlignment) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  for (int i = 0; i < 20; ++i) {
    auto wide = std::make_unique<Wide>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
    // The size, 100, is no multiple of the alignment, 256, so the alignment cannot come from the
    // size alone. The matching delete has to name the same alignment.
    void* block = ::operator new (100, std::align_val_t{256});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 256, 0u);
    ::operator delete (block, std::align_val_t{256});
  }
}

TEST(AllocationTest, StringsAndVectorsLiveOnIt) {
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from a single digit to 302 bytes (i = 299: 299 letters and three digits), and
    // the growing vector moves its strings as it goes.
    texts.push_back(std::string(static_cast<std::size_t>(i % 300), 'a') +
                    std::to_string(i));
  }
  // The texts are checked only when all 5000 are in place, so that a block handed out twice shows
  // as an earlier text overwritten by a later one.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(texts[static_cast<std::size_t>(i)],
              std::string(static_cast<std::size_t>(i % 300), 'a') +
                  std::to_string(i));
  }
}

}  // namespace
