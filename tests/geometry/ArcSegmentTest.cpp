// Circular arc rows: the circle through three points, each edit mode's
// recompute, flattening, drawing, hit tests, bounds and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "geometry/ArcSegment.h"

namespace {

// Serves the points at 45 degrees: on a circle of radius 50, 25 * Root2 = 35.36 is both the sine
// and the cosine leg.
constexpr double Root2 = 1.4142135623730951;

// Takes the expected point as two numbers and allows 1e-6 on each axis, so points computed through
// sines and cosines can be compared with round figures.
void ExpectPoint(CDoublePoint actual, double x, double y, const std::string& what = "") {
  EXPECT_NEAR(actual.x, x, 1e-6) << what;
  EXPECT_NEAR(actual.y, y, 1e-6) << what;
}

// A section of a start row at p0 and one ArcTo row to p1 through m.
CSegmentRow* AddArc(GeometryWorld& world, CDoublePoint p0, CDoublePoint p1, CDoublePoint m) {
  // The polyline supplies the start row at index 0, so the arc is row 1 of the newest section, the
  // last one in world.sections.
  CGeometrySection* section = world.AddPolyline({p0});
  auto* row = new CSegmentRow(&world.shape, 1, section, static_cast<int>(world.sections.size()) - 1, RowArcTo);
  row->X.SetDouble(p1.x);
  row->Y.SetDouble(p1.y);
  // X and Y hold the end point, A and B the point the arc passes through. C and D, the control
  // handle, are left for tests that need them.
  row->A.SetDouble(m.x);
  row->B.SetDouble(m.y);
  row->UpdateScaleFactors();
  section->AddRow(row);
  // Only the start row is computed here. The arc row stays uncomputed so that a test can still
  // change the mode, handle or transform before it calls Recompute.
  section->GetRow(0)->ComputePoints();
  return row;
}

// The order matters: the first call brings the circle and the dependent cells up to date, and the
// second flattens the row from them.
void Recompute(CSegmentRow* row) {
  row->UpdateDependentCells();
  row->ComputePoints();
}

// Reduces recorded calls to the path itself, cutting each after its first closing parenthesis. For
// a call without one, npos + 1 wraps to 0, the head is empty and the call is dropped.
std::vector<std::string> LineCalls(const std::vector<std::string>& calls) {
  std::vector<std::string> lines;
  for (const std::string& call : calls) {
    const std::string head = call.substr(0, call.find(')') + 1);
    if (head.rfind("LineTo", 0) == 0 || head.rfind("MoveTo", 0) == 0) lines.push_back(head);
  }
  return lines;
}

// Checks the circle values, the pass point and handle cells and each flattened point. X and Y are
// left out because the tests set them directly as input.
bool AllFinite(const CSegmentRow& row) {
  for (double v : {row.ArcValues().m_Centre.x, row.ArcValues().m_Centre.y, row.ArcValues().m_Radius, row.ArcValues().m_StartAngle, row.ArcValues().m_Sweep, row.ArcValues().m_PassAngle,
                   row.ArcValues().m_CentreFractionX, row.ArcValues().m_CentreFractionY, row.ArcValues().m_HandleValue1, row.A.GetValue(),
                   row.B.GetValue(), row.C.GetValue(), row.D.GetValue()}) {
    if (!std::isfinite(v)) return false;
  }
  for (int i = 0; i < row.GetPoints().GetSize(); ++i) {
    if (!std::isfinite(row.GetPoints()[i].x) || !std::isfinite(row.GetPoints()[i].y)) return false;
  }
  return true;
}

// The query is a plain function pointer and can carry no state of its own, so the row it reports
// lives in this global.
const CGeometryRow* g_activeRow = nullptr;
const CGeometryRow* ActiveRowForTest(const CMapObject*) { return g_activeRow; }

// Makes one row count as the active one while the scope lives, then puts the earlier query back.
// Use one scope at a time: the destructor sets g_activeRow to null, not to an earlier row.
struct ActiveRowScope {
  explicit ActiveRowScope(const CGeometryRow* row) {
    g_activeRow = row;
    previous = SetActiveRowQuery(&ActiveRowForTest);
  }
  ~ActiveRowScope() {
    SetActiveRowQuery(previous);
    g_activeRow = nullptr;
  }
  ActiveRowQuery previous;
};

}  // namespace

