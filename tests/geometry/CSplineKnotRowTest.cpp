// Spline knots: span samples, automatic tangents, fitted controls, handle
// hits and mirrored edits, drawing pieces, formulas and stored sections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "SplineTestSupport.h"
#include "core/CArchiveStream.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

namespace {

// Compares each coordinate on its own within 1e-6, so a failure shows which of the two is off. The
// text in what names the table case, as many tests call this from a loop.
void SplineKnotRowExpectPoint(CDoublePoint actual, double x, double y, const std::string& what = "") {
  EXPECT_NEAR(actual.x, x, 1e-6) << what;
  EXPECT_NEAR(actual.y, y, 1e-6) << what;
}

// The span P0 (0, 0), P1 (0, 10), P2 (10, 10), P3 (10, 0).
CGeometrySection* ArchSpline(GeometryWorld& world) {
  // A knot's six numbers go to X, Y, A, B, C and D: the knot (10, 0), its incoming handle (10, 10)
  // and its outgoing handle (10, -10). The spline start supplies P1 and the knot's A and B supply
  // P2, so the outgoing handle has no part in this span. The section's rows are 0 for the start, 1
  // for the spline start and 2 for the knot.
  return AddSpline(world, {0, 0}, {0, 10}, {{10, 0, 10, 10, 10, -10}});
}

// Writes the section at the current version and returns the raw bytes, so that tests can compare
// two stores or damage one before loading it.
std::vector<BYTE> Store(CGeometrySection& section) {
  CMemFile file;
  {
    CArchiveStream stream(&file, CArchiveStream::store);
    section.Serialize(stream, CArchiveStream::CurrentVersion, 0);
    // The stream buffers its output, so it must be flushed before the file's length is taken
    // below; otherwise the copy could be short.
    stream.Flush();
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Returns true only when the section reports that it was kept. A refused section and a damaged
// stream that throws both come back as false, so callers need not tell them apart.
bool Load(CGeometrySection& section, const std::vector<BYTE>& bytes) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  // Writing leaves the file position at the end, so without this step the load would find nothing
  // to read.
  file.SeekToBegin();
  CArchiveStream stream(&file, CArchiveStream::load);
  try {
    return section.Serialize(stream, CArchiveStream::CurrentVersion, 0) == CGeometrySection::ReadResult::Kept;
  } catch (const CArchiveException&) {
    // The section drops the rows it read before the damage.
    EXPECT_EQ(section.GetRowCount(), 0);
    return false;
  }
}

}  // namespace

// The weights a and b add up to 32 in each case, and b / 32 is the curve parameter. For degree 2
// with 24 and 8, t is 0.25: x = 0.0625 * 10 = 0.625 and y = 0.375 * 10 + 0.0625 * 10 = 4.375.
TEST(SplineSampling, DeCasteljauByDegree) {
  struct Case {
    const char* what;
    unsigned short degree;
    double a, b;
    CDoublePoint expected;
  };
  const Case cases[] = {
      {"degree 0 keeps the point", 0, 16, 16, {0, 0}},
      {"degree 1 midpoint", 1, 16, 16, {0, 5}},
      {"degree 2 quarter", 2, 24, 8, {0.625, 4.375}},
      {"degree 3 middle", 3, 16, 16, {5, 7.5}},
      {"degree 4 refused", 4, 16, 16, {0, 0}},
  };
  for (const Case& c : cases) {
    // The result is written over polygon[0], so each case needs a fresh polygon. The fifth point
    // is far away: if degree 4 were evaluated instead of refused, it would pull the result well
    // off (0, 0).
    CDoublePoint polygon[5] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {99, 99}};
    BezierDeCasteljau(polygon, c.a, c.b, c.degree);
    SplineKnotRowExpectPoint(polygon[0], c.expected.x, c.expected.y, c.what);
  }
}

