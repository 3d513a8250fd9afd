#include "convert/conversion_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "services/run.h"
#include "services/text_store.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker::convert {
namespace {

using testing::failure_of;

TEST(RowTableTest, IndexOutsideTheTableIsFailure9) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  auto rows = std::make_unique<RowTable>(run.texts());
  struct Case {
    int index;
    std::optional<Failure> failure;
  };
  for (const Case& c :
       {Case{0, std::nullopt}, Case{2000, std::nullopt},
        Case{-1, Failure::bad_index}, Case{2001, Failure::bad_index},
        Case{-32768, Failure::bad_index}, Case{32767, Failure::bad_index}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(failure_of([&] { (*rows)[c.index] = Text(run.texts(), "r"); }),
              c.failure);
    EXPECT_EQ(failure_of([&] { (void)(*rows)[c.index].length(); }), c.failure);
  }
  EXPECT_EQ((*rows)[2000].bytes(), "r");
}

TEST(RowTableTest, RowsStayWhereTheyAreAndSlotsNotMadeReadEmpty) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  auto rows = std::make_unique<RowTable>(run.texts());
  const RowTable& read_only = *rows;
  EXPECT_EQ(read_only.bytes(1500), "");
  Text& first = (*rows)[0];
  first = Text(run.texts(), "first row");
  // The row building holds a row while the table grows behind it.
  for (int index = 2000; index >= 1; index -= 7)
    (*rows)[index] = Text(run.texts(), "x");
  EXPECT_EQ(&(*rows)[0], &first);
  EXPECT_EQ(first.bytes(), "first row");
  EXPECT_EQ(read_only.bytes(1993), "x");
  EXPECT_EQ(read_only.bytes(1992), "");
}

// Writes a row into the place the table gives for it.
void keep(RowTable& rows, int index, std::string_view row) {
  char* out = rows.place(index, row.size());
  std::copy(row.begin(), row.end(), out);
}

TEST(RowTableTest, RowsKeptWholeHoldTheirRoomAsTextsWould) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  const int before = run.texts().used();
  {
    auto rows = std::make_unique<RowTable>(run.texts());
    int room = 0;
    // As many rows as the store holds with rules.
    for (int index = 0; index < 1500; ++index) {
      const std::string row = " r" + std::to_string(index) + " & x \\";
      keep(*rows, index, row);
      room += TextStore::room_for_text(row.size());
    }
    EXPECT_EQ(run.texts().used() - before, room);
    for (int index = 0; index < 1500; ++index) {
      ASSERT_EQ(rows->bytes(index), " r" + std::to_string(index) + " & x \\");
    }
    // A row built by operations in the next slot sits beside them.
    (*rows)[1500] = Text(run.texts(), " last \\");
    EXPECT_EQ(rows->bytes(1500), " last \\");
    EXPECT_EQ(rows->bytes(1501), "");
    EXPECT_EQ(failure_of([&] { (void)rows->place(2001, 3); }),
              Failure::bad_index);
    EXPECT_EQ(failure_of([&] { (void)rows->bytes(-1); }), Failure::bad_index);
  }
  // The table gives every row's room back when it goes.
  EXPECT_EQ(run.texts().used(), before);
}

// Slots are made some at a time as rows reach them: a slot made on the way
// to one far ahead, or beside it, holds nothing until a row is kept there.
TEST(RowTableTest, SlotsMadeAheadOfTheirRowsHoldNothing) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  auto rows = std::make_unique<RowTable>(run.texts());
  keep(*rows, 130, "far");
  for (const int index : {0, 63, 64, 129, 131, 193, 194, 2000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(rows->bytes(index), "");
  }
  EXPECT_EQ(rows->bytes(130), "far");
  keep(*rows, 2000, "last");
  keep(*rows, 0, "first");
  EXPECT_EQ(rows->bytes(2000), "last");
  EXPECT_EQ(rows->bytes(0), "first");
  EXPECT_EQ(rows->bytes(1999), "");
  EXPECT_EQ(rows->bytes(130), "far");
}

TEST(RowTableTest, ARowWithoutRoomIsFailure14AndNothingIsKept) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  auto rows = std::make_unique<RowTable>(run.texts());
  const int room = TextStore::room_for_text(20);
  // First with a byte too little, then with just enough.
  for (const int spare : {-1, 0}) {
    SCOPED_TRACE(spare);
    const int before = run.texts().used();
    StoreRoom rest(run.texts(), run.texts().free_room() - room - spare,
                   Failure::no_room);
    const std::optional<Failure> failure =
        failure_of([&] { keep(*rows, 0, std::string(20, 'r')); });
    EXPECT_EQ(failure,
              spare < 0 ? std::optional(Failure::no_room) : std::nullopt);
    EXPECT_EQ(rows->bytes(0), spare < 0 ? "" : std::string(20, 'r'));
    EXPECT_EQ(run.texts().used() - before,
              rest.room() + (spare < 0 ? 0 : room));
  }
}

// Rows kept one after another lie with their line ends as the document
// has them; a row built by operations between them parts the runs.
TEST(RowTableTest, RowsKeptOneAfterAnotherLieAsLines) {
  for (const std::string_view line_end : {"\r\n", "\n"}) {
    SCOPED_TRACE(line_end.size());
    testing::FakePlatform os;
    kolmaker::Run run{os};
    const int before = run.texts().used();
    {
      auto rows = std::make_unique<RowTable>(run.texts());
      rows->end_rows_with(line_end);
      EXPECT_EQ(rows->line_end(), line_end);
      const std::string a = " a \\", b = " bb \\", c = " ccc \\",
                        d = " by operations \\", e = " e \\";
      keep(*rows, 0, a);
      keep(*rows, 1, b);
      // Written where the next row lies before it is placed.
      const std::span<char> next = rows->next_place();
      ASSERT_GE(next.size(), c.size());
      std::copy(c.begin(), c.end(), next.data());
      EXPECT_EQ(rows->place(2, c.size()), next.data());
      (*rows)[3] = Text(run.texts(), d);
      keep(*rows, 4, e);
      const std::string end(line_end);
      EXPECT_EQ(rows->kept_run_end(0, 5), 3);
      EXPECT_EQ(rows->kept_lines(0, 3), a + end + b + end + c + end);
      EXPECT_EQ(rows->kept_run_end(1, 2), 2);
      EXPECT_EQ(rows->kept_lines(1, 2), b + end);
      EXPECT_EQ(rows->kept_run_end(3, 5), 3);
      EXPECT_EQ(rows->kept_run_end(4, 5), 5);
      EXPECT_EQ(rows->kept_run_end(5, 9), 5);
      // The bytes of a row leave its line end out, and it holds no room.
      EXPECT_EQ(rows->bytes(2), c);
      int room = 0;
      for (const std::string& row : {a, b, c, d, e}) {
        room += TextStore::room_for_text(row.size());
      }
      EXPECT_EQ(run.texts().used() - before, room);
    }
    EXPECT_EQ(run.texts().used(), before);
  }
}

}  // namespace
}  // namespace kolmaker::convert
