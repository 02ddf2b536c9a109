// Point editing support of a shape: deleting the selected vertices with and
// without undo, the exclusive-or feedback of vertex drags and of a segment
// being added, the neighbours a Shift-drag follows, handle positions,
// snapping to the nearest vertex and the hover outline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/CPodArray.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/ShapeScene.h"
#include "tests/support/ShapeUndoHarness.h"

namespace {

using shape_scene::AddSection;
using shape_scene::Rectangle;
using ShapeVertexSupportScene = shape_scene::Scene;
using shape_scene::SetPlain;

// Edit modes handed to SetGeometryEditMode. Mode 5 goes with a list of selected points; mode 8
// goes with a null list, and the shape's own cursors, m_CurrentSection and m_LastRow, then say
// what to draw.
constexpr int kShapeVertexSupportDragVertex = 5;
constexpr int kShapeVertexSupportPlaceSegmentVertex = 8;

// A selected point is section, row and index, where index 0 names the row's vertex and 1 its
// handle: {0, 2, 1} is the handle of row 2 in section 0.
CPodArray ShapeVertexSupportPoints(std::initializer_list<CSelectedPoint> points) {
  CPodArray list;
  for (const CSelectedPoint& p : points) list.Add(p);
  return list;
}

// A section whose rows are a Start, a spline start and knots through the
// local points; the spline start sits on the Start row's point.
CGeometrySection* AddSplineSection(CShapeObject* shape, const std::vector<CDoublePoint>& knots) {
  // Read before the section is added, so it is the position the section will have in m_Sections;
  // the rows are built with that same number.
  const int index = shape->m_Sections.GetSize();
  auto* section = new CGeometrySection(shape);
  auto place = [&](CGeometryRow* row, CDoublePoint p) {
    SetPlain(row->X, p.x);
    SetPlain(row->Y, p.y);
    section->AddRow(row);
  };
  // The first knot is placed twice, so n knots make n + 1 rows and knots[i] sits in row i + 1 for
  // i of 1 or more. With three knots, rows 2 and 3 are the knot rows. The path is not computed
  // here; a caller that draws the curve calls ComputePath itself.
  place(new CStartRow(shape, 0, section, index), knots.front());
  place(new CSplineStartRow(shape, 1, section, index), knots.front());
  for (std::size_t i = 1; i < knots.size(); ++i)
    place(new CSplineKnotRow(shape, static_cast<int>(i) + 1, section, index), knots[i]);
  shape->m_Sections.Add(section);
  return section;
}

// Returns the stored cell values, which are local coordinates; a caller that wants page positions
// has to convert them.
std::vector<CDoublePoint> RowPoints(const CGeometrySection* section) {
  std::vector<CDoublePoint> points;
  for (int r = 0; r < section->GetRowCount(); ++r)
    points.emplace_back(section->GetRow(r)->X.GetValue(), section->GetRow(r)->Y.GetValue());
  return points;
}

}  // namespace