// The sign of the sweep must come from the side on which the middle point lies, since the same two
// ends allow two arcs on a circle.
TEST(ArcCircle, ThroughThreePoints) {
  struct Case {
    const char* what;
    CDoublePoint p0, q, p1;
    double cx, cy, radius, start, sweep;
  };
  // The first case starts at angle pi about (50, 0) and passes pi / 2, so it sweeps -pi. The
  // fourth runs from 0 through pi to 3 * pi / 2, which rules out the shorter way of -pi / 2.
  const Case cases[] = {
      {"upper half, clockwise in page terms", {0, 0}, {50, 50}, {100, 0}, 50, 0, 50, M_PI, -M_PI},
      {"lower half turns the other way", {0, 0}, {50, -50}, {100, 0}, 50, 0, 50, M_PI, M_PI},
      {"quarter about the origin", {100, 0}, {100 / Root2, 100 / Root2}, {0, 100}, 0, 0, 100, 0, M_PI / 2},
      {"three quarters the long way", {100, 0}, {-100, 0}, {0, -100}, 0, 0, 100, 0, 3 * M_PI / 2},
      {"vertical chord, start straight below", {0, -10}, {10, 0}, {0, 10}, 0, 0, 10, 3 * M_PI / 2, M_PI},
  };
  for (const Case& c : cases) {
    const CArcCircle circle = CircleThroughPoints(c.p0, c.q, c.p1);
    ASSERT_FALSE(circle.straight) << c.what;
    ExpectPoint(circle.centre, c.cx, c.cy, c.what);
    EXPECT_NEAR(circle.radius, c.radius, 1e-9) << c.what;
    EXPECT_NEAR(circle.start, c.start, 1e-9) << c.what;
    EXPECT_NEAR(circle.sweep, c.sweep, 1e-9) << c.what;
    // Start angles are not negative: the vertical chord case starts at 3 * pi / 2, not at -pi / 2.
    EXPECT_GE(circle.start, 0.0) << c.what;
    EXPECT_LT(std::fabs(circle.sweep), GeomTwoPi) << c.what;
  }
}

