#include "convert/conversion_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker::convert {
namespace {

using testing::failure_of;

TEST(RowTableTest, IndexOutsideTheTableIsFailure9) {
  testing::FakePlatform os;
  auto rows = std::make_unique<RowTable>();
  struct Case {
    int index;
    int failure;
  };
  for (const Case& c : {Case{0, 0}, Case{2000, 0}, Case{-1, 9}, Case{2001, 9},
                        Case{-32768, 9}, Case{32767, 9}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(failure_of([&] { (*rows)[c.index] = Text("r"); }), c.failure);
    EXPECT_EQ(failure_of([&] { (void)(*rows)[c.index].length(); }), c.failure);
  }
  EXPECT_EQ((*rows)[2000].bytes(), "r");
}

TEST(RowTableTest, RowsStayWhereTheyAreAndSlotsNotMadeReadEmpty) {
  testing::FakePlatform os;
  auto rows = std::make_unique<RowTable>();
  const RowTable& read_only = *rows;
  EXPECT_EQ(read_only[1500].bytes(), "");
  Text& first = (*rows)[0];
  first = Text("first row");
  // The row building holds a row while the table grows behind it.
  for (int index = 2000; index >= 1; index -= 7) (*rows)[index] = Text("x");
  EXPECT_EQ(&(*rows)[0], &first);
  EXPECT_EQ(first.bytes(), "first row");
  EXPECT_EQ(read_only[1993].bytes(), "x");
  EXPECT_EQ(read_only[1992].bytes(), "");
}

}  // namespace
}  // namespace kolmaker::convert
