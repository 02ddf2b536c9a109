// Elliptical-arc rows: the ellipse fits of each edit mode, the aspect and
// angle fit, flattening, bounds, handles and the degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "GeometryTestSupport.h"
#include "geometry/EllipticalArcSegment.h"

namespace {

// Has more digits than the 3.1415926535 used for some sweeps in these tests. The two differ by
// about 9e-11, which is below the 1e-9 tolerance, so they can be mixed in those comparisons but
// not in exact ones.
constexpr double Pi = 3.14159265358979;

// The start goes into the Start row; the end, control, aspect and angle fill the arc row's cells X
// to D in that order. Aspect and angle default to 0 for cases that leave both to the code.
struct ArcCells {
  CDoublePoint start;
  CDoublePoint end;
  CDoublePoint control;
  double aspect = 0.0;
  double angle = 0.0;
};

// A Start row at the arc's start and one EllipseTo row; nothing updated yet.
CSegmentRow* AddArc(GeometryWorld& world, const ArcCells& cells) {
  auto* section = new CGeometrySection(&world.shape);
  // Taken before the section is added to the world, so the size is the index the section is about
  // to get.
  const int sectionIndex = static_cast<int>(world.sections.size());
  auto* start = new CStartRow(&world.shape, 0, section, sectionIndex);
  start->X.SetDouble(cells.start.x);
  start->Y.SetDouble(cells.start.y);
  section->AddRow(start);
  auto* row = new CSegmentRow(&world.shape, 1, section, sectionIndex, RowEllipseTo);
  row->X.SetDouble(cells.end.x);
  row->Y.SetDouble(cells.end.y);
  row->A.SetDouble(cells.control.x);
  row->B.SetDouble(cells.control.y);
  row->C.SetDouble(cells.aspect);
  row->D.SetDouble(cells.angle);
  section->AddRow(row);
  world.sections.push_back(section);
  return row;
}

void ExpectPoint(CDoublePoint actual, double x, double y, const std::string& what, double tolerance = 1e-6) {
  EXPECT_NEAR(actual.x, x, tolerance) << what;
  EXPECT_NEAR(actual.y, y, tolerance) << what;
}

bool Finite(CDoublePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Covers the cached ellipse values, the cells A to D and every computed point, because a division
// by zero in a fit could surface in any of them.
void ExpectFiniteRow(const CSegmentRow& row, const std::string& what) {
  for (double v : {row.ArcValues().m_Centre.x, row.ArcValues().m_Centre.y, row.ArcValues().m_Radius, row.ArcValues().m_SecondValue, row.ArcValues().m_StartAngle, row.ArcValues().m_Sweep,
                   row.ArcValues().m_PassAngle, row.ArcValues().m_CentreFractionX, row.ArcValues().m_CentreFractionY, row.ArcValues().m_HandleValue1,
                   row.ArcValues().m_HandleValue2, row.A.GetValue(), row.B.GetValue(), row.C.GetValue(), row.D.GetValue()}) {
    EXPECT_TRUE(std::isfinite(v)) << what;
  }
  for (int i = 0; i < row.GetPoints().GetSize(); ++i) EXPECT_TRUE(Finite(row.GetPoints()[i])) << what << " point " << i;
}

// The point of the row's cached ellipse at parameter t.
CDoublePoint OnEllipse(const CSegmentRow& row, double t) {
  // Here t is the parameter of the ellipse, not the angle seen from the centre. The point (a cos
  // t, b sin t) is turned by the angle in cell D and then moved to the centre.
  const double c = std::cos(row.D.GetValue());
  const double s = std::sin(row.D.GetValue());
  const double u = row.ArcValues().m_Radius * std::cos(t);
  const double v = row.ArcValues().m_SecondValue * std::sin(t);
  return CDoublePoint(row.ArcValues().m_Centre.x + u * c - v * s, row.ArcValues().m_Centre.y + u * s + v * c);
}

}  // namespace

// With aspect 2 and no rotation, the ellipse through (0, 0), (10, 0) and (5, -2.5) has its centre
// at (5, 0) and half axes 5 and 2.5. The start lies at angle Pi. The side of the chord the control
// point is on decides the direction: below it the sweep is +Pi, above it -Pi.
TEST(EllipticalArc, CellsFitTheEllipseThroughThreePoints) {
  struct Case {
    const char* what;
    CDoublePoint control;
    double sweep;
    double offset;
  };
  const Case cases[] = {
      {"below the chord turns counter-clockwise", {5, -2.5}, -3.1415926535 + 6.283185307, Pi / 2},
      {"above the chord turns clockwise", {5, 2.5}, -Pi, -Pi / 2},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, c.control, 2, 0});
    row->UpdateDependentCells();
    ExpectPoint(row->Arc().m_Centre, 5, 0, c.what);
    EXPECT_NEAR(row->Arc().m_Radius, 5, 1e-9) << c.what;
    EXPECT_NEAR(row->Arc().m_SecondValue, 2.5, 1e-9) << c.what;
    EXPECT_NEAR(row->Arc().m_StartAngle, Pi, 1e-9) << c.what;
    EXPECT_NEAR(row->Arc().m_Sweep, c.sweep, 1e-9) << c.what;
    EXPECT_NEAR(row->Arc().m_PassAngle, c.offset, 1e-9) << c.what;
    // The centre is also kept as a fraction of the shape's size, 200 by 100, so x = 5 becomes
    // 0.025.
    EXPECT_NEAR(row->Arc().m_CentreFractionX, 5.0 / 200, 1e-12) << c.what;
    EXPECT_EQ(row->Arc().m_CentreFractionY, 0.0) << c.what;
    // The control point lies on the arc, a quarter of the way is the quarter point.
    ExpectPoint(OnEllipse(*row, row->Arc().m_StartAngle + row->Arc().m_PassAngle), c.control.x, c.control.y, c.what);
    // The two handle values hold a second point of the arc, halfway in angle between start and
    // control, again as fractions of the shape's size. For the lower arc it is (1.4645, -1.7678).
    const CDoublePoint quarter = OnEllipse(*row, row->Arc().m_StartAngle + row->Arc().m_PassAngle / 2);
    EXPECT_NEAR(row->Arc().m_HandleValue1 * 200, quarter.x, 1e-9) << c.what;
    EXPECT_NEAR(row->Arc().m_HandleValue2 * 100, quarter.y, 1e-9) << c.what;
  }
}

