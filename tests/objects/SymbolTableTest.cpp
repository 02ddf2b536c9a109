// The lookup from a symbol's element type to its Codes item: installed
// table, entries without an item and element types outside the table.
#include <gtest/gtest.h>

#include "tests/support/FakeSymbolTable.h"

namespace {

TEST(SymbolTableLookup, ElementTypesMapThroughTheInstalledTable) {
  EXPECT_EQ(-1, GetSymbolItemIndex(53));  // no table installed
  {
    FakeSymbolTable table;
    const int upArrow = table.Enter(8, 3);
    const int digitNine = table.Enter(45, -14);
    EXPECT_EQ(53, upArrow);
    EXPECT_EQ(36, digitNine);
    struct Case {
      int elementType;
      int item;
    } cases[] = {{upArrow, 8}, {digitNine, 45}, {54, -1},   {35, -1}, {25, -1},
                 {291, -1},    {292, -1},       {0x7FFFFFFF, -1}, {-0x7FFFFFFF, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.item, GetSymbolItemIndex(c.elementType)) << c.elementType;
  }
  EXPECT_EQ(nullptr, GetSymbolTable());
}

}  // namespace
