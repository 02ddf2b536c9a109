// Spline starts: the first control point's tangent, following the row
// before, the control handle, the line-end cut and drawing the first knot.
#include <gtest/gtest.h>

#include <cmath>

#include "SplineTestSupport.h"

// The handle points from the start to the first knot's incoming handle (20, 10), and its length is
// half the distance to that knot, 30 / 2 = 15. The direction (0.8944, 0.4472) times 15 gives
// (13.416, 6.708).
TEST(SplineStart, TangentPointsAtTheFirstIncomingHandle) {
  GeometryWorld world;
  CGeometrySection* section = AddSpline(world, {0, 0}, {1, 1}, {{30, 0, 20, 10, 40, -10}});
  auto* start = dynamic_cast<CSplineStartRow*>(section->GetRow(1));
  start->UpdateSplineTangents();
  EXPECT_NEAR(start->A.GetValue(), 13.416, 1e-3);
  EXPECT_NEAR(start->B.GetValue(), 6.708, 1e-3);
}

// The start takes its position from the end of the previous row. In edit mode 5 its handle moves
// along by the same (5, 7), from (10, 10) to (15, 17); outside editing the handle cells stay as
// they are.
TEST(SplineStart, FollowsThePreviousRowAndCarriesItsHandle) {
  struct Case {
    const char* what;
    int editMode;
    double a, b;
  };
  for (const Case& c : {Case{"while editing", 5, 15, 17}, Case{"outside editing", -1, 10, 10}}) {
    GeometryWorld world;
    CGeometrySection* section = AddSpline(world, {0, 0}, {10, 10}, {{30, 0, 20, 10, 40, -10}});
    world.shape.SetGeometryEditMode(c.editMode);
    section->GetRow(0)->X.SetDouble(5);
    section->GetRow(0)->Y.SetDouble(7);
    auto* start = dynamic_cast<CSplineStartRow*>(section->GetRow(1));
    start->UpdateDependentCells();
    EXPECT_DOUBLE_EQ(start->X.GetValue(), 5) << c.what;
    EXPECT_DOUBLE_EQ(start->Y.GetValue(), 7) << c.what;
    EXPECT_DOUBLE_EQ(start->A.GetValue(), c.a) << c.what;
    EXPECT_DOUBLE_EQ(start->B.GetValue(), c.b) << c.what;
  }
}

// The start's own position (0, 0) is not a hit; only the box around its handle (40, 0) is. Unlike
// a knot, the start does not record the hit as the active handle, which stays 0.
TEST(SplineStart, OnlyItsControlPointIsAHandle) {
  GeometryWorld world;
  world.context.m_Tool = 5;
  CGeometrySection* section = AddSpline(world, {0, 0}, {40, 0}, {{100, 0, 60, 0, 140, 0}});
  SplineEditState().SetActiveHandle(&world.shape, 0);
  CHitResult hit;
  EXPECT_EQ(section->GetRow(1)->HitTestHandles({0, 0}, &hit, 1), 0);
  ASSERT_EQ(section->GetRow(1)->HitTestHandles({45, 5}, &hit, 1), 1);
  EXPECT_EQ(hit.part, 1);
  EXPECT_EQ(hit.kind, 11);
  EXPECT_EQ(SplineEditState().GetActiveHandle(&world.shape), 0);
}

// The circle of radius 50 around the tip holds the whole path, so the search goes back from row 2
// to row 1 without finding a crossing. It then reports the circle's centre as the cut.
TEST(SplineStart, CircleAroundTheWholePathCutsAtItsCentre) {
  GeometryWorld world;
  CGeometrySection* section = AddSpline(world, {0, 0}, {2, 0}, {{10, 0, 8, 0, 12, 0}});
  section->ComputePath();
  double angle = 0;
  int row = -1;
  int index = -1;
  CDoublePoint cut;
  section->GetRow(2)->FindLineEndCut({10, 0}, 50, -1, &angle, &row, &index, &cut);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(index, 0);
  EXPECT_DOUBLE_EQ(cut.x, 10);
  EXPECT_NEAR(angle, GeomPi, 1e-6);
}

// In edit mode 8 the start row makes the 34 calls of the first knot's span; in mode -1 it draws
// nothing.
TEST(SplineStart, DrawsTheFirstKnotWhileASplineIsDrawn) {
  struct Case {
    int editMode;
    std::size_t calls;
  };
  for (const Case& c : {Case{8, 34}, Case{-1, 0}}) {
    GeometryWorld world;
    world.shape.SetGeometryEditMode(c.editMode);
    CGeometrySection* section = AddSpline(world, {0, 0}, {2, 0}, {{10, 0, 8, 0, 12, 0}});
    section->ComputePath();
    world.TakeCalls();
    section->GetRow(1)->DrawPath(nullptr, -1, nullptr, -1);
    EXPECT_EQ(world.TakeCalls().size(), c.calls) << c.editMode;
  }
}
