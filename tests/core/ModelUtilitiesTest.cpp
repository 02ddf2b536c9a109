// The shared list and text utilities.
#include <gtest/gtest.h>

#include "core/ModelUtilities.h"

namespace {

TEST(ModelUtilities, PointerArraysSplitReverseAndSwap) {
  int items[5] = {};
  CPtrArray a;
  for (int& item : items) a.Add(&item);
  EXPECT_EQ(FindPtr(a, &items[3]), 3);
  EXPECT_EQ(FindPtr(a, nullptr), -1);

  CPtrArray first;
  CPtrArray second;
  // With an odd count the first half gets the extra item: five split into three and two, so the
  // second starts at items[3].
  SplitPtrArray(a, first, second);
  ASSERT_EQ(first.GetSize(), 3);
  ASSERT_EQ(second.GetSize(), 2);
  EXPECT_EQ(second[0], &items[3]);

  CObArray reversed;
  ReversePtrArray(a, &reversed);
  ASSERT_EQ(reversed.GetSize(), 5);
  EXPECT_EQ(static_cast<void*>(reversed[0]), &items[4]);
  EXPECT_EQ(a[0], &items[0]);  // the source stays with a target
  // Without a target the array is reversed in place; the middle one of the five stays where it
  // was.
  ReversePtrArray(a, nullptr);
  EXPECT_EQ(a[0], &items[4]);
  EXPECT_EQ(a[2], &items[2]);
  EXPECT_EQ(a[4], &items[0]);

  CDWordArray words;
  words.Add(1);
  words.Add(2);
  // The last argument decides about equal indexes: true refuses them, false accepts them. An index
  // out of range fails either way.
  EXPECT_TRUE(SwapPtrs(words, 0, 1, true));
  EXPECT_EQ(words[0], 2u);
  EXPECT_FALSE(SwapPtrs(words, 1, 1, true));
  EXPECT_TRUE(SwapPtrs(words, 1, 1, false));
  EXPECT_FALSE(SwapPtrs(words, 0, 2, true));
  EXPECT_FALSE(SwapPtrs(words, 0, 2, false));
  EXPECT_FALSE(SwapPtrs(words, -1, 0, false));
}

TEST(ModelUtilities, PairLookupGivesTheFirstValueOrMinusOne) {
  int a = 0;
  int b = 0;
  PairArray pairs;
  // The same key twice with different values shows that the search stops at the first match.
  pairs.Add({&a, 7});
  pairs.Add({&a, 8});
  EXPECT_EQ(FindValueByKey(&a, pairs), 7);
  EXPECT_EQ(FindValueByKey(&b, pairs), -1);
}

// The result tells whether the text changed, so a second removal of the same character gives
// false.
TEST(ModelUtilities, RemovingAndEscapingCharacters) {
  CString s("a;b;;c");
  EXPECT_TRUE(RemoveChar(s, ';'));
  EXPECT_STREQ(s, "abc");
  EXPECT_FALSE(RemoveChar(s, ';'));
  EXPECT_STREQ(s, "abc");

  CString quoted("say \"hi\"");
  EXPECT_TRUE(InsertBeforeChar(quoted, '"', '\\'));
  EXPECT_STREQ(quoted, "say \\\"hi\\\"");
  CString plain("none");
  EXPECT_FALSE(InsertBeforeChar(plain, '"', '\\'));
  EXPECT_STREQ(plain, "none");
}

TEST(ModelUtilities, ActionCommandIdsAndVersion) {
  // Actions 1 to 10 map to 33048 plus the number, so 10 gives 33058; numbers outside that range
  // give 0.
  const int cases[][2] = {{1, 33049}, {10, 33058}, {0, 0}, {11, 0}, {-3, 0}};
  for (const auto& c : cases) EXPECT_EQ(ActionCommandId(c[0]), c[1]) << c[0];
  EXPECT_EQ(GetVersionMajor(), 1);
  EXPECT_EQ(GetVersionMinor(), 5);
}

}  // namespace
