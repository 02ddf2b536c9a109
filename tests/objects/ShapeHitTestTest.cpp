// A shape's bounding box and dirty areas, its region, vertex and handle hit
// tests, the nearest outline point, and its image-map polygons.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/CPodArray.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/GeometryOwner.h"
#include "geometry/CSplineStartRow.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ShapeScene.h"

namespace {

using shape_scene::AddSection;
using shape_scene::Rectangle;
using shape_scene::Scene;
using shape_scene::SetPlain;

struct Box {
  CDoublePoint min, max;
};

// The box is measured through the shape's world transform; answer, when given, receives the call's
// own result, which tells whether anything visible was counted.
Box BoundingBox(CShapeObject* shape, int geometryOnly, int* answer = nullptr) {
  Box box;
  const int result = shape->GetBoundingBox(&shape->m_WorldTransform, &box.min, &box.max, geometryOnly);
  if (answer != nullptr) *answer = result;
  return box;
}

// A relationship's curve: Start, SplineStart and SplineKnot with control
// points (30, 40) and (70, 60); extraRow appends a fourth row.
void MakeRelationship(CShapeObject* shape, bool extraRow) {
  shape->m_TypeWord = (21u << 16) | 7u;
  auto* section = new CGeometrySection(shape);
  auto* start = new CStartRow(shape, 0, section, 0);
  auto* splineStart = new CSplineStartRow(shape, 1, section, 0);
  auto* knot = new CSplineKnotRow(shape, 2, section, 0);
  for (CGeometryRow* row : {static_cast<CGeometryRow*>(start), static_cast<CGeometryRow*>(splineStart),
                            static_cast<CGeometryRow*>(knot)})
    section->AddRow(row);
  SetPlain(start->X, 0);
  SetPlain(start->Y, 0);
  SetPlain(knot->X, 100);
  SetPlain(knot->Y, 100);
  // Cells 2 and 3 of a row hold its control point, which is where the two handles come from.
  splineStart->GetCell(2)->SetDouble(30);
  splineStart->GetCell(3)->SetDouble(40);
  knot->GetCell(2)->SetDouble(70);
  knot->GetCell(3)->SetDouble(60);
  if (extraRow) section->AddRow(new CSegmentRow(shape, 3, section, 0, RowLineTo));
  shape->m_Sections.Add(section);
}

}  // namespace