// Input that defines no usable circle must set the straight flag, which callers test before they
// use the centre or radius.
TEST(ArcCircle, DegeneratePointsGiveAStraightRow) {
  struct Case {
    const char* what;
    CDoublePoint p0, q, p1;
  };
  // Ends 0.01 apart on both axes already count as coincident. A pass point in line with the chord
  // is straight even beyond its end, as with x 150 on a chord that stops at 100.
  const Case cases[] = {
      {"coincident ends", {10, 10}, {50, 80}, {10.01, 10.01}},
      {"all three coincide", {5, 5}, {5, 5}, {5, 5}},
      {"on a vertical line", {0, 0}, {1e-7, 40}, {0, 100}},
      {"on a horizontal line", {0, 0}, {150, 1e-7}, {100, 0}},
      {"on a slanted line", {0, 0}, {30, 60}, {50, 100}},
      {"pass point on the start", {0, 0}, {0, 0}, {100, 40}},
      {"pass point on the end", {0, 0}, {100, 40}, {100, 40}},
      {"pass point on the end, flat chord", {0, 0}, {100, 0}, {100, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(CircleThroughPoints(c.p0, c.q, c.p1).straight) << c.what;
  // A slight bend must survive the straightness test. The point is about 0.0007 off a chord of
  // 141.4, which gives a radius near 70.7 * 70.7 / (2 * 0.0007), or 3.5 million.
  const CArcCircle nearly = CircleThroughPoints({0, 0}, {50, 50.001}, {100, 100.0});
  ASSERT_FALSE(nearly.straight);
  EXPECT_GT(nearly.radius, 1e5);
  EXPECT_TRUE(std::isfinite(nearly.radius) && std::isfinite(nearly.centre.x) && std::isfinite(nearly.sweep));
}

TEST(ArcRow, FlattensInThreeDegreeStepsEndingOnTheEndPoint) {
  struct Case {
    double sweep;
    int points;
  };
  // The count is the sweep divided by three degrees, cut down to a whole number and never below
  // 10. A sweep of 6.0 gives 114.6 and so 114 points; 0.5 gives 9.5 and is raised to 10.
  for (const Case& c : {Case{0.2, 10}, Case{0.5, 10}, Case{1.0, 19}, Case{-1.0, 19}, Case{2.0, 38}, Case{6.0, 114}}) {
    GeometryWorld world;
    // The circle lies about the origin with radius 100 and starts at angle 0, so the end is at the
    // sweep angle and the pass point at half of it.
    const CDoublePoint p1(100 * std::cos(c.sweep), 100 * std::sin(c.sweep));
    const CDoublePoint m(100 * std::cos(c.sweep / 2), 100 * std::sin(c.sweep / 2));
    CSegmentRow* row = AddArc(world, {100, 0}, p1, m);
    Recompute(row);
    ASSERT_EQ(row->GetPoints().GetSize(), c.points) << c.sweep;
    EXPECT_NEAR(row->Arc().m_Sweep, c.sweep, 1e-9);
    const double step = c.sweep / c.points;
    // The start point is not among the flattened points, so index i lies at i + 1 steps. The last
    // index is left to the exact check below.
    for (int i = 0; i + 1 < c.points; ++i) {
      ExpectPoint(row->GetPoints()[i], 100 * std::cos((i + 1) * step), 100 * std::sin((i + 1) * step),
                  std::to_string(c.sweep) + " point " + std::to_string(i));
    }
    // Compared for equality on purpose: the last point is the end point itself, not a value
    // computed back from the angle, so rounding cannot open a gap to what follows.
    EXPECT_EQ(row->GetPoints()[c.points - 1].x, p1.x);
    EXPECT_EQ(row->GetPoints()[c.points - 1].y, p1.y);
  }
}

// The pass point is (14.64, 35.36), at 135 degrees about (50, 0) and not halfway along the arc.
// Its angle from the start at 180 degrees is therefore -45 degrees, and the cells must keep it
// there.
TEST(ArcRow, DefaultModeKeepsThePassPointAndMeasuresItsAngle) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50 - 25 * Root2, 25 * Root2});
  Recompute(row);
  EXPECT_EQ(row->Arc().m_SecondValue, 0.0);
  ExpectPoint(row->Arc().m_Centre, 50, 0);
  EXPECT_NEAR(row->Arc().m_PassAngle, -M_PI / 4, 1e-9);
  EXPECT_NEAR(row->A.GetValue(), 50 - 25 * Root2, 1e-12);
  // The centre is also kept as a fraction of the shape size. The test shape is 200 wide, so a
  // centre at x 50 gives 0.25.
  EXPECT_NEAR(row->Arc().m_CentreFractionX, 50.0 / 200, 1e-12);
  EXPECT_NEAR(row->Arc().m_CentreFractionY, 0.0, 1e-12);
  ExpectPoint(row->GetPoints()[row->GetPoints().GetSize() - 1], 100, 0);
}