// A span has 34 points. Points 0 and 1 are both the span's start, and from there point i lies at t
// = (i - 1) / 32. Point 9 is thus t = 0.25, where x = 3 * 0.75 * 0.0625 * 10 + 0.015625 * 10 =
// 1.5625; point 17 is the middle and point 33 the knot itself.
TEST(SplineSampling, SpanSamplesAreGolden) {
  struct Case {
    const char* what;
    CPointTransform transform;
    CDoublePoint shift;
  };
  for (const Case& c : {Case{"identity", CPointTransform(), {0, 0}},
                        Case{"offset", CPointTransform(5, -7, 0, 1, 1), {5, -7}}}) {
    GeometryWorld world;
    // The points are stored with the shape's world transform applied, so the transform has to be
    // in place before ComputePath. The offset case expects the same curve moved by (5, -7).
    world.shape.m_WorldTransform = c.transform;
    CGeometrySection* section = ArchSpline(world);
    section->ComputePath();
    const CGeometryRowPoints& points = Knot(section, 2)->GetPoints();
    ASSERT_EQ(points.GetSize(), 34) << c.what;
    SplineKnotRowExpectPoint(points[0], c.shift.x, c.shift.y, c.what);
    SplineKnotRowExpectPoint(points[1], c.shift.x, c.shift.y, c.what);
    SplineKnotRowExpectPoint(points[9], 1.5625 + c.shift.x, 5.625 + c.shift.y, c.what);
    SplineKnotRowExpectPoint(points[17], 5 + c.shift.x, 7.5 + c.shift.y, c.what);
    SplineKnotRowExpectPoint(points[33], 10 + c.shift.x, c.shift.y, c.what);
  }
}

// The span takes its first point from the end of whatever row comes before it, here (50, 50),
// whether that row is a knot of the other type or a plain line.
TEST(SplineSampling, SpanAfterAnyOtherRowLeavesThatRowsEnd) {
  struct Case {
    const char* what;
    int previousType;
  };
  for (const Case& c : {Case{"after a type-6 knot", RowSplineKnotAlt}, Case{"after a line", RowLineTo}}) {
    GeometryWorld world;
    CGeometrySection* section;
    if (c.previousType == RowLineTo) {
      // AddSpline puts a spline start in front of its knots, so the case after a line builds the
      // knot by hand and appends it as row 2 of a polyline.
      section = world.AddPolyline({{0, 0}, {50, 50}});
      auto* knot = new CSplineKnotRow(&world.shape, 2, section, 0);
      knot->X.SetDouble(100);
      knot->Y.SetDouble(50);
      knot->A.SetDouble(80);
      knot->B.SetDouble(60);
      section->AddRow(knot);
    } else {
      section = AddSpline(world, {0, 0}, {0, 10},
                          {{50, 50, 20, 40, 80, 60, RowSplineKnotAlt}, {100, 50, 80, 60, 120, 40}});
    }
    section->ComputePath();
    // The knot under test is row 2 after the line but row 3 after the other knot, so it is taken
    // as the last row.
    const CGeometryRowPoints& points = section->GetRow(section->GetRowCount() - 1)->GetPoints();
    SplineKnotRowExpectPoint(points[0], 50, 50, c.what);
    SplineKnotRowExpectPoint(points[1], 50, 50, c.what);
    SplineKnotRowExpectPoint(points[33], 100, 50, c.what);
  }
}

// A NaN in a handle cell and an infinity in the knot's Y would spread through every weighted sum
// of the curve. Each of the 34 points must still come out finite.
TEST(SplineSampling, NonFiniteCellsNeverReachThePoints) {
  GeometryWorld world;
  CGeometrySection* section = ArchSpline(world);
  Knot(section, 2)->A.SetDouble(std::nan(""));
  Knot(section, 2)->Y.SetDouble(INFINITY);
  section->ComputePath();
  for (int i = 0; i < 34; ++i) {
    const CDoublePoint p = Knot(section, 2)->GetPoints()[i];
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
  }
}

