// The drag step and the Shift constraints of a drag's end: the drag points
// each drag mode moves and the movement it answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GeometryHelpers.h"
#include "core/PathsAndLinks.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/Input.h"
#include "tests/view/DragStepSupport.h"

namespace {

using drag_step::DragFixture;
using drag_step::DragPoints;

// The Shift bit as SetDrag puts it into m_nDragFlags. It is set directly, without a key message,
// and stays separate from m_bLeftShiftDown, which the vertex test sets by hand.
constexpr int kShift = 4;

// Mode, tool, key flags and the drag points before; the drag points after
// and the answer.
struct Case {
  const char* name;
  int mode;
  int tool;
  int flags;
  DragPoints before;
  CDoublePoint expectedCur;
  CDoublePoint expectedResult;
  // Copied to m_nPolyPoints before the call. The two mode 30 cases differ in this count alone:
  // with 1 the current point may stay on the start, with 0 it jumps to the pointer.
  int polyPoints = 0;
};

// S (0, 0), V (0, 0), pointer (50, 5), saved start (7, 8), saved previous
// (9, 10), nudge offset (-4, -6) unless a case says otherwise.
DragPoints Points(CDoublePoint current) {
  // Start and previous stay at (0, 0), so a movement measured from the previous point has the same
  // numbers as the current point. That is why most cases below expect the same pair twice.
  DragPoints points;
  points.current = current;
  return points;
}

class ConstrainDragTest : public DragFixture {};

TEST_F(ConstrainDragTest, ShiftRulesByModeAndTool) {
  DragPoints onStart = Points({0, 0});
  // Two kinds of rule meet here. The rectangle and ellipse cases work on the current point: (30,
  // -10) has extents 30 and 10, the smaller grows to 30 and keeps its sign, giving (30, -30). The
  // connector and line cases with Shift start from the pointer instead: (50, 5) lies nearest the
  // horizontal through the start, so it becomes (50, 0) whatever the current point was.
  const Case cases[] = {
      {"rectangle, Shift: the smaller extent grows", 3, 8, kShift, Points({30, -10}), {30, -30}, {30, -30}},
      {"rectangle, Shift, equal extents", 3, 8, kShift, Points({20, -20}), {20, -20}, {20, -20}},
      {"ellipse, Shift, taller than wide", 6, 10, kShift, Points({-5, 40}), {-40, 40}, {-40, 40}},
      {"text frame without Shift", 4, 3, 0, Points({30, -10}), {30, -10}, {30, -10}},
      {"pending creation, Rectangle tool", 10, 8, kShift, Points({12, 3}), {12, 12}, {12, 12}},
      {"pending creation, Text Box tool", 10, 3, kShift, Points({12, 3}), {12, 3}, {12, 3}},
      {"connector, Shift: 45-degree rule", 15, 12, kShift, Points({1, 1}), {50, 0}, {50, 0}},
      {"connector without Shift", 15, 12, 0, Points({1, 1}), {1, 1}, {1, 1}},
      {"line figure, Line tool, Shift", 26, 6, kShift, Points({3, 3}), {50, 0}, {50, 0}},
      {"line figure ending on its start", 26, 5, 0, onStart, {50, 5}, {50, 5}},
      {"spline ending on its start, points placed", 30, 9, 0, onStart, {0, 0}, {0, 0}, 1},
      {"spline ending on its start, none placed", 30, 9, 0, onStart, {50, 5}, {50, 5}, 0},
      {"1-D library item, Shift", 43, 0, kShift, Points({3, 3}), {50, 0}, {50, 0}},
      {"1-D library item on its start", 43, 0, 0, onStart, {50, 5}, {50, 5}},
      {"1-D library item, no Shift", 43, 0, 0, Points({3, 4}), {3, 4}, {3, 4}},
      {"selection moved: the negated nudge offset", 34, 0, kShift, Points({30, -10}), {30, -10}, {4, 6}},
      {"text block moved: the negated nudge offset", 37, 0, 0, Points({30, -10}), {30, -10}, {4, 6}},
      {"mode without a rule", 24, 0, kShift, Points({30, -10}), {30, -10}, {30, -10}},
  };
  for (const Case& c : cases) {
    SetDrag(c.mode, c.tool, c.flags, c.before);
    // SetDrag does not write this count, so it is set per case. Otherwise the 1 of one spline case
    // would carry over into the next, which needs 0.
    m_view->m_nPolyPoints = c.polyPoints;
    const CDoublePoint result = m_view->ConstrainDrag();
    EXPECT_EQ(m_view->m_ptDragCur, c.expectedCur) << c.name;
    EXPECT_EQ(result, c.expectedResult) << c.name;
    // The pointer is an input to the constraint: it may be copied into the current point but must
    // not be changed itself.
    EXPECT_EQ(m_view->m_ptPointer, c.before.pointer) << c.name;
  }
}

TEST_F(ConstrainDragTest, TurnsAndTheRubberBandRestoreTheSavedPoints) {
  // No Shift flag is passed, so the restoring does not depend on it.
  for (const int mode : {20, 22, 31}) {
    SetDrag(mode, 0, 0, Points({30, -10}));
    const CDoublePoint result = m_view->ConstrainDrag();
    EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(50, 5)) << mode;
    EXPECT_EQ(m_view->m_ptDragStart, CDoublePoint(7, 8)) << mode;
    EXPECT_EQ(m_view->m_ptDragPrev, CDoublePoint(9, 10)) << mode;
    // The movement is taken after the restoring: pointer (50, 5) less the saved previous point (9,
    // 10) gives (41, -5). Subtracting the old previous point (0, 0) would give (50, 5).
    EXPECT_EQ(result, CDoublePoint(41, -5)) << mode;
  }
}