// Builds the three points from a known ellipse and expects the fit to return it. The parameters
// 0.2, 1.1 and 2.4 give the start angle 0.2, the sweep 2.4 - 0.2 = 2.2 and the pass angle 1.1 -
// 0.2 = 0.9.
TEST(EllipticalArc, RotatedEllipseFitPassesThroughItsPoints) {
  GeometryWorld world;
  // An ellipse with centre (40, 30), a = 30, b = 10, major axis at 0.3.
  ArcCells cells;
  auto at = [](double t) {
    const double u = 30 * std::cos(t);
    const double v = 10 * std::sin(t);
    return CDoublePoint(40 + u * std::cos(0.3) - v * std::sin(0.3), 30 + u * std::sin(0.3) + v * std::cos(0.3));
  };
  cells.start = at(0.2);
  cells.control = at(1.1);
  cells.end = at(2.4);
  cells.aspect = 3;
  cells.angle = 0.3;
  CSegmentRow* row = AddArc(world, cells);
  row->UpdateDependentCells();
  ExpectPoint(row->Arc().m_Centre, 40, 30, "centre", 1e-6);
  EXPECT_NEAR(row->Arc().m_Radius, 30, 1e-6);
  EXPECT_NEAR(row->Arc().m_SecondValue, 10, 1e-6);
  EXPECT_NEAR(row->Arc().m_StartAngle, 0.2, 1e-9);
  EXPECT_NEAR(row->Arc().m_Sweep, 2.2, 1e-9);
  EXPECT_NEAR(row->Arc().m_PassAngle, 0.9, 1e-9);

  row->ComputePoints();
  const CGeometryRowPoints& points = row->GetPoints();
  // One point is made for every 2 degrees of sweep, rounded down: 2.2 * 90 / 3.1415926535 = 63.03
  // gives 63 points.
  ASSERT_EQ(points.GetSize(), static_cast<int>(2.2 * 90 / 3.1415926535));
  for (int i = 0; i < points.GetSize(); ++i) {
    // Point 0 is already one step past the start, which belongs to the previous row, and the last
    // point falls on the end.
    const double t = 0.2 + (i + 1) * 2.2 / points.GetSize();
    ExpectPoint(points[i], at(t).x, at(t).y, "point " + std::to_string(i), 1e-6);
  }
  ExpectPoint(points[points.GetSize() - 1], cells.end.x, cells.end.y, "last point is the end");
}

