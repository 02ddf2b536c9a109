// Cutting a shape's closed outline along another shape's sections: the new
// shapes, their outlines, and the stretches over spline knots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/GeometryOwner.h"
#include "platform/base/CArray.h"
#include "tests/support/ShapeScene.h"

namespace {

using mapobject_kinds::TestGroup;
using shape_scene::AddSection;
using shape_scene::Rectangle;
using shape_scene::Scene;
using shape_scene::SetPlain;

// The scene's shape with its 200 x 100 outline, closed and filled.
CGeometrySection* AddClosedRectangle(CShapeObject* shape) {
  CGeometrySection* section = AddSection(shape, Rectangle(0, 0, 200, 100), true);
  CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  // The outline is the shape's first section, so its last row must name Geometry1. Equal
  // coordinates would not do: the split asks for an outline closed by reference, as the open case
  // further down shows.
  last->X.SetFormula("Geometry1.X1");
  last->Y.SetFormula("Geometry1.Y1");
  return section;
}

// A section of cutter through points given in the frame of reference: the
// points are carried through the page into the cutter's own frame.
void AddPolyline(CShapeObject* cutter, const CShapeObject* reference, const std::vector<CDoublePoint>& points) {
  std::vector<CDoublePoint> local;
  for (const CDoublePoint& p : points) local.push_back(WorldToLocal(cutter, LocalToWorld(reference, p)));
  AddSection(cutter, local, false);
}

// Area of a piece's outline through its computed path points, in the
// frame of the shape it belongs to.
double Area(CShapeObject* piece, const CGeometrySection* section = nullptr) {
  // Reads the rows' computed path points, so the section's path must have been computed
  // beforehand. Those points lie in page coordinates and are carried back into the piece's frame
  // before they are summed.
  std::vector<CDoublePoint> points;
  if (section == nullptr) section = piece->GetSection(0);
  for (int r = 0; r < section->GetRowCount(); ++r) {
    const CGeometryRowPoints& path = section->GetRow(r)->GetPoints();
    for (int i = 0; i < path.GetSize(); ++i) points.push_back(WorldToLocal(piece, path[i]));
  }
  // Sums the cross products of neighbouring points, the last one paired with the first, which
  // gives twice the area. The sign depends on the direction in which the outline runs, so it is
  // dropped at the end. Points that repeat add nothing.
  double twice = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CDoublePoint& a = points[i];
    const CDoublePoint& b = points[(i + 1) % points.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// A point must lie on the line of a side and also within that side's length, to 1e-6: (50, 100)
// counts, (50, 50) is inside and does not, and (250, 0) is past the corner and does not.
bool OnRectangleOutline(const CDoublePoint& p) {
  const bool alongX = p.x > -1e-6 && p.x < 200 + 1e-6;
  const bool alongY = p.y > -1e-6 && p.y < 100 + 1e-6;
  return (alongX && (std::fabs(p.y) < 1e-6 || std::fabs(p.y - 100) < 1e-6)) ||
         (alongY && (std::fabs(p.x) < 1e-6 || std::fabs(p.x - 200) < 1e-6));
}

double DistanceToPolyline(const CDoublePoint& p, const std::vector<CDoublePoint>& line) {
  double best = 1e300;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const CDoublePoint a = line[i - 1];
    const CDoublePoint d(line[i].x - a.x, line[i].y - a.y);
    // Projects p onto the segment, as a fraction of its length: for (60, 50) and the segment from
    // (50, 30) to (70, 70) this is (200 + 800) / 2000 = 0.5, which lands on the point itself, at
    // distance 0.
    double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (d.x * d.x + d.y * d.y);
    // Beyond either end the distance is taken to the end point. Two equal points in a row give 0 /
    // 0, and since fmin and fmax pass over a NaN, t becomes 1 and the segment counts as that
    // point.
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, std::hypot(a.x + t * d.x - p.x, a.y + t * d.y - p.y));
  }
  return best;
}

// X and Y take the knot's end, A and B the control point on the way into it, C and D the one on
// the way out. Walking the curve backwards therefore exchanges the last two pairs.
void SetKnot(CSplineKnotRow* knot, CDoublePoint end, CDoublePoint in, CDoublePoint out) {
  SetPlain(knot->X, end.x);
  SetPlain(knot->Y, end.y);
  SetPlain(knot->A, in.x);
  SetPlain(knot->B, in.y);
  SetPlain(knot->C, out.x);
  SetPlain(knot->D, out.y);
}

class ShapeSplitScene : public ::testing::Test {
 protected:
  void SetUp() override {
    outline = AddClosedRectangle(scene.shape);
    cutter = scene.page.root.Add<CShapeObject>(2);
  }
  void TearDown() override {
    // The test owns the shapes a split puts in this array. They are deleted here but not taken out
    // of it, so a call in mid-test has to be followed by RemoveAll, or the next call would delete
    // them again.
    for (int i = 0; i < made.GetSize(); ++i) delete static_cast<CShapeObject*>(made[i]);
  }
  CShapeObject* Made(int i) { return static_cast<CShapeObject*>(made[i]); }

