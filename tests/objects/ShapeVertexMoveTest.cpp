// Dragging a shape's vertices and handles: a straight segment pulled by its
// control handle bows into an arc with undo, sections close when a drag or
// a drawing tool brings their ends together, and cursors left from an
// earlier chain change nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "geometry/CSegmentRow.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "tests/support/ShapeObjectKinds.h"
#include "tests/support/ShapeUndoHarness.h"

namespace {

constexpr int kDragVertex = 5;
constexpr int kPlaceSegmentVertex = 8;
constexpr int kDragHandle = 11;

CPodArray ShapeVertexMovePoints(std::initializer_list<CSelectedPoint> points) {
  CPodArray list;
  for (const CSelectedPoint& p : points) list.Add(p);
  return list;
}

// A 200 x 100 shape whose local points are its page points.
struct DragScene {
  DragScene() : shape(shape_kinds::AddShape(page, 200, 100)) {}
  ~DragScene() { shape->SetGeometryEditMode(-1); }

  CGeometrySection* Add(const std::vector<CDoublePoint>& points) {
    CGeometrySection* section = shape_kinds::AddSection(*shape, points);
    section->ComputePath();
    return section;
  }
  // One drag as the view runs it: start, one step, end.
  void Drag(int mode, CPodArray& points, CDoublePoint delta) {
    shape->SetGeometryEditMode(mode);
    shape->PrepareDrag(&points);
    shape->DragTo(delta, 0);
    shape->FinishDrag(&points);
  }
  CDoublePoint Page(int section, int row) {
    const CGeometryRow* r = shape->GetSection(section)->GetRow(row);
    CDoublePoint page;
    shape->LocalToWorld(&page, CDoublePoint(r->X.GetValue(), r->Y.GetValue()));
    return page;
  }

  mapobject_kinds::KindsPage page;
  CShapeObject* shape;
};

void ExpectNear(CDoublePoint actual, CDoublePoint expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

void ExpectClosed(CShapeObject* shape, int s, bool closed) {
  const CGeometrySection* section = shape->GetSection(s);
  const CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  EXPECT_EQ(section->m_Closed != 0, closed);
  EXPECT_EQ(shape->IsSectionClosed(section) != 0, closed)
      << last->X.GetFormula().c_str() << " " << last->Y.GetFormula().c_str();
}

}  // namespace

// Pulling the control handle of a straight segment makes it an arc, and
// the change of type is recorded only while the undo list records.
TEST(VertexMoveLineToArc, ControlHandleDragBowsTheSegment) {
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recording" : "not recording");
    DragScene scene;
    scene.Add({{0, 0}, {100, 0}, {100, 100}});
    CPodArray points = ShapeVertexMovePoints({{0, 2, 1}});
    scene.shape->SetGeometryEditMode(kDragHandle);
    shape_undo::Actions actions;
    if (recording) {
      actions = shape_undo::Record(*scene.shape, [&] { scene.shape->PrepareDrag(&points); });
    } else {
      scene.shape->PrepareDrag(&points);
    }
    EXPECT_EQ(scene.shape->GetGeometryRowType(0, 2), RowArcTo);
    EXPECT_EQ(scene.shape->GetGeometryRowType(0, 1), RowLineTo) << "rows not dragged keep their type";
    const RowTypeRecord* typeRecord = nullptr;
    for (const auto& action : actions)
      if (action->GetCode() == UndoRowType) typeRecord = dynamic_cast<const RowTypeRecord*>(action->GetRecord());
    if (!recording) continue;
    ASSERT_NE(typeRecord, nullptr);
    EXPECT_EQ(typeRecord->section, 0);
    EXPECT_EQ(typeRecord->row, 2);
    EXPECT_EQ(typeRecord->type, 1);
  }
}