// The fit works in the shape's own coordinates, and the world transform is applied to the points
// alone. A flip must therefore mirror the finished arc and not change its turning direction in the
// fit.
TEST(EllipticalArc, PointsFollowTheOwnerFlipAndScale) {
  struct Case {
    const char* what;
    CPointTransform transform;
    double sx;
    double sy;
  };
  const Case cases[] = {
      {"flipped x", CPointTransform(0, 0, 0, -1, 1), -1, 1},
      {"scaled", CPointTransform(0, 0, 0, 2, 3), 2, 3},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.shape.m_WorldTransform = c.transform;
    CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
    row->UpdateDependentCells();
    row->ComputePoints();
    const CGeometryRowPoints& points = row->GetPoints();
    ASSERT_GE(points.GetSize(), 10) << c.what;
    const int half = points.GetSize() / 2;
    // Uses half + 1 because the point with index 0 is already one step along the sweep.
    const CDoublePoint local = OnEllipse(*row, row->Arc().m_StartAngle + (half + 1) * row->Arc().m_Sweep / points.GetSize());
    ExpectPoint(points[half], local.x * c.sx, local.y * c.sy, c.what);
    ExpectPoint(points[points.GetSize() - 1], 10 * c.sx, 0, c.what);
  }
}

// Runs the fit in the other direction: the centre and the points are given, and the aspect (x) and
// angle (y) are wanted. The aspect is that of the longer axis to the shorter one, so an ellipse
// with a = 10 and b = 30 yields 3 and an angle a quarter turn further on.
TEST(EllipticalArc, AspectAndAngleFitTheMovedPoints) {
  struct Case {
    const char* what;
    double axisAngle;
    double a;
    double b;
    double cellAngle;
    double aspect;
    double angle;
  };
  const Case cases[] = {
      {"rotated", 0.3, 30, 10, 0.3, 3, 0.3},
      {"axes exchanged", 0.3, 10, 30, 0.3, 3, 0.3 + 1.57079632675},
      {"axis-parallel", 0, 20, 10, 0, 2, 0},
      {"tiny angle takes the general fit", 1e-9, 20, 10, 1e-9, 2, 1e-9},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    const CDoublePoint centre(60, 40);
    auto at = [&](double t) {
      const double u = c.a * std::cos(t);
      const double v = c.b * std::sin(t);
      return CDoublePoint(centre.x + u * std::cos(c.axisAngle) - v * std::sin(c.axisAngle),
                          centre.y + u * std::sin(c.axisAngle) + v * std::cos(c.axisAngle));
    };
    CSegmentRow* row = AddArc(world, {at(0.4), at(2.0), at(1.2), 1, c.cellAngle});
    // The fit reads the cached sweep and the quarter point, which are set by hand because
    // UpdateDependentCells would derive them from the cells. The quarter point is at 0.4 + 1.6 / 4
    // = 0.8.
    row->Arc().m_Sweep = 1.6;
    const CDoublePoint quarter = at(0.8);
    row->Arc().m_HandleValue1 = quarter.x / 200;
    row->Arc().m_HandleValue2 = quarter.y / 100;
    const CDoublePoint fit = ComputeEllipseParameters(*row, CDoublePoint(centre.x / 200, centre.y / 100));
    EXPECT_NEAR(fit.x, c.aspect, 1e-6) << c.what;
    EXPECT_NEAR(fit.y, c.angle, 1e-6) << c.what;
  }
}

// An ellipse is symmetric about its centre, so with half a turn the end says nothing that the
// start has not said. The fit must use the quarter point instead. The centre (0.25, 0.5) stands
// for (50, 50) in a shape of 200 by 100.
TEST(EllipticalArc, HalfEllipseFitUsesTheQuarterPoint) {
  GeometryWorld world;
  auto at = [](double t) {
    const double u = 30 * std::cos(t);
    const double v = 10 * std::sin(t);
    return CDoublePoint(50 + u * std::cos(0.5) - v * std::sin(0.5), 50 + u * std::sin(0.5) + v * std::cos(0.5));
  };
  // The end is opposite the start; a wrong end would spoil the fit.
  CSegmentRow* row = AddArc(world, {at(0.3), {1000, -1000}, at(1.8), 1, 0.5});
  row->Arc().m_Sweep = 3.1415926535;
  row->Arc().m_HandleValue1 = at(1.0).x / 200;
  row->Arc().m_HandleValue2 = at(1.0).y / 100;
  const CDoublePoint fit = ComputeEllipseParameters(*row, CDoublePoint(0.25, 0.5));
  EXPECT_NEAR(fit.x, 3, 1e-6);
  EXPECT_NEAR(fit.y, 0.5, 1e-6);
}

