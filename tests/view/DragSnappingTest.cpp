// Snapping what a drag moves: the corners, ends, control points, middles
// and centres of moved objects, a moved text block and dropped objects, and
// the bounds of the moved selection.
#include <gtest/gtest.h>

#include <vector>

#include "objects/shape/CTextBlock.h"
#include "tests/view/PointSnappingSupport.h"

namespace {

using namespace snapping_support;

constexpr int kShiftKey = 4;

class DragSnapping : public SnapFixture {
 protected:
  // A box that the move carries: it takes no part in the search.
  CShapeObject* AddMovedBox(double left, double top, double w, double h) {
    CShapeObject* box = AddBox(m_root, left, top, w, h);
    box->SetDragPart(DRAG_MOVE);
    return box;
  }
  // Moves from (0, 0) to (500, 500) and answers the movement.
  CDoublePoint MoveBy500(const std::vector<CMapObject*>& objects, int count) {
    SetMovedObjects(objects, count);
    StartMove(CDoublePoint(0, 0), CDoublePoint(500, 500));
    return m_view->SnapMovedObjects();
  }
};

TEST_F(DragSnapping, TwelveMovedObjectsSnapByTheirPointsThirteenByTheDragRectangle) {
  // Eleven boxes that land 30 units off every line and centre, and one
  // whose left side lands 3 units right of a grid line.
  std::vector<CMapObject*> objects;
  for (int i = 1; i <= 11; ++i) objects.push_back(AddMovedBox(1000 * i + 30, 30, 200, 200));
  objects.push_back(AddMovedBox(3, 36, 200, 200));
  // The rectangle's left side lands 5 units right of a grid line.
  m_view->m_rcDragBounds = CDoubleRect(5, 305, 40, 340);

  const CDoublePoint byObjects = MoveBy500(objects, 12);
  EXPECT_EQ(byObjects, CDoublePoint(497, 500));
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(497, 500));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(-497, -500));

  EXPECT_EQ(MoveBy500(objects, 13), CDoublePoint(495, 500));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(-495, -500));
}

TEST_F(DragSnapping, ACentreWinsOnlyWithAStrongerSnapThanTheCorners) {
  // Every corner of the box lands 5 units right of a grid line (weak); its
  // centre lands at (605, 640), 2 units from the corner of a target.
  m_view->m_snapOptions[kSnapHandles] = 1;
  CShapeObject* box = AddMovedBox(5, 40, 200, 200);
  AddPointTarget(607, 642);
  EXPECT_EQ(MoveBy500({box}, 1), CDoublePoint(502, 502));

  // A strong corner wins although the centre's correction is shorter.
  AddPointTarget(501, 543);
  EXPECT_EQ(MoveBy500({box}, 1), CDoublePoint(496, 503));
}

TEST_F(DragSnapping, OfTwoEquallyShortCorrectionsTheFirstCornerTriedWins) {
  m_view->m_snapOptions[kSnapGrid] = 0;
  m_view->m_snapOptions[kSnapHandles] = 1;
  AddPointTarget(500, 500);
  AddPointTarget(856, 864);
  // Top-left lands at (504, 503), 5 units off (500, 500); bottom-right at
  // (853, 860), 5 units off (856, 864).
  m_view->m_rcDragBounds = CDoubleRect(4, 353, 3, 360);
  EXPECT_EQ(MoveBy500({}, 13), CDoublePoint(496, 497));
}

TEST_F(DragSnapping, ShiftKeepsTheMoveOnItsDominantAxisAndDropsTheCrossCorrection) {
  // The top-left corner lands 4 right of and 3 below the node (0, 300).
  CShapeObject* box = AddMovedBox(-16, 3, 200, 200);
  SetMovedObjects({box}, 1);

  StartMove(CDoublePoint(0, 0), CDoublePoint(20, 300));
  EXPECT_EQ(m_view->SnapMovedObjects(), CDoublePoint(16, 297));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(-16, -297));

  StartMove(CDoublePoint(0, 0), CDoublePoint(20, 300));
  m_view->m_nDragFlags = kShiftKey;
  EXPECT_EQ(m_view->SnapMovedObjects(), CDoublePoint(0, 297));
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(16, 297));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(0, -297));

  // The next step turns to the x axis, snapped along it: the y already
  // moved is taken back.
  m_view->m_ptPointer = CDoublePoint(410, 30);
  EXPECT_EQ(m_view->SnapMovedObjects(), CDoublePoint(416, -297));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(-416, 0));
  m_view->m_nDragFlags = 0;
}

TEST_F(DragSnapping, AltTurnsSnappingOffAndTheMovementStaysRaw) {
  CShapeObject* box = AddMovedBox(-16, 3, 200, 200);
  SetMovedObjects({box}, 1);
  StartMove(CDoublePoint(0, 0), CDoublePoint(20, 300));
  HoldAlt();
  const CDoublePoint movement = m_view->SnapMovedObjects();
  ReleaseAlt();
  EXPECT_EQ(movement, CDoublePoint(20, 300));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(-20, -300));
}

TEST_F(DragSnapping, TopicsOfferTheirControlPointsOnlyTheSecondOnceHung) {
  m_view->m_snapOptions[kSnapHandles] = 1;
  // Corners and centre of the topic land 1 to 2 units from targets;
  // neither may count.
  CShapeObject* topic = AddMovedBox(30, 30, 200, 200);
  topic->SetElementType(2);
  AddPointTarget(532, 531);
  AddPointTarget(632, 632);
  // Control point 0 lands 3 and 4 units off the node (500, 500); control
  // point 1 on nothing.
  for (CDoublePoint at : {CDoublePoint(-27, -26), CDoublePoint(45, 47)}) {
    auto* row = new CControlRow;
    shape_scene::SetPlain(row->X, at.x);
    shape_scene::SetPlain(row->Y, at.y);
    topic->AddControlRow(row);
  }
  EXPECT_EQ(MoveBy500({topic}, 1), CDoublePoint(497, 496));

  topic->m_pParent = m_root;
  EXPECT_EQ(MoveBy500({topic}, 1), CDoublePoint(500, 500));
  topic->m_pParent = nullptr;
}

