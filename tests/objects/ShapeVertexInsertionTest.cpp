// A vertex inserted into the segment under a picked point, and a section
// cut there into open paths, with the undo actions the cut records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeObjectKinds.h"
#include "tests/support/ShapeUndoHarness.h"

namespace {

using namespace mapobject_kinds;
using namespace shape_kinds;
using Points = std::vector<CDoublePoint>;

// Page points of a section's vertices: the box is fitted to the geometry
// after each edit, so local values alone may shift.
std::string PagePoints(const CShapeObject& shape, const CGeometrySection* section) {
  std::string text;
  for (int i = 0; i < section->GetRowCount(); ++i) {
    const CGeometryRow* row = section->GetRow(i);
    CDoublePoint page;
    // Row cells hold local values, which shift when the box is fitted again, so they are turned
    // into page coordinates before they are compared.
    shape.LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    char buffer[64];
    // Adding 0.0 turns a negative zero into a plain one. Otherwise the same point could print as
    // -0.000 in one text and 0.000 in the other.
    std::snprintf(buffer, sizeof buffer, "(%.3f,%.3f)", page.x + 0.0, page.y + 0.0);
    text += buffer;
  }
  return text;
}

// Must use the same format as PagePoints, since the two texts are compared as they are: (50, 0)
// gives "(50.000,0.000)" in both. Three decimals also hide tiny rounding differences.
std::string Expected(const Points& points) {
  std::string text;
  for (const CDoublePoint& p : points) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.3f,%.3f)", p.x + 0.0, p.y + 0.0);
    text += buffer;
  }
  return text;
}

std::vector<int> Types(const CGeometrySection* section) {
  std::vector<int> types;
  for (int i = 0; i < section->GetRowCount(); ++i) types.push_back(section->GetRow(i)->GetRowType());
  return types;
}

// Each row stores its place, its section's place and a pointer to its section. An edit that
// inserts, moves or removes rows or sections has to bring all three up to date, so this runs after
// the edits below.
void VertexInsertionExpectIndexesFollowPlaces(const CShapeObject& shape) {
  for (int s = 0; s < shape.m_Sections.GetSize(); ++s) {
    const CGeometrySection* section = shape.m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      EXPECT_EQ(r, section->GetRow(r)->GetRowIndex()) << "section " << s;
      EXPECT_EQ(s, section->GetRow(r)->GetSectionIndex()) << "row " << r;
      EXPECT_EQ(section, section->GetRow(r)->GetSection()) << "row " << r;
    }
  }
}

// Adds no row: the section's last row must already lie on its first. The formulas tie it there,
// and the flag and the fill are set to match.
void Close(CShapeObject& shape, CGeometrySection* section) {
  CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  // Formula names count sections from 1, so the second section, index 1, is tied to "Geometry2.X1"
  // and "Geometry2.Y1".
  const int number = last->GetSectionIndex() + 1;
  topic_formulas::WriteFormula(&shape, last->X, topic_formulas::Format1("Geometry%d.X1", number));
  topic_formulas::WriteFormula(&shape, last->Y, topic_formulas::Format1("Geometry%d.Y1", number));
  section->m_Closed = 1;
  section->Filled.SetValue(1);
}

// The row number passed must be the section's current row count, because the arc is appended at
// the end. The bow point goes into cells A and B.
CSegmentRow* ArcRow(CShapeObject* shape, CGeometrySection* section, int row, CDoublePoint end, CDoublePoint bow) {
  auto* arc = new CSegmentRow(shape, row, section, 0, RowArcTo);
  // Formulas are cleared before the values are set, so the cells hold the plain numbers given
  // here.
  for (CDoubleCell* cell : {&arc->X, &arc->Y, &arc->A, &arc->B}) cell->ClearFormula();
  arc->X.SetDouble(end.x);
  arc->Y.SetDouble(end.y);
  arc->A.SetDouble(bow.x);
  arc->B.SetDouble(bow.y);
  section->AddRow(arc);
  // Done once the arc stands in its section, behind the row where it begins. Callers read its
  // points straight away, so they have to be computed before it is returned.
  arc->UpdateDependentCells();
  arc->ComputePoints();
  return arc;
}

