// Gluing a line's ends again when it is bound: which candidate each end
// takes, the placed objects before the page's, ends glued as a whole,
// snapping, registered connections and lines attached to a topic.
#include <gtest/gtest.h>

#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// A 100 x 40 box at (left, top) with one connection point at local (cx, cy).
TestBox* AddBox(TestGroup& group, int id, double left, double top, double cx, double cy) {
  auto* box = group.Add<TestBox>(id);
  PlaceBox(*box, left, top, 100, 40);
  auto* row = new CConnectionPointRow;
  row->X.SetDouble(cx);
  row->Y.SetDouble(cy);
  box->AddConnectionPoint(row);
  return box;
}

TestLine* AddLine(TestGroup& group, int id, CDoublePoint begin, CDoublePoint end) {
  auto* line = group.Add<TestLine>(id);
  line->LineEnds().BeginX.SetDouble(begin.x);
  line->LineEnds().BeginY.SetDouble(begin.y);
  line->LineEnds().EndX.SetDouble(end.x);
  line->LineEnds().EndY.SetDouble(end.y);
  return line;
}

bool IsConnected(KindsPage& page, CMapObject* line, CMapObject* target) {
  CMapObjectArray connectors;
  page.context.GetConnectorsOf(target, connectors);
  for (int i = 0; i < connectors.GetSize(); ++i)
    if (connectors[i] == line) return true;
  return false;
}

class MapObjectLineBinding : public ::testing::Test {
 protected:
  void TearDown() override { CPageContext::SetCurrent(nullptr); }
  TopicPage page;
};