// The Scene's shape maps local points to the page unchanged, so the
// expected neighbours read as the rows' own points.
TEST(VertexSupportSegmentEnd, NeighbourByLeftmostRule) {
  ShapeVertexSupportScene scene;
  CShapeObject* shape = scene.shape;
  // The rectangle has five rows, the last repeating the first point, which is why the vertex
  // before the Start of a closed section is row n-2 = 3 and not row 4.
  AddSection(shape, Rectangle(0, 0, 200, 100), false)->m_Closed = 1;  // section 0: rows 0..4
  AddSection(shape, {{0, 0}, {50, 0}, {0, 50}, {0, 60}}, false);      // section 1, open
  AddSplineSection(shape, {{0, 0}, {100, 50}, {200, 0}});             // section 2
  struct Case {
    const char* name;
    CSelectedPoint point;
    BOOL leftmost;
    CDoublePoint expected;
  };
  // Of the two neighbours, leftmost picks the one with the smaller x. Row 2 of section 0 is (200,
  // 100) between (200, 0) and (0, 100), so TRUE gives (0, 100). In section 1, row 1 lies between
  // (0, 0) and (0, 50); x ties at 0, so TRUE takes the next row and FALSE the previous one. For a
  // line's handle the candidates are the two ends of that line.
  const Case cases[] = {
      {"closed Start: previous is row n-2", {0, 0, 0}, TRUE, {0, 100}},
      {"closed Start, rightmost: next", {0, 0, 0}, FALSE, {200, 0}},
      {"closed last row: next is row 1", {0, 4, 0}, FALSE, {200, 0}},
      {"closed last row, leftmost", {0, 4, 0}, TRUE, {0, 100}},
      {"middle vertex", {0, 2, 0}, TRUE, {0, 100}},
      {"same x, leftmost: the next vertex", {1, 1, 0}, TRUE, {0, 50}},
      {"same x, rightmost: the previous vertex", {1, 1, 0}, FALSE, {0, 0}},
      {"open Start: its only neighbour", {1, 0, 0}, TRUE, {50, 0}},
      {"open last row: its only neighbour", {1, 3, 0}, FALSE, {0, 50}},
      {"line handle, leftmost: the smaller x", {1, 2, 1}, TRUE, {0, 50}},
      {"line handle, rightmost", {1, 2, 1}, FALSE, {50, 0}},
      {"line handle, same x, leftmost: own point", {1, 3, 1}, TRUE, {0, 60}},
      {"line handle, same x, rightmost: start point", {1, 3, 1}, FALSE, {0, 50}},
      {"Start row skips the spline start", {2, 0, 0}, TRUE, {100, 50}},
      {"knot handle: the knot itself", {2, 3, 1}, TRUE, {200, 0}},
  };
  for (const Case& c : cases) {
    // No expected point is (-1, -1), so a call that returns true without writing its result still
    // fails the comparison.
    CDoublePoint out(-1, -1);
    EXPECT_TRUE(shape->GetSegmentEnd(&out, &c.point, c.leftmost)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
  // In turn: a section past the last, a row past the last, a negative section, and a handle on a
  // Start row, which has none. A refused request must also leave the output as it was, so a caller
  // may keep its earlier value there.
  for (const CSelectedPoint& bad :
       {CSelectedPoint{3, 0, 0}, CSelectedPoint{0, 5, 0}, CSelectedPoint{-1, 0, 0}, CSelectedPoint{0, 0, 1}}) {
    CDoublePoint out(-1, -1);
    EXPECT_FALSE(shape->GetSegmentEnd(&out, &bad, TRUE)) << bad.Section << "," << bad.Row << "," << bad.Index;
    EXPECT_EQ(out, CDoublePoint(-1, -1));
  }
}

TEST(VertexSupportNearest, FirstOfEquallyNearAndNoSplineStarts) {
  ShapeVertexSupportScene scene;
  CShapeObject* shape = scene.shape;
  CDoublePoint out(-1, -1);
  // No rows, no vertex: the page origin must not stand in for one, or a
  // drag near it would snap to a point no shape has.
  EXPECT_EQ(shape->NearestGeometryPoint(CDoublePoint(5, 5), out), 0);
  EXPECT_EQ(out, CDoublePoint(-1, -1)) << "no rows";
  AddSection(shape, {{0, 0}, {100, 0}, {100, 100}}, false);
  CGeometrySection* spline = AddSplineSection(shape, {{300, 300}, {400, 300}});
  // A spline start right on the point asked about is passed over.
  SetPlain(spline->GetRow(1)->X, 60);
  // With the spline start moved to (60, 1), it is about 10 units from (50, 0) while the nearest
  // real vertices are 50 away, so the first query below also fails if spline starts are counted.
  SetPlain(spline->GetRow(1)->Y, 1);
  EXPECT_EQ(shape->NearestGeometryPoint(CDoublePoint(50, 0), out), 1);
  EXPECT_EQ(out, CDoublePoint(0, 0)) << "two vertices 50 away: the first";
  // The query sits exactly on the spline start, yet the answer is (100, 0), about 40 away, ahead
  // of (0, 0) at about 60.
  EXPECT_EQ(shape->NearestGeometryPoint(CDoublePoint(60, 1), out), 1);
  EXPECT_EQ(out, CDoublePoint(100, 0));
  EXPECT_EQ(shape->NearestGeometryPoint(CDoublePoint(390, 310), out), 1);
  EXPECT_EQ(out, CDoublePoint(400, 300));
}

// Index 0 reads the vertex and index 1 the handle held in A and B. A request that names nothing
// gives (0, 0), which a real vertex can also have, so the returned point alone does not tell a
// caller that the handle is missing.
TEST(VertexSupportHandlePoint, HandlesByKind) {
  ShapeVertexSupportScene scene;
  CShapeObject* shape = scene.shape;
  AddSection(shape, {{0, 0}, {100, 0}}, false);
  auto* line = static_cast<CSegmentRow*>(shape->GetSection(0)->GetRow(1));
  SetPlain(line->A, 50);
  SetPlain(line->B, 20);
  SetPlain(line->C, 7);
  SetPlain(line->D, 9);
  EXPECT_EQ(shape->GetRowHandlePoint(0, 1, 0), CDoublePoint(100, 0));
  EXPECT_EQ(shape->GetRowHandlePoint(0, 1, 1), CDoublePoint(50, 20));
  EXPECT_EQ(shape->GetRowHandlePoint(0, 1, 2), line->GetArcControlPoint(2)) << "a segment row's bow point";
  EXPECT_EQ(shape->GetRowHandlePoint(0, 1, -1), CDoublePoint(0, 0));
  EXPECT_EQ(shape->GetRowHandlePoint(0, 0, 1), CDoublePoint(0, 0)) << "a Start row has no handle";
  EXPECT_EQ(shape->GetRowHandlePoint(4, 0, 0), CDoublePoint(0, 0)) << "no such section";
}

namespace {

// Keeps the calls that begin with MoveTo or LineTo, in drawing order. Reading the calls also
// empties the record, so a bare scene.Calls() before a drawing step discards earlier output and
// the next Strokes holds just that step.
std::vector<std::string> Strokes(ShapeVertexSupportScene& scene) {
  std::vector<std::string> strokes;
  for (const std::string& call : scene.Calls())
    if (call.rfind("MoveTo", 0) == 0 || call.rfind("LineTo", 0) == 0) strokes.push_back(call);
  return strokes;
}

using Strings = std::vector<std::string>;

}  // namespace

// 2.5 page units to the pixel: (200, 100) is device (80, 40).
TEST(VertexSupportFeedback, DraggedVertexDrawsTheSegmentsItEnds) {
  ShapeVertexSupportScene scene;
  CShapeObject* shape = scene.shape;
  AddSection(shape, Rectangle(0, 0, 200, 100), false)->m_Closed = 1;
  AddSection(shape, {{0, 0}, {200, 0}, {200, 100}, {0, 100}}, false);
  // A row the drag feedback has no business changing: m_LastRow must hold this same pointer after
  // each case, including the one that draws nothing.
  CGeometryRow* remembered = shape->GetSection(1)->GetRow(2);
  shape->m_LastRow = remembered;
  struct Case {
    const char* name;
    CPodArray points;
    Strings strokes;
  };
  // A vertex touches the segment that ends on it and the one that starts from it. Rows 1 and 2 of
  // section 1 together reach segments 1, 2, 2 and 3; segment 2 must come out once, because under
  // exclusive-or a second pass would erase it. In the closed section, row 0 reaches segment 1 and
  // the closing segment of row 4, which runs from (0, 40) to (0, 0) on the device.
  const Case cases[] = {
      {"the Start of a closed section: the first and the closing segment",
       ShapeVertexSupportPoints({{0, 0, 0}}),
       {"MoveTo(0,0)", "LineTo(80,0)", "MoveTo(0,40)", "LineTo(0,0)"}},
      {"a middle vertex: its own segment and the next",
       ShapeVertexSupportPoints({{1, 1, 0}}),
       {"MoveTo(0,0)", "LineTo(80,0)", "MoveTo(80,0)", "LineTo(80,40)"}},
      {"the last vertex of an open section", ShapeVertexSupportPoints({{1, 3, 0}}), {"MoveTo(80,40)", "LineTo(0,40)"}},
      {"two neighbours share the segment between them once",
       ShapeVertexSupportPoints({{1, 1, 0}, {1, 2, 0}}),
       {"MoveTo(0,0)", "LineTo(80,0)", "MoveTo(80,0)", "LineTo(80,40)", "MoveTo(80,40)", "LineTo(0,40)"}},
      {"points outside the sections", ShapeVertexSupportPoints({{4, 0, 0}, {1, 9, 0}}), {}},
  };
  for (const Case& c : cases) {
    shape->SetGeometryEditMode(kShapeVertexSupportDragVertex);
    scene.Calls();
    shape->DrawDragFeedback(&c.points);
    EXPECT_EQ(Strokes(scene), c.strokes) << c.name;
    EXPECT_EQ(shape->m_LastRow, remembered) << c.name;
  }
  shape->SetGeometryEditMode(-1);
}

// The segment a drawing tool adds follows the pointer; cursors left from a
// cleared shape, an undo or an ended chain draw nothing.
TEST(VertexSupportFeedback, AddedSegmentAndStaleCursors) {
  ShapeVertexSupportScene scene;
  CShapeObject* shape = scene.shape;
  AddSection(shape, {{0, 0}, {200, 0}, {200, 100}, {0, 100}}, false);
  AddSection(shape, {{0, 0}, {100, 0}}, false);
  struct Case {
    const char* name;
    int section;
    CGeometryRow* row;
    Strings strokes;
  };
  // The cursors count as valid when m_CurrentSection names an existing section and m_LastRow is a
  // row of that section. Row 3 then draws its own segment, (200, 100) to (0, 100). Row 0 has no
  // segment of its own, so its move is followed by the segment of row 1, which starts there.
  const Case cases[] = {
      {"appended row", 0, shape->GetSection(0)->GetRow(3), {"MoveTo(80,40)", "LineTo(0,40)"}},
      {"row added in front", 0, shape->GetSection(0)->GetRow(0), {"MoveTo(0,0)", "MoveTo(0,0)", "LineTo(80,0)"}},
      {"no row", 0, nullptr, {}},
      {"a row of another section", 0, shape->GetSection(1)->GetRow(1), {}},
      {"no such section", 7, shape->GetSection(0)->GetRow(3), {}},
      {"no section", -1, shape->GetSection(0)->GetRow(3), {}},
  };
  shape->SetGeometryEditMode(kShapeVertexSupportPlaceSegmentVertex);
  for (const Case& c : cases) {
    shape->m_CurrentSection = c.section;
    shape->m_LastRow = c.row;
    scene.Calls();
    shape->DrawDragFeedback(nullptr);
    EXPECT_EQ(Strokes(scene), c.strokes) << c.name;
  }
  shape->SetGeometryEditMode(-1);
  shape->m_LastRow = nullptr;
}

// The view draws the feedback with exclusive-or: drawing it a second time
// puts back every pixel.
TEST(VertexSupportFeedback, DrawnTwiceOnTheRasterLeavesNoTrace) {
  // The scene is declared before the raster and so is destroyed after it. The output device set
  // below points at the raster, which is why it is taken out of the page context again before the
  // test ends.
  ShapeVertexSupportScene scene;
  CDC raster;
  raster.Attach(CreateRasterDC(120, 80, RGB(255, 255, 255)));
  scene.page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&raster));
  COutputDevice* device = scene.page.context.GetOutputDevice();
  // Slanted stripes give the feedback both white and coloured pixels to cross, so the restore is
  // checked against more than a blank background.
  CPen stripes(PS_SOLID, 3, RGB(30, 140, 200));
  // The first object selected is kept so that it can be put back at the end; otherwise a local pen
  // would be destroyed while still selected.
  CGdiObject* original = device->SelectObject(&stripes);
  for (int y = 3; y < 80; y += 7) {
    device->MoveTo(0, y);
    device->LineTo(120, y + 30);
  }
  // Exclusive-or with white inverts each colour channel: 30 becomes 225, and a second pass turns
  // 225 back into 30. A black pen would change nothing in this mode.
  CPen feedback(PS_SOLID, 1, RGB(255, 255, 255));
  device->SelectObject(&feedback);
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) out.push_back(raster.GetPixel(x, y));
    return out;
  };
  const std::vector<COLORREF> before = pixels();
  AddSection(scene.shape, Rectangle(20, 20, 180, 150), false)->m_Closed = 1;
  // Rows 0 and 2 are opposite corners, so between them they reach all four sides of the rectangle,
  // each from one corner only.
  const CPodArray points = ShapeVertexSupportPoints({{0, 0, 0}, {0, 2, 0}});
  scene.shape->SetGeometryEditMode(kShapeVertexSupportDragVertex);
  // Switched on after the stripes are drawn and the pixels are read, so that the background itself
  // is painted normally.
  raster.SetROP2(R2_XORPEN);
  scene.shape->DrawDragFeedback(&points);
  // Without this check the test would also pass if the feedback drew nothing at all.
  EXPECT_NE(pixels(), before);
  scene.shape->DrawDragFeedback(&points);
  EXPECT_EQ(pixels(), before);
  raster.SetROP2(R2_COPYPEN);
  device->SelectObject(original);
  scene.shape->SetGeometryEditMode(-1);
  scene.page.context.SetOutputDevice(nullptr);
}