// The centre (0.3, 0.4) is the point (60, 40), so the last two cases put all points on the centre
// or on one line through it, and no single ellipse fits.
TEST(EllipticalArc, FailedFitsReportZero) {
  struct Case {
    const char* what;
    ArcCells cells;
    double sweep;
  };
  const Case cases[] = {
      {"zero sweep", {{0, 0}, {10, 0}, {5, 3}, 2, 0.4}, 0.0},
      {"no usable axis-parallel pair", {{0, 0}, {0, 0}, {0, 0}, 2, 0}, 1.0},
      {"all points on the centre", {{60, 40}, {60, 40}, {60, 40}, 2, 0.4}, 1.0},
      {"collinear through the centre", {{50, 40}, {70, 40}, {80, 40}, 2, 0.4}, 1.0},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, c.cells);
    row->Arc().m_Sweep = c.sweep;
    row->Arc().m_HandleValue1 = 0.3;
    row->Arc().m_HandleValue2 = 0.4;
    const CDoublePoint fit = ComputeEllipseParameters(*row, CDoublePoint(0.3, 0.4));
    EXPECT_TRUE(Finite(fit)) << c.what;
    // Accepts any finite aspect up to 1, zero included; a real fit such as 2 would fail here.
    EXPECT_LT(fit.x - 1, 1e-7) << c.what;
  }
}

// Each case ends with a sweep of 0 and a single point, the arc's end. A control point 0.0005 off
// the chord already counts as lying on it. The cases with a control on the chord still draw, while
// coincident ends and a zero aspect draw nothing.
TEST(EllipticalArc, DegenerateCellsNeverYieldNonFiniteValues) {
  struct Case {
    const char* what;
    ArcCells cells;
    int points;
    bool drawsNothing;
  };
  const Case cases[] = {
      {"coincident ends", {{5, 5}, {5, 5}, {8, 9}, 2, 0}, 1, true},
      {"zero aspect", {{0, 0}, {10, 0}, {5, 3}, 0, 0}, 1, true},
      {"control on a horizontal chord", {{0, 0}, {10, 0}, {4, 0.0005}, 2, 0}, 1, false},
      {"control on a vertical chord", {{0, 0}, {0, 10}, {0, 4}, 2, 0.7}, 1, false},
      {"control on a slanted chord", {{0, 0}, {10, 5}, {4, 2}, 2, 0.7}, 1, false},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, c.cells);
    row->UpdateDependentCells();
    row->ComputePoints();
    ExpectFiniteRow(*row, c.what);
    EXPECT_EQ(row->Arc().m_Sweep, 0.0) << c.what;
    ASSERT_EQ(row->GetPoints().GetSize(), c.points) << c.what;
    ExpectPoint(row->GetPoints()[0], c.cells.end.x, c.cells.end.y, c.what);
    world.TakeCalls();
    row->DrawPath(nullptr, -1, nullptr, -1);
    EXPECT_EQ(world.TakeCalls().empty(), c.drawsNothing) << c.what;
  }
}

// In this mode the box from the start to the end holds a quarter of an ellipse, centred on one of
// the two other corners. For the box (10, 5) with centre (10, 0) the start is at Pi, the end at Pi
// / 2 and the control point halfway between, at (10 - 7.0711, 3.5355). The longer side becomes the
// first half axis, so a tall box has an axis angle of a quarter turn.
TEST(EllipticalArc, QuarterBoxFollowsTheCornerChoice) {
  struct Case {
    const char* what;
    CDoublePoint end;
    double cornerMarker;
    CDoublePoint centre;
    double a;
    double b;
    double angle;
    double start;
    double sweep;
    CDoublePoint control;
  };
  // The first update toggles the corner marker of a wide box, so the
  // cached marker holds the opposite choice beforehand.
  const Case cases[] = {
      {"wide, corner 0", {10, 5}, 1, {10, 0}, 10, 5, 0, Pi, -Pi / 2, {2.928932, 3.535534}},
      {"wide, corner 1", {10, 5}, 0, {0, 5}, 10, 5, 0, 3 * Pi / 2, Pi / 2, {7.071068, 1.464466}},
      {"tall, corner 0", {5, 10}, 0, {5, 0}, 10, 5, 1.57079632675, Pi / 2, -Pi / 2, {1.464466, 7.071068}},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.shape.SetGeometryEditMode(EllipseEditDrawBox);
    CSegmentRow* row = AddArc(world, {{0, 0}, c.end, {0, 0}, 0, 0});
    // Here the second handle value serves as the corner marker and not as a coordinate.
    row->Arc().m_HandleValue2 = c.cornerMarker;
    row->UpdateDependentCells();
    ExpectPoint(row->Arc().m_Centre, c.centre.x, c.centre.y, c.what, 1e-6);
    EXPECT_NEAR(row->Arc().m_Radius, c.a, 1e-9) << c.what;
    EXPECT_NEAR(row->Arc().m_SecondValue, c.b, 1e-9) << c.what;
    EXPECT_NEAR(row->D.GetValue(), c.angle, 1e-12) << c.what;
    // The same start angle may come out as -Pi / 2 or 3 * Pi / 2, so it is brought into the range
    // from 0 to 2 * Pi before comparing.
    EXPECT_NEAR(std::fmod(row->Arc().m_StartAngle + 2 * Pi, 2 * Pi), c.start, 1e-6) << c.what;
    EXPECT_NEAR(row->Arc().m_Sweep, c.sweep, 1e-6) << c.what;
    ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), c.control.x, c.control.y, c.what, 1e-5);
    // The aspect of a quarter box is stored as a negative number; its size is still 10 / 5 = 2.
    EXPECT_NEAR(row->C.GetValue(), -2, 1e-9) << c.what;
    row->ComputePoints();
    const CGeometryRowPoints& points = row->GetPoints();
    ExpectPoint(points[points.GetSize() - 1], c.end.x, c.end.y, c.what, 1e-6);
  }
}