// The interior knot (10, 0) between (0, 0) and (30, 0) gets handles 4 units to either side, at 6
// and 14. The last knot has no successor, so it follows the line from the previous knot's outgoing
// handle: from (5, 5) to (10, 0), with handles 5 units long, the offset is 5 * 0.7071 = 3.5355 on
// each axis, giving (6.4645, 3.5355) and (13.5355, -3.5355). If that handle lies on the knot there
// is no direction, and the cells keep their values; they also do so right after a spline start.
TEST(SplineTangents, KnotTangentsFollowTheirNeighbours) {
  struct Case {
    const char* what;
    bool afterKnot;
    KnotCells previous;
    KnotCells knot;
    bool last;
    double a, b, c, d;
  };
  const Case cases[] = {
      {"interior knot", true, {0, 0, 0, 0, 0, 0}, {10, 0, 1, 1, 1, 1}, false, 6, 0, 14, 0},
      {"last knot", true, {0, 0, 0, 0, 5, 5}, {10, 0, 1, 2, 3, 4}, true, 6.4645, 3.5355, 13.5355, -3.5355},
      {"last knot on the previous control point", true, {0, 0, 0, 0, 10, 0}, {10, 0, 1, 2, 3, 4}, true, 1, 2, 3,
       4},
      {"last knot after a spline start", false, {0, 0, 0, 0, 5, 5}, {10, 0, 1, 2, 3, 4}, true, 1, 2, 3, 4},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    std::vector<KnotCells> knots;
    if (c.afterKnot) knots.push_back(c.previous);
    knots.push_back(c.knot);
    if (!c.last) knots.push_back({30, 0, 0, 0, 0, 0});
    CGeometrySection* section = AddSpline(world, {0, 0}, {0, 0}, knots);
    // With a previous knot in the section the tested knot moves from row 2 to row 3.
    CSplineKnotRow* knot = Knot(section, c.afterKnot ? 3 : 2);
    knot->UpdateSplineTangents();
    EXPECT_NEAR(knot->A.GetValue(), c.a, 1e-4) << c.what;
    EXPECT_NEAR(knot->B.GetValue(), c.b, 1e-4) << c.what;
    EXPECT_NEAR(knot->C.GetValue(), c.c, 1e-4) << c.what;
    EXPECT_NEAR(knot->D.GetValue(), c.d, 1e-4) << c.what;
    // Only cells were updated and ComputePath was not called, so the row must still report that it
    // has no computed points.
    EXPECT_EQ(knot->ArePointsComputed(), 0) << c.what;
  }
}

// The user-formula flag is honoured cell by cell: the flagged A stays at 1, while C of the same
// knot is still moved from 1 to 19.
TEST(SplineTangents, UserFormulasKeepTheirValues) {
  GeometryWorld world;
  CGeometrySection* section = AddSpline(world, {0, 0}, {0, 0}, {{10, 0, 1, 1, 1, 1}, {30, 0, 0, 0, 0, 0}});
  CSplineKnotRow* knot = Knot(section, 2);
  knot->A.SetStateBits(CellUserFormula);
  knot->UpdateSplineTangents();
  EXPECT_DOUBLE_EQ(knot->A.GetValue(), 1);
  EXPECT_DOUBLE_EQ(knot->C.GetValue(), 19);
}

// The fit works backwards from the computed samples to the two inner control points, so
// ComputePath has to run first. For the arch it must give back (0, 10) and (10, 10).
TEST(SplineFit, FitRecoversTheSampledControls) {
  GeometryWorld world;
  CGeometrySection* section = ArchSpline(world);
  section->ComputePath();
  CSplineKnotRow* knot = Knot(section, 2);
  double p1[2] = {-1, -1};
  double p2[2] = {-1, -1};
  // Samples 1 to 33 cover the span once, from t = 0 to t = 1. Sample 0 repeats the start, so the
  // second call, which includes it, is asked only for success and finite numbers.
  ASSERT_EQ(knot->FitSplineControls(1, 33, p1, p2), 1);
  SplineKnotRowExpectPoint({p1[0], p1[1]}, 0, 10, "P1");
  SplineKnotRowExpectPoint({p2[0], p2[1]}, 10, 10, "P2");
  ASSERT_EQ(knot->FitSplineControls(0, 33, p1, p2), 1);
  EXPECT_TRUE(std::isfinite(p1[0]) && std::isfinite(p2[1]));

  struct Case {
    int first, last;
  };
  // These are the ranges the fit refuses: only three samples, a single sample, an index below 0,
  // an index past the last sample 33, and a reversed range.
  for (const Case& c : {Case{0, 2}, Case{5, 5}, Case{-1, 10}, Case{0, 34}, Case{20, 10}}) {
    // The -1 values act as markers: after a refused fit they must still be there, so a caller can
    // keep its old controls.
    double a[2] = {-1, -1};
    double b[2] = {-1, -1};
    EXPECT_EQ(knot->FitSplineControls(c.first, c.last, a, b), 0) << c.first << ".." << c.last;
    EXPECT_EQ(a[0], -1);
    EXPECT_EQ(b[1], -1);
  }
}

