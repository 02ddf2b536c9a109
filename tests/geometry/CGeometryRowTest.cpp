// Start and line rows: path points, scale factors and zero sizes, formula
// rewrites, handles, device points, nearest points and the circle cut.
#include <gtest/gtest.h>

#include <cmath>

#include "GeometryTestSupport.h"
#include "geometry/GeometryOwner.h"

using namespace mapobject_kinds;

namespace {

// The tolerance is absolute and applies to each axis alone, so a point that came through a sine
// and cosine still matches whole numbers such as (-100, 200).
void GeometryRowExpectPoint(CDoublePoint actual, double x, double y, const char* what = "") {
  EXPECT_NEAR(actual.x, x, 1e-6) << what;
  EXPECT_NEAR(actual.y, y, 1e-6) << what;
}

}  // namespace

// After ComputePath a row holds page points: the local vertex taken through the owner's transform.
// For the quarter turn, (200, 100) becomes x = 200*0 - 100*1 = -100 and y = 200*1 + 100*0 = 200.
// The flip changes the sign of x alone.
TEST(GeometryRow, PathPointsFollowTheOwnerTransform) {
  struct Case {
    const char* what;
    CPointTransform transform;
    std::vector<CDoublePoint> expected;
  };
  const Case cases[] = {
      {"identity", CPointTransform(), {{0, 0}, {200, 0}, {200, 100}}},
      {"offset", CPointTransform(5, -7, 0, 1, 1), {{5, -7}, {205, -7}, {205, 93}}},
      {"flipped x", CPointTransform(0, 0, 0, -1, 1), {{0, 0}, {-200, 0}, {-200, 100}}},
      {"quarter turn", CPointTransform(0, 0, GeomHalfPi, 1, 1), {{0, 0}, {0, 200}, {-100, 200}}},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.shape.m_WorldTransform = c.transform;
    CGeometrySection* section = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}});
    section->ComputePath();
    for (int i = 0; i < 3; ++i) {
      // This has to stop the test on failure, because the next lines read a last point and compare
      // it as the row's single point.
      ASSERT_EQ(section->GetRow(i)->GetPoints().GetSize(), 1) << c.what;
      const CDoublePoint p = section->GetRow(i)->GetLastPoint();
      EXPECT_NEAR(p.x, c.expected[i].x, 1e-6) << c.what << " row " << i;
      EXPECT_NEAR(p.y, c.expected[i].y, 1e-6) << c.what << " row " << i;
    }
  }
}

// Both vertices are the same, so the line has no length and no direction. It must still leave one
// point, since later steps read the last point of a row.
TEST(GeometryRow, DegenerateLineStillHasOnePoint) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{30, 40}, {30, 40}});
  section->ComputePath();
  ASSERT_EQ(section->GetRow(1)->GetPoints().GetSize(), 1);
  GeometryRowExpectPoint(section->GetRow(1)->GetLastPoint(), 30, 40);
}

// The cells keep a share of the shape's size rather than a length. The shape starts 200 by 100, so
// 150 is held as 0.75 of the width and 25 as 0.25 of the height.
TEST(GeometryRow, CoordinatesScaleWithTheShape) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {150, 25}});
  CGeometryRow* row = section->GetRow(1);
  EXPECT_TRUE(row->X.HasKind(CellScaledReference));
  // Doubling the width and halving the height in one go shows that each cell follows its own axis:
  // 0.75 * 400 = 300 and 0.25 * 50 = 12.5.
  world.shape.GetTransformCells()->Width.SetDouble(400.0);
  world.shape.GetTransformCells()->Height.SetDouble(50.0);
  row->X.ForceEvaluate();
  row->Y.ForceEvaluate();
  EXPECT_DOUBLE_EQ(row->X.GetValue(), 300);
  EXPECT_DOUBLE_EQ(row->Y.GetValue(), 12.5);
}

// A factor is normally value / size, which has no answer at size 0. The row must then hold on to
// the 0.75 it has, or the outline would stay collapsed once the shape gets a width again.
TEST(GeometryRow, ZeroSizeKeepsTheFactorSoTheOutlineReturns) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {150, 25}});
  CGeometryRow* row = section->GetRow(1);
  CDoubleCell& width = world.shape.GetTransformCells()->Width;

  width.SetDouble(0.0);
  row->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(row->X.GetValue(), 0);
  // Both updates run while value and width are 0, the moment at which a factor taken afresh would
  // be 0 / 0. The 150 read after the width returns to 200 proves that 0.75 survived.
  row->UpdateScaleFactors();
  row->UpdateDependentCells();
  width.SetDouble(200.0);
  row->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(row->X.GetValue(), 150);

  // A row whose value was placed while the size was 0 keeps the factor it
  // had instead of taking the raw value as one.
  width.SetDouble(0.0);
  // The expected 150 below is the old 0.75 * 200. Had 12.5 been taken as a factor, the result
  // would be 2500.
  row->X.SetDouble(12.5);
  row->UpdateScaleFactors();
  width.SetDouble(200.0);
  row->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(row->X.GetValue(), 150);
}