struct VertexInsertionScene {
  // The page is a member and is ready before this body runs, so the shape can be placed on it.
  VertexInsertionScene() { shape = AddShape(page, 200, 100); }
  int Insert(int section, int row, double x, double y) {
    const CDoublePoint p(x, y);
    return shape->InsertVertex(section, row, &p);
  }
  // A cut gives no answer to check, so the tests look at the sections it leaves behind.
  void Split(int section, int row, double x, double y) {
    const CDoublePoint p(x, y);
    shape->SplitSectionAt(section, row, &p);
  }
  KindsPage page;
  CShapeObject* shape = nullptr;
};

TEST(VertexInsertion, ALineIsDividedAtThePoint) {
  VertexInsertionScene s;
  CGeometrySection* section = shape_kinds::AddSection(*s.shape, {{0, 0}, {200, 0}, {200, 100}});
  // (50, 0) lies on the segment that ends in row 1. The new vertex takes index 1, and the old end
  // (200, 0) moves to row 2.
  EXPECT_EQ(1, s.Insert(0, 1, 50, 0));
  EXPECT_EQ(Expected({{0, 0}, {50, 0}, {200, 0}, {200, 100}}), PagePoints(*s.shape, section));
  EXPECT_EQ((std::vector<int>{RowStart, RowLineTo, RowLineTo, RowLineTo}), Types(section));
  // After an insertion the shape's last row is the new one.
  EXPECT_EQ(section->GetRow(1), s.shape->m_LastRow);
  EXPECT_TRUE(section->GetRow(1)->X.HasKind(CellScaledReference));
  EXPECT_EQ(-1, s.shape->GetGeometryEditMode());
  VertexInsertionExpectIndexesFollowPlaces(*s.shape);
}

TEST(VertexInsertion, RefusalsChangeNothing) {
  VertexInsertionScene s;
  CGeometrySection* section = shape_kinds::AddSection(*s.shape, {{0, 0}, {200, 0}, {200, 100}});
  // Appended as row 3, the last of four, so row 4 in the table is the first index past the end.
  auto* splineStart = new CSplineStartRow(s.shape, 3, section, 0);
  section->AddRow(splineStart);
  const std::string before = PagePoints(*s.shape, section);
  struct Case {
    const char* name;
    int section;
    int row;
    CDoublePoint point;
    bool splitRefused;
  } cases[] = {
      // A cut may fall on a vertex; a new vertex may not.
      {"the row's own vertex", 0, 1, {200, 0}, false},  {"the start row", 0, 0, {0, 0}, true},
      {"a spline start", 0, 3, {150, 50}, true},        {"a row past the end", 0, 4, {100, 0}, true},
      {"a section past the end", 1, 1, {100, 0}, true},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(0, s.Insert(test.section, test.row, test.point.x, test.point.y)) << test.name;
    // Left out for the row's own vertex: a cut is allowed there and would replace the section that
    // the checks below still use.
    if (test.splitRefused) s.Split(test.section, test.row, test.point.x, test.point.y);
    ASSERT_EQ(1, s.shape->m_Sections.GetSize()) << test.name;
    EXPECT_EQ(before, PagePoints(*s.shape, section)) << test.name;
    EXPECT_EQ(4, section->GetRowCount()) << test.name;
  }
  // A missing point is refused with 0, like the other bad input.
  EXPECT_EQ(0, s.shape->InsertVertex(0, 1, nullptr));
}

TEST(VertexInsertion, AnArcDividedAtItsPreviousVertexGivesALine) {
  VertexInsertionScene s;
  CGeometrySection* section = shape_kinds::AddSection(*s.shape, {{0, 100}});
  ArcRow(s.shape, section, 1, {200, 100}, {100, 0});
  // The point is the arc's own beginning, so the piece before it has no length and becomes a line.
  // The rest of the curve stays an arc behind it.
  EXPECT_EQ(1, s.Insert(0, 1, 0, 100));
  EXPECT_EQ((std::vector<int>{RowStart, RowLineTo, RowArcTo}), Types(section));
}