// The knot is at (0, 0) with its incoming handle at (5, 0) and its outgoing one at (-30, 0). At
// (3, 0) the boxes of the knot and the incoming handle overlap, and the handle is reported, since
// otherwise a handle close to its knot could not be picked up. The reported part is 0 for the
// knot, 1 for the incoming and 2 for the outgoing handle; the outgoing one can be hit only if
// another knot follows.
TEST(SplineHandles, HitOrderAndEditingTools) {
  struct Case {
    const char* what;
    int tool;
    int protection;
    double zoomScale;
    CDoublePoint at;
    bool nextIsKnot;
    int hit, part, kind;
  };
  const Case cases[] = {
      {"incoming handle wins over the knot", 5, 0, 1.0, {3, 0}, false, 1, 1, 11},
      {"the knot", 6, 0, 1.0, {-8, 0}, false, 1, 0, 5},
      {"outgoing handle before a knot", 7, 0, 1.0, {-30, 0}, true, 1, 2, 11},
      {"no outgoing handle at the end", 7, 0, 1.0, {-30, 0}, false, 0, 0, 0},
      {"box edge at zoom 2", 9, 0, 0.5, {25, 5}, false, 1, 1, 11},
      {"outside the box at zoom 2", 9, 0, 0.5, {25, 5.01}, false, 0, 0, 0},
      {"not an editing tool", 1, 0, 1.0, {0, 0}, false, 0, 0, 0},
      {"locked vertices", 14, LockVertex, 1.0, {0, 0}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.context.m_Tool = c.tool;
    world.context.SetScalePerZoom(c.zoomScale);
    world.shape.m_Protection = c.protection;
    // The zoom cases put the incoming handle at x = 20, clear of the knot's own box. At scale 0.5
    // the box reaches 5 units from the handle, edge included: (25, 5) is a hit and (25, 5.01) is
    // not.
    std::vector<KnotCells> knots{{0, 0, c.zoomScale < 1 ? 20.0 : 5.0, 0, -30, 0}};
    if (c.nextIsKnot) knots.push_back({60, 0, 40, 0, 80, 0});
    CGeometrySection* section = AddSpline(world, {-60, 0}, {-50, 0}, knots);
    CHitResult hit;
    EXPECT_EQ(Knot(section, 2)->HitTestHandles(c.at, &hit, 1), c.hit) << c.what;
    if (c.hit == 0) continue;
    EXPECT_EQ(hit.part, c.part) << c.what;
    EXPECT_EQ(hit.kind, c.kind) << c.what;
    // A hit does more than fill the result: it makes the part the active handle of this shape,
    // which a later MoveVertexTo then moves.
    EXPECT_EQ(SplineEditState().GetActiveHandle(&world.shape), c.part) << c.what;
    // The edit state is shared and outlasts this loop pass, so it is cleared while the shape still
    // exists.
    SplineEditState().SetActiveHandle(nullptr, 0);
  }
}

// The knot starts at (0, 0) with handles (5, 0) and (-5, 0). Moving one handle to (10, 20) puts
// the other at its reflection through the knot, (-10, -20), which keeps the curve smooth there.
// Moving the knot by 100 shifts both handles by 100, to 105 and 95. In edit mode 5 the handles are
// independent, so the outgoing one stays at (-5, 0).
TEST(SplineHandles, DraggedHandleKeepsItsMirror) {
  struct Case {
    const char* what;
    int editMode;
    int handle;
    CDoublePoint to;
    double x, a, b, c, d;
  };
  const Case cases[] = {
      {"incoming handle mirrors the outgoing", -1, 1, {10, 20}, 0, 10, 20, -10, -20},
      {"outgoing handle mirrors the incoming", -1, 2, {10, 20}, 0, -10, -20, 10, 20},
      {"knot carries both handles", -1, 0, {100, 0}, 100, 105, 0, 95, 0},
      {"edit mode 5 leaves the other handle", 5, 1, {10, 20}, 0, 10, 20, -5, 0},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    world.shape.SetGeometryEditMode(c.editMode);
    CGeometrySection* section = AddSpline(world, {-60, 0}, {-50, 0}, {{0, 0, 5, 0, -5, 0}, {60, 0, 40, 0, 80, 0}});
    CSplineKnotRow* knot = Knot(section, 2);
    // MoveVertexTo gets only a target point; the active handle in the shared edit state decides
    // whether that point is for the knot or for one of its handles.
    SplineEditState().SetActiveHandle(&world.shape, c.handle);
    knot->MoveVertexTo(c.to);
    EXPECT_NEAR(knot->X.GetValue(), c.x, 1e-9) << c.what;
    EXPECT_NEAR(knot->A.GetValue(), c.a, 1e-9) << c.what;
    EXPECT_NEAR(knot->B.GetValue(), c.b, 1e-9) << c.what;
    EXPECT_NEAR(knot->C.GetValue(), c.c, 1e-9) << c.what;
    EXPECT_NEAR(knot->D.GetValue(), c.d, 1e-9) << c.what;
    // Unlike the tangent update, a move also computes the row's points, although ComputePath was
    // not called here.
    EXPECT_EQ(knot->ArePointsComputed(), 1) << c.what;
  }
  // The last case leaves a handle active; clearing it keeps it from leaking into other tests.
  SplineEditState().SetActiveHandle(nullptr, 0);
}

// A user formula in X blocks the whole horizontal move: X, A and C all stay at 10, since shifting
// the handles alone would bend the curve. The vertical move of 4 still reaches Y, B and D, so they
// go to 4, 14 and -6.
TEST(SplineHandles, MoveHandleByRespectsUserFormulas) {
  GeometryWorld world;
  CGeometrySection* section = ArchSpline(world);
  CSplineKnotRow* knot = Knot(section, 2);
  knot->X.SetStateBits(CellUserFormula);
  knot->MoveHandleBy(3, 4, 0);
  EXPECT_DOUBLE_EQ(knot->X.GetValue(), 10);
  EXPECT_DOUBLE_EQ(knot->A.GetValue(), 10);
  EXPECT_DOUBLE_EQ(knot->C.GetValue(), 10);
  EXPECT_DOUBLE_EQ(knot->Y.GetValue(), 4);
  EXPECT_DOUBLE_EQ(knot->B.GetValue(), 14);
  EXPECT_DOUBLE_EQ(knot->D.GetValue(), -6);
}

// DrawPath can draw a part of the span between two cuts, each given as a point and a sample index.
// From a cut at index 5 it moves to the cut point and then draws to samples 6 to 33, which makes
// 28 lines. Up to a cut at index 10 it draws ten samples and then the cut point, 11 lines. When
// the first cut lies behind the second nothing at all is drawn.
TEST(SplineDrawing, DrawPathPieces) {
  struct Case {
    const char* what;
    bool from;
    int fromIndex;
    bool to;
    int toIndex;
    std::size_t lines;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"from a cut to the end", true, 5, false, -1, 28, "MoveTo(1,2)", "LineTo(10,0)"},
      {"from the start to a cut", false, -1, true, 10, 11, "LineTo(0,0)", "LineTo(3,4)"},
      {"cuts crossed", true, 12, true, 10, 0, "", ""},
  };
  for (const Case& c : cases) {
    GeometryWorld world;
    CGeometrySection* section = ArchSpline(world);
    section->ComputePath();
    // Takes away the calls recorded so far, so that the list below holds only what DrawPath did.
    world.TakeCalls();
    const CDoublePoint from(1, 2);
    const CDoublePoint to(3, 4);
    Knot(section, 2)->DrawPath(c.from ? &from : nullptr, c.fromIndex, c.to ? &to : nullptr, c.toIndex);
    std::vector<std::string> calls;
    for (const std::string& call : world.TakeCalls()) {
      // Keeps only moves and lines, and cuts each call at its first space so that just the target
      // point is compared.
      if (call.rfind("MoveTo", 0) == 0 || call.rfind("LineTo", 0) == 0) calls.push_back(call.substr(0, call.find(' ')));
    }
    // One MoveTo comes on top of the lines when drawing starts at a cut. Without a first cut the
    // span goes on from the current position, so no move is expected.
    const std::size_t moves = c.from && c.fromIndex != -1 && c.lines > 0 ? 1 : 0;
    ASSERT_EQ(calls.size(), c.lines + moves) << c.what;
    if (calls.empty()) continue;
    EXPECT_EQ(calls.front(), c.first) << c.what;
    EXPECT_EQ(calls.back(), c.last) << c.what;
  }
}

