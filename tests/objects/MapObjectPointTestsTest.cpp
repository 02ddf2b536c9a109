// The cheap tests of map objects: hidden and locked, frame edge and box,
// recompiling cells, bounds with their tolerance, segments of the outline
// and whether the object is drawn in the repainted area.
#include <gtest/gtest.h>

#include <memory>

#include "core/CGdiOutputDevice.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Checks the quick yes-or-no questions asked of map objects when they are drawn or picked: whether
// one is hidden, whether a point hits its frame, bounds or outline, and whether it meets the area
// being repainted. The answers depend on shared state outside the object, such as the page's topic
// level limit, the drawing's layers and the context's scale, hit rectangle and output mode, so
// each test sets that state first and then asks. Most tests start from the same unturned 400 × 200
// box at the origin and step just inside and just outside each limit. One test also covers
// recompiling cells, where proportional references are rebased on current values.
TEST(MapObjectHidden, ModeTable) {
  KindsPage page;
  page.page.SetTopicLevelLimit(2);
  auto* deepTopic = page.root.Add<TestBox>(1);
  deepTopic->SetElementType(4);
  // Level 3 is deeper than the limit of 2, which is what hides this topic and the objects that
  // depend on it.
  deepTopic->m_TreeLevel = 3;
  auto* attached = page.root.Add<TestBox>(2);
  attached->SetElementType(24);
  attached->m_pAttachedTo = deepTopic;
  auto* relation = page.root.Add<TestBox>(3);
  relation->SetElementType(21);
  relation->m_pGluedEnd = deepTopic;
  auto* relationToRelation = page.root.Add<TestBox>(4);
  relationToRelation->SetElementType(21);
  relationToRelation->m_pGluedBegin = relation;
  auto* lockedLayer = page.root.Add<TestBox>(5);
  lockedLayer->m_LayerIndex = 3;
  page.drawing.SetLayerLocked(3, 1);
  auto* hiddenLayer = page.root.Add<TestBox>(6);
  hiddenLayer->m_LayerIndex = 4;
  page.drawing.SetLayerVisible(4, 0);
  auto* noLayer = page.root.Add<TestBox>(7);
  TestBox loose;
  // Names the hidden layer, but with no page there is no drawing to look the layer up in, so the
  // object counts as shown.
  loose.m_LayerIndex = 4;
  struct Case {
    const char* name;
    CMapObject* object;
    int mode1, mode2, mode3, mode4;
  };
  // Mode 1 reports what is not shown, by level limit or hidden layer; mode 2 reports locked layers
  // only; mode 3 reports either; mode 4 reports none of these. Being hidden passes from a topic to
  // what is attached to it and to a relationship glued to it, but not onward from that
  // relationship to another one.
  const Case cases[] = {
      {"topic below the level limit", deepTopic, 1, 0, 1, 0},
      {"attached to it", attached, 1, 0, 1, 0},
      {"relationship to it", relation, 1, 0, 1, 0},
      {"relationship to a relationship", relationToRelation, 0, 0, 0, 0},
      {"locked layer", lockedLayer, 0, 1, 1, 0},
      {"hidden layer", hiddenLayer, 1, 0, 1, 0},
      {"no layer", noLayer, 0, 0, 0, 0},
      {"no page context", &loose, 0, 0, 0, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.mode1, test.object->IsHidden(1)) << test.name;
    EXPECT_EQ(test.mode2, test.object->IsHidden(2)) << test.name;
    EXPECT_EQ(test.mode3, test.object->IsHidden(3)) << test.name;
    EXPECT_EQ(test.mode4, test.object->IsHidden(4)) << test.name;
  }
  // A limit of -1 means no limit, so the same topic at level 3 is shown again.
  page.page.SetTopicLevelLimit(-1);
  EXPECT_EQ(0, deepTopic->IsHidden(1));
}

// A 400 × 200 box at the page origin, unturned; 2.5 page units a pixel.
struct BoxOnPage {
  // The geometry is updated after the size cells are set, because the hit tests use the derived
  // bounds.
  BoxOnPage() {
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(400);
    box->m_Cells.Height.SetDouble(200);
    box->UpdateGeometry();
  }
  KindsPage page;
  TestBox* box = nullptr;
};