TEST(VertexInsertion, AnArcDividedInsideStaysTwoArcs) {
  VertexInsertionScene s;
  CGeometrySection* section = shape_kinds::AddSection(*s.shape, {{0, 100}});
  CSegmentRow* arc = ArcRow(s.shape, section, 1, {200, 100}, {100, 0});
  // A third of the way along the computed points is clear of both ends, so each piece is a real
  // curve. The point is copied before the insertion changes the row.
  const CDoublePoint onArc = arc->GetPoints()[arc->GetPoints().GetSize() / 3];
  EXPECT_EQ(1, s.Insert(0, 1, onArc.x, onArc.y));
  EXPECT_EQ((std::vector<int>{RowStart, RowArcTo, RowArcTo}), Types(section));
}

TEST(VertexInsertion, AKnotDividedStaysAKnot) {
  VertexInsertionScene s;
  CGeometrySection* section = shape_kinds::AddSection(*s.shape, {{0, 100}});
  section->AddRow(new CSplineStartRow(s.shape, 1, section, 0));
  for (const CDoublePoint p : {CDoublePoint(100, 0), CDoublePoint(200, 100)}) {
    // The row count before the append is the new knot's own place: 2 for the first, 3 for the
    // second.
    auto* knot = new CSplineKnotRow(s.shape, section->GetRowCount(), section, 0);
    knot->X.ClearFormula();
    knot->Y.ClearFormula();
    knot->X.SetDouble(p.x);
    knot->Y.SetDouble(p.y);
    section->AddRow(knot);
  }
  // Runs only when all rows are in place, because a knot's control points depend on its
  // neighbours. The path is computed from them afterwards.
  for (int r = 1; r < section->GetRowCount(); ++r) section->GetRow(r)->UpdateSplineTangents();
  section->ComputePath();
  // Even at the previous vertex a knot stays a knot.
  EXPECT_EQ(1, s.Insert(0, 3, 100, 0));
  EXPECT_EQ((std::vector<int>{RowStart, RowSplineStart, RowSplineKnot, RowSplineKnot, RowSplineKnot}), Types(section));
  VertexInsertionExpectIndexesFollowPlaces(*s.shape);
}

TEST(SectionSplit, AClosedSectionOpensAtTheCut) {
  VertexInsertionScene s;
  CGeometrySection* section = AddRectangle(*s.shape, 0, 0, 200, 100);
  Close(*s.shape, section);
  s.Split(0, 1, 100, 0);
  ASSERT_EQ(1, s.shape->m_Sections.GetSize());
  // Fetched again from the shape, because a cut takes the old section out and adds a new one. The
  // earlier pointer must not be used from here on.
  const CGeometrySection* open = s.shape->m_Sections[0];
  // The five rows become six: the cut point stands at both ends, and the old joint (0, 0) is now
  // an ordinary vertex that appears once.
  EXPECT_EQ(Expected({{100, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}, {100, 0}}), PagePoints(*s.shape, open));
  EXPECT_EQ(0, open->m_Closed);
  EXPECT_FALSE(open->Filled.IsTrue());
  EXPECT_FALSE(s.shape->IsSectionClosed(open));
  // A cut leaves no last row set, unlike an insertion.
  EXPECT_EQ(nullptr, s.shape->m_LastRow);
  VertexInsertionExpectIndexesFollowPlaces(*s.shape);
}

TEST(SectionSplit, AnOpenSectionBecomesTwoPartsAtTheEnd) {
  VertexInsertionScene s;
  shape_kinds::AddSection(*s.shape, {{0, 0}, {10, 0}});
  shape_kinds::AddSection(*s.shape, {{0, 0}, {200, 0}, {200, 100}});
  shape_kinds::AddSection(*s.shape, {{0, 100}, {10, 100}});
  // The middle one of three sections is removed and its two parts are appended. The former section
  // 2 moves down to 1, and the parts become 2 and 3.
  s.Split(1, 1, 100, 0);
  ASSERT_EQ(4, s.shape->m_Sections.GetSize());
  EXPECT_EQ(Expected({{0, 100}, {10, 100}}), PagePoints(*s.shape, s.shape->m_Sections[1]));
  EXPECT_EQ(Expected({{0, 0}, {100, 0}}), PagePoints(*s.shape, s.shape->m_Sections[2]));
  EXPECT_EQ(Expected({{100, 0}, {200, 0}, {200, 100}}), PagePoints(*s.shape, s.shape->m_Sections[3]));
  EXPECT_EQ((std::vector<int>{RowStart, RowLineTo, RowLineTo}), Types(s.shape->m_Sections[3]));
  VertexInsertionExpectIndexesFollowPlaces(*s.shape);
}