// A row attached again (an undone deletion redone) re-takes its factors as
// value / size; where the factor it has already gives that value, taking
// the quotient instead can move it by the last place, and every later size
// then gives other bytes than the row that was never taken away.
TEST(GeometryRow, ReattachingKeepsAFactorThatAlreadyGivesTheValue) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {150, 25}});
  CGeometryRow* row = section->GetRow(1);
  CDoubleCell& width = world.shape.GetTransformCells()->Width;
  // The sizes and factor a relationship went through in a played sequence.
  const double factor = 0.99999999999999978;
  width.SetDouble(152.94816319590112);
  // The factor is set directly, not derived from a value, so the test knows exactly which double
  // the cell must still hold after being attached again.
  row->X.SetScaledReference(&width, factor);
  width.SetDouble(182.25609772035062);
  row->X.ForceEvaluate();
  // This checks the numbers themselves: rounding must make value / size differ from the factor. If
  // the two were equal, the rest of the test would pass even for a row that always took the
  // quotient.
  ASSERT_NE(row->X.GetValue() / width.GetValue(), factor);

  row->RebindFormulas();
  row->UpdateScaleFactors();
  width.SetDouble(206.59676342152605);
  row->X.ForceEvaluate();
  // An exact comparison is needed here. EXPECT_DOUBLE_EQ allows four units in the last place and
  // would hide the very drift this test looks for.
  EXPECT_EQ(row->X.GetValue(), 206.59676342152605 * factor);

  // A value placed by hand still gives its own factor.
  row->X.SetDouble(103.29838171076303);
  row->UpdateScaleFactors();
  width.SetDouble(100.0);
  row->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(row->X.GetValue(), 50.0);
  // Here RebindFormulas takes the factor with no UpdateScaleFactors after it: 30 / 100 = 0.3,
  // which gives 60 at width 200.
  row->X.SetDouble(30.0);
  row->RebindFormulas();
  width.SetDouble(200.0);
  row->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(row->X.GetValue(), 60.0);
}

// Each axis is judged alone. With height 0 no share can be taken for Y, so it becomes a plain
// value and keeps its 25, while X can still refer to the width of 200.
TEST(GeometryRow, RebindOnZeroSizeDropsTheReference) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {150, 25}});
  CGeometryRow* row = section->GetRow(1);
  world.shape.GetTransformCells()->Height.SetDouble(0.0);
  row->X.SetDouble(150);
  row->Y.SetDouble(25);
  row->RebindFormulas();
  EXPECT_TRUE(row->X.HasKind(CellScaledReference));
  EXPECT_TRUE(row->Y.HasKind(CellPlainValue));
  EXPECT_DOUBLE_EQ(row->Y.GetValue(), 25);
}

// The proportion is taken from the full size, before any inset: 50 / 200 and 25 / 100 are both
// 0.25. A starts at the chord's middle, 25, so it gets 25 / 200 = 0.125. The argument 2 picks
// Controls.X2, which insets both axes.
TEST(GeometryRow, InsetFormulasCarryTheProportion) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {50, 25}});
  CSegmentRow* row = static_cast<CSegmentRow*>(section->GetRow(1));
  row->WriteInsetFormulas(2);
  // With an inset of 10, this formula would give (200 - 20) * 0.25 + 10 = 55. The six decimals are
  // part of the text compared.
  EXPECT_STREQ(row->X.GetFormula(), "=(Width-2*Controls.X2)*0.250000+Controls.X2");
  EXPECT_STREQ(row->Y.GetFormula(), "=(Height-2*Controls.X2)*0.250000+Controls.X2");
  EXPECT_STREQ(row->A.GetFormula(), "=(Width-2*Controls.X2)*0.125000+Controls.X2");
}

// Dividing 50 by a width of 0 gives infinity and 0 by 0 gives NaN. Printed into a formula they
// would become words instead of numbers, so the texts are searched for both.
TEST(GeometryRow, InsetFormulasOnZeroSizeWriteNoInfinity) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {50, 25}});
  world.shape.GetTransformCells()->Width.SetDouble(0.0);
  world.shape.GetTransformCells()->Height.SetDouble(0.0);
  CSegmentRow* row = static_cast<CSegmentRow*>(section->GetRow(1));
  row->WriteInsetFormulas(1);
  // The loop ends before cell 4, which is C and takes no part in the proportions of a line.
  for (int cell = 0; cell < 4; ++cell) {
    const CString text = row->GetCell(cell)->GetFormula();
    EXPECT_EQ(text.Find("inf"), -1) << cell << ": " << static_cast<const char*>(text);
    EXPECT_EQ(text.Find("nan"), -1) << cell << ": " << static_cast<const char*>(text);
  }
}

// GetCell counts from 0 and answers null past the row's last cell: a start row ends after Y, a
// segment row after its sixth cell. OwnsCell compares addresses, so the X of another row does not
// count.
TEST(GeometryRow, CellsByNumber) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {50, 25}});
  CGeometryRow* start = section->GetRow(0);
  auto* line = static_cast<CSegmentRow*>(section->GetRow(1));
  EXPECT_EQ(start->GetCell(0), &start->X);
  EXPECT_EQ(start->GetCell(1), &start->Y);
  EXPECT_EQ(start->GetCell(2), nullptr);
  EXPECT_EQ(line->GetCell(4), &line->C);
  EXPECT_EQ(line->GetCell(6), nullptr);
  EXPECT_EQ(line->OwnsCell(&start->X), 0);
  EXPECT_EQ(line->OwnsCell(&line->D), 1);

  // SetCellScale counts from 1, unlike GetCell: 3 means A here, while GetCell(4) is C. The new
  // factor gives 0.75 * 200 = 150.
  line->SetCellScale(3, 0.75);  // A
  line->A.ForceEvaluate();
  EXPECT_DOUBLE_EQ(line->A.GetValue(), 150);
  const double before = start->X.GetValue();
  // A start row has neither cell 3 nor cell 7. Both calls must do nothing, and in particular must
  // not fall through to X or Y.
  start->SetCellScale(3, 0.75);
  start->SetCellScale(7, 0.75);
  start->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(start->X.GetValue(), before);
}