TEST_F(ConstrainDragTest, OneSelectedVertexConstrainsFromItsPreviousVertexTwoDoNot) {
  CShapeObject* shape = AddBox(500, 400, 200, 100);
  // The middle vertex (200, 100) of the rectangle: from the left its
  // neighbour is (0, 100).
  CSelectionEntry* entry = SelectPoints(shape, 0, {{0, 2, 0}});
  // This member chooses which neighbour is the anchor, while kShift in the flags turns the
  // constraint on. SetDrag leaves it alone, so the value set here lasts until the test changes it.
  m_view->m_bLeftShiftDown = 1;
  const CDoublePoint anchor = OnPage(shape, 0, 100);
  DragPoints points = Points({0, 0});
  // The pointer is 60 across and 8 down from the anchor. The horizontal offset is the larger, so x
  // is kept and y falls back to the anchor's.
  points.pointer = CDoublePoint(anchor.x + 60, anchor.y + 8);
  SetDrag(23, 0, kShift, points);
  m_view->ConstrainDrag();
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(anchor.x + 60, anchor.y));
  // Without the left Shift key the neighbour on the right, (200, 0).
  m_view->m_bLeftShiftDown = 0;
  const CDoublePoint right = OnPage(shape, 200, 0);
  DragPoints fromRight = Points({0, 0});
  // Here the vertical offset, 70 against 5, is the larger, so x falls back to the anchor's.
  fromRight.pointer = CDoublePoint(right.x + 5, right.y + 70);
  SetDrag(23, 0, kShift, fromRight);
  m_view->ConstrainDrag();
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(right.x, right.y + 70));
  // Back to the setting under which these same points were constrained above, so that the number
  // of selected vertices is what makes the difference below.
  m_view->m_bLeftShiftDown = 1;

  // With a second vertex in the entry there is no single anchor. The current point keeps the (0,
  // 0) that SetDrag gave it and the pointer is not taken over.
  entry->m_points.Add(CSelectedPoint{0, 3, 0});
  SetDrag(23, 0, kShift, points);
  m_view->ConstrainDrag();
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(0, 0));

  // One vertex in each of two entries is not exactly one either.
  entry->m_points.RemoveAt(1);
  CShapeObject* other = AddBox(900, 400, 100, 100);
  SelectPoints(other, 0, {{0, 1, 0}});
  SetDrag(23, 0, kShift, points);
  m_view->ConstrainDrag();
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(0, 0));
}

