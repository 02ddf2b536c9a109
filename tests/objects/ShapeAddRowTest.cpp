// The drawing tools' growth of the section being drawn by one row at a
// page point, at the path's front or end, for every row type.
#include <gtest/gtest.h>

#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeObjectKinds.h"

namespace {

using namespace mapobject_kinds;
using namespace shape_kinds;

// A shape whose local frame is the page's, with one section begun at
// (10, 20) and the drawing cursor on its start row.
struct Drawing {
  // The pointer is taken once and stays on section 0 when a test begins a second section. A test
  // that empties the shape has to read m_Sections from then on.
  Drawing() {
    shape = AddShape(page, 200, 100);
    shape->BeginSection(CDoublePoint(10, 20));
    section = shape->m_Sections[0];
  }
  // Passing the bow as a pointer lets a test leave it out, which is how the refusal of an arc
  // without one is reached.
  CGeometryRow* Add(double x, double y, int type, const CDoublePoint* bow = nullptr) {
    const CDoublePoint p(x, y);
    return shape->AddRowAtPoint(&p, type, bow);
  }
  KindsPage page;
  CShapeObject* shape = nullptr;
  CGeometrySection* section = nullptr;
};

void ExpectPoint(const CGeometryRow* row, double x, double y, const char* what) {
  EXPECT_NEAR(x, row->X.GetValue(), 1e-9) << what;
  EXPECT_NEAR(y, row->Y.GetValue(), 1e-9) << what;
}

// Rows carry their own index, so an insertion before existing rows has to renumber those that
// follow it.
void ExpectIndexes(const CGeometrySection* section) {
  for (int r = 0; r < section->GetRowCount(); ++r) EXPECT_EQ(r, section->GetRow(r)->GetRowIndex());
}

// Neither call sets the cursor: each added row becomes m_LastRow, and that is what makes the next
// point continue from it.
TEST(AddRowAtPoint, FirstSegmentEndsAtThePointAndTheNextIsAppended) {
  for (const int type : {RowLineTo, RowArcTo, RowEllipseTo}) {
    Drawing d;
    const CDoublePoint bow(40, 0);
    CGeometryRow* first = d.Add(60, 20, type, &bow);
    ASSERT_NE(nullptr, first) << type;
    EXPECT_EQ(type, first->GetRowType());
    EXPECT_EQ(first, d.shape->m_LastRow) << type;
    ASSERT_EQ(2, d.section->GetRowCount());
    EXPECT_EQ(first, d.section->GetRow(1));
    ExpectPoint(d.section->GetRow(0), 10, 20, "start");
    ExpectPoint(first, 60, 20, "first");

    CGeometryRow* second = d.Add(60, 80, type, &bow);
    ASSERT_NE(nullptr, second) << type;
    EXPECT_EQ(second, d.section->GetRow(2)) << type;
    EXPECT_EQ(second, d.shape->m_LastRow) << type;
    ExpectPoint(second, 60, 80, "second");
    // Start row 0, first segment 1, second segment 2: the hit index is that of the row just added.
    EXPECT_EQ(2, d.shape->GetHitIndex()) << type;
    const auto* segment = static_cast<const CSegmentRow*>(second);
    // The bow reaches C and D unchanged, because local and page coordinates agree in this fixture.
    if (type == RowArcTo) {
      EXPECT_DOUBLE_EQ(40.0, segment->C.GetValue());
      EXPECT_DOUBLE_EQ(0.0, segment->D.GetValue());
    }
    EXPECT_EQ(0.0, segment->ArcValues().m_HandleValue1);
    EXPECT_EQ(0.0, segment->ArcValues().m_HandleValue2);
    ExpectIndexes(d.section);
  }
}

TEST(AddRowAtPoint, GrowingAtTheFrontMovesTheStartRow) {
  for (const int type : {RowLineTo, RowArcTo, RowEllipseTo}) {
    Drawing d;
    const CDoublePoint bow(0, 50);
    d.Add(60, 20, RowLineTo);
    // The cursor also sits on the start row in a fresh drawing, but there the point is appended.
    // With a segment already present, the same cursor means growth at the front.
    d.shape->m_LastRow = d.section->GetRow(0);
    CGeometryRow* added = d.Add(10, 90, type, &bow);
    ASSERT_NE(nullptr, added) << type;
    ASSERT_EQ(3, d.section->GetRowCount());
    EXPECT_EQ(added, d.section->GetRow(1));
    EXPECT_EQ(d.section->GetRow(0), d.shape->m_LastRow) << type;
    // The start row takes the new point and the inserted row takes the old start. The path
    // (10,20), (60,20) becomes (10,90), (10,20), (60,20), so the old segment keeps both its ends.
    ExpectPoint(d.section->GetRow(0), 10, 90, "start");
    ExpectPoint(added, 10, 20, "new row");
    ExpectPoint(d.section->GetRow(2), 60, 20, "old first");
    const auto* segment = static_cast<const CSegmentRow*>(added);
    // Rows inserted at the front differ from appended ones here: the second handle value is 1
    // except for an arc, while appending leaves both at 0.
    EXPECT_EQ(type == RowArcTo ? 0.0 : 1.0, segment->ArcValues().m_HandleValue2) << type;
    ExpectIndexes(d.section);
  }
}

TEST(AddRowAtPoint, SplineBegunAtTheStartThenKnotsAppended) {
  Drawing d;
  CGeometryRow* splineStart = d.Add(70, 70, RowSplineStart);
  ASSERT_NE(nullptr, splineStart);
  EXPECT_EQ(RowSplineStart, splineStart->GetRowType());
  EXPECT_EQ(d.section->GetRow(0), d.shape->m_LastRow);
  // The point (70,70) shows up in none of the checked cells: position and cells 2 and 3 all repeat
  // the section's start.
  ExpectPoint(splineStart, 10, 20, "spline start");
  EXPECT_DOUBLE_EQ(10.0, splineStart->GetCell(2)->GetDouble());
  EXPECT_DOUBLE_EQ(20.0, splineStart->GetCell(3)->GetDouble());

  // The cursor is still on row 0, yet the knot goes to the end as row 2 and takes the cursor. Its
  // point also replaces the (10,20) in the spline start's cells 2 and 3.
  CGeometryRow* knot = d.Add(50, 60, RowSplineKnot);
  ASSERT_NE(nullptr, knot);
  ASSERT_EQ(3, d.section->GetRowCount());
  EXPECT_EQ(knot, d.section->GetRow(2));
  EXPECT_EQ(knot, d.shape->m_LastRow);
  ExpectPoint(knot, 50, 60, "first knot");
  EXPECT_DOUBLE_EQ(50.0, splineStart->GetCell(2)->GetDouble());
  EXPECT_DOUBLE_EQ(60.0, splineStart->GetCell(3)->GetDouble());
  EXPECT_EQ(0, d.shape->GetHitIndex());

  CGeometryRow* next = d.Add(90, 30, RowSplineKnot);
  ASSERT_NE(nullptr, next);
  EXPECT_EQ(next, d.section->GetRow(3));
  EXPECT_EQ(next, d.shape->m_LastRow);
  ExpectIndexes(d.section);
}

// Cells 2 and 3 hold the end of the line, (60,20), and cells 4 and 5 the knot's own point, so
// nothing bends the curve off the straight.
TEST(AddRowAtPoint, AKnotAfterALineStartsStraight) {
  Drawing d;
  d.Add(60, 20, RowLineTo);
  CGeometryRow* knot = d.Add(90, 50, RowSplineKnot);
  ASSERT_NE(nullptr, knot);
  EXPECT_EQ(RowSplineKnot, knot->GetRowType());
  EXPECT_DOUBLE_EQ(60.0, knot->GetCell(2)->GetDouble());
  EXPECT_DOUBLE_EQ(20.0, knot->GetCell(3)->GetDouble());
  EXPECT_DOUBLE_EQ(90.0, knot->GetCell(4)->GetDouble());
  EXPECT_DOUBLE_EQ(50.0, knot->GetCell(5)->GetDouble());
}

TEST(AddRowAtPoint, RefusesUnknownTypesAndStaleCursors) {
  Drawing d;
  d.Add(60, 20, RowLineTo);
  for (const int type : {RowStart, 6, -1, 99}) EXPECT_EQ(nullptr, d.Add(1, 1, type)) << type;
  // An arc needs its bow point.
  EXPECT_EQ(nullptr, d.Add(1, 1, RowArcTo, nullptr));
  EXPECT_EQ(2, d.section->GetRowCount());

  // A cursor left on a row of another section.
  d.shape->BeginSection(CDoublePoint(5, 5));
  // Row 1 is the line of the first section, while the section just begun is the current one.
  CGeometryRow* foreign = d.section->GetRow(1);
  d.shape->m_LastRow = foreign;
  EXPECT_EQ(nullptr, d.Add(1, 1, RowLineTo));
  // Only indexes 0 and 1 exist, so 7 has to be refused before any section is looked up.
  d.shape->m_CurrentSection = 7;
  EXPECT_EQ(nullptr, d.Add(1, 1, RowLineTo));
  EXPECT_EQ(2, d.section->GetRowCount());

  d.shape->Clear();
  // Index 0 is out of range too once there are no sections, and the refused call must not create
  // one.
  d.shape->m_CurrentSection = 0;
  EXPECT_EQ(nullptr, d.Add(1, 1, RowLineTo));
  EXPECT_EQ(0, d.shape->m_Sections.GetSize());
}

}  // namespace