// A line's A and B start at the middle of the chord: (20 + 120) / 2 = 70 and (10 + 90) / 2 = 50. A
// is a share of the width as well, 70 / 200 = 0.35, so at width 400 it reads 140 without any call
// that recomputes the middle.
TEST(GeometryRow, LineControlHandleStaysOnTheChordMiddle) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{20, 10}, {120, 90}});
  auto* line = static_cast<CSegmentRow*>(section->GetRow(1));
  EXPECT_DOUBLE_EQ(line->A.GetValue(), 70);
  EXPECT_DOUBLE_EQ(line->B.GetValue(), 50);
  world.shape.GetTransformCells()->Width.SetDouble(400.0);
  line->A.ForceEvaluate();
  EXPECT_DOUBLE_EQ(line->A.GetValue(), 140);
}

// Handle 0 is the vertex and handle 1 the line's control point. A number the row does not have
// must leave its cells as they are, whether it is too high, negative, or belongs to another row
// type.
TEST(GeometryRow, MoveHandleOnlyMovesHandlesTheRowHas) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {50, 25}});
  CGeometryRow* start = section->GetRow(0);
  auto* line = static_cast<CSegmentRow*>(section->GetRow(1));
  start->MoveHandleBy(5, 5, 1);
  line->MoveHandleBy(5, 5, 4);
  line->MoveHandleBy(5, 5, -1);
  EXPECT_DOUBLE_EQ(start->X.GetValue(), 0);
  EXPECT_DOUBLE_EQ(line->X.GetValue(), 50);
  EXPECT_DOUBLE_EQ(line->A.GetValue(), 25);
  start->MoveHandleBy(3, -2, 0);
  // A goes from 25 to 26, by this drag alone. Moving the start by 3 just before did not pull the
  // control point of the next row along.
  line->MoveHandleBy(1, 1, 1);
  EXPECT_DOUBLE_EQ(start->Y.GetValue(), -2);
  EXPECT_DOUBLE_EQ(line->A.GetValue(), 26);
}

// The last vertex has no coordinates of its own once its cells refer to the first row. A drag of
// the start must therefore reach it through the formulas, or the outline would open.
TEST(GeometryRow, DraggingStartOfClosedSectionMovesTheClosingVertex) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}, {0, 0}});
  section->m_Closed = 1;
  CGeometryRow* last = section->GetRow(3);
  last->X.SetFormula("Geometry1.X1");
  last->Y.SetFormula("Geometry1.Y1");
  // The formula text has to be compiled against the shape before the drag, because that is what
  // ties the name Geometry1.X1 to the start row's cell.
  ASSERT_TRUE(last->X.CompileFormula(&world.shape));
  ASSERT_TRUE(last->Y.CompileFormula(&world.shape));
  // The test does not compute the path again, so MoveVertexTo itself has to bring the stored
  // points of both rows up to date. Row 1 keeps its point, as it does not depend on the start.
  section->GetRow(0)->MoveVertexTo(CDoublePoint(30, 40));
  GeometryRowExpectPoint(section->GetRow(0)->GetLastPoint(), 30, 40);
  GeometryRowExpectPoint(section->GetRow(3)->GetLastPoint(), 30, 40);
  GeometryRowExpectPoint(section->GetRow(1)->GetLastPoint(), 200, 0);

  // MoveHandleBy adds to the position just set: 30 + 3 = 33 and 40 - 2 = 38, read from the closing
  // row's cells.
  section->GetRow(0)->MoveHandleBy(3, -2, 0);
  EXPECT_DOUBLE_EQ(last->X.GetValue(), 33);
  EXPECT_DOUBLE_EQ(last->Y.GetValue(), 38);
}

// The box reaches 10 * scalePerZoom from the vertex, edge included: at 0.5 an offset of 5 hits and
// 6 misses, at 2 an offset of 20 hits. With LockVertex set there is no hit even at distance 0.
TEST(GeometryRow, VertexHandleBoxScalesWithZoom) {
  struct Case {
    double scalePerZoom;
    double offset;
    int protection;
    int hit;
  };
  for (const Case& c : {Case{1.0, 10.0, 0, 1}, Case{1.0, 10.5, 0, 0}, Case{0.5, 5.0, 0, 1}, Case{0.5, 6.0, 0, 0},
                        Case{2.0, 20.0, 0, 1}, Case{1.0, 0.0, LockVertex, 0}}) {
    GeometryWorld world;
    world.context.SetScalePerZoom(c.scalePerZoom);
    world.shape.m_Protection = c.protection;
    CGeometrySection* section = world.AddPolyline({{50, 50}, {150, 50}});
    for (int i = 0; i < 2; ++i) {
      // Start and line rows run through the same cases, since both must offer their vertex in the
      // same way, as kind 5 and part 0.
      CGeometryRow* row = section->GetRow(i);
      CHitResult hit;
      const int result = row->HitTestHandles(CDoublePoint(row->X.GetValue() + c.offset, 50), &hit, 0);
      EXPECT_EQ(result, c.hit) << c.scalePerZoom << " " << c.offset << " row " << i;
      if (result == 1) {
        EXPECT_EQ(hit.kind, 5);
        EXPECT_EQ(hit.part, 0);
      }
    }
  }
}