TEST_F(ConstrainDragTest, ControlPointAnchorUnlessABehaviourIsOne) {
  CShapeObject* shape = AddBox(500, 400, 200, 100);
  auto* row = new CControlRow;
  shape->AddControlRow(row);
  // The expected anchor (20, 30) comes from these two cells, so the constraint must read XDyn and
  // YDyn, not the row's X and Y, which this test leaves unset.
  shape_scene::SetPlain(row->XDyn, 20.0);
  shape_scene::SetPlain(row->YDyn, 30.0);
  shape->m_HitIndex = 0;
  // The hit object and its m_HitIndex together tell the view which control row is dragged.
  // DragFixture::TearDown clears this pointer before the page is torn down.
  m_view->m_pHitObject = shape;
  const CDoublePoint anchor = OnPage(shape, 20, 30);
  DragPoints points = Points({0, 0});
  points.pointer = CDoublePoint(anchor.x + 7, anchor.y + 90);

  SetDrag(32, 0, kShift, points);
  m_view->ConstrainDrag();
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(anchor.x, anchor.y + 90));

  // One behaviour set to 1 is enough to drop the constraint. Each cell is put back to 0 at the end
  // of its turn, so the second turn tests YBehaviour alone.
  for (CByteCell* behaviour : {&row->XBehaviour, &row->YBehaviour}) {
    behaviour->SetValue(1);
    SetDrag(33, 0, kShift, points);
    m_view->ConstrainDrag();
    EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(0, 0));
    behaviour->SetValue(0);
  }
}

TEST_F(ConstrainDragTest, LineEndConstrainsFromTheOtherEnd) {
  CShapeObject* line = AddBox(500, 400, 200, 100);
  line->m_Is2D = 0;
  shape_scene::SetPlain(line->LineEnds().BeginX, 100.0);
  shape_scene::SetPlain(line->LineEnds().BeginY, 200.0);
  shape_scene::SetPlain(line->LineEnds().EndX, 300.0);
  shape_scene::SetPlain(line->LineEnds().EndY, 260.0);
  m_view->m_pHitObject = line;
  // The ends are in the owning group's frame.
  CDoublePoint begin;
  CDoublePoint end;
  m_root->LocalToWorld(&begin, CDoublePoint(100, 200));
  m_root->LocalToWorld(&end, CDoublePoint(300, 260));
  const struct {
    // Goes into m_HitIndex: 0 is the begin, 1 the end, and the anchor is the opposite one. For
    // handle 1 the pointer is 40 across and 5 down from the begin, so y falls back to the begin's.
    int handle;
    CDoublePoint pointer;
    CDoublePoint expected;
  } cases[] = {
      {1, {begin.x + 40, begin.y + 5}, {begin.x + 40, begin.y}},  // the end dragged: from the begin
      {0, {end.x + 3, end.y + 40}, {end.x, end.y + 40}},          // the begin dragged: from the end
  };
  for (const auto& c : cases) {
    line->m_HitIndex = c.handle;
    DragPoints points = Points({0, 0});
    points.pointer = c.pointer;
    SetDrag(36, 0, kShift, points);
    m_view->ConstrainDrag();
    EXPECT_EQ(m_view->m_ptDragCur, c.expected) << c.handle;
  }
}

TEST_F(ConstrainDragTest, LockedTwoDimensionalItemKeepsItsAspectWithoutShift) {
  // The item registers itself as the library selection when constructed and withdraws when
  // destroyed, so it must outlive the calls below.
  drag_step::LibraryItem item({true, 0x80, 200.0, 100.0});
  ASSERT_EQ(m_view->GetSingleSelectionKind(1), 2) << "a locked two-dimensional library item";
  const struct {
    int flags;
    CDoublePoint current;
    CDoublePoint expected;
  } cases[] = {
      {0, {100, 20}, {100, 50}},     // wider than the item: the height follows
      {0, {-30, 60}, {-120, 60}},    // relatively taller: the width follows
      {kShift, {40, -80}, {160, -80}},
  };
  // The item is 200 by 100, a ratio of 2. For (100, 20) the width is the larger share, 0.5 against
  // 0.2, so the height becomes 100 / 2 = 50. For (-30, 60) the height leads, 0.6 against 0.15, so
  // the width becomes 60 * 2 = 120 and keeps its minus sign.
  for (const auto& c : cases) {
    SetDrag(43, 0, c.flags, Points(c.current));
    m_view->ConstrainDrag();
    EXPECT_EQ(m_view->m_ptDragCur, c.expected) << c.current.x;
  }
  // Unlocked and without Shift nothing changes.
  drag_step::LibraryItem unlocked({true, 0, 200.0, 100.0});
  // The unlocked item registered last, so it is the selection in effect although the locked one is
  // still alive.
  SetDrag(43, 0, 0, Points({100, 20}));
  m_view->ConstrainDrag();
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(100, 20));
}

