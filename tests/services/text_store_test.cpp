#include "services/text_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/channels.h"
#include "services/text.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

using testing::failure_of;

class TextStoreTest : public ::testing::Test {
 protected:
  // Leaves exactly `room` bytes free until the result is dropped.
  std::unique_ptr<StoreRoom> leave_free(int room) {
    return std::make_unique<StoreRoom>(text_store().free_room() - room,
                                       Failure::no_room);
  }

  testing::FakePlatform os;
};

TEST_F(TextStoreTest, RoomOfATextOfNBytes) {
  struct Case {
    std::size_t length;
    int room;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{2, 4}, Case{3, 6},
                        Case{30, 32}, Case{255, 258}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(TextStore::room_for_text(c.length), c.room);
    const int before = text_store().used();
    const Text t(std::string(c.length, 'x'));
    EXPECT_EQ(text_store().used() - before, c.room);
  }
  EXPECT_EQ(text_store().used(), 0);
}

TEST_F(TextStoreTest, CopiesTakeRoomAndMovesDoNot) {
  Text a(std::string(10, 'a'));
  EXPECT_EQ(text_store().used(), 12);
  Text copy = a;
  EXPECT_EQ(text_store().used(), 24);
  Text moved = std::move(copy);
  EXPECT_EQ(text_store().used(), 24);
  moved = Text("xy");
  EXPECT_EQ(text_store().used(), 16);
  a.release();
  EXPECT_EQ(text_store().used(), 4);
}

TEST_F(TextStoreTest, ATextThatFillsTheStoreExactlyFits) {
  EXPECT_EQ(text_store().free_room(), 49994);
  auto filler = leave_free(32767 + 3);
  Text full(std::string(32767, 'x'));
  EXPECT_EQ(text_store().free_room(), 0);
  EXPECT_EQ(failure_of([] { Text one("a"); }), Failure::no_room);
  full.release();
  EXPECT_EQ(failure_of([] { Text one("a"); }), std::nullopt);
}

TEST_F(TextStoreTest, ALiteralOperandTakesNoRoom) {
  const Text row("ab");
  const int before = text_store().used();
  EXPECT_EQ(find_text(row, "/NOLINE"), 0);
  EXPECT_EQ(text_store().used(), before);
}

TEST_F(TextStoreTest, AFailedAssignmentKeepsTheOldValue) {
  Text target("old");
  Text big(std::string(20000, 'b'));
  auto filler = leave_free(10000);
  EXPECT_EQ(failure_of([&] { target = big; }), Failure::no_room);
  EXPECT_EQ(target.bytes(), "old");
}

// Appending a blank, a cell and " &" to a row needs room for the old row and
// two growing copies of it at once: every intermediate result is released
// as soon as the join that consumes it has placed its own result.
TEST_F(TextStoreTest, AppendingToARowNeedsTheRowAndTwoGrowingCopies) {
  struct Case {
    const char* name;
    int free_beyond_row;
    std::optional<Failure> failure;
  };
  // Row of 30 bytes (32): copies of 31 (34), 32 (34) and 34 (36) bytes.
  // Placing the last copy holds 32 + 34 + 36 = 102 bytes of room.
  for (const Case& c :
       {Case{"exactly enough room", 102 - 32, std::nullopt},
        Case{"two bytes too few", 102 - 32 - 2, Failure::no_room}}) {
    SCOPED_TRACE(c.name);
    Text row(std::string(30, 'r'));
    const Text cell("c");
    auto filler = leave_free(c.free_beyond_row);
    EXPECT_EQ(failure_of([&] {
                row = join_text(join_text(join_text(row, " "), cell), " &");
              }),
              c.failure);
    EXPECT_EQ(row.length(), !c.failure ? 34 : 30);
  }
}

TEST_F(TextStoreTest, JoinPlacesItsResultBeforeReleasingItsOperands) {
  // An intermediate result of 10 bytes (12) joined with "ab" (a result of
  // 12 bytes, 14) needs room for both at once.
  struct Case {
    int free;
    std::optional<Failure> failure;
  };
  for (const Case& c :
       {Case{12 + 14, std::nullopt}, Case{12 + 12, Failure::no_room}}) {
    SCOPED_TRACE(c.free);
    auto filler = leave_free(c.free);
    EXPECT_EQ(failure_of([] { join_text(Text("0123456789"), "ab"); }),
              c.failure);
    EXPECT_EQ(text_store().free_room(), c.free);
  }
}

TEST_F(TextStoreTest, NestedTrimsHoldOneIntermediateAtATime) {
  // mid_of gives "x  " (6), the right trim "x" (4), then the left trim "x"
  // (4); the mid result is gone before the left trim places its own, so 10
  // bytes beyond the line are enough.
  struct Case {
    int free;
    std::optional<Failure> failure;
  };
  for (const Case& c : {Case{10, std::nullopt}, Case{8, Failure::no_room}}) {
    SCOPED_TRACE(c.free);
    Text line("  x  ");
    auto filler = leave_free(c.free);
    EXPECT_EQ(failure_of([&] {
                line = trim_blanks_left(
                    trim_blanks_right(mid_of(line, 3), shift_jis()),
                    shift_jis());
              }),
              c.failure);
    EXPECT_EQ(line.bytes(), !c.failure ? "x" : "  x  ");
  }
}

TEST_F(TextStoreTest, OpenChannelsTakeRoomAndGiveItBack) {
  open_output(1, "SCRN:");
  const int with_one = text_store().used();
  EXPECT_GT(with_one, 0);
  open_output(2, "CONS:");
  EXPECT_GT(text_store().used(), with_one);
  close_all_channels();
  EXPECT_EQ(text_store().used(), 0);
}

TEST_F(TextStoreTest, NoRoomForAChannelRecordIsFailure7) {
  auto filler = leave_free(0);
  EXPECT_EQ(failure_of([] { open_output(1, "SCRN:"); }), Failure::no_memory);
  EXPECT_EQ(channel_table().find(1), nullptr);
}

}  // namespace
}  // namespace kolmaker