TEST(ShapeBounds, NothingVisibleGivesTheCornerBox) {
  Scene scene;
  // With its one section hidden the shape has nothing to measure, so the answer is 0 and the box
  // falls back to the bounds corners, here (0, 0) and (200, 100).
  AddSection(scene.shape, {{10, 10}, {50, 20}}, false)->Visible.SetValue(0);
  int answer = -1;
  const Box box = BoundingBox(scene.shape, 0, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(box.min.x, 0);
  EXPECT_EQ(box.min.y, 0);
  EXPECT_EQ(box.max.x, 200);
  EXPECT_EQ(box.max.y, 100);
}

// Half the line weight, in whole tenths, widens the box unless only the
// geometry is asked for.
TEST(ShapeBounds, LineWeightWidensByHalfItsWholeValue) {
  struct Case {
    int weight;
    int geometryOnly;
    double widened;
  };
  // Half is taken in whole numbers: weight 1 gives 0, 3 gives 1 and 10 gives 5. With geometryOnly
  // set, weight 3 adds nothing.
  for (const Case& c : {Case{1, 0, 0.0}, Case{3, 0, 1.0}, Case{3, 1, 0.0}, Case{10, 0, 5.0}}) {
    Scene scene;
    AddSection(scene.shape, {{10, 10}, {50, 20}}, false);
    scene.shape->m_LineWeight = c.weight;
    int answer = -1;
    const Box box = BoundingBox(scene.shape, c.geometryOnly, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_DOUBLE_EQ(box.min.x, 10 - c.widened) << c.weight << "/" << c.geometryOnly;
    EXPECT_DOUBLE_EQ(box.max.y, 20 + c.widened) << c.weight << "/" << c.geometryOnly;
  }
}

TEST(ShapeBounds, ArrowheadsWidenOnlyOpenUnfilledSections) {
  for (bool filled : {false, true}) {
    Scene scene;
    AddSection(scene.shape, {{0, 50}, {100, 50}}, filled);
    scene.shape->m_LineEnd = 4;
    // A weight of 0 and a flat line at y = 50 leave the arrowhead as the one thing that can give
    // the box any height.
    scene.shape->m_LineWeight = 0;
    const Box box = BoundingBox(scene.shape, 0);
    if (filled) {
      EXPECT_EQ(box.min.y, 50);
      EXPECT_EQ(box.max.y, 50);
    } else {
      EXPECT_LT(box.min.y, 50);
      EXPECT_GT(box.max.y, 50);
    }
  }
}

TEST(ShapeBounds, RelationshipHandlesJoinTheDirtyAreaForItsReasons) {
  Scene scene;
  MakeRelationship(scene.shape, false);
  for (int reason : {0, 1, 8, 10, 12, 18, 19, 20}) {
    // The rectangle starts fresh for each reason, so the area is just the handles (30, 40) and
    // (70, 60) widened by 1 on each side.
    CDoubleRect rect;
    scene.shape->AddExtraHandleArea(rect, reason);
    EXPECT_EQ(rect.left, 29) << reason;
    EXPECT_EQ(rect.top, 39) << reason;
    EXPECT_EQ(rect.right, 71) << reason;
    EXPECT_EQ(rect.bottom, 61) << reason;
  }
  // Reason 5 is not in the list above, so the rectangle keeps its right edge of 5 instead of
  // reaching out to 71.
  CDoubleRect rect(0, 5, 0, 5);
  scene.shape->AddExtraHandleArea(rect, 5);
  EXPECT_EQ(rect.right, 5);
}

TEST(ShapeHits, RelationshipWithFourRowsHasNoHandles) {
  Scene scene;
  MakeRelationship(scene.shape, true);
  CDoublePoint a, b;
  EXPECT_EQ(scene.shape->GetRelationshipHandles(&a, &b), 0);
  CHitInfo info;
  // This is exactly the first control point, so the miss comes from the fourth row and not from
  // the distance.
  const CDoublePoint onHandle(30, 40);
  EXPECT_FALSE(scene.shape->HitTestExtraHandles(&onHandle, &info, nullptr, TRUE));
}

// Filled sections hit by their region: a point inside the outer rectangle,
// not in the hole the inner one cuts, nor just outside inside the widened box.
TEST(ShapeHits, FilledSectionsHitByTheirXorRegion) {
  struct Case {
    CDoublePoint point;
    bool nested;
    bool hit;
  };
  const Case cases[] = {{{100, 50}, false, true}, {{210, 50}, false, false}, {{100, 50}, true, false},
                        {{20, 50}, true, true}};
  for (const Case& c : cases) {
    Scene scene;
    scene.shape->m_LinePattern = 0;
    // Set by hand because no update has run in this scene to compute the bounds.
    scene.shape->SetBoundsCorners(CDoublePoint(0, 0), CDoublePoint(200, 100));
    AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
    // The inner rectangle covers (100, 50) a second time, which cancels it under XOR, while (20,
    // 50) is covered once and still hits.
    if (c.nested) AddSection(scene.shape, Rectangle(50, 25, 150, 75), true);
    EXPECT_EQ(scene.shape->HitTestBounds(&c.point, 3) != nullptr, c.hit) << c.point.x << (c.nested ? " nested" : "");
  }
  Scene scene;
  scene.shape->m_LinePattern = 0;
  scene.shape->SetBoundsCorners(scene.shape->m_BoundsCorner1, CDoublePoint(200, 100));
  AddSection(scene.shape, {{0, 0}, {200, 100}}, true);
  const CDoublePoint middle(100, 50);
  EXPECT_EQ(scene.shape->HitTestBounds(&middle, 3), nullptr) << "two device points make no region";
}

// The end vertex of an open section under the line tool: code 10 when not
// yet selected, 5 when selected or under the insert-vertex tool; committing
// makes it the last row of its section.
TEST(ShapeHits, EndVertexCodesByToolAndSelection) {
  struct Case {
    int tool;
    bool selected;
    int code;
  };
  for (const Case& c : {Case{6, false, 10}, Case{14, false, 5}, Case{6, true, 5}}) {
    Scene scene;
    // A section far from the point comes first, so that a right answer must name section 1 and not
    // just a default of 0.
    AddSection(scene.shape, Rectangle(500, 500, 600, 600), false);
    CGeometrySection* open = AddSection(scene.shape, {{0, 0}, {100, 0}, {100, 100}}, false);
    scene.page.context.m_Tool = c.tool;
    CPodArray selected;
    if (c.selected) selected.Add(CSelectedPoint{1, 0, 0});
    CHitInfo info;
    // The point is 5 units off the vertex, as 3 and 4 are the sides; m_Point must still come out
    // as the vertex itself.
    const CDoublePoint point(3, -4);
    ASSERT_TRUE(scene.shape->HitTest(&point, &info, &selected, TRUE)) << c.tool;
    EXPECT_EQ(info.m_Code, c.code) << c.tool << (c.selected ? " selected" : "");
    EXPECT_EQ(info.m_Index, 0);
    EXPECT_EQ(info.m_Point.x, 0);
    // The hit also changes the shape: m_LastRow and m_CurrentSection now point at row 0 of section
    // 1, the vertex that was hit.
    EXPECT_EQ(scene.shape->m_LastRow, open->GetRow(0));
    EXPECT_EQ(scene.shape->m_CurrentSection, 1);
  }
  Scene scene;
  AddSection(scene.shape, {{0, 0}, {100, 0}}, false);
  scene.page.context.m_Tool = 6;
  // The point is dead on the end vertex and tool 6 finds it in the cases above, so LockVertex
  // alone accounts for the miss.
  scene.shape->m_Protection |= LockVertex;
  CHitInfo info;
  const CDoublePoint point(0, 0);
  EXPECT_FALSE(scene.shape->HitTest(&point, &info, nullptr, TRUE));
}

TEST(ShapeHits, NearestOutlinePointNeedsASegment) {
  Scene scene;
  scene.shape->SetBoundsCorners(scene.shape->m_BoundsCorner1, CDoublePoint(200, 100));
  AddSection(scene.shape, {{0, 0}}, false);
  CDoublePoint out(-1, -1);
  const CDoublePoint point(50, 5);
  EXPECT_EQ(scene.shape->FindNearestOutlinePoint(point, out), 0);
  AddSection(scene.shape, {{0, 0}, {200, 0}}, false);
  ASSERT_EQ(scene.shape->FindNearestOutlinePoint(point, out), 1);
  EXPECT_DOUBLE_EQ(out.x, 50);
  EXPECT_DOUBLE_EQ(out.y, 0);
}

namespace {

struct ImageMapScene : Scene {
  // The default origin and scale leave the coordinates as they are, so the expected text can be
  // read off the section's own numbers.
  int Write(CString& text, CDoublePoint origin = {}, CDoublePoint scale = {1, 1}) {
    return shape->WriteImageMapArea(text, "map", nullptr, options, origin, scale);
  }
  CHtmlExportOptions options;
};

}  // namespace

TEST(ShapeImageMap, LinkedRectangleGivesFourPointsOnce) {
  ImageMapScene scene;
  // The repeated (110, 20) and the closing (10, 20) add no corner, so six vertices come out as
  // four points.
  AddSection(scene.shape, {{10, 20}, {110, 20}, {110, 20}, {110, 70}, {10, 70}, {10, 20}}, true);
  scene.shape->SetHyperlinkFromText("x.org/?a=1&b=\"2\"", 3);
  CString text;
  EXPECT_EQ(scene.Write(text), 1);
  EXPECT_EQ(std::string(text.c_str()).rfind("<AREA SHAPE=POLY COORDS=\"10,20,110,20,110,70,10,70\" HREF=", 0), 0u)
      << text.c_str();
  EXPECT_EQ(std::string(text.c_str()).find("\"2\""), std::string::npos) << "values are escaped";
  EXPECT_EQ(text.Right(3), CString(">\r\n"));

  CString clamped;
  // Scaling x by 1000 turns 10 into 10000 and 110 into 110000, which is cut to 32000; scaling y by
  // -1 turns 20 and 70 into -20 and -70.
  EXPECT_EQ(scene.Write(clamped, CDoublePoint(0, 0), CDoublePoint(1000, -1)), 1);
  const std::string expected = "<AREA SHAPE=POLY COORDS=\"10000,-20,32000,-20,32000,-70,10000,-70\"";
  EXPECT_EQ(std::string(clamped.c_str()).rfind(expected, 0), 0u)
      << clamped.c_str();
}

TEST(ShapeImageMap, HiddenNonPrintingOrUnlinkedShapesTakeNoPart) {
  for (int variant = 0; variant < 2; ++variant) {
    ImageMapScene scene;
    AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
    // Variant 0 has a link but does not print; variant 1 prints but has no link. Either lack is
    // enough for an answer of 0.
    if (variant == 0) scene.shape->SetHyperlinkFromText("x.org", 3);
    if (variant == 0) scene.shape->m_TypeWord |= NonPrinting;
    CString text;
    EXPECT_EQ(scene.Write(text), 0) << variant;
    EXPECT_TRUE(text.IsEmpty());
  }
  ImageMapScene scene;
  scene.shape->SetHyperlinkFromText("x.org", 3);
  // With neither a line nor a fill pattern the answer is still 1 while the text stays empty, so a
  // caller cannot take 1 to mean that text was added.
  scene.shape->m_LinePattern = 0;
  scene.shape->m_FillPattern = 0;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  CString text;
  EXPECT_EQ(scene.Write(text), 1) << "takes part without writing";
  EXPECT_TRUE(text.IsEmpty());
}

// Two sections and a link whose text tries to close the attribute: the
// lines parse as HTML with two areas and no injected element.
TEST(ShapeImageMap, AreasParseAsHtml) {
  if (!externaltools::Have("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  ImageMapScene scene;
  AddSection(scene.shape, Rectangle(0, 0, 200, 100), true);
  AddSection(scene.shape, Rectangle(300, 0, 400, 100), true);
  // The quote and > would end the attribute early if they were written raw; the description below
  // tries the same with tags and an ampersand.
  scene.shape->SetHyperlinkFromText("x.org/\"><script>alert(1)</script>", 3);
  scene.shape->Extras().m_Description = "<b>\"tip\"</b> & more";
  CString lines;
  ASSERT_EQ(scene.Write(lines), 1);
  const std::string path = ::testing::TempDir() + "shape_image_map_test.html";
  {
    // The inner block closes the stream, so the whole page is on disk before xmllint opens it.
    std::ofstream out(path, std::ios::binary);
    out << "<html><body><map name=\"m\">\r\n" << lines.Str() << "</map></body></html>\r\n";
  }
  int status = -1;
  const std::string xml =
      externaltools::Run("xmllint --html --xmlout " + externaltools::Quote(path) + " 2>&1", &status);
  // The file goes once the output is held in xml and before the checks, so nothing is left behind
  // whatever they find.
  std::remove(path.c_str());
  EXPECT_EQ(0, status) << xml;
  // Escaped text keeps its opening bracket as an entity, so a raw "<script" in the output would
  // mean a parsed element.
  EXPECT_EQ(std::string::npos, xml.find("<script")) << xml;
  EXPECT_EQ(std::string::npos, xml.find("<b>")) << xml;
  int areas = 0;
  for (std::size_t at = xml.find("<area"); at != std::string::npos; at = xml.find("<area", at + 1)) ++areas;
  EXPECT_EQ(areas, 2) << xml;
}

// Page points far beyond the device range land on the edge on their own
// side, so regions and paths made from them keep their shape.
TEST(ShapeDeviceClamp, FarPointsClampOnTheirOwnSide) {
  Scene scene;
  // Each axis is clamped by itself and keeps its sign, so the far negative y ends at -32000 and
  // not at +32000.
  const POINT far = PageToClampedDevice(scene.shape, CDoublePoint(1e12, -1e12));
  EXPECT_EQ(far.x, 32000);
  EXPECT_EQ(far.y, -32000);
  // A point in range is not touched by the clamp: both axes scale by 0.4, so (100, 50) gives (40,
  // 20).
  const POINT near = PageToClampedDevice(scene.shape, CDoublePoint(100, 50));
  EXPECT_EQ(near.x, 40);
  EXPECT_EQ(near.y, 20);
}