TEST(MapObjectPointTests, FrameEdgeAndBox) {
  BoxOnPage on;
  EXPECT_EQ(0, on.box->IsOnFrameEdge({200, 100}));
  // The edge tolerance is counted in pixels: two pixels, or 5 page units, outside still hits, and
  // four, or 10 units, does not.
  EXPECT_EQ(1, on.box->IsOnFrameEdge({-2 * 2.5, 100}));  // two pixels outside the left edge
  EXPECT_EQ(0, on.box->IsOnFrameEdge({-4 * 2.5, 100}));
  EXPECT_EQ(1, on.box->HitTestBox({-0.5, 10}));
  // The box test is much tighter than the edge test and counts page units: half a unit outside
  // still hits, a whole one does not.
  EXPECT_EQ(0, on.box->HitTestBox({-1, 10}));
  // Outside the box, the text block answers.
  FakeTextBlock text;
  // The rectangle is given as left, right, top, bottom and starts at 500, past the box's right
  // edge at 400, so only the text block can answer for x = 550.
  text.hitBox = CDoubleRect(500, 600, 0, 50);
  on.box->m_pText = &text;
  EXPECT_EQ(1, on.box->HitTestBox({550, 10}));
}

TEST(MapObjectPointTests, RecompilingRebasesProportionalCells) {
  BoxOnPage on;
  on.box->m_Cells.Width.SetDouble(200);
  on.box->AddConnectionPoint(new CConnectionPointRow);
  CConnectionPointRow& point = *on.box->GetConnectionPoint(0);
  // The factor 0.1 of a width of 200 would give 20, but the cell is then given 50. Recompiling
  // trusts the value and derives a new factor, 50 / 200 = 0.25, so the point stays at 50 now and
  // moves to 100 when the width doubles.
  point.X.SetScaledReference(&on.box->m_Cells.Width, 0.1);
  point.X.SetDouble(50);
  point.Y.SetFormula("ObjID99.Width");  // names nothing on the page
  point.Y.SetDouble(3);
  on.box->RecompileCells();
  EXPECT_TRUE(point.X.HasKind(CellScaledReference));
  point.X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(50, point.X.GetValue());
  on.box->m_Cells.Width.SetDouble(400);
  point.X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(100, point.X.GetValue());  // factor 0.25
  // A formula that cannot be resolved is dropped and the cell keeps its last value, 3, as a plain
  // number.
  EXPECT_TRUE(point.Y.HasKind(CellPlainValue));
  EXPECT_EQ(3, point.Y.GetValue());
  // Without a width to follow the proportion goes.
  on.box->m_Cells.Width.SetDouble(0);
  on.box->RecompileCells();
  EXPECT_TRUE(point.X.HasKind(CellPlainValue));
}

TEST(MapObjectPointTests, BoundsToleranceAndModes) {
  BoxOnPage on;
  struct Case {
    double unitsPerPixel;  // ten pixels: 7.9 and 0.5 page units
    double tolerance;
  };
  // Ten pixels are converted to page units, cut to a whole number and raised to at least 1: 7.9
  // becomes 7 and 0.5 becomes 1.
  for (const Case& test : {Case{0.79, 7}, Case{0.05, 1}}) {
    on.page.context.SetUnitsPerPixel(test.unitsPerPixel);
    const CDoublePoint onEdge(-test.tolerance, 100);
    const CDoublePoint beyond(-test.tolerance - 0.01, 100);
    // The tolerance applies to each axis separately, so a point at the full tolerance beyond both
    // edges of a corner is still a hit.
    const CDoublePoint corner(400 + test.tolerance, 200 + test.tolerance);
    EXPECT_EQ(on.box, on.box->HitTestBounds(&onEdge, 1)) << test.tolerance;
    EXPECT_EQ(on.box, on.box->HitTestBounds(&corner, 1)) << test.tolerance;
    EXPECT_EQ(nullptr, on.box->HitTestBounds(&beyond, 1)) << test.tolerance;
  }
  // While a hit rectangle is set, every candidate is hit.
  const CDoublePoint far(5000, 5000);
  on.page.context.m_HitRect = CDoubleRect(0, 10, 0, 10);
  EXPECT_EQ(on.box, on.box->HitTestBounds(&far, 1));
  on.page.context.m_HitRect = CDoubleRect();
  // A locked layer is found when drawing but not when picking.
  const CDoublePoint inside(100, 100);
  on.box->m_LayerIndex = 2;
  on.page.drawing.SetLayerLocked(2, 1);
  EXPECT_EQ(on.box, on.box->HitTestBounds(&inside, 1));
  // The modes match those of the hidden test: 1 ignores locks and 3 respects them. The selectable
  // variant gives the same answer as mode 3.
  EXPECT_EQ(nullptr, on.box->HitTestBounds(&inside, 3));
  EXPECT_EQ(nullptr, on.box->HitTestBoundsSelectable(&inside));
}