TEST_F(ConstrainDragTest, PickedLibraryItemSnapsTheStartWhileSnappingIsInForce) {
  for (const bool alt : {false, true}) {
    for (const int snapSwitch : {0, 1}) {
      DragPoints points = Points({3, 4});
      points.start = CDoublePoint(123.4, 56.7);
      SetDrag(42, 0, 0, points);
      // Must follow SetDrag, which turns the switch off.
      m_view->m_snapOptions[0] = snapSwitch;
      if (alt) m_driver.KeyDown(m_view->GetSafeHwnd(), VK_MENU);
      CDoublePoint expected = points.start;
      // Alt reverses the switch, so snapping is in force when exactly one of the two is on. With
      // both on or both off the start must stay at (123.4, 56.7). The expected point is worked out
      // while Alt is in the same state as during the call.
      if (alt != (snapSwitch != 0)) m_view->SnapPoint(expected);
      m_view->ConstrainDrag();
      // Released before the check so that the key does not stay down into the next round.
      if (alt) m_driver.KeyUp(m_view->GetSafeHwnd(), VK_MENU);
      EXPECT_EQ(m_view->m_ptDragStart, expected) << alt << snapSwitch;
    }
  }
}

class TrackDragStepTest : public DragFixture {};

TEST_F(TrackDragStepTest, MovementAndDragPointsByMode) {
  struct StepCase {
    const char* name;
    int mode;
    int tool;
    int flags;
    DragPoints before;
    DragPoints after;
    CDoublePoint movement;
    // Copied to m_nDragCount. For the spline tool in mode 26 it decides whether a current point
    // lying on the start is left there (1) or replaced by the pointer (0).
    int dragCount = 0;
  };
  const DragPoints base = Points({30, -10});
  // Takes the points by value, so a case states just the members the step should change and base
  // itself stays as it is.
  auto with = [](DragPoints points, auto change) {
    change(points);
    return points;
  };
  // In the first case the movement is the pointer (50, 5) less the saved start (7, 8), that is
  // (43, -3), and the nudge offset becomes its negative, (-43, 3). The start and current points
  // are left alone.
  const StepCase cases[] = {
      {"object drag pending: from the saved start", 1, 0, 0, base,
       with(base, [](DragPoints& p) { p.nudge = {-43, 3}; }), {43, -3}},
      {"rectangle drawn with Shift", 3, 8, kShift, base, with(base, [](DragPoints& p) { p.current = {30, -30}; }),
       {30, -30}},
      {"pending creation, Rectangle tool, Shift", 10, 8, kShift, base,
       with(base, [](DragPoints& p) { p.current = {30, -30}; }), {30, -30}},
      {"pending creation, Text Box tool", 10, 3, kShift, Points({0, 0}), Points({0, 0}), {0, 0}},
      {"pending creation, Line tool on its start", 10, 6, 0, Points({0, 0}),
       with(Points({0, 0}), [](DragPoints& p) { p.current = p.pointer; }), {50, 5}},
      {"rotation handle pending", 11, 0, 0, base,
       with(base,
            [](DragPoints& p) {
              p.current = p.pointer;
              p.start = p.savedStart;
              p.previous = p.savedPrev;
            }),
       {41, -5}},
      {"spline on its start after a move", 26, 9, 0, Points({0, 0}), Points({0, 0}), {0, 0}, 1},
      {"spline on its start, first move", 26, 9, 0, Points({0, 0}),
       with(Points({0, 0}), [](DragPoints& p) { p.current = p.pointer; }), {50, 5}, 0},
      {"connector with Shift", 15, 12, kShift, Points({1, 1}), with(Points({1, 1}), [](DragPoints& p) {
         p.current = {50, 0};
       }), {50, 0}},
  };
  for (const StepCase& c : cases) {
    SetDrag(c.mode, c.tool, c.flags, c.before);
    m_view->m_nDragCount = c.dragCount;
    const CDoublePoint movement = m_view->TrackDragStep();
    EXPECT_EQ(movement, c.movement) << c.name;
    // Compares the nudge offset and the pointer too, so a step that disturbs a member its case
    // does not mention fails here.
    ExpectDragPoints(c.after, c.name);
  }
  // Mode 13 joins the three modes that ConstrainDrag restores from the saved points; the movement
  // is again (50, 5) less (9, 10).
  for (const int mode : {13, 20, 22, 31}) {
    SetDrag(mode, 0, 0, base);
    EXPECT_EQ(m_view->TrackDragStep(), CDoublePoint(41, -5)) << mode;
    EXPECT_EQ(m_view->m_ptDragStart, CDoublePoint(7, 8)) << mode;
  }
}