// Flattened points are page points, so they must carry the shape's transform, while the circle
// itself stays in the shape's own coordinates.
TEST(ArcRow, PagePointsFollowFlipsAndTheShapeSize) {
  struct Case {
    const char* what;
    CPointTransform transform;
    CDoublePoint top, end;
  };
  // In the last case x is 10 + 50 = 60 and y is 20 - 50 = -30 for the top of the arc.
  const Case cases[] = {
      {"identity", CPointTransform(), {50, 50}, {100, 0}},
      {"flipped x", CPointTransform(0, 0, 0, -1, 1), {-50, 50}, {-100, 0}},
      {"flipped y and moved", CPointTransform(10, 20, 0, 1, -1), {60, -30}, {110, 20}},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.shape.m_WorldTransform = c.transform;
    CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
    Recompute(row);
    // A half turn in steps of three degrees gives 60 points, so index 29 is the thirtieth, at 90
    // degrees, which is the top.
    ASSERT_EQ(row->GetPoints().GetSize(), 60) << c.what;
    ExpectPoint(row->GetPoints()[29], c.top.x, c.top.y, c.what);
    ExpectPoint(row->GetPoints()[59], c.end.x, c.end.y, c.what);
  }
  // Doubling the width stretches the three points; the circle follows them.
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
  world.shape.GetTransformCells()->Width.SetDouble(400.0);
  // X and A are evaluated again so that they take up the new width; the start at x 0 does not
  // move.
  for (CDoubleCell* cell : {&row->X, &row->A}) cell->ForceEvaluate();
  Recompute(row);
  // This pairs two x values, the end and the pass point, and is not a point on the page.
  ExpectPoint(CDoublePoint(row->X.GetValue(), row->A.GetValue()), 200, 100);
  // The ends are now 200 apart with the pass point 50 above the middle. The radius is (100 * 100 +
  // 50 * 50) / (2 * 50) = 125, which puts the centre at y 50 - 125 = -75.
  ExpectPoint(row->Arc().m_Centre, 100, -75);
  EXPECT_NEAR(row->Arc().m_Radius, 125, 1e-9);
  EXPECT_NEAR(row->Arc().m_CentreFractionX, 0.25, 1e-12);
}

// In mode 8 the recompute overwrites the pass point cells. Where that replaces a formula, the old
// one must reach the undo list.
TEST(ArcRow, APassPointFormulaMadeProportionalIsRecordedForUndo) {
  GeometryWorld world;
  world.shape.SetGeometryEditMode(8);
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {0, 0});
  row->A.SetFormula("Width*0");
  ASSERT_TRUE(row->A.CompileFormula(&world.shape));
  row->C.SetDouble(50 + 25 * Root2);
  row->D.SetDouble(-25 * Root2);
  // The step has to be open before the recompute, because the replaced formula is recorded during
  // it. A holds the formula and B a plain number, and the step ends up with one action.
  CUndoStep* step = world.drawing.GetUndoList()->BeginStep();
  Recompute(row);
  EXPECT_TRUE(row->A.HasKind(CellScaledReference));
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(106, step->GetAt(0)->GetCode());
  world.drawing.GetUndoList()->DiscardStep();
}

// In mode 8 the circle runs through the handle in C and D, and the pass point in A and B becomes a
// result instead of input.
TEST(ArcRow, ThroughHandleModeMovesThePassPointToTheMiddle) {
  GeometryWorld world;
  world.shape.SetGeometryEditMode(8);
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {0, 0});
  // The handle is (85.36, -35.36), at -45 degrees about (50, 0). The arc therefore runs through
  // the lower half with a sweep of +pi, and its middle is (50, -50).
  row->C.SetDouble(50 + 25 * Root2);
  row->D.SetDouble(-25 * Root2);
  Recompute(row);
  EXPECT_EQ(row->Arc().m_SecondValue, 0.0);
  EXPECT_NEAR(row->Arc().m_Sweep, M_PI, 1e-9);
  EXPECT_NEAR(row->Arc().m_PassAngle, M_PI / 2, 1e-9);
  ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), 50, -50);
  EXPECT_TRUE(row->A.HasKind(CellScaledReference));
  // Measured back from the end; only its direction matters.
  EXPECT_NEAR(std::remainder(row->Arc().m_HandleValue1 - M_PI / 4, 2 * M_PI), 0.0, 1e-9);
  EXPECT_EQ(row->Arc().m_HandleValue2, 1.0);

  // The handle on the chord makes the row straight.
  row->C.SetDouble(25);
  row->D.SetDouble(0);
  Recompute(row);
  // The value -1 marks a straight row and 0 a row with a circle. A straight row has its pass point
  // at the middle of the chord and flattens to the end point alone.
  EXPECT_EQ(row->Arc().m_SecondValue, -1.0);
  EXPECT_EQ(row->Arc().m_Sweep, 0.0);
  ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), 50, 0);
  ASSERT_EQ(row->GetPoints().GetSize(), 1);
  ExpectPoint(row->GetPoints()[0], 100, 0);
}