// Cloning copies the cells, as cell 2 (A) shows, but not the computed points. Until ComputePoints
// runs the clone draws nothing; afterwards it makes 34 calls, as many as the span has points.
TEST(SplineDrawing, ClonedKnotDrawsOnlyOnceComputed) {
  GeometryWorld world;
  CGeometrySection* section = ArchSpline(world);
  section->ComputePath();
  // The clone is not added to the section, so the test owns it.
  std::unique_ptr<CGeometryRow> clone(Knot(section, 2)->CloneInto(&world.shape, section, 0, 2));
  ASSERT_NE(clone, nullptr);
  EXPECT_DOUBLE_EQ(clone->GetCell(2)->GetDouble(), 10);
  world.TakeCalls();
  clone->DrawPath(nullptr, -1, nullptr, -1);
  EXPECT_TRUE(world.TakeCalls().empty());
  clone->ComputePoints();
  clone->DrawPath(nullptr, -1, nullptr, -1);
  EXPECT_EQ(world.TakeCalls().size(), 34u);
}

// The bounds are those of the curve, not of its control points: the top is 7.5 although both
// controls lie at y = 10. The route over the cells and the one over the computed points must
// agree.
TEST(SplineBounds, BoundsFromCellsAndPoints) {
  GeometryWorld world;
  CGeometrySection* section = ArchSpline(world);
  section->ComputePath();
  for (int fromCells : {0, 1}) {
    // The box starts inside out, so the first point taken in sets both corners.
    CDoublePoint min(1e9, 1e9);
    CDoublePoint max(-1e9, -1e9);
    Knot(section, 2)->ExtendBounds(CPointTransform(), &min, &max, fromCells);
    SplineKnotRowExpectPoint(min, 0, 0, "min");
    SplineKnotRowExpectPoint(max, 10, 7.5, "max");
  }
  CDoubleRect rect;
  Knot(section, 2)->AddHandleBounds(&rect, 0);
  // Both handles, (10, 10) and (10, -10), are covered with a margin of 1 on each side, which gives
  // x from 9 to 11 and y from -11 to 11.
  EXPECT_EQ(rect, CDoubleRect(9, 11, -11, 11));
}