TEST_F(DragSnapping, LinesOfferTheEndsThatTheirSegmentMarkersLeaveFree) {
  struct LineCase {
    const char* name;
    CDoublePoint begin;
    CDoublePoint end;
    int marker;
    CDoublePoint movement;
  };
  // A begin 3 and 4 off a node (strong), an end 3 off a grid line (weak),
  // or a begin on nothing.
  const LineCase cases[] = {
      {"both ends: the strong begin", {3, 4}, {197, 250}, -1, {497, 496}},
      {"begin held: the end", {3, 4}, {197, 250}, -2, {503, 500}},
      {"both ends: the end when the begin lands on nothing", {30, 30}, {197, 250}, -1, {503, 500}},
      {"end held: nothing", {30, 30}, {197, 250}, -3, {500, 500}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    CShapeObject* line = AddLine(c.begin, c.end);
    line->SetDragPart(DRAG_MOVE);
    line->m_HitIndex = c.marker;
    EXPECT_EQ(MoveBy500({line}, 1), c.movement);
  }
}

TEST_F(DragSnapping, ATextBlockTriesItsMiddlesWhenTheyBeatItsCornersKind) {
  CShapeObject* shape = AddBox(m_root, 1000, 1000, 300, 200);
  CTextBlock* block = shape->m_TextBlock;
  ASSERT_NE(block, nullptr);
  shape_scene::SetPlain(block->TextWidth, 100);
  shape_scene::SetPlain(block->TextHeight, 60);
  shape_scene::SetPlain(block->TextPinX, 50);
  shape_scene::SetPlain(block->TextPinY, 30);
  shape_scene::SetPlain(block->TextOriginX, 153);
  shape_scene::SetPlain(block->TextOriginY, 104);
  block->RefreshDerived();
  m_view->m_pHitObject = shape;

  // The block's corners land 3 right of grid lines (weak); its left middle
  // lands 3 and 4 off the node (1300, 1300).
  StartMove(CDoublePoint(0, 0), CDoublePoint(200, 200));
  EXPECT_EQ(m_view->SnapMovedTextBlock(), CDoublePoint(197, 196));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(-197, -196));

  // An object without a text block moves by the raw movement.
  m_view->m_pHitObject = AddGuide(true, 5000);
  StartMove(CDoublePoint(0, 0), CDoublePoint(200, 200));
  EXPECT_EQ(m_view->SnapMovedTextBlock(), CDoublePoint(200, 200));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(-200, -200));
  m_view->m_pHitObject = nullptr;
}

TEST_F(DragSnapping, DroppedObjectsSnapFromThePreviousPointAndLeaveTheNudgeOffset) {
  CGroupObject* holder = AddGroup(0, 0, 0, 0);
  CShapeObject* dropped = AddBox(holder, 3, 4, 200, 200);
  m_view->m_dropObjects.Add(dropped);
  m_view->m_nDragCount = 1;
  StartMove(CDoublePoint(100, 100), CDoublePoint(600, 600));
  m_view->m_ptNudgeOffset = CDoublePoint(7, 7);
  holder->SetDragPart(DRAG_MOVE);

  EXPECT_EQ(m_view->SnapDraggedBounds(), CDoublePoint(497, 496));
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(597, 596));
  EXPECT_EQ(m_view->m_ptNudgeOffset, CDoublePoint(7, 7));
  EXPECT_EQ(m_view->m_ptDragPrev, CDoublePoint(100, 100));
}

TEST_F(DragSnapping, MovedSelectionBoundsCoverObjectsMovedOnTheirOwn) {
  const CDoublePoint unsetLow(-1, -2);
  const CDoublePoint unsetHigh(-3, -4);
  CDoublePoint low = unsetLow;
  CDoublePoint high = unsetHigh;
  m_view->GetMovedSelectionBounds(low, high);
  EXPECT_EQ(low, unsetLow) << "nothing selected";

  CGuideObject* guide = AddGuide(false, 700);
  m_view->AddToSelection(guide, 0, 1);
  m_view->GetMovedSelectionBounds(low, high);
  EXPECT_EQ(low, unsetLow) << "guides only";
  EXPECT_EQ(high, unsetHigh);

  CShapeObject* left = AddBox(m_root, 100, 300, 200, 100);
  CShapeObject* right = AddBox(m_root, 900, 200, 100, 400);
  // A line glued to both moves with them; its own box reaches far out.
  CShapeObject* line = AddLine(CDoublePoint(-5000, -5000), CDoublePoint(5000, 5000));
  line->SetBoundsCorners(CDoublePoint(-5000, -5000), CDoublePoint(5000, 5000));
  line->m_pGluedBegin = left;
  line->m_pGluedEnd = right;
  for (CMapObject* object : {static_cast<CMapObject*>(line), static_cast<CMapObject*>(left),
                             static_cast<CMapObject*>(right)})
    m_view->AddToSelection(object, 0, 1);
  m_view->GetMovedSelectionBounds(low, high);
  EXPECT_EQ(low, CDoublePoint(100, 200));
  EXPECT_EQ(high, CDoublePoint(1000, 600));
  line->m_pGluedBegin = nullptr;
  line->m_pGluedEnd = nullptr;
}

}  // namespace