// A handle that coincides with an end gives no third point for the circle. While the row is the
// active one it is moved to the opposite end, here from (0, 0) to (100, 0).
TEST(ArcRow, HandleOnTheDraggedEndJumpsToTheOtherEnd) {
  GeometryWorld world;
  world.shape.SetGeometryEditMode(8);
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
  row->C.SetDouble(0);
  row->D.SetDouble(0);
  {
    // The inner block ends the scope before the second half, which repeats the same input with no
    // active row and expects the handle to stay where it is.
    ActiveRowScope active(row);
    row->UpdateDependentCells();
  }
  ExpectPoint(CDoublePoint(row->C.GetValue(), row->D.GetValue()), 100, 0);
  row->C.SetDouble(0);
  row->D.SetDouble(0);
  row->UpdateDependentCells();
  ExpectPoint(CDoublePoint(row->C.GetValue(), row->D.GetValue()), 0, 0);
}

// Mode 5 keeps the sweep when the ends move. A straight row has none to keep, so it takes a
// quarter circle.
TEST(ArcRow, KeepSweepModeTurnsAStraightRowIntoAQuarterCircle) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 0});
  Recompute(row);
  // The row must first be computed as straight; the mode is switched only afterwards, so the
  // change works on that stored state.
  ASSERT_EQ(row->Arc().m_SecondValue, -1.0);
  world.shape.SetGeometryEditMode(5);
  Recompute(row);
  EXPECT_EQ(row->Arc().m_SecondValue, 0.0);
  EXPECT_NEAR(row->Arc().m_Sweep, M_PI / 2, 1e-9);
  // A quarter circle over a chord of 100 has radius 100 / Root2 = 70.71 and its centre 50 from the
  // chord. The arc's middle then lies at y 50 - 70.71 = -20.71.
  EXPECT_NEAR(row->Arc().m_Radius, 50 * Root2, 1e-6);
  EXPECT_NEAR(row->Arc().m_Centre.x, 50, 1e-6);
  EXPECT_NEAR(row->Arc().m_Centre.y, 50, 1e-6);
  ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), 50, 50 - 50 * Root2);
  // The handle sits a sixteenth of the pass angle back from the end.
  const double handle = row->Arc().m_StartAngle + M_PI / 2 - M_PI / 64;
  ExpectPoint(CDoublePoint(row->C.GetValue(), row->D.GetValue()), 50 + 50 * Root2 * std::cos(handle),
              50 + 50 * Root2 * std::sin(handle));

  // Moving the end keeps the sweep and rescales the circle.
  row->X.SetDouble(200);
  Recompute(row);
  EXPECT_NEAR(row->Arc().m_Sweep, M_PI / 2, 1e-9);
  // With the chord doubled to 200 and the sweep still a quarter turn, the centre lies 100 from the
  // chord, above its middle.
  ExpectPoint(row->Arc().m_Centre, 100, 100);
}