// Tools 5 and 7 reach the control handle and tool 0 does not, even with the point right on it. The
// reach scales as for vertices: at 0.5 an offset of 5 hits and 5.5 misses.
TEST(GeometryRow, LineControlHandleIsHitOnlyWithPointTools) {
  struct Case {
    int tool;
    double scalePerZoom;
    double offset;
    int hit;
  };
  for (const Case& c : {Case{5, 0.5, 5.0, 1}, Case{7, 0.5, 5.5, 0}, Case{7, 2.0, 20.0, 1}, Case{0, 1.0, 0.0, 0}}) {
    GeometryWorld world;
    world.context.m_Tool = c.tool;
    world.context.SetScalePerZoom(c.scalePerZoom);
    CGeometrySection* section = world.AddPolyline({{0, 0}, {100, 0}});
    CHitResult hit;
    const int result = section->GetRow(1)->HitTestHandles(CDoublePoint(50, c.offset), &hit, 0);
    EXPECT_EQ(result, c.hit) << c.tool << " " << c.scalePerZoom << " " << c.offset;
    if (result == 1) {
      EXPECT_EQ(hit.kind, 11);
      EXPECT_EQ(hit.part, 1);
      // The hit reports the handle's own position and not the point tested: a test at (50, 5)
      // still answers (50, 0).
      GeometryRowExpectPoint(hit.point, 50, 0);
    }
  }
}

// Device coordinates are held within -32000 to 32000. Each axis is cut alone, so (40000, 5)
// becomes (32000, 5) and its y is not scaled down with x. Values inside the range are rounded to
// the nearest whole number: 12.7 gives 13 and -3.2 gives -3.
TEST(GeometryRow, CollectedDevicePointsAreClampedPerAxis) {
  struct Case {
    CDoublePoint local;
    POINT device;
  };
  for (const Case& c : {Case{{40000, 5}, {32000, 5}}, Case{{-50000, 70000}, {-32000, 32000}},
                        Case{{12.7, -3.2}, {13, -3}}}) {
    GeometryWorld world;
    CGeometrySection* section = world.AddPolyline({{0, 0}, c.local});
    section->ComputePath();
    CDevicePointArray points;
    // With no point to test, the answer is 0 and the call serves just to append the row's points
    // to the array.
    EXPECT_EQ(section->GetRow(0)->CollectDevicePoints(&points, nullptr), 0);
    EXPECT_EQ(section->GetRow(1)->CollectDevicePoints(&points, nullptr), 0);
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(points[1].x, c.device.x) << c.local.x;
    EXPECT_EQ(points[1].y, c.device.y) << c.local.y;
  }
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {1, 1}});
  section->ComputePath();
  // Both arguments may be null: then nothing is collected or tested, and the answer is 0.
  EXPECT_EQ(section->GetRow(0)->CollectDevicePoints(nullptr, nullptr), 0);
}

// The first point is (0, 0), the same as the starting value of last, and must be kept all the same
// because the array is still empty. The second rounds to (0, 0) and is dropped as a repeat. The
// third is cut to 32000.
TEST(GeometryRow, AddDevicePointsDropsRepeatsButNeverTheFirst) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {0.2, 0.3}, {40000, 10}});
  section->ComputePath();
  CDevicePointArray points;
  POINT last{0, 0};
  const CDoublePoint origin(0, 0);
  const CDoublePoint scale(1, 1);
  // The array and last are carried from row to row, so a repeat is noticed across the border
  // between two rows.
  for (int i = 0; i < 3; ++i) section->GetRow(i)->AddDevicePoints(&points, &last, &origin, &scale);
  ASSERT_EQ(points.GetSize(), 2);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[1].x, 32000);
  EXPECT_EQ(last.x, 32000);
}