  // Checks that every piece is one closed, filled section whose vertices
  // lie on the outline or on the cut, and answers the pieces' areas.
  std::vector<double> CheckPieces(const std::vector<CDoublePoint>& cut) {
    std::vector<double> areas;
    for (int i = 0; i < made.GetSize(); ++i) {
      CShapeObject* piece = Made(i);
      SCOPED_TRACE(i);
      EXPECT_EQ(1, piece->GetGeometrySectionCount());
      const CGeometrySection* section = piece->GetSection(0);
      EXPECT_TRUE(piece->IsSectionClosed(section));
      EXPECT_EQ(1, section->m_Closed);
      EXPECT_EQ(1, section->Filled.GetValue());
      EXPECT_EQ(piece, section->GetOwner());
      for (int r = 0; r < section->GetRowCount(); ++r) {
        const CGeometryRow* row = section->GetRow(r);
        EXPECT_EQ(piece, row->GetOwner());
        EXPECT_EQ(r, row->GetRowIndex());
        // The piece's own coordinates are held against the rectangle and a cut given in the
        // original shape's frame, so this also checks that a piece keeps that frame.
        const CDoublePoint p(row->X.GetValue(), row->Y.GetValue());
        EXPECT_TRUE(OnRectangleOutline(p) || DistanceToPolyline(p, cut) < 1e-6) << p.x << ", " << p.y;
      }
      areas.push_back(Area(piece));
    }
    return areas;
  }

