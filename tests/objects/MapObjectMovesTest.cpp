// Moving by a page offset under locks and half-glued ends, turning in a
// mirrored group, rotating about a centre and with a set that keeps or
// releases glue.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Checks how map objects change their pin, angle and line ends when they are moved, turned or
// rotated, by writing cells through small placement helpers, calling one operation and reading the
// cells back. Boxes and lines go into a group, so a page offset or angle has to be converted into
// the group's own axes before it reaches the cells. The last two tests share a fixture that opens
// an undo step before each test and discards it afterwards, so they can inspect both the geometry
// and the actions recorded on the way. Pi is kept here because the turns are given in radians and
// most expected values follow from quarter turns.
constexpr double kMapObjectMovesPi = std::numbers::pi;

// Places a 40 × 20 box whose local pin is its middle, so x and y give the centre and a rotation
// about the pin leaves the box in place. The child offset and handle points are refreshed last,
// after the cells they follow have been written.
TestBox* PlaceBox(TestGroup& group, int id, double x, double y) {
  auto* box = group.Add<TestBox>(id);
  box->m_Cells.Width.SetDouble(40);
  box->m_Cells.Height.SetDouble(20);
  box->m_Cells.LocPinX.SetDouble(20);
  box->m_Cells.LocPinY.SetDouble(10);
  box->m_Cells.OriginX.SetDouble(x);
  box->m_Cells.OriginY.SetDouble(y);
  box->ResetChildOffset();
  box->UpdateHandlePoints();
  return box;
}

// Sets both ends and puts the pin at their midpoint: (0, 0) and (100, 0) give a pin at (50, 0).
// Width, angle and local pin are left alone, so a test that depends on them must set them itself,
// as the turning test does.
TestLine* PlaceLine(TestGroup& group, int id, CDoublePoint begin, CDoublePoint end) {
  auto* line = group.Add<TestLine>(id);
  line->LineEnds().BeginX.SetDouble(begin.x);
  line->LineEnds().BeginY.SetDouble(begin.y);
  line->LineEnds().EndX.SetDouble(end.x);
  line->LineEnds().EndY.SetDouble(end.y);
  line->m_Cells.OriginX.SetDouble((begin.x + end.x) / 2);
  line->m_Cells.OriginY.SetDouble((begin.y + end.y) / 2);
  return line;
}