// An empty m_HitRect means that the point is tested, with a reach that takes in a distance of 8
// and leaves out 12. A box that is not empty decides alone: in the case beside the line the point
// (0, 0) lies on the segment, yet the answer is 0.
TEST(GeometryRow, SegmentHitTestWithAndWithoutSelectionBox) {
  struct Case {
    const char* what;
    CDoubleRect box;  // left, right, top, bottom
    CDoublePoint point;
    std::vector<CDoublePoint> line;
    int hit;
    // The area a paint draws, or edits widened since the last one: it is
    // no selection box, and the point is tested whatever it holds.
    CDoubleRect drawn = {};
  };
  const Case cases[] = {
      {"point near the line", {}, {50, 8}, {{0, 0}, {100, 0}}, 1},
      {"point off the line", {}, {50, 12}, {{0, 0}, {100, 0}}, 0},
      {"degenerate segment", {}, {5, 5}, {{5, 5}, {5, 5}}, 0},
      {"box crossed, ends outside", {40, 60, -10, 10}, {}, {{0, 0}, {100, 0}}, 1},
      {"end on the box edge", {100, 120, 0, 10}, {}, {{0, 0}, {100, 0}}, 1},
      {"box beside the line", {40, 60, 5, 10}, {}, {{0, 0}, {100, 0}}, 0},
      {"box given upside down", {60, 40, 10, -10}, {}, {{0, 0}, {100, 0}}, 1},
      {"point off the line, drawn area across it", {}, {50, 40}, {{0, 0}, {100, 0}}, 0, {40, 60, -10, 10}},
      {"point near the line, drawn area elsewhere", {}, {50, 8}, {{0, 0}, {100, 0}}, 1, {200, 300, 200, 300}},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.context.m_HitRect = c.box;
    // The drawn area is set apart from m_HitRect. A test that mixed the two would hit in the case
    // where the area crosses the line, though the point is 40 away.
    world.context.SetOutputTargets(c.drawn);
    CGeometrySection* section = world.AddPolyline(c.line);
    section->ComputePath();
    EXPECT_EQ(section->GetRow(1)->CollectDevicePoints(nullptr, &c.point), c.hit) << c.what;
  }
}

// The last argument of ExtendBounds picks the source. With 0 it reads the path points, already in
// page units, so x runs from 10 + 100 to 60 + 100. With 1 it maps the cells through the transform
// given, and the owner's own offset of 100 plays no part.
TEST(GeometryRow, BoundsFromPointsOrFromCells) {
  GeometryWorld world;
  world.shape.m_WorldTransform = CPointTransform(100, 0, 0, 1, 1);
  CGeometrySection* section = world.AddPolyline({{10, 20}, {60, -5}});
  section->ComputePath();
  // The box starts inside out so that the first point replaces both corners. ExtendBounds just
  // widens what it is given, which is why the values are set again before the second pass.
  CDoublePoint min(1e9, 1e9);
  CDoublePoint max(-1e9, -1e9);
  for (int i = 0; i < 2; ++i) section->GetRow(i)->ExtendBounds(CPointTransform(), &min, &max, 0);
  GeometryRowExpectPoint(min, 110, -5, "points min");
  GeometryRowExpectPoint(max, 160, 20, "points max");
  min = CDoublePoint(1e9, 1e9);
  max = CDoublePoint(-1e9, -1e9);
  const CPointTransform shift(0, 1000, 0, 1, 1);
  for (int i = 0; i < 2; ++i) section->GetRow(i)->ExtendBounds(shift, &min, &max, 1);
  GeometryRowExpectPoint(min, 10, 995, "cells min");
  GeometryRowExpectPoint(max, 60, 1020, "cells max");
  CDoublePoint localMin;
  CDoublePoint localMax;
  // The bounds of a line take in the vertex it starts from, which belongs to the row before: the
  // largest y, 20, comes from row 0.
  section->GetRow(1)->GetLocalBounds(&localMin, &localMax);
  GeometryRowExpectPoint(localMin, 10, -5);
  GeometryRowExpectPoint(localMax, 60, 20);
}

// The nearest point is the foot of the perpendicular, held between the ends. For (0, 10) the share
// along the segment is (0*10 + 10*10) / 200 = 0.5, giving (5, 5). For (20, 21) it is 410 / 200 =
// 2.05, so the second end is taken.
TEST(GeometryRow, NearestPointOnSegment) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2, x, y;
    CDoublePoint expected;
  };
  // The vertical case has ends 0.00005 apart in x and must count as upright. A true projection
  // would give about (4.000015, 3.000025), outside the tolerance, while the expected point is
  // exactly the first x and the given y.
  const Case cases[] = {
      {"foot inside", 0, 0, 10, 10, 0, 10, {5, 5}},
      {"beyond the second end", 0, 0, 10, 10, 20, 21, {10, 10}},
      {"before the first end", 0, 0, 10, 10, -3, -5, {0, 0}},
      {"vertical", 4, 0, 4.00005, 10, 9, 3, {4, 3}},
      {"horizontal", 0, 2, 10, 2, 7, -8, {7, 2}},
  };
  // A row without owner or section is enough, because the ends are passed in as arguments.
  CSegmentRow row;
  for (const Case& c : cases) {
    CDoublePoint result;
    row.NearestPointOnSegment(&result, c.x1, c.y1, c.x2, c.y2, c.x, c.y);
    GeometryRowExpectPoint(result, c.expected.x, c.expected.y, c.what);
  }
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {100, 0}});
  CDoublePoint nearest;
  EXPECT_EQ(section->GetRow(1)->GetNearestPoint(CDoublePoint(30, 40), &nearest), 1);
  GeometryRowExpectPoint(nearest, 30, 0);
}