// A box without height holds no ellipse. Both modes set the aspect to -1, the sweep to 0 and the
// control point to the middle of the chord, but only the keep-box mode turns the row into a line.
// While the box is still being drawn the row stays an ellipse, so a further move can open it
// again.
TEST(EllipticalArc, FlatQuarterBoxBecomesStraight) {
  struct Case {
    int mode;
    int type;
  };
  for (const Case c : {Case{EllipseEditKeepBox, RowLineTo}, Case{EllipseEditDrawBox, RowEllipseTo}}) {
    GeometryWorld world;
    world.shape.SetGeometryEditMode(c.mode);
    CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {0, 0}, 0, 0});
    row->UpdateDependentCells();
    EXPECT_EQ(row->GetRowType(), c.type) << c.mode;
    EXPECT_EQ(row->C.GetValue(), -1) << c.mode;
    EXPECT_EQ(row->Arc().m_Sweep, 0.0) << c.mode;
    ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), 5, 0, "midpoint");
  }
}

// The dragged point is the top of the half ellipse, not its end. Dragging to (4, 3) puts the
// centre at (4, 0) and the end at (8, 0), with half axes 4 and 3. Equal half axes turn the row
// into a circular arc, and a drag that is higher than wide turns the axis by a quarter turn so
// that the longer half axis still comes first.
TEST(EllipticalArc, CreationDragMakesHalfAnEllipse) {
  struct Case {
    const char* what;
    CDoublePoint dragged;
    double a;
    double b;
    double angle;
    int type;
  };
  const Case cases[] = {
      {"wide", {4, 3}, 4, 3, 0, RowEllipseTo},
      {"circle", {4, 4}, 4, 4, 0, RowArcTo},
      {"tall", {3, 4}, 4, 3, 1.57079632675, RowEllipseTo},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, {{0, 0}, c.dragged, {0, 0}, 0, 0});
    // The view's drag mode in the page context selects the creation case.
    world.context.SetDragMode(EllipseCreationDragMode);
    UpdateEllipseCells(*row);
    ExpectPoint(CDoublePoint(row->X.GetValue(), row->Y.GetValue()), 2 * c.dragged.x, 0, c.what);
    ExpectPoint(row->Arc().m_Centre, c.dragged.x, 0, c.what);
    EXPECT_NEAR(row->Arc().m_Radius, c.a, 1e-12) << c.what;
    EXPECT_NEAR(row->Arc().m_SecondValue, c.b, 1e-12) << c.what;
    EXPECT_NEAR(row->D.GetValue(), c.angle, 1e-12) << c.what;
    EXPECT_NEAR(row->C.GetValue(), c.a / c.b, 1e-12) << c.what;
    EXPECT_EQ(row->Arc().m_Sweep, -3.1415926535) << c.what;
    EXPECT_EQ(row->GetRowType(), c.type) << c.what;
    // The control point is the top of the half ellipse.
    const double top = c.angle == 0 ? c.b : c.a;
    ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), c.dragged.x, top, c.what, 1e-6);
  }
  GeometryWorld world;
  // A drag with no height makes the second half axis 0; the aspect, a quotient of the two, must
  // still be finite.
  CSegmentRow* flat = AddArc(world, {{0, 0}, {4, 0}, {0, 0}, 0, 0});
  UpdateEllipseCreation(*flat);
  ExpectFiniteRow(*flat, "flat drag");
}