TEST(MovesByOffset, LocksHalfGluedEndsAndTurnedGroups) {
  struct Case {
    const char* name;
    bool line;
    int protection;
    int hitIndex;
    double groupAngle;
    // Expected changes of OriginX, OriginY, BeginX, EndX.
    double dOriginX, dOriginY, dBeginX, dEndX;
  };
  // Each row moves its object by (10, 0) on the page. In a group turned by pi/2 the group's x axis
  // points along page y and its y axis along negative page x, so the same move becomes (0, -10) in
  // the cells. A hit index of -2 or -3 moves just the opposite end and leaves the pin where it
  // was.
  const Case cases[] = {
      {"box moves its pin", false, 0, -1, 0, 10, 0, 0, 0},
      {"box with LockMoveX", false, LockMoveX, -1, 0, 0, 0, 0, 0},
      {"box in a group turned by pi/2", false, 0, -1, kMapObjectMovesPi / 2, 0, -10, 0, 0},
      {"line moves pin and ends", true, 0, -1, 0, 10, 0, 10, 10},
      {"line with LockBegin moves only its pin", true, LockBegin, -1, 0, 10, 0, 0, 0},
      {"line keeping its begin", true, 0, -2, 0, 0, 0, 0, 10},
      {"line keeping its end", true, 0, -3, 0, 0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh page for each row keeps locks, hit index and moved cells from leaking into the next
    // one.
    KindsPage page;
    TestGroup* group = page.root.Add<TestGroup>(1);
    group->m_Cells.Angle.SetDouble(c.groupAngle);
    // The world transform has to be rebuilt after the angle is set, since the offset is converted
    // through it.
    group->SetWorldTransform(nullptr);
    CMapObject* object = c.line ? static_cast<CMapObject*>(PlaceLine(*group, 2, {0, 0}, {100, 0}))
                                : PlaceBox(*group, 2, 50, 50);
    object->m_Protection = c.protection;
    object->m_HitIndex = c.hitIndex;
    // Positions are taken before the move because lines and boxes start at different places; the
    // table holds differences only.
    const double ox = object->m_Cells.OriginX.GetValue();
    const double oy = object->m_Cells.OriginY.GetValue();
    const double bx = object->PeekLineEnds().BeginX.GetValue();
    const double ex = object->PeekLineEnds().EndX.GetValue();
    object->MoveByOffset(10, 0);
    EXPECT_NEAR(object->m_Cells.OriginX.GetValue() - ox, c.dOriginX, 1e-9);
    EXPECT_NEAR(object->m_Cells.OriginY.GetValue() - oy, c.dOriginY, 1e-9);
    EXPECT_NEAR(object->PeekLineEnds().BeginX.GetValue() - bx, c.dBeginX, 1e-9);
    EXPECT_NEAR(object->PeekLineEnds().EndX.GetValue() - ex, c.dEndX, 1e-9);
  }
}

TEST(MovesTurnBy, MirroredGroupTurnsTheOtherWayAndAnglesStayInRange) {
  KindsPage page;
  TestGroup* group = page.root.Add<TestGroup>(1);
  group->m_Cells.FlipX.SetDouble(1);
  group->SetWorldTransform(nullptr);
  TestBox* mirrored = PlaceBox(*group, 2, 0, 0);
  mirrored->TurnBy(0.5);
  // The group's flip reverses the sense of rotation, so a turn of 0.5 as seen on the page is
  // stored as -0.5 in the group.
  EXPECT_NEAR(mirrored->m_Cells.Angle.GetValue(), -0.5, 1e-12);

  TestBox* plain = PlaceBox(page.root, 3, 0, 0);
  plain->m_Cells.Angle.SetDouble(3);
  plain->TurnBy(0.5);
  // 3 + 0.5 = 3.5 passes pi, so a full turn is taken off and about -2.783 is stored.
  EXPECT_NEAR(plain->m_Cells.Angle.GetValue(), 3.5 - 2 * kMapObjectMovesPi, 1e-9);

  // A line turns both ends about its pin and owes its pin in the group.
  TestLine* line = PlaceLine(page.root, 4, {0, 0}, {100, 0});
  line->m_Cells.LocPinX.SetDouble(50);
  line->m_Cells.Angle.SetDouble(0);
  line->ResetChildOffset();
  line->m_Cells.OriginX.SetDouble(50);
  line->TurnBy(kMapObjectMovesPi / 2);
  // The begin lies 50 to the left of the pin at (50, 0). A quarter turn carries (-50, 0) to (0,
  // -50), which puts the begin at (50, -50) and the end at (50, 50).
  EXPECT_NEAR(line->PeekLineEnds().BeginX.GetValue(), 50, 1e-9);
  EXPECT_NEAR(line->PeekLineEnds().BeginY.GetValue(), -50, 1e-9);
  EXPECT_NEAR(line->PeekLineEnds().EndY.GetValue(), 50, 1e-9);
  EXPECT_NE(line->GetStateFlags() & PendingUpdate::UpdatePinInGroup, 0u);
}

TEST(MovesRotateAbout, BoxTurnsAndItsPinCirclesTheCentre) {
  KindsPage page;
  TestBox* box = PlaceBox(page.root, 1, 100, 0);
  box->RotateAbout(kMapObjectMovesPi / 2, CDoublePoint(0, 0));
  EXPECT_NEAR(box->m_Cells.Angle.GetValue(), kMapObjectMovesPi / 2, 1e-9);
  // The pin circles the centre by the same angle the box turns: (100, 0) goes to (0, 100).
  EXPECT_NEAR(box->m_Cells.OriginX.GetValue(), 0, 1e-9);
  EXPECT_NEAR(box->m_Cells.OriginY.GetValue(), 100, 1e-9);
}

// A line glued at its begin to a box of the set and at its end to a box
// outside it, rotated with the set.
class MovesRotateWithSet : public ::testing::Test {
 protected:
  // The boxes are 40 wide and centred at x = 0 and x = 200, so the line from 20 to 180 just
  // touches both. Glue is set up in two places, the line's own pointers and the connections of the
  // page context, and both must agree. The undo step is opened last, so the setup itself is not
  // part of what the tests examine.
  void SetUp() override {
    inSet = PlaceBox(page.root, 1, 0, 0);
    outside = PlaceBox(page.root, 2, 200, 0);
    line = PlaceLine(page.root, 3, {20, 0}, {180, 0});
    line->m_pGluedBegin = inSet;
    line->m_pGluedEnd = outside;
    page.context.AddConnection(line, inSet);
    page.context.AddConnection(line, outside);
    set.Add(inSet);
    set.Add(line);
    step = page.drawing.GetUndoList()->BeginStep();
  }
  void TearDown() override { page.drawing.GetUndoList()->DiscardStep(); }
  // Counts the connect type toggles in the open step that carry the given value. The step keeps
  // growing during a test, so a caller that repeats an operation has to compare with an earlier
  // count.
  int CountToggles(int data) {
    int count = 0;
    for (INT_PTR i = 0; i < step->GetSize(); ++i)
      if (step->GetAt(i)->GetCode() == UndoToggleConnectType && step->GetAt(i)->GetValue() == data) ++count;
    return count;
  }

  KindsPage page;
  TestBox* inSet = nullptr;
  TestBox* outside = nullptr;
  TestLine* line = nullptr;
  CMapObjectArray set;
  CUndoStep* step = nullptr;
};

TEST_F(MovesRotateWithSet, KeepsGlueInsideTheSetAndRecordsOnlyAWholeTargetReleased) {
  for (int endType : {1, 0}) {
    SCOPED_TRACE(endType);
    // The previous pass released this end, so its pointer, type and connection are all put back
    // before the line is rotated again.
    line->m_pGluedEnd = outside;
    line->m_ConnectTypeEnd = endType;
    page.context.AddConnection(line, outside);
    const int before = CountToggles(1);
    line->RotateWithSet(kMapObjectMovesPi / 2, CDoublePoint(0, 0), &set);
    EXPECT_EQ(line->m_pGluedBegin, inSet);
    EXPECT_EQ(line->m_pGluedEnd, nullptr);
    EXPECT_EQ(line->m_ConnectTypeEnd, 0);
    // Releasing an end of type 1 adds one toggle with value 1, while an end already of type 0 adds
    // none. The begin stays glued to a member of the set, so no toggle with value 0 may appear in
    // either pass.
    EXPECT_EQ(CountToggles(1) - before, endType);
    EXPECT_EQ(CountToggles(0), 0);
    CMapObjectArray connectors;
    page.context.GetConnectorsOf(outside, connectors);
    EXPECT_EQ(connectors.GetSize(), 0);
  }
  // The line still owes an update of its pin, but neither end may ask to be reglued, which would
  // pull it away from its rotated position.
  EXPECT_NE(line->GetStateFlags() & PendingUpdate::UpdatePinInGroup, 0u);
  EXPECT_EQ(line->GetStateFlags() & (PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue), 0u);
}

TEST_F(MovesRotateWithSet, BoxFreesItsPlacementAndTurnsItsPinAboutTheCentre) {
  // The formula yields the 200 the box already stands at, so it changes only the kind of cell. The
  // rotation must replace it with a plain value, or the next evaluation would bring the pin back
  // to 200.
  outside->m_Cells.OriginX.SetFormula("150+50");
  ASSERT_TRUE(outside->m_Cells.OriginX.CompileFormula(outside));
  outside->RotateWithSet(kMapObjectMovesPi / 2, CDoublePoint(0, 0), &set);
  EXPECT_TRUE(outside->m_Cells.OriginX.HasKind(CellPlainValue));
  EXPECT_NEAR(outside->m_Cells.OriginX.GetValue(), 0, 1e-9);
  EXPECT_NEAR(outside->m_Cells.OriginY.GetValue(), 200, 1e-9);
  EXPECT_NEAR(outside->m_Cells.Angle.GetValue(), kMapObjectMovesPi / 2, 1e-9);
  ASSERT_GE(step->GetSize(), 1);
  // Replacing the formula has to be undoable, and its action is the last one in the step.
  EXPECT_EQ(step->GetAt(step->GetSize() - 1)->GetCode(), UndoCellFormula);
}

}  // namespace