// Dragging a vertex leaves a segment's type alone; an arc's handle drag
// records no type change either.
TEST(VertexMoveLineToArc, OnlyLineHandlesChangeType) {
  DragScene scene;
  scene.Add({{0, 0}, {100, 0}, {100, 100}});
  scene.shape->GetSection(0)->GetRow(1)->SetRowType(RowArcTo);
  CPodArray points = ShapeVertexMovePoints({{0, 2, 0}, {0, 1, 1}});
  scene.shape->SetGeometryEditMode(kDragVertex);
  const shape_undo::Actions actions = shape_undo::Record(*scene.shape, [&] { scene.shape->PrepareDrag(&points); });
  EXPECT_EQ(scene.shape->GetGeometryRowType(0, 2), RowLineTo);
  for (const auto& action : actions) EXPECT_NE(action->GetCode(), UndoRowType);
}

// The ends of an open section brought within the closing tolerance (10
// units here) tie the section shut; the end that moved goes onto the end
// that stayed.
TEST(VertexMoveClose, EndsThatMeetCloseTheSection) {
  struct Case {
    const char* name;
    std::vector<CDoublePoint> rows;
    CSelectedPoint dragged;
    bool closes;
    int stays;  // the row whose page point both ends end on
  };
  const Case cases[] = {
      {"last vertex onto the first", {{0, 0}, {100, 0}, {100, 100}, {6, 4}}, {0, 3, 0}, true, 0},
      {"the selected first vertex onto the last", {{6, 4}, {100, 0}, {100, 100}, {0, 0}}, {0, 0, 0}, true, 3},
      {"a three-row section", {{0, 0}, {100, 50}, {9, -9}}, {0, 2, 0}, true, 0},
      {"ends 11 apart stay open", {{0, 0}, {100, 0}, {100, 100}, {11, 0}}, {0, 3, 0}, false, -1},
      {"a two-row section never closes", {{0, 0}, {5, 5}}, {0, 1, 0}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragScene scene;
    scene.Add(c.rows);
    const int last = static_cast<int>(c.rows.size()) - 1;
    const CDoublePoint target = c.stays >= 0 ? scene.Page(0, c.stays) : CDoublePoint();
    CPodArray points = ShapeVertexMovePoints({c.dragged});
    scene.Drag(kDragVertex, points, CDoublePoint(0, 0));
    ExpectClosed(scene.shape, 0, c.closes);
    EXPECT_EQ(scene.shape->GetSection(0)->Filled.GetValue(), c.closes ? 1 : 0);
    if (!c.closes) continue;
    EXPECT_EQ(scene.shape->GetSection(0)->GetRow(last)->X.GetFormula(), CString("Geometry1.X1"));
    EXPECT_EQ(scene.shape->GetSection(0)->GetRow(last)->Y.GetFormula(), CString("Geometry1.Y1"));
    ExpectNear(scene.Page(0, 0), target, "first vertex");
    ExpectNear(scene.Page(0, last), target, "last vertex");
    // The view's selection now names the vertex that remains.
    EXPECT_EQ(points[0].Row, 0);
  }
}

// Closing by a drag records Filled's old state, so undo opens it again.
TEST(VertexMoveClose, FilledIsRecordedAndGuardedFilledStays) {
  for (const bool guarded : {false, true}) {
    SCOPED_TRACE(guarded ? "guarded Filled" : "plain Filled");
    DragScene scene;
    CGeometrySection* section = scene.Add({{0, 0}, {100, 0}, {100, 100}, {3, 3}});
    if (guarded) {
      section->Filled.SetFormula("=0");
      section->Filled.SetStateBits(CellUserFormula);
    }
    CPodArray points = ShapeVertexMovePoints({{0, 3, 0}});
    const shape_undo::Actions actions =
        shape_undo::Record(*scene.shape, [&] { scene.Drag(kDragVertex, points, CDoublePoint(0, 0)); });
    bool filledRecorded = false;
    for (const auto& action : actions) {
      const auto* record = dynamic_cast<const CCellUndoRecord*>(action->GetRecord());
      filledRecorded = filledRecorded || (record != nullptr && record->GetCell() == &section->Filled);
    }
    EXPECT_TRUE(filledRecorded);
    EXPECT_EQ(section->m_Closed, 1);
    EXPECT_EQ(section->Filled.GetValue(), guarded ? 0 : 1);
  }
}

// A segment added by a drawing tool that ends on the chain's other end
// closes the section and ends the chain; a segment ending elsewhere ends
// the chain without closing.
TEST(VertexMoveDrawingTool, SegmentOntoTheOtherEndClosesAndEndsTheChain) {
  for (const bool meets : {true, false}) {
    SCOPED_TRACE(meets ? "ends meet" : "ends apart");
    DragScene scene;
    scene.Add({{0, 0}, {100, 0}, {100, 100}, meets ? CDoublePoint(-4, 7) : CDoublePoint(40, 60)});
    scene.shape->m_CurrentSection = 0;
    scene.shape->m_LastRow = scene.shape->GetSection(0)->GetRow(3);
    scene.shape->m_HitIndex = 3;
    scene.shape->SetGeometryEditMode(kPlaceSegmentVertex);
    scene.shape->FinishDrag(nullptr);
    ExpectClosed(scene.shape, 0, meets);
    EXPECT_EQ(scene.shape->GetSection(0)->Filled.GetValue(), meets ? 1 : 0);
    if (meets) ExpectNear(scene.Page(0, 3), scene.Page(0, 0), "the added vertex lands on the first");
    EXPECT_EQ(scene.shape->m_LastRow, nullptr);
    EXPECT_EQ(scene.shape->m_CurrentSection, -1);
    EXPECT_EQ(scene.shape->m_HitIndex, -1);
  }
}

// Cursors that a clear, an undo or an ended chain left behind name no row
// of the current section: placing and finishing change nothing.
TEST(VertexMoveDrawingTool, StaleCursorsChangeNothing) {
  struct Case {
    const char* name;
    int section;
    bool nullRow;
  };
  for (const Case c : {Case{"no row", 0, true}, Case{"a row of another section", 0, false},
                       Case{"no such section", 5, false}, Case{"no section", -1, false}}) {
    SCOPED_TRACE(c.name);
    DragScene scene;
    scene.Add({{0, 0}, {100, 0}, {100, 100}, {2, 2}});
    scene.Add({{300, 0}, {400, 0}});
    scene.shape->m_CurrentSection = c.section;
    scene.shape->m_LastRow = c.nullRow ? nullptr : scene.shape->GetSection(1)->GetRow(1);
    scene.shape->SetGeometryEditMode(kPlaceSegmentVertex);
    scene.shape->PrepareDrag(nullptr);
    scene.shape->DragTo(CDoublePoint(2, 2), 1);
    scene.shape->FinishDrag(nullptr);
    ExpectClosed(scene.shape, 0, false);
    ExpectNear(scene.Page(1, 1), CDoublePoint(400, 0), "the other section's row");
  }
}

// A drag step moves the selected vertex or handle by the page displacement
// whatever the shape's angle and flips; the vertices not selected stay.
TEST(VertexMoveDrag, PointsFollowThePageDisplacement) {
  struct Case {
    const char* name;
    double angle;
    bool flipX;
    bool flipY;
    CSelectedPoint dragged;
  };
  const double quarter = 1.5707963267948966;
  const Case cases[] = {
      {"vertex", 0, false, false, {0, 1, 0}},       {"vertex, turned a quarter", quarter, false, false, {0, 1, 0}},
      {"vertex, FlipX", 0, true, false, {0, 1, 0}}, {"vertex, FlipY and turned", quarter, false, true, {0, 1, 0}},
      {"line handle", 0, false, false, {0, 2, 1}},  {"line handle, turned", quarter, false, false, {0, 2, 1}},
  };
  const CDoublePoint delta(17, -6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragScene scene;
    scene.shape->m_Cells.Angle.SetDouble(c.angle);
    scene.shape->m_Cells.FlipX.SetValue(c.flipX ? 1 : 0);
    scene.shape->m_Cells.FlipY.SetValue(c.flipY ? 1 : 0);
    scene.Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    std::vector<CDoublePoint> before;
    for (int r = 0; r < 4; ++r)
      before.push_back(scene.shape->GetRowHandlePoint(0, r, r == c.dragged.Row ? c.dragged.Index : 0));
    CPodArray points = ShapeVertexMovePoints({c.dragged});
    scene.Drag(c.dragged.Index == 0 ? kDragVertex : kDragHandle, points, delta);
    for (int r = 0; r < 4; ++r) {
      const CDoublePoint after = scene.shape->GetRowHandlePoint(0, r, r == c.dragged.Row ? c.dragged.Index : 0);
      const CDoublePoint expected =
          r == c.dragged.Row ? CDoublePoint(before[r].x + delta.x, before[r].y + delta.y) : before[r];
      ExpectNear(after, expected, "row " + std::to_string(r));
    }
  }
}

// Undo of a handle drag turns the bowed segment straight again and leaves
// every vertex where it was on the page; redo bows it again.
TEST(VertexMoveLineToArc, DragUndoRoundTrip) {
  DragScene scene;
  scene.Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  auto vertices = [&] {
    std::vector<CDoublePoint> points;
    for (int r = 0; r < 4; ++r) points.push_back(scene.Page(0, r));
    return points;
  };
  const std::vector<CDoublePoint> before = vertices();
  CPodArray points = ShapeVertexMovePoints({{0, 3, 1}});
  shape_undo::Actions recorded =
      shape_undo::Record(*scene.shape, [&] { scene.Drag(kDragHandle, points, CDoublePoint(0, -10)); });
  ASSERT_EQ(scene.shape->GetGeometryRowType(0, 3), RowArcTo);
  shape_undo::Actions redo = shape_undo::Apply(*scene.shape, std::move(recorded));
  EXPECT_EQ(scene.shape->GetGeometryRowType(0, 3), RowLineTo);
  const std::vector<CDoublePoint> undone = vertices();
  for (int r = 0; r < 4; ++r) ExpectNear(undone[r], before[r], "undo, row " + std::to_string(r));
  shape_undo::Apply(*scene.shape, std::move(redo));
  EXPECT_EQ(scene.shape->GetGeometryRowType(0, 3), RowArcTo);
}

// Applying a recorded handle move first gives the sections the closed
// state they had, then moves the handles by the displacement.
TEST(VertexMoveApply, ClosedStateThenDisplacement) {
  DragScene scene;
  scene.Add({{0, 0}, {100, 0}, {100, 100}, {0, 0}});
  CGeometrySection* closed = scene.Add({{200, 0}, {300, 0}, {300, 100}, {200, 0}});
  closed->m_Closed = 1;
  closed->GetRow(3)->X.SetFormula("Geometry2.X1");
  closed->GetRow(3)->Y.SetFormula("Geometry2.Y1");
  const CDoublePoint before = scene.Page(0, 2);
  const CPodArray points = ShapeVertexMovePoints({{0, 2, 0}});
  const std::vector<int> flags = {1, 0};
  scene.shape->ApplyHandleMove(CDoublePoint(5, 7), &points, &flags);
  ExpectClosed(scene.shape, 0, true);
  ExpectClosed(scene.shape, 1, false);
  EXPECT_TRUE(closed->GetRow(3)->X.HasKind(CellScaledReference)) << "the opened end follows the size again";
  ExpectNear(scene.Page(0, 2), CDoublePoint(before.x + 5, before.y + 7), "the moved vertex");
  // A list of flags shorter than the sections leaves the others alone.
  const std::vector<int> both = {1, 1};
  scene.shape->ApplyHandleMove(CDoublePoint(0, 0), &points, &both);
  ExpectClosed(scene.shape, 1, true);
  const std::vector<int> shorter = {0};
  scene.shape->ApplyHandleMove(CDoublePoint(0, 0), &points, &shorter);
  ExpectClosed(scene.shape, 0, false);
  ExpectClosed(scene.shape, 1, true);
}
