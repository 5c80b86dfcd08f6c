// The book's lookup and removal rules.
#include "screen_fixture.h"

namespace {

using BookTest = ScreenTest;

TEST_F(BookTest, IsExistFindsTheFirstExactMatch) {
  Add("ann");
  Add("bob");
  Add("ann", 2);
  EXPECT_EQ(isExist(book.get(), "ann"), 0);
  EXPECT_EQ(isExist(book.get(), "bob"), 1);
  EXPECT_EQ(isExist(book.get(), "Ann"), -1);
  EXPECT_EQ(isExist(book.get(), "an"), -1);
  EXPECT_EQ(isExist(book.get(), "ann "), -1);
  EXPECT_EQ(isExist(book.get(), ""), -1);
}

TEST_F(BookTest, IsExistIgnoresHiddenSlots) {
  Add("ann");
  Add("bob");
  // Lowering Size leaves bob's slot filled, so the -1 shows that the search stops at Size rather
  // than at the first empty slot.
  book->Size = 1;
  EXPECT_EQ(isExist(book.get(), "bob"), -1);
}

TEST_F(BookTest, RemoveKeepsOrderAndLeavesAStaleCopy) {
  Add("ann");
  Add("bob", 2, 30, "220", "street");
  Add("cid");
  RemoveAt(book.get(), 0);
  EXPECT_EQ(Names(), "bob;cid;");
  EXPECT_EQ(book->PresonArray[0].Phone, "220");
  EXPECT_EQ(book->PresonArray[0].Sex, 2);
  // Size is now 2, so slot 2 lies past the end; it still holds cid because the last contact was
  // copied down, not cleared.
  EXPECT_EQ(book->PresonArray[2].Name, "cid");
}

TEST_F(BookTest, RemoveTheOnlyAndFromAFullBook) {
  Add("solo");
  RemoveAt(book.get(), 0);
  EXPECT_EQ(book->Size, 0);
  for (int i = 0; i < MAX; ++i)
    Add("p" + std::to_string(i));
  RemoveAt(book.get(), MAX - 1);
  EXPECT_EQ(book->Size, MAX - 1);
  // The book holds p0 to p998 here. Removing slot 500 moves p501 into it and shifts the last
  // contact, p998, from slot 998 to 997, which is MAX - 3.
  RemoveAt(book.get(), 500);
  EXPECT_EQ(book->Size, MAX - 2);
  EXPECT_EQ(book->PresonArray[500].Name, "p501");
  EXPECT_EQ(book->PresonArray[MAX - 3].Name, "p998");
}

}  // namespace