// The controls all lie on the x axis, so the span is a straight line from 0 to 100 and the
// expected cut can be read off directly.
TEST(SplineDirections, EndDirectionAndCut) {
  GeometryWorld world;
  CGeometrySection* section = AddSpline(world, {0, 0}, {0, 0}, {{100, 0, 100, 0, 100, 0}});
  section->ComputePath();
  CSplineKnotRow* knot = Knot(section, 2);
  CDoublePoint tip(-1, -1);
  double angle = 7;
  int row = 0;
  int index = 0;
  CDoublePoint cut(-1, -1);
  // A line end of length 0 cuts nothing: the row is reported with index -1, and the tip and angle
  // keep the values set above.
  knot->GetEndDirection(0, &tip, &angle, &row, &index, &cut, 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(index, -1);
  SplineKnotRowExpectPoint(tip, -1, -1, "untouched tip");
  EXPECT_EQ(angle, 7);

  // A length of 10 cuts the path 10 units before the tip, at (90, 0). The angle points from the
  // tip back along the path, hence Pi, and the index falls strictly inside the row's samples.
  knot->GetEndDirection(10, &tip, &angle, &row, &index, &cut, 1);
  SplineKnotRowExpectPoint(tip, 100, 0, "tip");
  SplineKnotRowExpectPoint(cut, 90, 0, "cut");
  EXPECT_NEAR(angle, GeomPi, 1e-6);
  EXPECT_EQ(row, 2);
  EXPECT_GT(index, 0);
  EXPECT_LT(index, 33);
}

// The factors in the formulas are the cell values as fractions of the shape's size of 200 by 100:
// 50 / 200 and 25 / 100 are both 0.25, and 150 / 200 is 0.75.
TEST(SplineFormulas, InsetFormulasAndRebinding) {
  GeometryWorld world;
  CGeometrySection* section = AddSpline(world, {0, 0}, {0, 0}, {{100, 50, 50, 25, 150, 0}});
  CSplineKnotRow* knot = Knot(section, 2);
  knot->WriteInsetFormulas(1);
  EXPECT_EQ(knot->A.GetFormula(), CString("=(Width-2*Controls.X1)*0.250000+Controls.X1"));
  EXPECT_EQ(knot->B.GetFormula(), CString("=(Height-2*Controls.X1)*0.250000+Controls.X1"));
  EXPECT_EQ(knot->C.GetFormula(), CString("=(Width-2*Controls.X1)*0.750000+Controls.X1"));

  // With a width of zero no fraction of the width can be formed for A. The cell is then marked as
  // a scaled reference, and RebindFormulas must remove that mark without changing the value 30.
  world.shape.GetTransformCells()->Width.SetDouble(0.0);
  CSplineKnotRow other(&world.shape, 2, section, 0);
  other.A.SetDouble(30);
  other.WriteInsetFormulas(2);
  EXPECT_TRUE(other.A.HasKind(CellScaledReference));
  other.RebindFormulas();
  EXPECT_FALSE(other.A.HasKind(CellScaledReference));
  EXPECT_DOUBLE_EQ(other.A.GetValue(), 30);
}

// Uses both knot types in one section, since the type has to survive as well as the cells. A
// spline start has four cells and a knot six, which is why the loop limit depends on the row.
TEST(SplineArchive, SectionsRoundTrip) {
  GeometryWorld world;
  CGeometrySection* source =
      AddSpline(world, {0, 0}, {0, 10}, {{10, 0, 10, 10, 10, -10, RowSplineKnotAlt}, {30, 5, 20, 7, 40, 3}});
  const std::vector<BYTE> bytes = Store(*source);
  CGeometrySection loaded(&world.shape);
  ASSERT_TRUE(Load(loaded, bytes));
  ASSERT_EQ(loaded.GetRowCount(), 4);
  EXPECT_EQ(loaded.GetRow(1)->GetArchiveCode(), ArchiveSplineStartRow);
  EXPECT_EQ(loaded.GetRow(2)->GetRowType(), RowSplineKnotAlt);
  EXPECT_EQ(loaded.GetRow(3)->GetRowType(), RowSplineKnot);
  for (int r = 1; r < 4; ++r) {
    for (int cell = 0; cell < (r == 1 ? 4 : 6); ++cell) {
      EXPECT_DOUBLE_EQ(loaded.GetRow(r)->GetCell(cell)->GetDouble(), source->GetRow(r)->GetCell(cell)->GetDouble())
          << r << "/" << cell;
    }
  }
  // Storing the loaded section again must give the same bytes, which also covers whatever the cell
  // comparison does not look at.
  EXPECT_EQ(Store(loaded), bytes);
  // The section is a local object, and its rows are deleted explicitly before it goes out of
  // scope.
  loaded.DeleteRows();
}

// A stored row carries both a type and an archive code, and the two have to fit together. Each
// case breaks that pairing or cuts the stream short, and the whole section must then be refused,
// with no rows left behind.
TEST(SplineArchive, MalformedSplineRowsAreRefused) {
  GeometryWorld world;
  CGeometrySection* source = ArchSpline(world);
  const std::vector<BYTE> good = Store(*source);
  // Visible and Filled cells, then the count; the rows follow.
  struct Case {
    const char* what;
    int row;
    int type;
    int code;
    std::size_t cut;
  };
  const Case cases[] = {
      {"knot code with start type", 2, RowSplineStart, ArchiveSplineKnotRow, 0},
      {"start code with knot type", 1, RowSplineKnot, ArchiveSplineStartRow, 0},
      {"knot type under the segment code", 2, RowSplineKnot, ArchiveSegmentRow, 0},
      {"truncated knot cells", -1, 0, 0, 12},
  };
  for (const Case& c : cases) {
    GeometryWorld other;
    CGeometrySection* stored = ArchSpline(other);
    // The wrong type is set on the live row, so Store itself writes it; only the code has to be
    // patched in the bytes.
    if (c.row >= 0) stored->GetRow(c.row)->SetRowType(c.type);
    std::vector<BYTE> bytes = Store(*stored);
    if (c.row >= 0) {
      // Find the stored (type, code) pair of the row and replace its code.
      const int wanted = stored->GetRow(c.row)->GetArchiveCode();
      bool replaced = false;
      // The row's offset is not known, so every byte position is tried and the first matching pair
      // is patched. The limit keeps the eight bytes read inside the buffer, and memcpy allows
      // offsets that are not aligned.
      for (std::size_t i = 0; i + 8 <= bytes.size() && !replaced; ++i) {
        int type = 0;
        int code = 0;
        std::memcpy(&type, &bytes[i], 4);
        std::memcpy(&code, &bytes[i + 4], 4);
        if (type == c.type && code == wanted) {
          std::memcpy(&bytes[i + 4], &c.code, 4);
          replaced = true;
        }
      }
      ASSERT_TRUE(replaced) << c.what;
    } else {
      // Taking 12 bytes off the end makes the last row, the knot, stop in the middle of its data.
      bytes.resize(bytes.size() - c.cut);
    }
    CGeometrySection loaded(&other.shape);
    EXPECT_FALSE(Load(loaded, bytes)) << c.what;
    EXPECT_EQ(loaded.GetRowCount(), 0) << c.what;
  }
  EXPECT_FALSE(good.empty());
}

namespace {

// An edit state with no active handle or row and a hit box the test sets directly, so a selection
// can be tried without a view or a mouse.
struct BoxEditState : ISplineEditState {
  int GetActiveHandle(const CMapObject*) const override { return 0; }
  void SetActiveHandle(const CMapObject*, int) override {}
  const CGeometryRow* GetActiveRow(const CMapObject*) const override { return nullptr; }
  CDoubleRect GetHitRect(const CMapObject*) const override { return box; }
  CDoubleRect box;
};

}  // namespace

// The selection tests the lines between samples as well as the samples. In the last case the
// neighbouring samples have y = 1.758 and y = 2.549, so none lies between 2.0 and 2.1, yet the
// line joining them crosses the box. The first box has both pairs of edges swapped and must still
// count as x 4 to 6, y 7 to 8.
TEST(SplineHitTests, NearestSampleAndHitBox) {
  GeometryWorld world;
  CGeometrySection* section = ArchSpline(world);
  section->ComputePath();
  CSplineKnotRow* knot = Knot(section, 2);
  CDoublePoint nearest;
  ASSERT_EQ(knot->GetNearestPoint({5, 20}, &nearest), 1);
  SplineKnotRowExpectPoint(nearest, 5, 7.5, "top of the arch");

  struct Case {
    const char* what;
    CDoubleRect box;
    int hit;
  };
  const Case cases[] = {
      {"box over the top, given reversed", CDoubleRect(6, 4, 8, 7), 1},
      {"box inside the arch", CDoubleRect(4, 6, 2, 4), 0},
      {"box crossed by a chord only", CDoubleRect(-1, 1, 2.0, 2.1), 1},
  };
  BoxEditState state;
  // The edit state is global and now points to a local object, so the previous one must be put
  // back before the test ends. The loop uses EXPECT rather than ASSERT, so a failing case cannot
  // skip that step.
  ISplineEditState* previous = SetSplineEditState(&state);
  const CDoublePoint page(5, 5);
  for (const Case& c : cases) {
    state.box = c.box;
    EXPECT_EQ(knot->CollectDevicePoints(nullptr, &page), c.hit) << c.what;
  }
  SetSplineEditState(previous);

  CDevicePointArray device;
  // Given an array, the call collects all 34 points and returns 0; it does not test for a hit.
  EXPECT_EQ(knot->CollectDevicePoints(&device, nullptr), 0);
  EXPECT_EQ(device.GetSize(), 34);
}

// The line ends at the incoming handle (10, 0). It starts at the outgoing handle (30, 40) if
// another knot follows; the last knot has no outgoing handle to show, so there it starts at the
// knot (20, 20).
TEST(SplineDrawing, ControlLineRunsToTheIncomingHandle) {
  struct Case {
    const char* what;
    bool nextIsKnot;
    const char* move;
  };
  for (const Case& c : {Case{"from the outgoing handle", true, "MoveTo(30,40)"},
                        Case{"from the knot at the end", false, "MoveTo(20,20)"}}) {
    GeometryWorld world;
    std::vector<KnotCells> knots{{20, 20, 10, 0, 30, 40}};
    if (c.nextIsKnot) knots.push_back({60, 0, 40, 0, 80, 0});
    CGeometrySection* section = AddSpline(world, {0, 0}, {5, 0}, knots);
    world.TakeCalls();
    ASSERT_EQ(Knot(section, 2)->DrawControlLines(), 1) << c.what;
    std::vector<std::string> lines;
    for (const std::string& call : world.TakeCalls()) {
      if (call.rfind("MoveTo", 0) == 0) lines.push_back(call);
      if (call.rfind("LineTo", 0) == 0) {
        lines.push_back(call.substr(0, call.find(' ')));
        // The rest of a LineTo call, which the comparison cuts off, holds the pen, and the line
        // must be grey.
        EXPECT_NE(call.find("#969696"), std::string::npos) << call;
      }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{c.move, "LineTo(10,0)"})) << c.what;
  }
}
