// A relationship's control points bow away from the topics it joins.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/GeometryOwner.h"
#include "tests/support/ShapeScene.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using mapobject_kinds::TestBox;
using shape_scene::AddSection;
using shape_scene::Scene;
using shape_scene::SetPlain;
using topic_kinds::PlaceBox;

// Drives UpdateRelationshipPath on a line whose one section holds a start row, a spline start and
// a knot, with a box glued to each end. The fixture fills the four control cells with a sentinel,
// places the ends and the boxes, and lets a test run the update directly or through
// ApplyPendingUpdates. Control points are read back in page coordinates. The refusal cases look
// instead for the sentinel still in the cells and for the two follow-up flags still down.
constexpr double Untouched = -777;

// A relationship with its three-row curve between two boxes.
struct Relationship {
  Relationship() {
    line = scene.shape;
    // The kind sits above the low sixteen bits: 21 there makes the line a relationship, and a
    // spoiled case further down puts 20 in its place.
    line->m_TypeWord = 21u << 16;
    section = AddSection(line, {{0, 0}}, false);
    start = new CSplineStartRow(line, 1, section, 0);
    knot = new CSplineKnotRow(line, 2, section, 0);
    section->AddRow(start);
    section->AddRow(knot);
    for (CCell* cell : Cells()) SetPlain(*static_cast<CDoubleCell*>(cell), Untouched);
    begin = scene.page.root.Add<TestBox>();
    end = scene.page.root.Add<TestBox>();
    line->m_pGluedBegin = begin;
    line->m_pGluedEnd = end;
  }
  std::vector<CCell*> Cells() { return {start->GetCell(2), start->GetCell(3), knot->GetCell(2), knot->GetCell(3)}; }
  // Ends and the two boxes given by their centres, 40 x 20 each.
  void Place(CDoublePoint pb, CDoublePoint pe, CDoublePoint beginCentre, CDoublePoint endCentre) {
    SetPlain(line->LineEnds().BeginX, pb.x);
    SetPlain(line->LineEnds().BeginY, pb.y);
    SetPlain(line->LineEnds().EndX, pe.x);
    SetPlain(line->LineEnds().EndY, pe.y);
    // A box is placed by its corner, half of 40 x 20 back from its centre: the centre (100, 200)
    // gives (80, 190).
    PlaceBox(*begin, beginCentre.x - 20, beginCentre.y - 10, 40, 20);
    PlaceBox(*end, endCentre.x - 20, endCentre.y - 10, 40, 20);
  }
  CDoublePoint Control(CGeometryRow* row) {
    return LocalToWorld(line, {row->GetCell(2)->GetDouble(), row->GetCell(3)->GetDouble()});
  }
  // Flags count as well as cells, so m_StateFlags has to be cleared before the update; one left
  // over from building the scene would read as a change.
  bool Unchanged() {
    for (CCell* cell : Cells())
      if (cell->GetDouble() != Untouched) return false;
    return (line->m_StateFlags & (PendingUpdate::UpdateRowSegments | PendingUpdate::UpdateGeometry)) == 0;
  }

  Scene scene;
  CShapeObject* line = nullptr;
  CGeometrySection* section = nullptr;
  CGeometryRow* start = nullptr;
  CGeometryRow* knot = nullptr;
  TestBox* begin = nullptr;
  TestBox* end = nullptr;
};

TEST(ShapeRelationshipCurve, ControlPointsStandAwayFromTheBoxes) {
  Relationship t;
  // Each control point stands off its end by half the line's length. The horizontal line is 160
  // long, so y goes from 200 to 120. The slanted one is 100 long in the direction (0.6, 0.8),
  // which gives (40, -30) from the begin point and (-40, 30) from the end point.
  const struct {
    const char* name;
    CDoublePoint pb, pe, beginCentre, endCentre;
    CDoublePoint c1, c2;
  } cases[] = {
      // Box centres on the line: both take the first candidate.
      {"horizontal", {120, 200}, {280, 200}, {100, 200}, {300, 200}, {120, 120}, {280, 120}},
      {"vertical", {200, 120}, {200, 280}, {200, 100}, {200, 300}, {120, 120}, {120, 280}},
      // The begin box sits above the line, so its control point goes below.
      {"begin box off the line", {100, 200}, {300, 200}, {100, 170}, {300, 200}, {100, 300}, {300, 100}},
      // A slanted line: the control points lie on the perpendiculars, half
      // its length from the ends, on the far side from each box.
      {"slanted", {0, 0}, {60, 80}, {-10, 10}, {70, 70}, {40, -30}, {20, 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Place(c.pb, c.pe, c.beginCentre, c.endCentre);
    // Through the pending-update pass that runs after a batch edit.
    t.line->m_StateFlags = PendingUpdate::UpdateRelationshipPath;
    t.line->ApplyPendingUpdates();
    EXPECT_NEAR(c.c1.x, t.Control(t.start).x, 1e-9);
    EXPECT_NEAR(c.c1.y, t.Control(t.start).y, 1e-9);
    EXPECT_NEAR(c.c2.x, t.Control(t.knot).x, 1e-9);
    EXPECT_NEAR(c.c2.y, t.Control(t.knot).y, 1e-9);
  }
}

TEST(ShapeRelationshipCurve, GuardedControlCellsAreWrittenAllTheSame) {
  Relationship t;
  t.Place({120, 200}, {280, 200}, {100, 200}, {300, 200});
  CCell* guarded = t.start->GetCell(3);
  guarded->SetFormula("=5");
  guarded->SetStateBits(CellUserFormula);
  t.line->m_StateFlags = 0;
  // Called directly, so that the two flags it raises for later steps can still be seen; in a full
  // pass they would be up for handling too.
  t.line->UpdateRelationshipPath();
  EXPECT_NEAR(120, t.Control(t.start).y, 1e-9);
  EXPECT_EQ(PendingUpdate::UpdateRowSegments | PendingUpdate::UpdateGeometry, t.line->m_StateFlags);
}

TEST(ShapeRelationshipCurve, OtherShapesAndShortLinesAreLeftAlone) {
  const struct {
    const char* name;
    void (*spoil)(Relationship&);
  } cases[] = {
      {"ends closer than the scale allows",
       [](Relationship& t) {
         t.Place({100, 200}, {100.0009, 200}, {80, 200}, {120, 200});
       }},
      {"not a relationship", [](Relationship& t) { t.line->m_TypeWord = 20u << 16; }},
      {"glued at one end", [](Relationship& t) { t.line->m_pGluedEnd = nullptr; }},
      {"a fourth row", [](Relationship& t) { t.section->AddRow(new CSegmentRow(t.line, 3, t.section, 0, RowLineTo)); }},
      {"a line where the spline starts",
       [](Relationship& t) {
         // The slot is overwritten directly, so the old row is deleted by hand and start must
         // point to the new row before Cells() is used again.
         t.section->m_Rows[1] = new CSegmentRow(t.line, 1, t.section, 0, RowLineTo);
         delete t.start;
         t.start = t.section->GetRow(1);
         for (CCell* cell : t.Cells()) SetPlain(*static_cast<CDoubleCell*>(cell), Untouched);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Relationship t;
    // The first test gets a curve from this same layout, so what a case spoils is the one reason
    // for nothing to happen.
    t.Place({120, 200}, {280, 200}, {100, 200}, {300, 200});
    c.spoil(t);
    t.line->m_StateFlags = 0;
    t.line->UpdateRelationshipPath();
    EXPECT_TRUE(t.Unchanged());
  }
}

}  // namespace