TEST(ArcRow, KeepSweepModeDegenerateInput) {
  {
    // Coincident ends leave no points and nothing for the bounds.
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
    Recompute(row);
    // The row has a valid circle from the first recompute, so this covers an arc that collapses
    // during an edit, not one that never existed.
    world.shape.SetGeometryEditMode(5);
    row->X.SetDouble(0.01);
    Recompute(row);
    EXPECT_EQ(row->Arc().m_Radius, -1.0);
    EXPECT_EQ(row->GetPoints().GetSize(), 0);
    CDoublePoint min(1e9, 1e9);
    CDoublePoint max(-1e9, -1e9);
    // With either flag a row without points must leave the bounds alone, so the starting value of
    // 1e9 survives.
    for (int flag : {0, 1}) row->ExtendBounds(CPointTransform(), &min, &max, flag);
    EXPECT_EQ(min.x, 1e9);
    // Taking the calls discards those recorded so far, so the check below sees what DrawPath adds.
    world.TakeCalls();
    row->DrawPath(nullptr, -1, nullptr, -1);
    EXPECT_TRUE(LineCalls(world.TakeCalls()).empty());
  }
  {
    // No sweep with the pass point off the chord: no circle to divide out.
    GeometryWorld world;
    world.shape.SetGeometryEditMode(5);
    CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {30, 20});
    // The zero sweep is written straight into the stored values, because the cells alone would not
    // produce it beside a pass point off the chord.
    row->Arc().m_Sweep = 0.0;
    Recompute(row);
    EXPECT_TRUE(AllFinite(*row));
    EXPECT_EQ(row->Arc().m_SecondValue, -1.0);
    ASSERT_EQ(row->GetPoints().GetSize(), 1);
    ExpectPoint(row->GetPoints()[0], 100, 0);
  }
}

// Mode 16 keeps the centre and radius and lets the end point change just the angles.
TEST(ArcRow, KeepCentreModeOnlyTurnsTheAngles) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
  Recompute(row);
  world.shape.SetGeometryEditMode(16);
  // The new end (50, 80) is not on the circle; only its direction, 90 degrees, counts. The sweep
  // becomes -90 degrees and the pass point moves to its middle, at 135 degrees.
  row->X.SetDouble(50);
  row->Y.SetDouble(80);
  Recompute(row);
  ExpectPoint(row->Arc().m_Centre, 50, 0);
  EXPECT_NEAR(row->Arc().m_Radius, 50, 1e-12);
  EXPECT_NEAR(row->Arc().m_Sweep, -M_PI / 2, 1e-9);
  ExpectPoint(CDoublePoint(row->A.GetValue(), row->B.GetValue()), 50 - 25 * Root2, 25 * Root2);
  // The flattened row still ends on the end point at y 80, although the circle's radius stays 50.
  ExpectPoint(row->GetPoints()[row->GetPoints().GetSize() - 1], 50, 80);

  // A row that never had a circle takes one from its pass point instead.
  GeometryWorld fresh;
  fresh.shape.SetGeometryEditMode(16);
  CSegmentRow* newRow = AddArc(fresh, {0, 0}, {100, 0}, {50, 50});
  Recompute(newRow);
  ExpectPoint(newRow->Arc().m_Centre, 50, 0);
  ExpectPoint(CDoublePoint(newRow->A.GetValue(), newRow->B.GetValue()), 50, 50);
}

// Runs each awkward input through each listed mode and demands finite numbers, without saying
// which shape the row should take.
TEST(ArcRow, DegenerateInputNeverYieldsNonFiniteValues) {
  struct Case {
    const char* what;
    CDoublePoint p0, p1, m, handle;
  };
  const Case cases[] = {
      {"coincident everything", {5, 5}, {5, 5}, {5, 5}, {5, 5}},
      {"collinear pass and handle", {0, 0}, {100, 100}, {40, 40}, {70, 70}},
      {"pass and handle on the start", {0, 0}, {100, 30}, {0, 0}, {0, 0}},
      {"vertical chord", {10, 0}, {10, 100}, {10, 50}, {10, 20}},
      {"tiny chord", {0, 0}, {0.02, 0.0}, {0.01, 0.005}, {0.01, -0.005}},
  };
  for (int mode : {-1, 5, 8, 16}) {
    for (const Case& c : cases) {
      GeometryWorld world;
      world.shape.SetGeometryEditMode(mode);
      CSegmentRow* row = AddArc(world, c.p0, c.p1, c.m);
      row->C.SetDouble(c.handle.x);
      row->D.SetDouble(c.handle.y);
      // The second pass starts from the values the first one left, which catches a result that
      // becomes bad input for the next recompute.
      for (int pass = 0; pass < 2; ++pass) Recompute(row);
      EXPECT_TRUE(AllFinite(*row)) << c.what << " mode " << mode;
      EXPECT_LT(std::fabs(row->Arc().m_Sweep), GeomTwoPi) << c.what << " mode " << mode;
      CDoublePoint min(1e9, 1e9);
      CDoublePoint max(-1e9, -1e9);
      // Bounds that were never extended keep their finite starting values, so a row without points
      // passes this check too.
      row->ExtendBounds(CPointTransform(), &min, &max, 1);
      EXPECT_TRUE(std::isfinite(min.x) && std::isfinite(max.y)) << c.what << " mode " << mode;
    }
  }
}

