// Page bounds of map objects, the printable bounds, the snap-widened box,
// and the points a dragged point snaps to.
#include <gtest/gtest.h>

#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// A 100 × 50 box at the page origin with its handle points and bounds; the
// snap distance is 20 units (10 pixels at 0.5 pixels a unit).
struct SnapScene {
  // The sizes are written first because the two update calls work from them: UpdateHandlePoints
  // rebuilds the handle points and UpdateGeometry the page bounds. A scene that changes a cell
  // later has to call UpdateGeometry again.
  SnapScene() {
    page.drawing.SnapSettings = 10;
    page.context.SetResolution(0.5, 0.5);
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(50);
    box->UpdateHandlePoints();
    box->UpdateGeometry();
  }
  void AddConnectionPoint(double x, double y) {
    auto* row = new CConnectionPointRow;
    row->X.SetDouble(x);
    row->Y.SetDouble(y);
    box->AddConnectionPoint(row);
  }
  KindsPage page;
  TestBox* box = nullptr;
};

TEST(MapObjectSnapBounds, FirstContributorSetsTheBoxAndPrintingSkipsHiddenObjects) {
  KindsPage page;
  auto* wide = page.root.Add<TestBox>(1);
  wide->SetBoundsCorners(CDoublePoint(-500, -500), CDoublePoint(500, 500));
  auto* small = page.root.Add<TestBox>(2);
  small->SetBoundsCorners(CDoublePoint(10, 20), CDoublePoint(600, 30));
  CDoublePoint low(0, 0);
  CDoublePoint high(0, 0);
  bool first = true;
  wide->UnionBounds(low, high, first);
  EXPECT_FALSE(first);
  // Both corners came in as (0, 0), which lies inside the wide box, so this check can't tell
  // replacing from widening. The last check of the test can: low holds (-500, -500) by then and
  // must become (10, 20).
  EXPECT_EQ(CDoublePoint(-500, -500), low);
  small->UnionBounds(low, high, first);
  // The small box reaches further right but not further down, so the axes are joined separately: x
  // takes max(500, 600) and y keeps max(500, 30).
  EXPECT_EQ(CDoublePoint(600, 500), high);
  CDoublePoint c1;
  CDoublePoint c2;
  EXPECT_EQ(1, small->GetBounds(c1, c2));
  EXPECT_EQ(CDoublePoint(10, 20), c1);
  EXPECT_EQ(CDoublePoint(600, 30), c2);

  // Two separate reasons not to print: a flag in the object's own type word, and a layer that is
  // switched off. Either one makes the call answer 0 and leave first set, so the next object that
  // does print still replaces the corners.
  small->m_TypeWord |= NonPrinting;
  wide->m_LayerIndex = 4;
  page.drawing.SetLayerVisible(4, 0);
  first = true;
  EXPECT_EQ(0, wide->UnionPrintableBounds(low, high, first));
  EXPECT_EQ(0, small->UnionPrintableBounds(low, high, first));
  EXPECT_TRUE(first);
  small->m_TypeWord &= ~NonPrinting;
  EXPECT_EQ(1, small->UnionPrintableBounds(low, high, first));
  EXPECT_EQ(CDoublePoint(10, 20), low);
}

TEST(MapObjectSnapBounds, PageLayoutTakesTheRootsUnionOfBounds) {
  struct Root : TestGroup {
    void UnionBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) override {
      ++unions;
      TestGroup::UnionBounds(minimum, maximum, first);
    }
    int unions = 0;
  };
  FakePage page;
  Root root;
  page.root = &root;
  page.SetPendingLayout(&root);
  page.ApplyPendingUpdates();
  EXPECT_EQ(1, root.unions);
  // The root is declared after the page and so destroyed before it; the page must not keep a
  // pointer to it.
  page.root = nullptr;
}

TEST(MapObjectSnapBounds, SnapBoxIncludesItsWidenedBorder) {
  SnapScene scene;
  const struct {
    CDoublePoint point;
    // Widened by 20, the box runs from -20 to 120 in x and from -20 to 70 in y. Points exactly on
    // that border count as inside.
    int inside;
  } cases[] = {{{-20, 0}, 1}, {{120, 70}, 1}, {{-20.001, 0}, 0}, {{50, 70.001}, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.inside, scene.box->IsInSnapBounds(c.point)) << c.point.x << "," << c.point.y;
}

TEST(MapObjectSnapBounds, NearestSnapPointPrefersEarlierKindsOnEqualDistances) {
  SnapScene scene;
  scene.AddConnectionPoint(40, 0);
  CDoublePoint out;
  // (40, 0) and the top middle (50, 0) are equally near.
  EXPECT_EQ(1, scene.box->FindNearestSnapPoint(CDoublePoint(45, -3), out));
  EXPECT_EQ(CDoublePoint(40, 0), out);
  // The left middle (0, 25) and the centre (50, 25) are equally near.
  EXPECT_EQ(1, scene.box->FindNearestSnapPoint(CDoublePoint(25, 25), out));
  EXPECT_EQ(CDoublePoint(0, 25), out);
  // The centre wins once it is strictly nearest, here at about 2.8 units.
  EXPECT_EQ(1, scene.box->FindNearestSnapPoint(CDoublePoint(52, 27), out));
  EXPECT_EQ(CDoublePoint(50, 25), out);

  scene.box->m_LayerIndex = 2;
  scene.page.drawing.SetLayerVisible(2, 0);
  out = CDoublePoint(-1, -1);
  EXPECT_EQ(0, scene.box->FindNearestSnapPoint(CDoublePoint(45, -3), out));
  EXPECT_EQ(CDoublePoint(-1, -1), out) << "hidden: out untouched";

  TestBox empty;
  empty.m_ShapePoints.SetSize(0);
  // Without shape points the answer is 0 as well, but out receives the point that was asked about,
  // unlike the hidden box above.
  EXPECT_EQ(0, empty.FindNearestSnapPoint(CDoublePoint(3, 4), out));
  EXPECT_EQ(CDoublePoint(3, 4), out);
}

TEST(MapObjectSnapBounds, NearestOutlinePointOnAnEdgeOrItsNearerCorner) {
  SnapScene scene;
  scene.box->m_Cells.OriginX.SetDouble(1000);
  scene.box->UpdateGeometry();
  CDoublePoint out;
  EXPECT_EQ(1, scene.box->FindNearestOutlinePoint(CDoublePoint(1030, -10), out));
  EXPECT_EQ(CDoublePoint(1030, 0), out);
  EXPECT_EQ(1, scene.box->FindNearestOutlinePoint(CDoublePoint(1097, 20), out));
  EXPECT_EQ(CDoublePoint(1100, 20), out);
  // Beyond the ends of the top and left edges: their shared corner.
  EXPECT_EQ(1, scene.box->FindNearestOutlinePoint(CDoublePoint(980, -20), out));
  EXPECT_EQ(CDoublePoint(1000, 0), out);
  out = CDoublePoint(-1, -1);
  EXPECT_EQ(0, scene.box->FindNearestOutlinePoint(CDoublePoint(900, 0), out));
  EXPECT_EQ(CDoublePoint(-1, -1), out);
}

}  // namespace