TEST_F(TrackDragStepTest, PendingTextMoveStartsItsNudgeOffsetAfresh) {
  SetDrag(5, 0, 0, Points({30, -10}));
  // Must come after SetDrag, which writes its own nudge offset.
  m_view->m_ptNudgeOffset = CDoublePoint(1000, -1000);  // left by an earlier drag
  const CDoublePoint movement = m_view->TrackDragStep();
  // The start is read back after the step, so the check holds wherever the step has put it.
  EXPECT_EQ(movement, m_view->m_ptPointer - m_view->m_ptDragStart) << "the stale offset plays no part";
  EXPECT_EQ(m_view->m_ptNudgeOffset, m_view->m_ptDragStart - m_view->m_ptDragCur);
}

TEST_F(TrackDragStepTest, VertexUnderThePointerStartsFromTheHitRow) {
  CShapeObject* shape = AddBox(500, 400, 200, 100);
  // Row 2 is the vertex at local (200, 100). The step reads the hit row from the shape, so this
  // and m_pHitObject must be set before it runs.
  shape->m_LastRow = shape->m_Sections[0]->GetRow(2);
  m_view->m_pHitObject = shape;
  SetDrag(2, 0, 0, Points({30, -10}));
  const CDoublePoint vertex = OnPage(shape, 200, 100);
  const CDoublePoint movement = m_view->TrackDragStep();
  // SetDrag left start and previous at (0, 0), so finding the vertex in both shows that the step
  // replaced them. The movement then runs from the vertex to the pointer.
  EXPECT_EQ(m_view->m_ptDragStart, vertex);
  EXPECT_EQ(m_view->m_ptDragPrev, vertex);
  EXPECT_EQ(m_view->m_ptDragCur, CDoublePoint(50, 5));
  EXPECT_EQ(movement, CDoublePoint(50 - vertex.x, 5 - vertex.y));
}

TEST_F(TrackDragStepTest, PendingCreationAndPickedItemSnapTheirStartOnlyWhileSnappingIsInForce) {
  for (const int mode : {10, 42}) {
    for (const bool alt : {false, true}) {
      DragPoints points = Points({3, 4});
      points.start = CDoublePoint(123.4, 56.7);
      SetDrag(mode, 8, 0, points);
      m_view->m_snapOptions[0] = 0;
      if (alt) m_driver.KeyDown(m_view->GetSafeHwnd(), VK_MENU);
      CDoublePoint expected = points.start;
      // The switch is off in this test, so snapping is in force just while Alt is down.
      if (alt) m_view->SnapPoint(expected);
      m_view->TrackDragStep();
      if (alt) m_driver.KeyUp(m_view->GetSafeHwnd(), VK_MENU);
      EXPECT_EQ(m_view->m_ptDragStart, expected) << mode << alt;
    }
  }
}

}  // namespace
