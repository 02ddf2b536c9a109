// The text block's data model: what each constructor leaves, the pending
// bits a changed cell sets and the order they are carried out in, and the
// proportional bindings of its origin and size.
#include <gtest/gtest.h>

#include "tests/support/TextBlockKinds.h"

namespace {

using namespace textblock_kinds;

TEST(TextBlockModel, DefaultConstructorHoldsOneRunOfEachKind) {
  CTextBlock block;
  ASSERT_EQ(1, block.GetCharRunCount());
  ASSERT_EQ(1, block.GetParaRunCount());
  const CCharRun* run = block.GetCharRun(0);
  EXPECT_EQ(0, run->m_EndPosition);
  EXPECT_EQ(0, run->Font.GetValue());
  EXPECT_EQ(10, run->Size.GetValue());
  EXPECT_EQ(0, run->Style.GetValue());
  EXPECT_EQ(0, run->Color.GetValue());
  const CParaRun* para = block.GetParagraphRun(0);
  EXPECT_EQ(0, para->m_EndPosition);
  EXPECT_EQ(0.0, para->LeftInd.GetValue() + para->RightInd.GetValue() + para->FirstInd.GetValue());
  EXPECT_EQ(0, para->HAlign.GetValue());
  ASSERT_EQ(8, block.m_Handles.GetSize());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(0.0, block.m_Handles.GetAt(i).X);
    EXPECT_EQ(1, block.m_Handles.GetAt(i).InUse);
  }
  EXPECT_EQ(1, block.m_ScreenLayout);
  EXPECT_EQ(0u, block.m_Pending);
  EXPECT_EQ(nullptr, block.GetOwnerShape());
}

}  // namespace