// The turning direction is kept through the drag, not decided again at each step. The sweep must
// be exactly the same, and the control point must end on the side of the chord it started on,
// which the sign of the product checks.
TEST(EllipticalArc, MovedEndKeepsTheArcOnItsSide) {
  for (double control : {-2.5, 2.5}) {
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, control}, 2, 0});
    row->UpdateDependentCells();
    const double sweep = row->Arc().m_Sweep;
    world.shape.SetGeometryEditMode(EllipseEditKeepBox);
    // Drag the end up and back to the horizontal.
    row->Y.SetDouble(4);
    row->UpdateDependentCells();
    row->X.SetDouble(20);
    row->Y.SetDouble(0);
    row->UpdateDependentCells();
    ExpectFiniteRow(*row, "keep box");
    EXPECT_EQ(row->Arc().m_Sweep, sweep);
    EXPECT_GT(row->B.GetValue() * control, 0) << control;
    row->ComputePoints();
    const CGeometryRowPoints& points = row->GetPoints();
    ExpectPoint(points[points.GetSize() - 1], 20, 0, "end", 1e-6);
    EXPECT_NEAR(row->C.GetValue(), 2, 1e-12);
  }
}

// The first update, made before the mode is set, gives the old chord against which the move is
// measured. The chord doubles from 10 to 20, so the half axes go from 5 and 2.5 to 10 and 5. The
// control point's offset from the middle, (0, -2.5), is turned and doubled to (5, 0), and from the
// new middle (0, 10) that gives (5, 10).
TEST(EllipticalArc, TurnedChordTurnsTheAxis) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
  row->UpdateDependentCells();
  world.shape.SetGeometryEditMode(EllipseEditDrawBox);
  // A quarter turn of the chord about the start, and twice its length.
  row->X.SetDouble(0);
  row->Y.SetDouble(20);
  row->UpdateDependentCells();
  EXPECT_NEAR(row->D.GetValue(), 1.57079632675, 1e-9);
  // The mark shows that the angle was set by the code, not entered by the user.
  EXPECT_TRUE(row->D.HasKind(CellAutoEllipseMark));
  EXPECT_NEAR(row->Arc().m_Radius, 10, 1e-9);
  EXPECT_NEAR(row->Arc().m_SecondValue, 5, 1e-9);
  ExpectPoint(row->Arc().m_Centre, 0, 10, "centre", 1e-6);
  // The control point turned with the chord: from below it to its right.
  ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), 5, 10, "control", 1e-6);
}

// The ellipse stays fixed and only the end slides along it. From Pi counter-clockwise to the top
// (5, 2.5) at Pi / 2 is three quarters of a turn.
TEST(EllipticalArc, EndsMoveAlongTheKeptEllipse) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
  row->UpdateDependentCells();
  world.shape.SetGeometryEditMode(EllipseEditKeepEllipse);
  row->X.SetDouble(5);
  row->Y.SetDouble(2.5);
  row->UpdateDependentCells();
  ExpectPoint(row->Arc().m_Centre, 5, 0, "centre");
  // The old control offset was positive: the arc keeps turning counter-clockwise.
  EXPECT_NEAR(row->Arc().m_Sweep, 3 * Pi / 2, 1e-8);
  const CDoublePoint control(row->A.GetValue(), row->B.GetValue());
  // The control point is placed at half the new sweep, Pi + 3 * Pi / 4, which is (8.5355,
  // -1.7678).
  const CDoublePoint expected = OnEllipse(*row, row->Arc().m_StartAngle + row->Arc().m_Sweep / 2);
  ExpectPoint(control, expected.x, expected.y, "control");
}

// With aspect 2 the axis ends lie 2.5 to either side of the control point. For a circle all three
// handles coincide and the first end is reported, unless the sweep is 0, in which case the control
// point is.
TEST(EllipticalArc, HandleHitsReportTheAxisEnds) {
  struct Case {
    const char* what;
    double aspect;
    bool zeroSweep;
    CDoublePoint at;
    int hit;
    int part;
  };
  // Control (5, -2.5), chord midpoint (5, 0): reach 2.5.
  const Case cases[] = {
      {"circle reports the first end", 1, false, {5, -2.5}, 1, 2},
      {"circle with zero sweep reports the control point", 1, true, {5, -2.5}, 1, 1},
      {"aspect 2, first end", 2, false, {7.5, -2.5}, 1, 2},
      {"aspect 2, second end", 2, false, {2.5, -2.5}, 1, 3},
      {"aspect 2, control point", 2, false, {5, -2.5}, 1, 1},
      {"outside every box", 2, false, {5, -20}, 0, 0},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.context.m_Tool = ArcToolCode;
    // A small scale shrinks the hit boxes, so that handles only 2.5 apart can be hit one at a
    // time.
    world.context.SetScalePerZoom(0.1);
    CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, c.aspect, 0});
    row->Arc().m_Sweep = c.zeroSweep ? 0.0 : 1.0;
    CHitResult hit;
    EXPECT_EQ(HitTestEllipseHandle(*row, c.at, &hit, 1), c.hit) << c.what;
    if (c.hit == 0) continue;
    EXPECT_EQ(hit.part, c.part) << c.what;
    EXPECT_EQ(hit.kind, 11) << c.what;
    EXPECT_EQ(world.shape.m_DragPart, c.part) << c.what;
  }
}