TEST(SectionSplit, AKnotCutOpensTheSecondPartWithASplineStart) {
  VertexInsertionScene s;
  CGeometrySection* section = shape_kinds::AddSection(*s.shape, {{0, 100}});
  section->AddRow(new CSplineStartRow(s.shape, 1, section, 0));
  for (const CDoublePoint p : {CDoublePoint(100, 0), CDoublePoint(200, 100)}) {
    auto* knot = new CSplineKnotRow(s.shape, section->GetRowCount(), section, 0);
    knot->X.ClearFormula();
    knot->Y.ClearFormula();
    knot->X.SetDouble(p.x);
    knot->Y.SetDouble(p.y);
    section->AddRow(knot);
  }
  for (int r = 1; r < section->GetRowCount(); ++r) section->GetRow(r)->UpdateSplineTangents();
  section->ComputePath();
  // A point from inside the last knot's own path, copied because the cut removes the section it
  // comes from.
  const CDoublePoint cut = section->GetRow(3)->GetPoints()[10];
  s.Split(0, 3, cut.x, cut.y);
  ASSERT_EQ(2, s.shape->m_Sections.GetSize());
  EXPECT_EQ((std::vector<int>{RowStart, RowSplineStart, RowSplineKnot, RowSplineKnot}), Types(s.shape->m_Sections[0]));
  // Knots need a spline start in front of them, so the second part gets its own after its Start.
  // The old last knot follows as its only knot.
  EXPECT_EQ((std::vector<int>{RowStart, RowSplineStart, RowSplineKnot}), Types(s.shape->m_Sections[1]));
  VertexInsertionExpectIndexesFollowPlaces(*s.shape);
}

TEST(SectionSplit, RecordsTheRemovedSectionAndTheAddedOnes) {
  for (const bool closed : {false, true}) {
    VertexInsertionScene s;
    CGeometrySection* section = AddRectangle(*s.shape, 0, 0, 200, 100);
    if (closed) Close(*s.shape, section);
    CUndoList* list = s.page.drawing.GetUndoList();
    CUndoStep* step = list->BeginStep();
    s.Split(0, 1, 100, 0);
    std::vector<int> codes;
    // Walks from the end to the front to get the order of recording. The index is signed, so the
    // loop can end below 0.
    for (INT_PTR i = step->GetSize() - 1; i >= 0; --i) {
      const int code = step->GetAt(i)->GetCode();
      // Formula changes are left out, so that only the actions on whole sections are compared.
      if (code != UndoCellFormula) codes.push_back(code);
    }
    // Recorded first is last in the step.
    EXPECT_EQ(closed ? (std::vector<int>{26, 27}) : (std::vector<int>{26, 27, 27}), codes) << closed;
    // Ends the step while the scene still exists. The step pointer must not be used afterwards.
    list->DiscardStep();
  }
}

// Sections of every row kind, open and closed, to cut and divide.
struct Outline {
  const char* name;
  void (*build)(CShapeObject* shape);
  // The row to cut or divide, counted in the last section that the builder adds.
  int row;
};

void OpenPolyline(CShapeObject* shape) { shape_kinds::AddSection(*shape, {{0, 0}, {200, 0}, {200, 100}, {0, 100}}); }

void ClosedPolygon(CShapeObject* shape) {
  // A small section goes in first, so the polygon has index 1 and its closing formulas name
  // Geometry2. This shows up edits that would only work for the first section.
  shape_kinds::AddSection(*shape, {{0, 50}, {40, 60}});
  Close(*shape, AddRectangle(*shape, 0, 0, 200, 100));
}