TEST(VertexSupportHover, OutlineOnlyWithALinePattern) {
  ShapeVertexSupportScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  // This diagonal would add a stroke to device (40, 40); being invisible, the section must leave
  // no trace in the outline.
  AddSection(scene.shape, {{0, 0}, {100, 100}}, false)->Visible.SetValue(0);
  scene.shape->m_FillPattern = 1;
  scene.Calls();
  scene.shape->TraceOutline();
  EXPECT_EQ(Strokes(scene), (Strings{"MoveTo(0,0)", "LineTo(80,0)", "LineTo(80,40)", "LineTo(0,40)", "LineTo(0,0)"}));
  // The fill pattern is still 1 here, so a filled shape without a line pattern gets no hover
  // outline either.
  scene.shape->m_LinePattern = 0;
  scene.shape->TraceOutline();
  EXPECT_TRUE(Strokes(scene).empty());
}

// Deleting several selected vertices deletes the same rows whether or not
// the deletions are recorded.
TEST(VertexSupportDelete, SelectedVerticesWithAndWithoutUndo) {
  struct Case {
    const char* name;
    std::vector<std::vector<CDoublePoint>> sections;
    CPodArray points;
    int result;
    std::vector<std::vector<CDoublePoint>> remaining;
    // When set, the first point list becomes a spline section and the second is appended to that
    // same section as lines, so two lists make one section.
    bool spline = false;
  };
  // Row numbers in the selection mean the rows as they were before any deletion. In the first
  // case, removing row 1 first would shift (30, 0) from row 3 to row 2, and the repeated entry for
  // row 3 must not then remove (40, 5), which has moved into its place. In the spline case, rows 1
  // and 2 go and the lines in rows 3 and 4 stay.
  const Case cases[] = {
      {"rows 3 and 1 of one section, selected in that order",
       {{{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 5}, {50, 0}}},
       ShapeVertexSupportPoints({{0, 3, 0}, {0, 1, 0}, {0, 3, 1}}),
       1,
       {{{0, 0}, {20, 5}, {40, 5}, {50, 0}}}},
      {"a two-row section goes whole; the later section keeps its place",
       {{{0, 0}, {10, 10}}, {{100, 0}, {110, 5}, {120, 0}, {130, 5}}},
       ShapeVertexSupportPoints({{0, 1, 0}, {1, 2, 0}}),
       1,
       {{{100, 0}, {110, 5}, {130, 5}}}},
      {"the only section is never emptied", {{{0, 0}, {10, 10}}}, ShapeVertexSupportPoints({{0, 1, 0}}), 0, {{{0, 0}, {10, 10}}}},
      // A lone knot takes its spline start with it; the spline start's own
      // selection then names a row that is gone, not the line after it.
      {"a lone knot and its spline start",
       {{{0, 0}, {10, 5}}, {{20, 0}, {30, 5}}},
       ShapeVertexSupportPoints({{0, 1, 0}, {0, 2, 0}}),
       1,
       {{{0, 0}, {20, 0}, {30, 5}}},
       true},
  };
  for (const Case& c : cases) {
    for (const bool recording : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (recording ? ", recording" : ", not recording"));
      ShapeVertexSupportScene scene;
      for (const auto& points : c.sections) {
        if (c.spline && scene.shape->m_Sections.GetSize() == 0) {
          AddSplineSection(scene.shape, points);
        } else if (c.spline) {
          // Lines after the spline, in the same section.
          CGeometrySection* section = scene.shape->GetSection(0);
          for (const CDoublePoint& p : points) {
            // The row count is read before AddRow, so it equals the index the new row is about to
            // take.
            auto* row = new CSegmentRow(scene.shape, section->GetRowCount(), section, 0, RowLineTo);
            SetPlain(row->X, p.x);
            SetPlain(row->Y, p.y);
            section->AddRow(row);
          }
          section->ComputePath();
        } else {
          AddSection(scene.shape, points, false);
        }
      }
      // Neither expected result is -1, so a recording that never ran the deletion would be
      // noticed.
      int result = -1;
      if (recording) {
        shape_undo::Record(*scene.shape, [&] { result = scene.shape->DeletePoints(c.points, 0); });
      } else {
        result = scene.shape->DeletePoints(c.points, 0);
      }
      EXPECT_EQ(result, c.result);
      // Stops the test on a wrong section count, since the loop below fetches sections by the
      // expected index.
      ASSERT_EQ(scene.shape->m_Sections.GetSize(), static_cast<int>(c.remaining.size()));
      for (std::size_t s = 0; s < c.remaining.size(); ++s) {
        std::vector<CDoublePoint> page;
        // Positions are compared on the page, so the check holds even if a deletion changes the
        // local coordinates of the rows that remain.
        for (const CDoublePoint& local : RowPoints(scene.shape->GetSection(static_cast<int>(s)))) {
          CDoublePoint p;
          scene.shape->LocalToWorld(&p, local);
          // Rounded to six decimals because the vectors are compared for exact equality;
          // 19.9999999998 counts as 20.
          page.push_back(CDoublePoint(std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6));
        }
        EXPECT_EQ(page, c.remaining[s]) << "section " << s;
      }
    }
  }
}