// Small arcs may skip points but must still reach the exact end, and cuts replace the part of the
// path outside them.
TEST(ArcRow, DrawingThinsSmallArcsAndHonoursCuts) {
  struct Case {
    const char* what;
    double radius;
    int lines;
  };
  // 60 points: a radius of 50 draws every one; a radius of 2 every 7th
  // (indices 0..56) and then the last.
  for (const Case& c : {Case{"large", 50, 60}, Case{"small", 2, 10}}) {
    // The arc is a half turn at both sizes and so has 60 points each time; only the radius decides
    // how many are drawn.
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, {0, 0}, {2 * c.radius, 0}, {c.radius, c.radius});
    Recompute(row);
    world.TakeCalls();
    row->DrawPath(nullptr, -1, nullptr, -1);
    const std::vector<std::string> calls = LineCalls(world.TakeCalls());
    ASSERT_EQ(static_cast<int>(calls.size()), c.lines) << c.what;
    EXPECT_EQ(calls.back(), "LineTo(" + std::to_string(static_cast<int>(2 * c.radius)) + ",0)") << c.what;
  }
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
  Recompute(row);
  world.TakeCalls();
  const CDoublePoint beginCut(49, 51);
  const CDoublePoint endCut(52, 49);
  // The cuts carry the indexes 28 and 30, so point 29 at (50, 50) is the one flattened point left
  // between them. The other calls pass null and -1 for no cut.
  row->DrawPath(&beginCut, 28, &endCut, 30);
  EXPECT_EQ(LineCalls(world.TakeCalls()),
            (std::vector<std::string>{"MoveTo(49,51)", "LineTo(50,50)", "LineTo(52,49)"}));
}

TEST(ArcRow, HitTestsFollowTheFlattenedArc) {
  struct Case {
    const char* what;
    CDoubleRect box;  // left, right, top, bottom
    CDoublePoint point;
    int hit;
  };
  // A case sets either a box or a point. The narrow box from x 50.5 to 51 lies between the points
  // at x 50 and 52.6, so a hit there needs a test of segments, not of points. The chord and the
  // inside of the circle do not count as hits.
  const Case cases[] = {
      {"point near the top", {}, {50, 45}, 1},
      {"point near the far end", {}, {97, 8}, 1},
      {"point at the centre", {}, {50, 0}, 0},
      {"point on the open chord side", {}, {50, -20}, 0},
      {"box over the top", {45, 55, 45, 55}, {}, 1},
      {"box crossed between two points", {50.5, 51, 40, 60}, {}, 1},
      {"box inside the circle", {40, 60, -5, 30}, {}, 0},
      {"box outside the circle", {40, 60, 60, 80}, {}, 0},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.context.m_HitRect = c.box;
    // An area drawn or left by edits over the whole arc is no selection box.
    world.context.SetOutputTargets(CDoubleRect(-200, 200, -200, 200));
    CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
    Recompute(row);
    // With no array to fill, the call serves purely as a hit test, and its return value is the
    // answer.
    EXPECT_EQ(row->CollectDevicePoints(nullptr, &c.point), c.hit) << c.what;
  }
}