// The lower half of the ellipse spans x from 0 to 10 and y from -2.5 to 0. With x scaled by -2 the
// box becomes -20 to 0, so the smallest and largest x change places.
TEST(EllipticalArc, BoundsCoverTheArc) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
  row->UpdateDependentCells();
  row->ComputePoints();
  struct Case {
    const char* what;
    int fromCells;
    CPointTransform transform;
    CDoublePoint min;
    CDoublePoint max;
    double tolerance;
  };
  const Case cases[] = {
      // The start point is the previous row's: the first computed point is 2 degrees on.
      {"computed points", 0, CPointTransform(), {0.0, -2.5}, {10, 0}, 1e-2},
      {"from cells", 1, CPointTransform(), {0, -2.5}, {10, 0}, 1e-3},
      {"from cells, flipped and scaled", 1, CPointTransform(0, 0, 0, -2, 1), {-20, -2.5}, {0, 0}, 1e-3},
  };
  for (const Case& c : cases) {
    CDoublePoint min(1e9, 1e9);
    CDoublePoint max(-1e9, -1e9);
    row->ExtendBounds(c.transform, &min, &max, c.fromCells);
    ExpectPoint(min, c.min.x, c.min.y, c.what, c.tolerance);
    ExpectPoint(max, c.max.x, c.max.y, c.what, c.tolerance);
  }
  CDoubleRect rect;
  AddEllipseHandleBounds(*row, &rect, SectorToolCode);
  // The axis ends at x = 2.5 and x = 7.5 are covered with a margin of 1. With a tool of 0 the
  // rectangle is left as it was.
  EXPECT_NEAR(rect.left, 1.5, 1e-9);
  EXPECT_NEAR(rect.right, 8.5, 1e-9);
  CDoubleRect untouched;
  AddEllipseHandleBounds(*row, &untouched, 0);
  EXPECT_EQ(untouched.right, 0.0);
}

// The nearest point is looked for among the computed samples, so it can miss the true bottom by a
// little; hence the wider tolerance.
TEST(EllipticalArc, NearestPointAndSelection) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
  world.sections.back()->ComputePath();
  CDoublePoint nearest;
  row->UpdateDependentCells();
  row->ComputePoints();
  row->GetNearestPoint(CDoublePoint(5, -10), &nearest);
  ExpectPoint(nearest, 5, -2.5, "bottom of the arc", 1e-2);

  world.context.m_HitRect = CDoubleRect(4, 6, -3, -2);
  EXPECT_EQ(row->CollectDevicePoints(nullptr, nullptr), 1);
  // This box lies above the chord while the arc runs below it, so it must not count as a hit.
  world.context.m_HitRect = CDoubleRect(4, 6, 1, 2);
  EXPECT_EQ(row->CollectDevicePoints(nullptr, nullptr), 0);
  // The area being drawn is no selection box: a point far off the arc
  // misses it however much of the page that area covers.
  world.context.m_HitRect = CDoubleRect();
  world.context.SetOutputTargets(CDoubleRect(-100, 100, -100, 100));
  const CDoublePoint far(5, -40);
  EXPECT_EQ(row->CollectDevicePoints(nullptr, &far), 0);
  world.context.SetOutputTargets(CDoubleRect());

  CDevicePointArray array;
  row->CollectDevicePoints(&array, nullptr);
  EXPECT_EQ(array.GetSize(), row->GetPoints().GetSize());

  CSegmentRow* empty = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
  empty->GetNearestPoint(CDoublePoint(3, 4), &nearest);
  // A row without points hands back the point it was asked about.
  ExpectPoint(nearest, 3, 4, "no points");
}