// With the centre on one end the cut lies r from it: 100 - 30 = 70. For the centre (20, 30) and r
// = 50, half the chord is sqrt(50*50 - 30*30) = 40, so the crossings are at x = -20 and 60, and
// just 60 lies on the segment.
TEST(GeometryRow, CircleCutOfASegment) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2, cx, cy, r;
    CDoublePoint expected;
  };
  const Case cases[] = {
      {"centre at the end", 0, 0, 100, 0, 100, 0, 30, {70, 0}},
      {"centre at the start", 0, 0, 0, 100, 0, 0, 25, {0, 25}},
      {"off the line", 0, 0, 100, 0, 20, 30, 50, {60, 0}},
      // Both crossings lie as far from the middle: the cut is measured from
      // the end nearer to the centre.
      {"symmetric crossings", 0, 0, 100, 0, 50, 30, 50, {100 - 100 * (50 - std::sqrt(3400.0)) / 100, 0}},
      {"very short segment", 1, 1, 1.00000001, 1, 0, 0, 5, {1.000000005, 1}},
      // The circle does not reach the line: from the nearer end N = (10, 0)
      // along the segment by r - |N - C| over its length.
      {"circle short of the line", 0, 0, 10, 0, 20, 0, 4, {16, 0}},
  };
  for (const Case& c : cases) {
    GeometryRowExpectPoint(CutSegmentWithCircle(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r), c.expected.x, c.expected.y, c.what);
  }
}

// A start row is the first of its section by definition, so the 2 passed in is replaced by 0. It
// also has its one point from the beginning, before any path is computed.
TEST(GeometryRow, StartRowIgnoresTheRowIndexItIsGiven) {
  GeometryWorld world;
  CGeometrySection section(&world.shape);
  CStartRow row(&world.shape, 2, &section, 0);
  EXPECT_EQ(row.GetRowIndex(), 0);
  EXPECT_EQ(row.GetPoints().GetSize(), 1);
  EXPECT_EQ(row.GetArchiveCode(), ArchiveStartRow);
}

TEST(GeometryRow, NewSegmentRowsByType) {
  GeometryWorld world;
  CGeometrySection section(&world.shape);
  CSegmentRow line(&world.shape, 1, &section, 0, RowLineTo);
  CSegmentRow arc(&world.shape, 1, &section, 0, RowArcTo);
  EXPECT_DOUBLE_EQ(line.GetSweepAngle(), GeomHalfPi);
  EXPECT_TRUE(line.A.HasKind(CellScaledReference));
  EXPECT_TRUE(line.C.HasKind(CellPlainValue));
  EXPECT_TRUE(arc.D.HasKind(CellScaledReference));
  line.ReverseDirection();
  EXPECT_DOUBLE_EQ(line.GetSweepAngle(), GeomHalfPi);
  arc.Arc().m_StartAngle = 1.0;
  arc.Arc().m_Sweep = 0.5;
  arc.ReverseDirection();
  EXPECT_DOUBLE_EQ(arc.Arc().m_StartAngle, 1.5);
  EXPECT_DOUBLE_EQ(arc.GetSweepAngle(), -0.5);
}

// A row keeps its curve values out of line until one is written; until
// then it reads the values it started with (a quarter turn for a row made
// for a new piece of outline, nothing for one read from a file), and so
// does every copy of it, however the copy was made before.
TEST(GeometryRow, CurveValuesNeverWrittenAreTheOnesTheRowStartedWith) {
  GeometryWorld world;
  CGeometrySection section(&world.shape);
  CSegmentRow made(&world.shape, 1, &section, 0, RowLineTo);
  CSegmentRow read;
  CSegmentRow written(&world.shape, 1, &section, 0, RowArcTo);
  // Arc() gives write access and ArcValues() just reads. This first write sets the radius, and the
  // sweep must still be the quarter turn the row was made with.
  written.Arc().m_Radius = 3.0;
  written.Arc().m_DragAnchor = CDoublePoint(7, 8);
  struct Case {
    const char* name;
    const CSegmentRow& source;
    double sweep, pass, radius;
  };
  // The pass angle agrees with a quarter of pi to ten digits only. As it is compared exactly, the
  // constant must stay as written here and not be computed.
  const Case cases[] = {{"made", made, GeomHalfPi, 0.785398163375, 0.0},
                        {"read", read, 0.0, 0.0, 0.0},
                        {"written", written, GeomHalfPi, 0.785398163375, 3.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.source.GetSweepAngle(), c.sweep) << c.name;
    EXPECT_EQ(c.source.ArcValues().m_PassAngle, c.pass) << c.name;
    // Copied onto a row of either start, and onto one with values of its
    // own: the copy reads the source's values, its own drag anchor kept.
    CSegmentRow intoRead;
    CSegmentRow intoMade(&world.shape, 1, &section, 0, RowLineTo);
    CSegmentRow intoWritten(&world.shape, 1, &section, 0, RowLineTo);
    intoWritten.Arc().m_Sweep = -1.0;
    intoWritten.Arc().m_DragAnchor = CDoublePoint(1, 2);
    // The three targets differ in what they hold before the copy: nothing, the defaults of a made
    // row, and written values. A sweep of -1 left over in the last one would show that the copy
    // did not replace it.
    for (CSegmentRow* copy : {&intoRead, &intoMade, &intoWritten}) {
      copy->CopyFrom(c.source, &world.shape);
      EXPECT_EQ(copy->GetSweepAngle(), c.sweep) << c.name;
      EXPECT_EQ(copy->ArcValues().m_PassAngle, c.pass) << c.name;
      EXPECT_EQ(copy->ArcValues().m_Radius, c.radius) << c.name;
    }
    // The written source has its anchor at (7, 8), and neither copy may take it: one keeps its 0
    // and the other its own (1, 2).
    EXPECT_EQ(intoRead.ArcValues().m_DragAnchor.x, 0.0) << c.name;
    EXPECT_EQ(intoWritten.ArcValues().m_DragAnchor.y, 2.0) << c.name;
    // The first value written starts from the ones read.
    CSegmentRow later;
    // Writing the radius must first bring in the copied values. If it began from the defaults of a
    // fresh row instead, the sweep of a made source would be lost.
    later.CopyFrom(c.source, &world.shape);
    later.Arc().m_Radius = 5.0;
    EXPECT_EQ(later.GetSweepAngle(), c.sweep) << c.name;
  }
}