TEST(ArcRow, DevicePointsAndControlHandle) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
  Recompute(row);
  CDevicePointArray points;
  // With an array and no test point the same method collects the flattened points and returns 0,
  // so 0 is not a failure here.
  EXPECT_EQ(row->CollectDevicePoints(&points, nullptr), 0);
  ASSERT_EQ(points.GetSize(), 60);
  EXPECT_EQ(points[29].x, 50);
  EXPECT_EQ(points[29].y, 50);
  EXPECT_EQ(points[59].x, 100);

  CHitResult hit;
  // The same position is tried twice: it misses before the tool is set to 7 and hits afterwards.
  // The hit reports the handle's own place, (50, 50), not the probed one.
  EXPECT_EQ(row->HitTestHandles(CDoublePoint(55, 45), &hit, 0), 0);
  world.context.m_Tool = 7;
  ASSERT_EQ(row->HitTestHandles(CDoublePoint(55, 45), &hit, 0), 1);
  EXPECT_EQ(hit.part, 1);
  EXPECT_EQ(hit.kind, 11);
  ExpectPoint(hit.point, 50, 50);
}

// Flag 0 takes the stored points as they are, while flag 1 samples the circle and applies the
// transform passed in. That is why the 1000 offset appears only in the flag 1 cases.
TEST(ArcRow, BoundsSampleTheCircleOrTakeThePoints) {
  struct Case {
    const char* what;
    CDoublePoint p1, m;
    int flag;
    CDoublePoint min, max;
  };
  const double tiny = 0.5 * M_PI / 180;  // half a degree
  // In the first case the smallest x is 50 - 50 * cos(3 degrees) = 0.07, the first flattened
  // point, since the start is not stored. In the last, the arc is too short for samples between
  // its ends, so min and max are both the end point.
  const Case cases[] = {
      {"points, without the start", {100, 0}, {50, 50}, 0, {50 - 50 * std::cos(M_PI / 60), 0}, {100, 50}},
      {"samples reach the top between the ends", {100, 0}, {50, 50}, 1, {0, 1000}, {100, 1050}},
      {"straight row takes both ends", {100, 0}, {50, 0}, 1, {0, 1000}, {100, 1000}},
      {"half a degree adds only its end", {100 * std::cos(tiny) - 100, 100 * std::sin(tiny)},
       {100 * std::cos(tiny / 2) - 100, 100 * std::sin(tiny / 2)}, 1,
       {100 * std::cos(tiny) - 100, 1000 + 100 * std::sin(tiny)},
       {100 * std::cos(tiny) - 100, 1000 + 100 * std::sin(tiny)}},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    CSegmentRow* row = AddArc(world, {0, 0}, c.p1, c.m);
    Recompute(row);
    CDoublePoint min(1e9, 1e9);
    CDoublePoint max(-1e9, -1e9);
    row->ExtendBounds(CPointTransform(0, 1000, 0, 1, 1), &min, &max, c.flag);
    ExpectPoint(min, c.min.x, c.min.y, std::string(c.what) + " min");
    ExpectPoint(max, c.max.x, c.max.y, std::string(c.what) + " max");
  }
}

// The result is a place on the path, not the query point, and the method returns 1 in each case
// tried here.
TEST(ArcRow, NearestPointLiesOnTheFlattenedArc) {
  GeometryWorld world;
  CSegmentRow* row = AddArc(world, {0, 0}, {100, 0}, {50, 50});
  Recompute(row);
  CDoublePoint result;
  EXPECT_EQ(row->GetNearestPoint(CDoublePoint(50, 70), &result), 1);
  ExpectPoint(result, 50, 50);
  // The query lies beyond the start, and the answer is the start point itself, although GetPoints
  // does not hold it.
  ASSERT_EQ(row->GetNearestPoint(CDoublePoint(-10, -3), &result), 1);
  ExpectPoint(result, 0, 0);

  // Without points the page point comes back as it is.
  world.shape.SetGeometryEditMode(5);
  // Puts the end on the start. In mode 5 this leaves the row without points, which the assertion
  // confirms before the last query.
  row->X.SetDouble(0);
  Recompute(row);
  ASSERT_EQ(row->GetPoints().GetSize(), 0);
  ASSERT_EQ(row->GetNearestPoint(CDoublePoint(12, 34), &result), 1);
  ExpectPoint(result, 12, 34);
}