void OpenSpline(CShapeObject* shape) {
  CGeometrySection* section = shape_kinds::AddSection(*shape, {{0, 100}});
  section->AddRow(new CSplineStartRow(shape, 1, section, 0));
  for (const CDoublePoint p : {CDoublePoint(100, 0), CDoublePoint(200, 100)}) {
    auto* knot = new CSplineKnotRow(shape, section->GetRowCount(), section, 0);
    knot->X.ClearFormula();
    knot->Y.ClearFormula();
    knot->X.SetDouble(p.x);
    knot->Y.SetDouble(p.y);
    section->AddRow(knot);
  }
  for (int r = 1; r < section->GetRowCount(); ++r) section->GetRow(r)->UpdateSplineTangents();
  section->ComputePath();
}

const Outline kOutlines[] = {
    {"open polyline", &OpenPolyline, 2},
    {"closed polygon", &ClosedPolygon, 2},
    {"spline", &OpenSpline, 3},
};

// The rows' dependent cells agree with their points and the box fits the
// geometry, as after any finished edit.
void Settle(CShapeObject* shape) {
  // Rows and geometry are brought up to date before the box is fitted to them, and whatever is
  // still pending is applied last.
  shape->UpdateRowSegments();
  shape->UpdateGeometry();
  shape->FitFrameToContent();
  shape->ApplyPendingUpdates();
}

// A point on the row's own path, between its ends.
CDoublePoint InnerPoint(CShapeObject* shape, int section, int row) {
  const CGeometryRow* r = shape->GetGeometryRow(section, row);
  const CGeometryRowPoints& points = r->GetPoints();
  // More than two points means a curve, and a third of the way along is off both ends. A straight
  // row gets the middle between the previous row's last point and its own: row 2 of the open
  // polyline gives (200, 50). The row must be at least 1, since the one before it is read.
  if (points.GetSize() > 2) return points[points.GetSize() / 3];
  const CDoublePoint end = points[points.GetSize() - 1];
  const CDoublePoint start = shape->GetGeometryRow(section, row - 1)->GetLastPoint();
  return CDoublePoint((start.x + end.x) / 2, (start.y + end.y) / 2);
}

TEST(SectionSplitUndo, ACutIsUndoneAndRedoneExactly) {
  for (const Outline& outline : kOutlines) {
    SCOPED_TRACE(outline.name);
    VertexInsertionScene s;
    outline.build(s.shape);
    Settle(s.shape);
    // The builders add the outline to be edited last: index 1 for the polygon, 0 for the others.
    const int section = s.shape->m_Sections.GetSize() - 1;
    const CDoublePoint p = InnerPoint(s.shape, section, outline.row);
    shape_undo::ExpectUndoRedo(*s.shape, [&] { s.shape->SplitSectionAt(section, outline.row, &p); });
  }
}

TEST(VertexInsertionUndo, AnInsertedVertexIsUndoneAndRedoneExactly) {
  // Polylines inside their box only: nothing records the control points a
  // knot's neighbours recompute, nor a box that grows to a new curve.
  for (const Outline& outline : {kOutlines[0], kOutlines[1]}) {
    SCOPED_TRACE(outline.name);
    VertexInsertionScene s;
    outline.build(s.shape);
    Settle(s.shape);
    const int section = s.shape->m_Sections.GetSize() - 1;
    const CDoublePoint p = InnerPoint(s.shape, section, outline.row);
    shape_undo::ExpectUndoRedo(*s.shape, [&] {
      // Inside the lambda a failed assertion only leaves the lambda, so no action is recorded for
      // a vertex that was never inserted.
      ASSERT_EQ(1, s.shape->InsertVertex(section, outline.row, &p));
      // The view records the new row for undo once the insertion succeeded.
      CUndoList* list = s.page.drawing.GetUndoList();
      // The action refers to the vertex by section and row, not by pointer. The new row took the
      // index that was passed in, so that same index is what undo has to delete.
      list->RecordAction(std::make_unique<CUndoAction>(UndoDeleteVertex, s.shape,
                                                       std::make_unique<RowReference>(section, outline.row)));
    });
  }
}

}  // namespace