TEST(GeometryRow, StartHandlesDrawActiveOrFixed) {
  // The recorder stands in for the owner services and notes each mark as x, column and state. The
  // methods are const in the interface, hence the mutable list.
  struct Recorder : IGeometryOwnerServices {
    CDoublePoint LocalToWorld(const CMapObject*, CDoublePoint p) const override { return p; }
    CDoublePoint WorldToLocal(const CMapObject*, CDoublePoint p) const override { return p; }
    CDoublePoint LocalToOuter(const CMapObject*, const CPointTransform& t, CDoublePoint p) const override {
      return t.MapToEnclosing(p);
    }
    int HitTestSegment(const CMapObject*, CDoublePoint, CDoublePoint, CDoublePoint) const override { return 0; }
    void DrawHandleMark(CPageContext*, POINT at, int column, int state) const override {
      marks.push_back({at.x, column, state});
    }
    // A fixed mark has no column or state of its own. The numbers 128 and 16 are put in here so
    // that the expected list shows which of the two methods was called.
    void DrawFixedHandleMark(CPageContext*, POINT at) const override { marks.push_back({at.x, 128, 16}); }
    mutable std::vector<std::vector<int>> marks;
  };
  Recorder recorder;
  // The services are shared by the whole program and the recorder lives on this stack. The
  // previous ones have to be put back before the test ends.
  const IGeometryOwnerServices* previous = SetGeometryOwnerServices(&recorder);
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{7, 0}, {100, 0}});
  CGeometryRow* start = section->GetRow(0);
  start->DrawHandles(12, 1);
  start->DrawHandles(3, 1);
  // The lock is set between the second and third call, so the same arguments (3, 1) give an active
  // mark first and a fixed one after it.
  world.shape.m_Protection = LockVertex;
  start->DrawHandles(3, 1);
  SetGeometryOwnerServices(previous);
  EXPECT_EQ(recorder.marks, (std::vector<std::vector<int>>{{7, 48, 5}, {7, 48, 1}, {7, 128, 16}}));
}

// The offset (5, -3) goes to the end and the control point alike: 50 + 5, 20 - 3, 25 + 5 and 10 -
// 3. C is no coordinate of a line, so its 7 must neither move nor be reported.
TEST(GeometryRow, OffsetMovesEndAndControlPointAndReportsThem) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {50, 20}});
  auto* line = static_cast<CSegmentRow*>(section->GetRow(1));
  line->C.SetDouble(7);
  const CDoublePoint offset(5, -3);
  line->Offset(&offset);
  EXPECT_DOUBLE_EQ(line->X.GetValue(), 55);
  EXPECT_DOUBLE_EQ(line->Y.GetValue(), 17);
  EXPECT_DOUBLE_EQ(line->A.GetValue(), 30);
  EXPECT_DOUBLE_EQ(line->B.GetValue(), 7);
  EXPECT_DOUBLE_EQ(line->C.GetValue(), 7);
  // The order of the report is compared too: X, Y, A, B, each once.
  EXPECT_EQ(world.context.changed, (std::vector<CCell*>{&line->X, &line->Y, &line->A, &line->B}));

  // The list is emptied so that entries from the line cannot be mistaken for the start row's.
  // OffsetCells moves the cells without reporting them.
  world.context.changed.clear();
  auto* start = static_cast<CStartRow*>(section->GetRow(0));
  start->OffsetCells(&offset);
  EXPECT_DOUBLE_EQ(start->X.GetValue(), 5);
  EXPECT_TRUE(world.context.changed.empty());
}

// Cells are rewritten so that the page point stays put. The line ends at page (60 + 100, 40 + 50)
// = (160, 90), which the new owner, flipped in x, holds as (-160, 90). The control point at page x
// 135 becomes -135.
TEST(GeometryRow, MovingToAnotherOwnerKeepsThePagePosition) {
  GeometryWorld world;
  world.shape.m_WorldTransform = CPointTransform(100, 50, 0, 1, 1);
  CGeometrySection* section = world.AddPolyline({{10, 20}, {60, 40}});
  TestShape other;
  other.m_WorldTransform = CPointTransform(0, 0, 0, -1, 1);
  other.GetTransformCells()->Width.SetDouble(400.0);
  other.GetTransformCells()->Height.SetDouble(100.0);
  for (int i = 0; i < 2; ++i) {
    CGeometryRow* row = section->GetRow(i);
    row->MoveToOwner(&other);
    EXPECT_EQ(row->GetOwner(), &other);
    EXPECT_TRUE(row->X.HasKind(CellScaledReference));
    // The factors are taken against the new owner's size: -160 / 400 = -0.4. That is why x reads
    // -80 once this width drops to 200.
    row->UpdateScaleFactors();
  }
  auto* line = static_cast<CSegmentRow*>(section->GetRow(1));
  EXPECT_DOUBLE_EQ(line->X.GetValue(), -160);
  EXPECT_DOUBLE_EQ(line->Y.GetValue(), 90);
  EXPECT_DOUBLE_EQ(line->A.GetValue(), -135);
  other.GetTransformCells()->Width.SetDouble(200.0);
  line->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(line->X.GetValue(), -80);
}

