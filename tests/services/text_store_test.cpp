#include "services/text_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/channels.h"
#include "services/run.h"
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
    return std::make_unique<StoreRoom>(
        run.texts(), run.texts().free_room() - room, Failure::no_room);
  }

  testing::FakePlatform os;
  kolmaker::Run run{os};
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
    const int before = run.texts().used();
    const Text t(run.texts(), std::string(c.length, 'x'));
    EXPECT_EQ(run.texts().used() - before, c.room);
  }
  EXPECT_EQ(run.texts().used(), 0);
}

TEST_F(TextStoreTest, CopiesTakeRoomAndMovesDoNot) {
  Text a(run.texts(), std::string(10, 'a'));
  EXPECT_EQ(run.texts().used(), 12);
  Text copy = a;
  EXPECT_EQ(run.texts().used(), 24);
  Text moved = std::move(copy);
  EXPECT_EQ(run.texts().used(), 24);
  moved = Text(run.texts(), "xy");
  EXPECT_EQ(run.texts().used(), 16);
  a.release();
  EXPECT_EQ(run.texts().used(), 4);
}

// Two runs in one process hold their room apart: each text takes and gives
// back its room in the store it was made in, and the room goes with the
// bytes wherever a text is moved or copied to.
TEST(TextStoresTest, EachTextHoldsItsRoomInItsOwnStore) {
  struct Case {
    const char* name;
    // Checks the room held while the texts live.
    std::function<void(TextStore& first, TextStore& second)> act;
  };
  const std::vector<Case> cases = {
      {"a text made in the first",
       [](TextStore& first, TextStore&) {
         const Text kept(first, "abcd");
         EXPECT_EQ(first.used(), 6);
       }},
      {"a result made in the second from a text of the first",
       [](TextStore& first, TextStore& second) {
         const Text source(first, "abcd");
         const Text left = left_of(second, source, 2);
         EXPECT_EQ(first.used(), 6);
         EXPECT_EQ(second.used(), 4);
       }},
      {"a text of the first moved into a variable of the second",
       [](TextStore& first, TextStore& second) {
         Text variable(second, "xy");
         variable = Text(first, "abcd");
         EXPECT_EQ(second.used(), 0);
         EXPECT_EQ(first.used(), 6);
         // Worked on in place, it stays in the store its bytes are in.
         append_texts(variable, {"ef"});
         EXPECT_EQ(first.used(), 8);
         EXPECT_EQ(second.used(), 0);
       }},
      {"a copy of a text of the second",
       [](TextStore&, TextStore& second) {
         const Text original(second, "abc");
         const Text copy = original;
         EXPECT_EQ(second.used(), 12);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStore first;
    TextStore second;
    c.act(first, second);
    // Every text gone, each store has all its room back.
    EXPECT_EQ(first.used(), 0);
    EXPECT_EQ(second.used(), 0);
  }
}

TEST_F(TextStoreTest, ATextThatFillsTheStoreExactlyFits) {
  EXPECT_EQ(run.texts().free_room(), 49994);
  auto filler = leave_free(32767 + 3);
  Text full(run.texts(), std::string(32767, 'x'));
  EXPECT_EQ(run.texts().free_room(), 0);
  EXPECT_EQ(failure_of([&] { Text one(run.texts(), "a"); }), Failure::no_room);
  full.release();
  EXPECT_EQ(failure_of([&] { Text one(run.texts(), "a"); }), std::nullopt);
}

TEST_F(TextStoreTest, ALiteralOperandTakesNoRoom) {
  const Text row(run.texts(), "ab");
  const int before = run.texts().used();
  EXPECT_EQ(find_text(row, "/NOLINE"), 0);
  EXPECT_EQ(run.texts().used(), before);
}

TEST_F(TextStoreTest, AFailedAssignmentKeepsTheOldValue) {
  Text target(run.texts(), "old");
  Text big(run.texts(), std::string(20000, 'b'));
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
    Text row(run.texts(), std::string(30, 'r'));
    const Text cell(run.texts(), "c");
    auto filler = leave_free(c.free_beyond_row);
    EXPECT_EQ(
        failure_of([&] {
          row = join_text(
              run.texts(),
              join_text(run.texts(), join_text(run.texts(), row, " "), cell),
              " &");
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
    EXPECT_EQ(failure_of([&] {
                join_text(run.texts(), Text(run.texts(), "0123456789"), "ab");
              }),
              c.failure);
    EXPECT_EQ(run.texts().free_room(), c.free);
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
    Text line(run.texts(), "  x  ");
    auto filler = leave_free(c.free);
    EXPECT_EQ(failure_of([&] {
                line = trim_blanks_left(
                    run.texts(),
                    trim_blanks_right(run.texts(), mid_of(run.texts(), line, 3),
                                      shift_jis()),
                    shift_jis());
              }),
              c.failure);
    EXPECT_EQ(line.bytes(), !c.failure ? "x" : "  x  ");
  }
}

TEST_F(TextStoreTest, OpenChannelsTakeRoomAndGiveItBack) {
  open_output(run, 1, "SCRN:");
  const int with_one = run.texts().used();
  EXPECT_GT(with_one, 0);
  open_output(run, 2, "CONS:");
  EXPECT_GT(run.texts().used(), with_one);
  close_all_channels(run);
  EXPECT_EQ(run.texts().used(), 0);
}

TEST_F(TextStoreTest, NoRoomForAChannelRecordIsFailure7) {
  auto filler = leave_free(0);
  EXPECT_EQ(failure_of([&] { open_output(run, 1, "SCRN:"); }),
            Failure::no_memory);
  EXPECT_EQ(run.channels().find(1), nullptr);
}

}  // namespace
}  // namespace kolmaker