  Scene scene;
  CGeometrySection* outline = nullptr;
  CShapeObject* cutter = nullptr;
  CPtrArray made;
};

TEST_F(ShapeSplitScene, OneCutGivesTwoClosedFilledShapesThatTileTheOutline) {
  // The bend of 820 comes in two parts. From y = 30 to 70 the cut moves out from 0 to 20, which
  // adds 400. From 70 up to the edge at 100 it comes back to 8, at x = 58, which adds 14 x 30 =
  // 420. With the straight 5000 that makes 5820.
  const struct {
    const char* name;
    std::vector<CDoublePoint> cut;
    double smaller;
  } cases[] = {
      // A bent cut, so that a whole row of the cutter lies between the two
      // crossings; drawn both ways, which walks the cutter forward and back.
      // The bend widens the left piece by 820 over its 50 x 100.
      {"downward", {{50, -20}, {50, 30}, {70, 70}, {50, 120}}, 5820},
      {"upward", {{50, 120}, {70, 70}, {50, 30}, {50, -20}}, 5820},
      // In and out through the top edge: a notch of 24 x 30 / 2.
      {"notch in one edge", {{40, -20}, {60, 30}, {80, -20}}, 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the pieces of the previous case. Together with emptying the array and clearing the
    // cutter's sections it lets each case start with its own cut alone.
    TearDown();
    made.RemoveAll();
    cutter->Clear();
    AddPolyline(cutter, scene.shape, c.cut);
    ASSERT_TRUE(scene.shape->SplitBySection(cutter, &made));
    ASSERT_EQ(2, made.GetSize());
    const std::vector<double> areas = CheckPieces(c.cut);
    // The order of the pieces is left open, so the smaller one is picked by size. For the notch
    // the cut crosses y = 0 at x = 48 and x = 72, hence the width of 24.
    EXPECT_NEAR(c.smaller, std::fmin(areas[0], areas[1]), 1e-6);
    EXPECT_NEAR(20000, areas[0] + areas[1], 1e-6);
  }
  // The shape that was cut is still whole: its outline keeps five rows, and the edit mode reads -1
  // afterwards.
  EXPECT_EQ(5, outline->GetRowCount());
  EXPECT_EQ(-1, scene.shape->GetGeometryEditMode());
}

TEST_F(ShapeSplitScene, CutterUnderATurnedAndMovedParentCutsWhereItIsDrawn) {
  auto* parent = scene.page.root.Add<TestGroup>(3);
  parent->m_Cells.Angle.SetDouble(std::numbers::pi / 3);
  parent->m_Cells.OriginX.SetDouble(37);
  parent->m_Cells.OriginY.SetDouble(-11);
  auto* turned = parent->Add<CShapeObject>(4);
  const std::vector<CDoublePoint> cut = {{50, -20}, {50, 30}, {70, 70}, {50, 120}};
  // The turned cutter's own coordinates are quite different numbers, yet the cut lies in the same
  // place on the page as in the test before. The same 5820 can come out only if the split carries
  // both shapes into a common frame.
  AddPolyline(turned, scene.shape, cut);
  ASSERT_TRUE(scene.shape->SplitBySection(turned, &made));
  ASSERT_EQ(2, made.GetSize());
  const std::vector<double> areas = CheckPieces(cut);
  EXPECT_NEAR(5820, std::fmin(areas[0], areas[1]), 1e-6);
  EXPECT_NEAR(20000, areas[0] + areas[1], 1e-6);
}

TEST_F(ShapeSplitScene, TwoParallelCutsGiveThreeShapes) {
  AddPolyline(cutter, scene.shape, {{50, -20}, {50, 120}});
  AddPolyline(cutter, scene.shape, {{150, -20}, {150, 120}});
  ASSERT_TRUE(scene.shape->SplitBySection(cutter, &made));
  ASSERT_EQ(3, made.GetSize());
  std::vector<double> areas;
  for (int i = 0; i < 3; ++i) areas.push_back(Area(Made(i)));
  // Sorted because the order in which the pieces are made is not part of the test: the strips are
  // 50, 100 and 50 wide and 100 high.
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(5000, areas[0], 1e-6);
  EXPECT_NEAR(5000, areas[1], 1e-6);
  EXPECT_NEAR(10000, areas[2], 1e-6);
}

TEST_F(ShapeSplitScene, ACurvedEdgeIsCutIntoTwoCurves) {
  // The top edge bulges out as one spline span from (200, 100) to (0, 100).
  outline->DeleteRows();
  for (const CDoublePoint& p : std::vector<CDoublePoint>{{0, 0}, {200, 0}, {200, 100}}) {
    // Of the three points only the first has x = 0, so this makes one start row and then two
    // lines.
    CGeometryRow* row = p.x == 0 ? static_cast<CGeometryRow*>(new CStartRow(scene.shape, 0, outline, 0))
                                 : new CSegmentRow(scene.shape, outline->GetRowCount(), outline, 0, RowLineTo);
    SetPlain(row->X, p.x);
    SetPlain(row->Y, p.y);
    outline->AddRow(row);
  }
  // The spline start repeats the point of the row before it, (200, 100), and adds the first
  // control point; the curve itself belongs to the knot that follows.
  auto* start = new CSplineStartRow(scene.shape, 3, outline, 0);
  SetPlain(start->X, 200);
  SetPlain(start->Y, 100);
  SetPlain(start->A, 150);
  SetPlain(start->B, 160);
  outline->AddRow(start);
  auto* knot = new CSplineKnotRow(scene.shape, 4, outline, 0);
  // The outgoing control point mirrors the incoming one through the end: 2 x 0 - 50 = -50 and 2 x
  // 100 - 160 = 40.
  SetKnot(knot, {0, 100}, {50, 160}, {-50, 40});
  outline->AddRow(knot);
  auto* close = new CSegmentRow(scene.shape, 5, outline, 0, RowLineTo);
  SetPlain(close->X, 0);
  SetPlain(close->Y, 0);
  close->X.SetFormula("Geometry1.X1");
  close->Y.SetFormula("Geometry1.Y1");
  outline->AddRow(close);
  // Area reads computed points, and the rows were just replaced, so the path has to be computed
  // before the whole is measured.
  outline->ComputePath();
  const double whole = Area(scene.shape, outline);
  AddPolyline(cutter, scene.shape, {{80, -20}, {80, 200}});
  ASSERT_TRUE(scene.shape->SplitBySection(cutter, &made));
  ASSERT_EQ(2, made.GetSize());
  double sum = 0;
  for (int i = 0; i < 2; ++i) {
    CShapeObject* piece = Made(i);
    EXPECT_TRUE(piece->IsSectionClosed(piece->GetSection(0)));
    // Each piece must hold at least one knot. Without this check, a split that turned the bulge
    // into many short lines could still pass on the areas.
    bool curved = false;
    for (int r = 0; r < piece->GetSection(0)->GetRowCount(); ++r)
      curved = curved || piece->GetSection(0)->GetRow(r)->GetRowType() == RowSplineKnot;
    EXPECT_TRUE(curved) << i;
    sum += Area(piece);
  }
  // The refitted halves follow the bulge closely.
  EXPECT_NEAR(whole, sum, whole * 0.002);
  // Makes sure that the bulge was there at all: with a flat top edge the area would be 20000, and
  // the comparison above would say nothing about curves.
  EXPECT_GT(whole, 20000 + 1000);
}

TEST_F(ShapeSplitScene, NothingIsMadeWithoutTwoCrossingsOfAClosedOutline) {
  const struct {
    const char* name;
    std::vector<CDoublePoint> cut;
    bool open;
  } cases[] = {
      {"misses the outline", {{250, -20}, {250, 120}}, false},
      {"ends inside after one crossing", {{50, -20}, {50, 50}}, false},
      {"open outline", {{50, -20}, {50, 120}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cutter->Clear();
    AddPolyline(cutter, scene.shape, c.cut);
    CGeometryRow* last = outline->GetRow(outline->GetRowCount() - 1);
    // Taking the formula from X alone is enough to open the outline, even though its Y still
    // refers to the first point.
    if (c.open) last->X.ClearFormula();
    EXPECT_FALSE(scene.shape->SplitBySection(cutter, &made));
    EXPECT_EQ(0, made.GetSize());
    // Puts back the reference that the open case removed, as the outline is shared by the whole
    // loop.
    last->X.SetFormula("Geometry1.X1");
  }
}

// ---- Stretches over spline knots ----

class ShapeSplitStretch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start, LineTo, SplineStart and a run of three knots, then a LineTo.
    source = AddSection(scene.shape, {{0, 0}, {10, 0}}, false);
    auto* start = new CSplineStartRow(scene.shape, 2, source, 0);
    SetPlain(start->X, 10);
    SetPlain(start->Y, 0);
    SetPlain(start->A, 15);
    SetPlain(start->B, 20);
    source->AddRow(start);
    const CDoublePoint ends[] = {{40, 0}, {70, 10}, {100, 0}};
    for (int i = 0; i < 3; ++i) {
      auto* knot = new CSplineKnotRow(scene.shape, 3 + i, source, 0);
      const CDoublePoint e = ends[i];
      // The outgoing point is an exact mirror of the incoming one at the first knot, but 2 off in
      // y at the second and 4 at the third. A reversal that mirrors where it should exchange would
      // thus show at those two.
      SetKnot(knot, e, {e.x - 8, e.y + 15}, {e.x + 8, e.y - 15 + 2 * i});
      source->AddRow(knot);
    }
    auto* line = new CSegmentRow(scene.shape, 6, source, 0, RowLineTo);
    SetPlain(line->X, 130);
    SetPlain(line->Y, 0);
    source->AddRow(line);
    // The stretch functions and Path work with computed points, so the source has to be computed
    // before a test uses it.
    source->ComputePath();
    target = new CGeometrySection(scene.shape);
    scene.shape->m_Sections.Add(target);
  }
  CGeometryRow* Row(int r) const { return source->GetRow(r); }
  CDoublePoint Path(int r, int i) const { return Row(r)->GetPoints()[i]; }
  // Numbers and computes the target as a split does.
  void Settle() {
    for (int r = 0; r < target->GetRowCount(); ++r) {
      target->GetRow(r)->SetRowIndex(r);
      target->GetRow(r)->UpdateDependentCells();
      target->GetRow(r)->ComputePoints();
    }
  }
  std::vector<int> Types() const {
    std::vector<int> types;
    for (int r = 0; r < target->GetRowCount(); ++r) types.push_back(target->GetRow(r)->GetRowType());
    return types;
  }

  Scene scene;
  CGeometrySection* source = nullptr;
  CGeometrySection* target = nullptr;
};

TEST_F(ShapeSplitStretch, BackwardOverARunOfKnotsFollowsTheSameCurve) {
  // From the middle of the last line back to the middle of the first.
  const CDoublePoint from = LocalToWorld(scene.shape, {115, 0});
  const CDoublePoint to = LocalToWorld(scene.shape, {5, 0});
  const int fromPair[2] = {0, 0};
  const int toPair[2] = {0, 0};
  // The target starts where the stretch starts.
  auto* begin = new CStartRow(scene.shape, 0, target, 1);
  SetPlain(begin->X, 115);
  SetPlain(begin->Y, 0);
  target->AddRow(begin);
  int counter = 1;
  // Walks from row 6 down to row 1: a line to (100, 0), a spline start there, knots ending at (70,
  // 10), (40, 0) and (10, 0), then a line to (5, 0). The counter enters as 1 for the start row
  // already in the target and leaves as the number of rows.
  scene.shape->AppendStretchBackward(source, 6, 1, fromPair, toPair, &from, &to, target, &counter, 1);
  EXPECT_EQ(target->GetRowCount(), counter);
  EXPECT_EQ(
      (std::vector<int>{RowStart, RowLineTo, RowSplineStart, RowSplineKnot, RowSplineKnot, RowSplineKnot, RowLineTo}),
      Types());
  // The reversed middle knot ends at the first knot and exchanges its
  // control points with the first knot's.
  auto* middle = static_cast<CSplineKnotRow*>(target->GetRow(4));
  auto* first = static_cast<CSplineKnotRow*>(Row(3));
  EXPECT_DOUBLE_EQ(first->X.GetValue(), middle->X.GetValue());
  EXPECT_DOUBLE_EQ(first->C.GetValue(), middle->A.GetValue());
  EXPECT_DOUBLE_EQ(first->D.GetValue(), middle->B.GetValue());
  EXPECT_DOUBLE_EQ(first->A.GetValue(), middle->C.GetValue());
  EXPECT_DOUBLE_EQ(first->B.GetValue(), middle->D.GetValue());
  // The knot after the spline start takes the start's control point and
  // is mirrored.
  auto* last = static_cast<CSplineKnotRow*>(target->GetRow(5));
  EXPECT_DOUBLE_EQ(15, last->A.GetValue());
  EXPECT_DOUBLE_EQ(20, last->B.GetValue());
  // The source's spline start has one control point and none on its other side, so the outgoing
  // one is made by mirroring: the knot ends at x = 10, and 2 x 10 - 15 = 5.
  EXPECT_DOUBLE_EQ(2 * last->X.GetValue() - 15, last->C.GetValue());
  Settle();
  // Every point of the reversed curve lies on the source's curve.
  for (int r = 3; r <= 5; ++r) {
    const CGeometryRowPoints& points = target->GetRow(r)->GetPoints();
    for (int i = 0; i < points.GetSize(); ++i) {
      // Points are compared with points, not with the segments between them, so the reversed knots
      // must also be sampled at the same places along the curve.
      double best = 1e300;
      for (int s = 3; s <= 5; ++s)
        for (int k = 0; k < Row(s)->GetPoints().GetSize(); ++k)
          best = std::fmin(best, std::hypot(Path(s, k).x - points[i].x, Path(s, k).y - points[i].y));
      EXPECT_LT(best, 1e-6) << "row " << r << " point " << i;
    }
  }
  EXPECT_DOUBLE_EQ(5, target->GetRow(6)->X.GetValue());
}

TEST_F(ShapeSplitStretch, AKnotTrimmedToTwoPathPointsOrFewerBecomesLines) {
  const struct {
    const char* name;
    bool backward;
    int kf;
    int kt;
    std::vector<int> types;
  } cases[] = {
      {"forward over two points", false, 10, 12, {RowLineTo, RowLineTo}},
      {"forward over ten points", false, 10, 20, {RowSplineStart, RowSplineKnot}},
      {"backward over two points", true, 12, 10, {RowLineTo, RowLineTo}},
      {"backward over ten points", true, 20, 10, {RowSplineStart, RowSplineKnot}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    target->DeleteRows();
    // The first number of a pair is an index into the path points of the middle knot, row 4. Going
    // backward, the stretch starts at the higher index, so 12 to 10 covers the same two steps as
    // 10 to 12.
    const int fromPair[2] = {c.kf, 0};
    const int toPair[2] = {c.kt, 0};
    const CDoublePoint from = Path(4, c.kf);
    const CDoublePoint to = Path(4, c.kt);
    // The target is empty and gets no start row here, so Types() lists just the rows that the
    // stretch adds.
    int counter = 0;
    CGeometryRow* last =
        c.backward ? scene.shape->AppendStretchBackward(source, 4, 4, fromPair, toPair, &from, &to, target, &counter, 1)
                   : scene.shape->AppendStretchForward(source, 4, 4, fromPair, toPair, &from, &to, target, &counter, 1);
    EXPECT_EQ(c.types, Types());
    ASSERT_NE(nullptr, last);
    // The stretch ends at the crossing it was asked for.
    const CDoublePoint end = LocalToWorld(scene.shape, {last->X.GetValue(), last->Y.GetValue()});
    EXPECT_NEAR(to.x, end.x, 1e-9);
    EXPECT_NEAR(to.y, end.y, 1e-9);
  }
}

TEST_F(ShapeSplitStretch, AGuardedCellOfATrimmedRowKeepsItsValue) {
  const CDoublePoint from = LocalToWorld(scene.shape, {105, 0});
  const CDoublePoint to = LocalToWorld(scene.shape, {120, 0});
  const int pair[2] = {0, 0};
  // The unguarded round has to come first, as the guard is put on the source row and stays there.
  for (bool guarded : {false, true}) {
    SCOPED_TRACE(guarded);
    target->DeleteRows();
    if (guarded) {
      Row(6)->X.SetFormula("=130");
      Row(6)->X.SetStateBits(CellUserFormula);
    }
    int counter = 0;
    // Both ends lie on row 6, the line from x = 100 to x = 130. Its copy is trimmed to end at 120,
    // unless the guard carried over from the source cell holds the end at 130.
    CGeometryRow* clone = scene.shape->AppendStretchForward(source, 6, 6, pair, pair, &from, &to, target, &counter, 1);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(RowLineTo, clone->GetRowType());
    EXPECT_DOUBLE_EQ(guarded ? 130 : 120, clone->X.GetValue());
  }
}

}  // namespace
