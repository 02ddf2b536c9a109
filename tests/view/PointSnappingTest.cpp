// Snapping one page point: the grid, ruler subdivisions, guides and the
// points of objects, with the tolerance and the rules that rank them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tests/view/PointSnappingSupport.h"

namespace {

using namespace snapping_support;

// The page every case searches: the 100-unit grid, a horizontal guide at
// y 210 and a vertical one at x 610 (crossing 10 units off the grid node
// (600, 200)), a box of 200 by 100 at (1012, 1030), and a 400-unit group
// at (2000, 2000) holding a 100-unit box at (130, 140) of its frame.
class PointSnapping : public SnapFixture {
 protected:
  void SetUp() override {
    SnapFixture::SetUp();
    AddGuide(true, 210);
    AddGuide(false, 610);
    m_box = AddBox(m_root, 1012, 1030, 200, 100);
    m_group = AddGroup(2000, 2000, 400, 400);
    m_member = AddBox(m_group, 130, 140, 100, 100);
  }

  CShapeObject* m_box = nullptr;
  CGroupObject* m_group = nullptr;
  CShapeObject* m_member = nullptr;
};

struct SnapCase {
  const char* name;
  CDoublePoint point;
  int kind;
  CDoublePoint snapped;
  // Switches changed from the view's defaults: (index, value).
  std::vector<std::pair<int, int>> switches = {};
  double spacingX = 40.0;
  double spacingY = 40.0;
  int unit = UnitMillimeters;
  double zoom = 1.0;
  int dragMode = 0;
  bool boxDragged = false;
  bool memberPicked = false;
};

TEST_F(PointSnapping, PointsSnapToTheBestTargetWithinTolerance) {
  CDoublePoint member;
  m_member->LocalToWorld(&member, CDoublePoint(0, 0));
  ASSERT_DOUBLE_EQ(member.x, 2130);
  ASSERT_DOUBLE_EQ(member.y, 2140);

  const double far = 1e12;
  const SnapCase cases[] = {
      {"grid spacing x of 0 turns every snap off", {605, 205}, 0, {605, 205}, {{kSnapHandles, 1}}, 0.0},
      {"grid spacing y of 0 turns every snap off", {605, 205}, 0, {605, 205}, {{kSnapHandles, 1}}, 40.0, 0.0},
      {"a point on a grid node stays", {300, 400}, 3, {300, 400}},
      {"the cell centre beyond tolerance is rejected", {130, 170}, 0, {130, 170}},
      {"the cell centre within tolerance", {146, 153}, 1, {150, 150}},
      {"a grid line", {105, 150}, 1, {100, 150}},
      {"negative points search toward more negative nodes", {-104, -193}, 3, {-100, -200}},
      {"ruler subdivisions with the grid off", {23, 37}, 1, {20, 40}, {{kSnapGrid, 0}, {kSnapSubdivisions, 1}}},
      {"ruler subdivisions unused with the grid on", {23, 37}, 0, {23, 37}, {{kSnapSubdivisions, 1}}},
      {"yards subdivide in eighths", {23, 37}, 1, {25, 37.5}, {{kSnapGrid, 0}, {kSnapSubdivisions, 1}}, 40.0,
       40.0, UnitYards},
      {"a guide crossing beats an equally distant grid node", {605, 205}, 3, {610, 210}},
      {"a guide crossing a grid line", {697, 214}, 3, {700, 210}},
      {"a single guide line", {350, 214}, 1, {350, 210}},
      {"an object point beats a nearer grid line", {1005, 1032}, 3, {1012, 1030}, {{kSnapHandles, 1}}},
      {"a dragged object is not a target", {1005, 1032}, 1, {1000, 1032}, {{kSnapHandles, 1}}, 40.0, 40.0,
       UnitMillimeters, 1.0, 0, true},
      {"the outline of a shape", {1150, 1036}, 3, {1150, 1030}, {{kSnapGeometry, 1}}},
      {"edge middles while a connector is drawn", {1016, 1083}, 3, {1012, 1080}, {}, 40.0, 40.0, UnitMillimeters,
       1.0, 15},
      {"no edge middles otherwise", {1016, 1083}, 0, {1016, 1083}},
      {"the corner of a member picked in its group", {2134, 2137}, 3, {2130, 2140}, {{kSnapHandles, 1}}, 40.0, 40.0,
       UnitMillimeters, 1.0, 0, false, true},
      {"members not picked are not searched", {2134, 2137}, 0, {2134, 2137}, {{kSnapHandles, 1}}},
      {"tolerance and grid at zoom 1", {107, 100}, 3, {100, 100}},
      {"tolerance and grid shrink at zoom 2", {107, 100}, 1, {107, 100}, {}, 40.0, 40.0, UnitMillimeters, 2.0},
      {"a point far off the page", {far + 4, -far - 3}, 3, {far, -far}},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetView();
    for (const auto& [index, value] : c.switches) m_view->m_snapOptions[index] = value;
    m_view->m_gridSpacing[0] = c.spacingX;
    m_view->m_gridSpacing[1] = c.spacingY;
    m_document->m_Drawing.SetMeasureUnit(c.unit);
    m_context->SetZoom(c.zoom);
    m_context->UpdateScale();
    m_context->SetDragMode(c.dragMode);
    m_box->SetDragPart(c.boxDragged ? DRAG_MOVE : -1);
    m_context->ClearFocusMembers();
    if (c.memberPicked) m_context->AddFocusMember(m_member);

    CDoublePoint point = c.point;
    EXPECT_EQ(m_view->SnapPoint(point), c.kind);
    EXPECT_EQ(point.x, c.snapped.x);
    EXPECT_EQ(point.y, c.snapped.y);
  }
}

TEST_F(PointSnapping, PointsThatAreNotFiniteStayUnsnapped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (CDoublePoint given : {CDoublePoint(nan, 205), CDoublePoint(605, nan), CDoublePoint(inf, 0),
                             CDoublePoint(0, -inf)}) {
    CDoublePoint point = given;
    EXPECT_EQ(m_view->SnapPoint(point), 0);
    EXPECT_TRUE(point.x == given.x || (std::isnan(point.x) && std::isnan(given.x)));
    EXPECT_TRUE(point.y == given.y || (std::isnan(point.y) && std::isnan(given.y)));
  }
}

TEST_F(PointSnapping, AltInvertsTheSnapSwitchForTheCurrentDragPoint) {
  struct AltCase {
    int snapOn;
    bool alt;
    CDoublePoint expected;
  };
  const AltCase cases[] = {
      {1, false, {100, 150}},
      {1, true, {105, 150}},
      {0, false, {105, 150}},
      {0, true, {100, 150}},
  };
  for (const AltCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "snap " << c.snapOn << " alt " << c.alt);
    m_view->m_snapOptions[kSnapOn] = c.snapOn;
    m_view->m_ptDragCur = CDoublePoint(105, 150);
    if (c.alt) HoldAlt();
    m_view->SnapCurrentDragPoint();
    if (c.alt) ReleaseAlt();
    EXPECT_EQ(m_view->m_ptDragCur, c.expected);
  }
}

}  // namespace
