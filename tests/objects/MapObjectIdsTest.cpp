// Object ids on a page: new ids with the copy table, giving ids back and
// taking them back, and detaching an object as a library template.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

using Pairs = std::vector<std::pair<int, int>>;

TEST(MapObjectIdAssignment, CopiesAreNumberedInOrderAndListedInTheCopyTable) {
  KindsPage page;
  // New ids continue from the highest one used, so the first copy gets 21.
  page.page.highestId = 20;
  auto* first = page.root.Add<TestBox>(7);
  auto* second = page.root.Add<TestBox>(9);
  auto* group = page.root.Add<TestGroup>(4);
  group->Add<TestBox>(5);
  // The table has to be open before the ids change, since each assignment records the old id next
  // to the new one.
  page.context.BeginCopyTable();
  first->AssignObjectId();
  second->AssignObjectId();
  group->AssignObjectId();
  EXPECT_EQ(21, first->GetObjectId());
  EXPECT_EQ(22, second->GetObjectId());
  ASSERT_NE(nullptr, page.context.GetCopyTableForWriting());
  // One call on the group numbers the group first (4 to 23) and then its member (5 to 24).
  EXPECT_EQ((Pairs{{7, 21}, {9, 22}, {4, 23}, {5, 24}}), page.context.GetCopyTableForWriting()->Pairs());
  page.context.EndCopyTable();

  first->AssignObjectId();
  EXPECT_EQ(25, first->GetObjectId()) << "no table: a plain new id";
  page.context.page = nullptr;
  first->AssignObjectId();
  EXPECT_EQ(0, first->GetObjectId()) << "no current page";
}

TEST(MapObjectIdAssignment, ReleasedIdsWaitInTheFreeListUntilReclaimed) {
  KindsPage page;
  auto* a = page.root.Add<TestBox>(6);
  auto* b = page.root.Add<TestBox>(8);
  EXPECT_EQ(0, a->ReleaseObjectId());
  // The results 0 and 1 match the positions of the two ids in the free list {6, 8}.
  EXPECT_EQ(1, b->ReleaseObjectId());
  EXPECT_EQ(6, a->GetObjectId()) << "the releasing object keeps its number";
  EXPECT_EQ((std::vector<int>{6, 8}), page.page.GetFreeIds());
  TestBox absent;
  // The object can reach the page, so the list stays unchanged only because 12 is not in it.
  absent.SetPageContext(&page.context);
  absent.SetObjectId(12);
  absent.ReclaimObjectId();
  EXPECT_EQ((std::vector<int>{6, 8}), page.page.GetFreeIds());
  a->ReclaimObjectId();
  EXPECT_EQ((std::vector<int>{8}), page.page.GetFreeIds());
  TestBox loose;
  EXPECT_EQ(-1, loose.ReleaseObjectId()) << "no page to give it to";
}

TEST(MapObjectTemplates, DetachedLineIsCentredOnTheOriginAndTiedToNothing) {
  KindsPage page;
  auto* group = page.root.Add<TestGroup>(3);
  // Set before the line is added, because Adopt passes the group's current frame on to the new
  // member; the reset of the world transform is then visible.
  group->m_Cells.OriginX.SetDouble(50);
  auto* target = page.root.Add<TestBox>(2);
  auto* point = new CConnectionPointRow;
  target->AddConnectionPoint(point);
  auto* line = group->Add<TestLine>(4);
  line->LineEnds().BeginX.SetDouble(10);
  line->LineEnds().BeginY.SetDouble(20);
  line->LineEnds().EndX.SetDouble(30);
  line->LineEnds().EndY.SetDouble(60);
  // This bit guards the cell against the shift below.
  line->LineEnds().BeginX.SetStateBits(CellUserFormula);
  line->m_pGluedEnd = target;
  line->LineEnds().ConnectEnd.SetLinkedCell(&point->X);
  line->m_Cells.OriginX.SetDouble(7);
  line->SetDragPart(3);
  // The line's centre is ((10 + 30) / 2, (20 + 60) / 2) = (20, 40), and it is subtracted from each
  // end: EndX 30 becomes 10, BeginY 20 becomes -20 and EndY 60 becomes 20. BeginX would become -10
  // but is guarded and stays 10.
  line->DetachAsTemplate();
  EXPECT_EQ(10, line->PeekLineEnds().BeginX.GetValue()) << "guarded";
  EXPECT_EQ(10, line->PeekLineEnds().EndX.GetValue());
  EXPECT_EQ(-20, line->PeekLineEnds().BeginY.GetValue());
  EXPECT_EQ(20, line->PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(nullptr, line->m_pGluedEnd);
  // The glue is held twice, as an object pointer and as a cell link, and both must be gone.
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectEnd.GetLinkedCell());
  EXPECT_EQ(nullptr, line->GetOwningGroup());
  EXPECT_EQ(nullptr, line->GetPageContext());
  EXPECT_EQ(CPointTransform(), line->m_WorldTransform);
  EXPECT_EQ(-1, line->m_DragPart);
  EXPECT_EQ(0, line->m_Cells.OriginX.GetValue());
}

}  // namespace