// The formula names section and row counted from 1, so section index 1 and row index 2 are written
// as 2;3. The mark on C says that the program wrote the formula and may write it again.
TEST(GeometryRow, EllipseFormulasAreWrittenUnlessTheUserOwnsTheCell) {
  GeometryWorld world;
  CGeometrySection section(&world.shape);
  CSegmentRow row(&world.shape, 2, &section, 1, RowEllipseTo);
  row.Arc().m_CentreFractionX = 0.5;
  row.Arc().m_CentreFractionY = 0.25;
  row.WriteEllipseFormulas();
  EXPECT_STREQ(row.C.GetFormula(), "_ELLIPSE_ASPECT(0.500000;0.250000;2;3)");
  EXPECT_STREQ(row.D.GetFormula(), "_ELLIPSE_ANGLE(0.500000;0.250000;2;3)");
  EXPECT_TRUE(row.C.HasKind(CellAutoEllipseMark));

  row.Arc().m_CentreFractionX = 0.75;
  row.C.SetFormula("=2");
  // C now holds a formula entered by hand. The second call has to pass over it and still renew D
  // with the fraction 0.75, so the decision is made for each cell.
  row.C.SetKind(CellFormula);
  row.WriteEllipseFormulas();
  EXPECT_STREQ(row.C.GetFormula(), "=2");
  EXPECT_STREQ(row.D.GetFormula(), "_ELLIPSE_ANGLE(0.750000;0.250000;2;3)");

  // A line has no ellipse values, so the call must leave its C without a formula.
  CSegmentRow line(&world.shape, 1, &section, 0, RowLineTo);
  line.WriteEllipseFormulas();
  EXPECT_STREQ(line.C.GetFormula(), "");
}

// The drag is measured against the distance of the control point from the chord's middle, here 20.
// A drag of 10 gives 1 + (10 / 20)^2 = 1.25 and one of 40 gives 1 + (40 / 20)^2 = 5.
TEST(GeometryRow, AxisHandleDragSetsAspectAndAngle) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}});
  auto* row = new CSegmentRow(&world.shape, 1, section, 0, RowEllipseTo);
  // The row is handed to the section by plain pointer and the test does not delete it. It is added
  // before its cells are set because its chord begins at the row before it.
  section->AddRow(row);
  row->X.SetDouble(100);
  row->Y.SetDouble(0);
  row->A.SetDouble(50);
  row->B.SetDouble(20);  // 20 from the chord's middle (50, 0)
  row->C.SetDouble(1);
  row->Arc().m_DragAnchor = CDoublePoint(50, 20);
  row->MoveHandleBy(10, 0, 2);
  EXPECT_DOUBLE_EQ(row->C.GetValue(), 1 + 0.25);
  EXPECT_DOUBLE_EQ(row->D.GetValue(), 0);
  // The result starts from 1 again and not from the 1.25 left by the first drag, which would give
  // 5.25. The drag along y turns the angle to minus a quarter turn.
  row->MoveHandleBy(0, 40, 3);
  EXPECT_DOUBLE_EQ(row->C.GetValue(), 1 + 4);
  EXPECT_NEAR(row->D.GetValue(), -GeomHalfPi, 1e-9);

  // A control point on the chord's middle gives no axis: nothing changes.
  row->B.SetDouble(0);
  // The distance to divide by would be 0 here, so the drag has to end without touching the aspect
  // of 5.
  row->MoveHandleBy(10, 10, 2);
  EXPECT_DOUBLE_EQ(row->C.GetValue(), 5);
}

// The owner's angle is added to D, and one flip turns the sign of D: 1.0 + 0.5 = 1.5, but 1.0 -
// 0.5 = 0.5. Two flips cancel. The sum is brought into the range from 0 up to a full turn, so -1
// becomes GeomTwoPi - 1 and a full turn becomes 0.
TEST(GeometryRow, AngleFollowsTheOwnerAndItsFlips) {
  struct Case {
    double angle;
    int flipX;
    int flipY;
    double d;
    double expected;
  };
  for (const Case& c : {Case{1.0, 0, 0, 0.5, 1.5}, Case{1.0, 1, 0, 0.5, 0.5}, Case{1.0, 1, 1, 0.5, 1.5},
                        Case{0.0, 0, 0, -1.0, GeomTwoPi - 1.0}, Case{GeomTwoPi, 0, 0, 0.0, 0.0}}) {
    GeometryWorld world;
    world.shape.GetTransformCells()->Angle.SetDouble(c.angle);
    world.shape.GetTransformCells()->FlipX.SetValue(static_cast<BYTE>(c.flipX));
    world.shape.GetTransformCells()->FlipY.SetValue(static_cast<BYTE>(c.flipY));
    CSegmentRow row;
    row.D.SetDouble(c.d);
    row.AdjustAngleForOwner(&world.shape);
    EXPECT_NEAR(row.D.GetValue(), c.expected, 1e-9) << c.angle << " " << c.flipX << c.flipY << " " << c.d;
  }
}