// A spline's handles bend the knot after them too: their feedback draws
// the next knot's curve as well, each row once; a row reached both as a
// vertex and as a handle is drawn as a handle.
TEST(VertexSupportFeedback, SplineHandlesDrawTheNextKnot) {
  struct Drawn {
    int row;
    int mode;
  };
  struct Case {
    const char* name;
    CSelectedPoint point;
    int mode;
    std::vector<Drawn> rows;
  };
  // Four knots make rows 0 to 4, with the spline start in row 1. The handle in row 2 also bends
  // row 3, while row 4 has no knot after it. Dragging the vertex of row 1 reaches row 2 both as
  // the following segment and as the following knot, and it is drawn once, in mode 11.
  const Case cases[] = {
      {"a knot's handle before another knot", {0, 2, 1}, 11, {{2, 11}, {3, 11}}},
      {"the last knot's handle", {0, 4, 1}, 11, {{4, 11}}},
      {"the spline start's vertex", {0, 1, 0}, 5, {{1, 5}, {2, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeVertexSupportScene scene;
    CShapeObject* shape = scene.shape;
    AddSplineSection(shape, {{0, 0}, {50, 40}, {100, 0}, {150, 40}})->ComputePath();
    COutputDevice* device = scene.page.context.GetOutputDevice();
    // Each row as it draws alone from its start point.
    scene.Calls();
    // The expected strokes come from the rows' own DrawPath, each started at the previous row's
    // point with m_LastRow and the edit mode set for that row. The test therefore fixes which rows
    // are drawn, in what order and in which mode, not the shape of the curve.
    for (const Drawn& d : c.rows) {
      CGeometryRow* row = shape->GetSection(0)->GetRow(d.row);
      const CGeometryRow* previous = shape->GetSection(0)->GetRow(d.row - 1);
      POINT at;
      shape->LocalToDevice(&at, CDoublePoint(previous->X.GetValue(), previous->Y.GetValue()));
      shape->m_LastRow = row;
      shape->SetGeometryEditMode(d.mode);
      device->MoveTo(at.x, at.y);
      row->DrawPath(nullptr, -1, nullptr, -1);
    }
    // Cleared so that the feedback has to find its rows from the selected point and not from the
    // cursor the loop left behind.
    shape->m_LastRow = nullptr;
    const std::vector<std::string> expected = Strokes(scene);
    const CPodArray points = ShapeVertexSupportPoints({c.point});
    shape->SetGeometryEditMode(c.mode);
    shape->DrawDragFeedback(&points);
    EXPECT_EQ(Strokes(scene), expected);
    shape->SetGeometryEditMode(-1);
  }
}