TEST(MapObjectPointTests, SegmentToleranceFollowsTheLineWeight) {
  BoxOnPage on;
  on.page.context.SetScalePerZoom(1.0);
  on.page.drawing.scale.SetDouble(3);
  const CDoublePoint a(0, 0), b(100, 0);
  struct Case {
    int weight;
    double reach;  // 10 × factor + (weight / 2) × scale
  };
  // Half the weight is an integer division, so weights 2 and 3 both add 1 × 3 and reach 13, weight
  // 5 adds 2 × 3 and reaches 16, and weight 1 adds nothing to the basic 10.
  for (const Case& test : {Case{0, 10}, Case{1, 10}, Case{2, 13}, Case{3, 13}, Case{5, 16}}) {
    on.box->m_LineWeight = test.weight;
    // Taken above the middle of the segment, so the distance to the line decides and not the
    // distance to an end.
    const CDoublePoint near(50, test.reach - 0.01), off(50, test.reach + 0.01);
    EXPECT_TRUE(on.box->HitTestSegment(&near, &a, &b)) << test.weight;
    EXPECT_FALSE(on.box->HitTestSegment(&off, &a, &b)) << test.weight;
  }
  // On the line beyond an end: only within the reach of that end.
  on.box->m_LineWeight = 1;
  // The segment ends at x = 100 and the reach is 10: 109 lies 9 past the end and hits, 111 lies 11
  // past it and misses, although both are exactly on the extended line.
  const CDoublePoint justBeyond(109, 0), farBeyond(111, 0), slanted(5, 5);
  EXPECT_TRUE(on.box->HitTestSegment(&justBeyond, &a, &b));
  EXPECT_FALSE(on.box->HitTestSegment(&farBeyond, &a, &b));
  const CDoublePoint c(0, 0), d(10, 10);
  EXPECT_TRUE(on.box->HitTestSegment(&slanted, &c, &d));
  // A segment without length is never hit, even though (5, 5) is only about 7.1 from its single
  // point and within reach.
  EXPECT_FALSE(on.box->HitTestSegment(&slanted, &c, &c));
}

TEST(MapObjectPointTests, VisibleInViewWhenTheExtentMeetsTheRepaintedArea) {
  BoxOnPage on;
  // The extent is set by hand, because it alone, and not the bounds, decides whether the object
  // meets the repainted area.
  on.box->m_ExtentRect = CDoubleRect(0, 400, 0, 200);
  struct Case {
    const char* name;
    CDoubleRect dirty;
    BOOL visible;
  };
  // Edges count as part of both rectangles, so touching at x = 400 is enough and 401 is not. A
  // repainted area without width shows nothing, even where it lies across the object.
  const Case cases[] = {
      {"overlapping", CDoubleRect(100, 500, 100, 300), TRUE},
      {"touching edge", CDoubleRect(400, 500, 0, 200), TRUE},
      {"apart", CDoubleRect(401, 500, 0, 200), FALSE},
      {"empty", CDoubleRect(), FALSE},
      {"no width", CDoubleRect(100, 100, 0, 200), FALSE},
  };
  for (const Case& test : cases) {
    on.page.context.m_DirtyRect = test.dirty;
    EXPECT_EQ(test.visible, on.box->IsVisibleInView()) << test.name;
    EXPECT_EQ(test.visible, on.box->DrawVisible()) << test.name;
  }
  on.page.context.m_DirtyRect = CDoubleRect(0, 50, 0, 50);
  // The flag takes effect only in output mode 1; with the same area and extent, the object stays
  // visible in mode 0.
  on.box->m_TypeWord |= NonPrinting;
  EXPECT_TRUE(on.box->IsVisibleInView());
  on.page.context.SetOutputMode(1);
  EXPECT_FALSE(on.box->IsVisibleInView());
  on.page.context.SetOutputMode(0);
  // Back in mode 0 the flag no longer hides the object, so the empty extent is the only reason
  // left for it not to be drawn.
  on.box->m_ExtentRect = CDoubleRect();
  EXPECT_FALSE(on.box->IsVisibleInView());
}

}  // namespace