TEST_F(MapObjectLineBinding, AnEndOnASiblingsConnectionPointIsGluedAndSnapped) {
  TestBox* box = AddBox(page.root, 1, 200, 100, 30, 10);
  TestLine* line = AddLine(page.root, 2, {230.00005, 110.00005}, {-500, -500});
  line->m_ConnectTypeEnd = 1;  // nothing under it: it ends unglued

  line->BindToPage(&page.context, nullptr);
  EXPECT_EQ(box, line->m_pGluedBegin);
  EXPECT_EQ(0, line->m_ConnectTypeBegin);
  EXPECT_EQ(&box->GetConnectionPoint(0)->X, line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_EQ(&box->GetConnectionPoint(0)->Y, line->PeekLineEnds().ConnectBeginY.GetLinkedCell());
  EXPECT_DOUBLE_EQ(230, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(110, line->PeekLineEnds().BeginY.GetValue());
  EXPECT_TRUE(IsConnected(page, line, box));

  EXPECT_EQ(nullptr, line->m_pGluedEnd);
  EXPECT_EQ(0, line->m_ConnectTypeEnd);
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectEnd.GetLinkedCell());
  EXPECT_DOUBLE_EQ(-500, line->PeekLineEnds().EndX.GetValue());
}

// Two boxes whose connection points meet: the begin takes the first in
// list order, the end the last; in the deep pass over the placed list,
// which never stops at a hit, it is the other way round.
TEST_F(MapObjectLineBinding, TheBeginTakesTheFirstCandidateAndTheEndTheLast) {
  TestBox* first = AddBox(page.root, 1, 0, 0, 50, 20);
  TestBox* second = AddBox(page.root, 2, 40, 10, 10, 10);
  TestLine* line = AddLine(page.root, 3, {50, 20}, {50, 20});
  line->BindToPage(&page.context, nullptr);
  EXPECT_EQ(first, line->m_pGluedBegin);
  EXPECT_EQ(second, line->m_pGluedEnd);

  // The line is not in the placed list, so its siblings (here only the
  // line) are searched first and the deep pass walks the placed list.
  TestGroup* inner = page.root.Add<TestGroup>(10);
  TestLine* lone = AddLine(*inner, 11, {50, 20}, {50, 20});
  CMapObjectArray placed;
  placed.Add(first);
  placed.Add(second);
  lone->BindToPage(&page.context, &placed);
  EXPECT_EQ(second, lone->m_pGluedBegin);
  EXPECT_EQ(first, lone->m_pGluedEnd);
  EXPECT_EQ(&second->GetConnectionPoint(0)->X, lone->PeekLineEnds().ConnectBegin.GetLinkedCell());
}

TEST_F(MapObjectLineBinding, ThePlacedObjectsWinOverObjectsAlreadyOnThePage) {
  TestBox* earlier = AddBox(page.root, 1, 0, 0, 50, 20);
  TestBox* pasted = AddBox(page.root, 2, 0, 0, 50, 20);
  TestBox* pastedEnd = AddBox(page.root, 3, 300, 0, 0, 0);
  TestLine* line = AddLine(page.root, 4, {50, 20}, {300, 0});
  CMapObjectArray placed;
  placed.Add(line);
  placed.Add(pasted);
  placed.Add(pastedEnd);
  line->BindToPage(&page.context, &placed);
  EXPECT_EQ(pasted, line->m_pGluedBegin);
  EXPECT_EQ(pastedEnd, line->m_pGluedEnd);
  EXPECT_FALSE(IsConnected(page, line, earlier));
}

TEST_F(MapObjectLineBinding, AnEndGluedAsAWholeKeepsItsTargetOrTakesTheOneUnderIt) {
  TestBox* kept = AddBox(page.root, 1, 500, 500, 0, 0);
  TestBox* box = AddBox(page.root, 2, 100, 100, 0, 0);
  // Both ends on box's left side middle (100, 120).
  TestLine* line = AddLine(page.root, 3, {100, 120}, {100, 120});
  line->m_ConnectTypeBegin = 1;
  line->m_pGluedBegin = kept;
  line->m_ConnectTypeEnd = 1;

  line->BindToPage(&page.context, nullptr);
  EXPECT_EQ(kept, line->m_pGluedBegin);
  EXPECT_EQ(box, line->m_pGluedEnd);
  EXPECT_EQ(1, line->m_ConnectTypeEnd);
  // Both ends are then fitted onto the sides the two boxes face each
  // other with: kept's left side, box's right side.
  EXPECT_DOUBLE_EQ(500, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(520, line->PeekLineEnds().BeginY.GetValue());
  EXPECT_DOUBLE_EQ(200, line->PeekLineEnds().EndX.GetValue());
  EXPECT_DOUBLE_EQ(120, line->PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectEnd.GetLinkedCell());
  EXPECT_TRUE(IsConnected(page, line, kept));
  EXPECT_TRUE(IsConnected(page, line, box));
}

TEST_F(MapObjectLineBinding, AGuardedEndCellKeepsItsValueWhileTheOtherSnaps) {
  TestBox* box = AddBox(page.root, 1, 0, 0, 50, 20);
  TestLine* line = AddLine(page.root, 2, {50.00005, 20.00005}, {-500, -500});
  line->LineEnds().BeginX.SetFormula("=50.00005");
  line->BindToPage(&page.context, nullptr);
  ASSERT_EQ(box, line->m_pGluedBegin);
  EXPECT_DOUBLE_EQ(50.00005, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(20, line->PeekLineEnds().BeginY.GetValue());
}

TEST_F(MapObjectLineBinding, AttachedLinesFollowTheirFreeEndsFormulas) {
  TestBox* twelve = AddBox(page.root, 12, 0, 0, 50, 20);
  TestBox* thirteen = AddBox(page.root, 13, 300, 0, 50, 20);
  struct Case {
    const char* what;
    CDoublePoint begin;
    const char* beginX;
    const char* beginY;
    const char* endX;
    CMapObject* attachedTo;
  } cases[] = {
      {"glued at both ends", {50, 20}, nullptr, nullptr, nullptr, nullptr},
      {"free begin", {-50, -50}, "=ObjID12.OriginX-50", "=ObjID12.OriginY-50", "=ObjID13.OriginX", twelve},
      {"free begin naming two", {-50, -50}, "=ObjID12.OriginX-50", "=ObjID13.OriginY-50", nullptr, nullptr},
  };
  int id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestLine* line = AddLine(page.root, ++id, c.begin, {350, 20});
    if (c.beginX != nullptr) line->LineEnds().BeginX.SetFormula(c.beginX);
    if (c.beginY != nullptr) line->LineEnds().BeginY.SetFormula(c.beginY);
    if (c.endX != nullptr) line->LineEnds().EndX.SetFormula(c.endX);
    line->SetElementType(24);
    line->BindToPage(&page.context, nullptr);
    EXPECT_EQ(thirteen, line->m_pGluedEnd);
    EXPECT_EQ(c.attachedTo != nullptr ? 24 : 0, line->GetElementType());
    EXPECT_EQ(c.attachedTo, line->m_pAttachedTo);
  }
}

// Found by the deep pass among the placed objects, a box in another frame
// than the line's: the end lands on the box (on the side facing the begin,
// once fitted) in the line's own frame.
TEST_F(MapObjectLineBinding, AnEndFoundDeepSitsOnItsTargetInTheLinesOwnFrame) {
  TestBox* box = AddBox(page.root, 1, 100, 100, 0, 0);
  auto* inner = page.root.Add<TestGroup>(2);
  inner->m_Cells.OriginX.SetDouble(1000);
  inner->SetWorldTransform(nullptr);
  TestLine* line = AddLine(*inner, 3, {-2000, -2000}, {-900, 120});
  line->m_ConnectTypeEnd = 1;
  CMapObjectArray placed;
  placed.Add(box);
  line->BindToPage(&page.context, &placed);
  ASSERT_EQ(box, line->m_pGluedEnd);
  EXPECT_DOUBLE_EQ(100 - 1000, line->PeekLineEnds().EndX.GetValue());
  EXPECT_DOUBLE_EQ(120, line->PeekLineEnds().EndY.GetValue());
}

// A kind whose deep search answers an index it has no row for.
class LineBindingStrayIndexBox : public TestBox {
 public:
  int FindConnectionPointAtDeep(const CDoublePoint&, CMapObject*& target, int dimension) override {
    if (dimension != 1 || target == this) return -1;
    target = this;
    return 5;
  }
};

TEST_F(MapObjectLineBinding, AnIndexOutsideTheTargetsRowsTakesNoCells) {
  auto* stray = page.root.Add<LineBindingStrayIndexBox>(1);
  PlaceBox(*stray, 0, 0, 100, 40);
  TestLine* line = AddLine(page.root, 2, {-300, -300}, {-400, -400});
  CMapObjectArray placed;
  placed.Add(stray);
  line->BindToPage(&page.context, &placed);
  EXPECT_EQ(stray, line->m_pGluedBegin);
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectBeginY.GetLinkedCell());
  EXPECT_DOUBLE_EQ(-300, line->PeekLineEnds().BeginX.GetValue());
}

}  // namespace