// After the fit a row becomes a circular or an elliptical arc, depending on the aspect found. The
// first row has a formula in A and must keep its type.
TEST(EllipticalArc, ArcKindFollowsTheFit) {
  GeometryWorld world;
  // Points of a circle of radius 5 around (5, 0).
  CSegmentRow* held = AddArc(world, {{0, 0}, {10, 0}, {5, -5}, 0, 0});
  held->SetRowType(RowArcTo);
  held->A.SetFormula("=5");
  NormalizeArcKind(*held);
  EXPECT_EQ(held->GetRowType(), RowArcTo);

  CSegmentRow* circle = AddArc(world, {{0, 0}, {10, 0}, {5, -5}, 0, 0});
  circle->SetRowType(RowArcTo);
  // The sweep, centre and quarter point are set by hand to describe the lower half of a circle
  // around (5, 0). The fit finds aspect 1, so the row stays a circular arc and its aspect cell
  // stays 0.
  circle->Arc().m_Sweep = 3.1415926535;
  circle->Arc().m_CentreFractionX = 5.0 / 200;
  circle->Arc().m_HandleValue1 = (5 - 5 * std::sqrt(0.5)) / 200;
  circle->Arc().m_HandleValue2 = -5 * std::sqrt(0.5) / 100;
  NormalizeArcKind(*circle);
  EXPECT_EQ(circle->GetRowType(), RowArcTo);
  EXPECT_EQ(circle->C.GetValue(), 0.0);

  CSegmentRow* ellipse = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
  ellipse->UpdateDependentCells();
  ellipse->C.SetFormula("_ELLIPSE_ASPECT(0.025;0;1;2)");
  ellipse->C.SetKind(CellAutoEllipseMark);
  // Puts a wrong value into the cell; the marked formula must be worked out again and give 2.
  ellipse->C.SetDouble(7);
  // Through the row interface, as the section calls it.
  static_cast<CGeometryRow*>(ellipse)->NormalizeArcKind();
  EXPECT_EQ(ellipse->GetRowType(), RowEllipseTo);
  EXPECT_NEAR(ellipse->C.GetValue(), 2, 1e-9);
}

// The axis line comes last in the drawing: a grey pen, a move to the first end, a line, the old
// pen, and a move back to the arc's end (10, 0). Without that last move the next row would go on
// from the axis line.
TEST(EllipticalArc, AxisHandleLineIsDrawnGreyAndLimited) {
  struct Case {
    double aspect;
    double halfLength;
  };
  // Control (5, -2.5), reach 2.5: aspect 2 gives half-length 2.5; a huge
  // aspect is held to the page length of 6400 device units.
  GeometryWorld probe;
  double limit = 6400;
  limit = probe.context.DeviceToPageX(&limit);
  const Case cases[] = {{2, 2.5}, {1e12, limit}};
  for (const Case& c : cases) {
    GeometryWorld world;
    const POINT end = world.context.PageToDevicePoint(CDoublePoint(5 + c.halfLength, -2.5));
    const std::string firstEnd = "MoveTo(" + std::to_string(end.x) + "," + std::to_string(end.y) + ")";
    world.context.m_Tool = SectorToolCode;
    world.shape.SetGeometryEditMode(EllipseEditAxisHandle);
    CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, 2, 0});
    row->UpdateDependentCells();
    row->ComputePoints();
    // The aspect is changed after the points are computed, so the arc itself stays the same and
    // only the axis line grows. With 1e12 the half-length would be about 2.5 million units without
    // the limit.
    row->C.SetDouble(c.aspect);
    world.TakeCalls();
    row->DrawPath(nullptr, -1, nullptr, -1);
    const std::vector<std::string> calls = world.TakeCalls();
    ASSERT_GE(calls.size(), 5u);
    const std::size_t n = calls.size();
    EXPECT_EQ(calls[n - 5], "SelectObject(pen(solid,1,#969696))") << c.aspect;
    EXPECT_EQ(calls[n - 4], firstEnd) << c.aspect;
    EXPECT_EQ(calls[n - 2], "SelectObject(pen(solid,0,#000000))") << c.aspect;
    EXPECT_EQ(calls[n - 1], "MoveTo(10,0)") << c.aspect;
    EXPECT_EQ(calls[n - 6].rfind("LineTo(10,0)", 0), 0u) << c.aspect;
  }
}

// The axis-handle ends the shape anchors a drag on: control point ± L along
// D, with L = sqrt(||C| - 1|) × the distance from the control point to the
// chord's middle; a circle's ends are the control point itself.
TEST(EllipticalArc, AxisHandleEndsLieAlongTheAxis) {
  struct Case {
    double aspect;
    double angle;
    CDoublePoint end2;
    CDoublePoint end3;
  };
  // Chord (0,0)-(10,0), control (5,-2.5): the control point is 2.5 from the
  // chord's middle.
  const Case cases[] = {
      {1.0, 0.0, {5, -2.5}, {5, -2.5}},
      {2.0, 0.0, {7.5, -2.5}, {2.5, -2.5}},
      {5.0, 1.5707963267948966, {5, 2.5}, {5, -7.5}},
      {-2.0, 0.0, {7.5, -2.5}, {2.5, -2.5}},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, {{0, 0}, {10, 0}, {5, -2.5}, c.aspect, c.angle});
    ExpectPoint(row->GetArcControlPoint(2), c.end2.x, c.end2.y, "end 2", 1e-9);
    ExpectPoint(row->GetArcControlPoint(3), c.end3.x, c.end3.y, "end 3", 1e-9);
  }
}
