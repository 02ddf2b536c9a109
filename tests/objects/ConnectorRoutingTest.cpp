// Tests of a smart connector's routing: the search over grids built by
// hand, the clearance test, fixed segments and the rows a route gives.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoStep.h"
#include "geometry/CGeometryRow.h"
#include "objects/mapobject/MapObjectRows.h"
#include "tests/support/ConnectorKinds.h"
#include "tests/support/ShapeScene.h"

namespace {

using connector_kinds::ConnectorPage;

// One shape serves both directions: whether a track is horizontal or vertical depends on the list
// it is passed in. Its ends may be given reversed, because TrackGrid orders them before cutting.
struct ConnectorRoutingTrack {
  double x1, y1, x2, y2;
};

// A fresh grid of the start, the target and the bends, in that order.
void HandGrid(CConnectorObject* c, CDoublePoint begin, CDoublePoint end, const std::vector<CDoublePoint>& bends) {
  // The tests reuse one connector for several grids, so nodes of an earlier route must go first;
  // otherwise indexes 0 and 1 would not be this grid's start and target.
  c->ClearRoute();
  c->m_RouteBegin = begin;
  c->m_RouteEnd = end;
  // StartRoute must run after both ends are set and before the first bend is added. That puts the
  // start at node 0, the target at node 1 and the bends from node 2 on, which tests rely on when
  // they index the nodes.
  c->StartRoute(-1, -1);
  for (const CDoublePoint& bend : bends) c->AddRouteNode(&bend);
}

// A grid of tracks as a builder lays it: ordered, cut by the boxes with
// split pieces appended, then the start, the target and the crossings.
void TrackGrid(CConnectorObject* c, CDoublePoint begin, CDoublePoint end, const std::vector<ConnectorRoutingTrack>& horizontal,
               const std::vector<ConnectorRoutingTrack>& vertical, const std::vector<CDoubleRect>& boxes) {
  c->ClearRoute();
  c->m_RouteBegin = begin;
  c->m_RouteEnd = end;
  for (const ConnectorRoutingTrack& t : horizontal) c->m_HorizontalLines.Add(CRouteLine{t.x1, t.y1, t.x2, t.y2});
  for (const ConnectorRoutingTrack& t : vertical) c->m_VerticalLines.Add(CRouteLine{t.x1, t.y1, t.x2, t.y2});
  // Cutting needs ordered ends, so this comes before the boxes are applied. The track from x = 0
  // to x = -50, for example, becomes -50 to 0.
  c->NormaliseRouteLines();
  for (const CDoubleRect& box : boxes) {
    // The size is read anew on each pass, so a piece appended for this box is visited as well, and
    // later boxes cut the pieces left by earlier ones.
    for (int i = 0; i < c->m_HorizontalLines.GetSize(); ++i) {
      CRouteLine second;
      // A result of 2 means the track kept its first piece in place and the other is in the local
      // variable. The append comes after the cut has finished with the element's address, since
      // growing the array may move its elements.
      if (c->CutHorizontalLine(&c->m_HorizontalLines[i], &box, &second) == 2) c->m_HorizontalLines.Add(second);
    }
    for (int i = 0; i < c->m_VerticalLines.GetSize(); ++i) {
      CRouteLine second;
      if (c->CutVerticalLine(&c->m_VerticalLines[i], &box, &second) == 2) c->m_VerticalLines.Add(second);
    }
  }
  // Start and target go in before the crossings to keep indexes 0 and 1. Crossings are taken last,
  // from the tracks as the boxes have left them.
  c->StartRoute(-1, -1);
  c->AddTrackCrossings();
}

// Copies the coordinates out of the node pointers, so the result stays usable after the
// connector's route is cleared or rebuilt.
std::vector<CDoublePoint> Path(const CConnectorObject* c) {
  std::vector<CDoublePoint> path;
  for (int i = 0; i < c->m_RoutePath.GetSize(); ++i) path.emplace_back(c->m_RoutePath[i]->x, c->m_RoutePath[i]->y);
  return path;
}

// Reads the evaluated cells of a row in the first section. The row is not checked for null, so
// callers must ask only for rows that exist.
CDoublePoint RowPoint(CConnectorObject* c, int row) {
  const CGeometryRow* r = c->GetGeometryRow(0, row);
  return {r->X.GetValue(), r->Y.GetValue()};
}

void ExpectPoint(CDoublePoint actual, CDoublePoint expected, const char* what) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x) << what;
  EXPECT_DOUBLE_EQ(actual.y, expected.y) << what;
}

void ExpectPath(const CConnectorObject* c, const std::vector<CDoublePoint>& expected) {
  const std::vector<CDoublePoint> path = Path(c);
  // A fatal assertion leaves only this helper, not the calling test, but it does keep the loop
  // below from indexing past the shorter path.
  ASSERT_EQ(path.size(), expected.size());
  for (std::size_t i = 0; i < path.size(); ++i) ExpectPoint(path[i], expected[i], "path node");
}

// Whether segment a-b runs within 0.5 of a side of the box over part of it.
bool RunsAlongSide(CDoublePoint a, CDoublePoint b, const CDoubleRect& box) {
  // Equal x means vertical; anything else is measured as horizontal using the y of the first point
  // alone, so the answer means something only for segments parallel to an axis. For the box 0..100
  // both ways, (0, 50) to (0, 350) overlaps its height at distance 0 from the left side and
  // counts, while (0, 50) to (-50, 50) is 50 away from top and bottom and does not.
  if (a.x == b.x) {
    const bool overlaps = std::max(a.y, b.y) >= box.top && std::min(a.y, b.y) <= box.bottom;
    return overlaps && (std::fabs(a.x - box.left) <= 0.5 || std::fabs(a.x - box.right) <= 0.5);
  }
  const bool overlaps = std::max(a.x, b.x) >= box.left && std::min(a.x, b.x) <= box.right;
  return overlaps && (std::fabs(a.y - box.top) <= 0.5 || std::fabs(a.y - box.bottom) <= 0.5);
}

// The middle segment runs along the larger distance. With 300 across and 100 down the bends lie at
// the middle height, y = 50; with 100 across and 300 down they lie at x = 50. Equal distances are
// treated like the second case, so 200 by 200 bends at x = 100.
TEST(ConnectorRoutingGrid, FreeEndsBendThroughTheMiddleAcrossTheLargerDistance) {
  struct Case {
    CDoublePoint begin, end, bend1, bend2;
  } cases[] = {
      {{0, 0}, {300, 100}, {0, 50}, {300, 50}},
      {{0, 0}, {100, 300}, {50, 0}, {50, 300}},
      {{0, 0}, {200, 200}, {100, 0}, {100, 200}},
  };
  CConnectorObject c;
  for (const Case& k : cases) {
    c.ClearRoute();
    c.m_RouteBegin = k.begin;
    c.m_RouteEnd = k.end;
    EXPECT_EQ(c.RouteFreeEnds(), 0);
    ASSERT_EQ(c.m_RouteNodes.GetSize(), 4);
    ExpectPoint({c.m_RouteNodes[0]->x, c.m_RouteNodes[0]->y}, k.begin, "start");
    EXPECT_EQ(c.m_RouteNodes[0]->level, 0);
    EXPECT_EQ(c.m_RouteNodes[0]->cost, 0);
    ExpectPoint({c.m_RouteNodes[1]->x, c.m_RouteNodes[1]->y}, k.end, "target");
    // A level and cost of -1 mark a node no search has reached, whereas the start begins at 0 for
    // both.
    EXPECT_EQ(c.m_RouteNodes[1]->level, -1);
    EXPECT_EQ(c.m_RouteNodes[1]->cost, -1);
    ExpectPoint({c.m_RouteNodes[2]->x, c.m_RouteNodes[2]->y}, k.bend1, "first bend");
    ExpectPoint({c.m_RouteNodes[3]->x, c.m_RouteNodes[3]->y}, k.bend2, "second bend");
  }
}

TEST(ConnectorRoutingGrid, TracksAreCutByBoxesAndCrossingsBecomeNodesOnce) {
  CConnectorObject c;
  // The arguments are left, right, top, bottom: this box covers x from 40 to 60 and y from 0 to
  // 100.
  const CDoubleRect box(40, 60, 0, 100);
  struct Case {
    ConnectorRoutingTrack line;
    int pieces;
    ConnectorRoutingTrack kept, second;
  } horizontal[] = {
      {{100, 50, 0, 50}, 2, {0, 50, 40, 50}, {60, 50, 100, 50}},  // reversed ends are ordered first
      {{0, 0, 100, 0}, 1, {0, 0, 100, 0}, {}},                    // along an edge: untouched
      {{50, 50, 100, 50}, 1, {60, 50, 100, 50}, {}},              // starts inside
      {{45, 50, 55, 50}, 0, {45, 50, 55, 50}, {}},                // all inside
  };
  for (const Case& k : horizontal) {
    c.m_HorizontalLines.RemoveAll();
    c.m_HorizontalLines.Add(CRouteLine{k.line.x1, k.line.y1, k.line.x2, k.line.y2});
    c.NormaliseRouteLines();
    CRouteLine second;
    EXPECT_EQ(c.CutHorizontalLine(&c.m_HorizontalLines[0], &box, &second), k.pieces);
    // With no piece left there are no ends to compare; only the returned count matters.
    if (k.pieces == 0) continue;
    EXPECT_DOUBLE_EQ(c.m_HorizontalLines[0].x1, k.kept.x1);
    EXPECT_DOUBLE_EQ(c.m_HorizontalLines[0].x2, k.kept.x2);
    if (k.pieces == 2) {
      EXPECT_DOUBLE_EQ(second.x1, k.second.x1);
      EXPECT_DOUBLE_EQ(second.x2, k.second.x2);
      EXPECT_DOUBLE_EQ(second.y1, k.second.y1);
    }
  }
  // Once ordered, the track runs from -20 to 120, and the box takes out 0 to 100. That leaves -20
  // to 0 in place and 100 to 120 as the second piece.
  CRouteLine vertical{50, 120, 50, -20};
  c.m_VerticalLines.RemoveAll();
  c.m_VerticalLines.Add(vertical);
  c.NormaliseRouteLines();
  CRouteLine second;
  ASSERT_EQ(c.CutVerticalLine(&c.m_VerticalLines[0], &box, &second), 2);
  EXPECT_DOUBLE_EQ(c.m_VerticalLines[0].y1, -20);
  EXPECT_DOUBLE_EQ(c.m_VerticalLines[0].y2, 0);
  EXPECT_DOUBLE_EQ(second.y1, 100);
  EXPECT_DOUBLE_EQ(second.y2, 120);

  // Bounds are inclusive at both tracks' ends, and a crossing met twice
  // is one node.
  c.ClearRoute();
  c.m_HorizontalLines.Add(CRouteLine{0, 50, 100, 50});
  c.m_HorizontalLines.Add(CRouteLine{0, 50, 100, 50});
  c.m_HorizontalLines.Add(CRouteLine{0, 80, 99, 80});
  c.m_VerticalLines.Add(CRouteLine{100, 0, 100, 50});
  c.AddTrackCrossings();
  // Both copies of the track at y = 50 meet the vertical at (100, 50), which is the end of each,
  // and give one node. The track at y = 80 gives none, as it stops at x = 99 and the vertical
  // stops at y = 50. StartRoute was not called, so no start or target is counted.
  ASSERT_EQ(c.m_RouteNodes.GetSize(), 1);
  ExpectPoint({c.m_RouteNodes[0]->x, c.m_RouteNodes[0]->y}, {100, 50}, "crossing");
  EXPECT_EQ(c.m_RouteNodes[0]->level, -1);
  EXPECT_EQ(c.m_RouteNodes[0]->direction, -1);
  EXPECT_EQ(c.m_RouteNodes[0]->cost, -1);
}

TEST(ConnectorRoutingClearance, SegmentsKeepClearOfTheBoxes) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({0, 0}, {10, 10});
  const CDoubleRect a(0, 100, 0, 100);
  const CDoubleRect b(300, 400, 300, 400);
  const CDoubleRect flat(0, 100, 50, 50);
  struct Case {
    CDoublePoint p, q;
    int vertical;
    const CDoubleRect* first;
    const CDoubleRect* second;
    int free;
    const char* what;
  } cases[] = {
      {{50, -10}, {50, 110}, 1, &a, nullptr, 0, "crosses the whole box"},
      {{50, 50}, {50, 200}, 1, &a, nullptr, 1, "leaves the box from inside"},
      {{100.4, -10}, {100.4, 50}, 1, &a, nullptr, 0, "along the right side within 0.5"},
      {{100.6, -10}, {100.6, 110}, 1, &a, nullptr, 1, "beyond the right side by more than 0.5"},
      {{-0.6, -10}, {-0.6, 110}, 1, &a, nullptr, 1, "beyond the left side by more than 0.5"},
      {{-10, 50}, {110, 50}, 0, &a, nullptr, 0, "crosses the whole box across"},
      {{-10, 100.6}, {110, 100.6}, 0, &a, nullptr, 1, "below the box by more than 0.5"},
      {{50, 0}, {50, 100}, 1, &flat, nullptr, 1, "a box of no height is no obstacle to a vertical"},
      {{-49, 50}, {-49, 350}, 1, &a, &b, 0, "left of both, nearer than 50"},
      {{-50, 50}, {-50, 350}, 1, &a, &b, 1, "left of both, 50 away"},
      {{449, 50}, {449, 350}, 1, &a, &b, 0, "right of both, nearer than 50"},
      {{450, 50}, {450, 350}, 1, &a, &b, 1, "right of both, 50 away"},
      {{200, -50}, {200, 450}, 1, &a, &b, 1, "between the boxes"},
      {{50, -49}, {350, -49}, 0, &a, &b, 0, "above both, nearer than 50"},
  };
  // With a single box only the 0.5 margin counts, so 0.6 beyond a side is free. With two boxes, a
  // segment passing outside both must also stay 50 away, and exactly 50 is enough.
  for (const Case& k : cases)
    EXPECT_EQ(c->IsSegmentFree(k.p, k.q, k.vertical, k.first, k.second), k.free) << k.what;

  // The gap grows with the drawing's scale.
  page.page.drawing.scale.SetDouble(2.0);
  // At scale 2 the gap is 100, so the track at -50 that was free above is now refused and the one
  // at -100 is accepted.
  EXPECT_EQ(c->IsSegmentFree(CDoublePoint(-50, 50), CDoublePoint(-50, 350), 1, &a, &b), 0);
  EXPECT_EQ(c->IsSegmentFree(CDoublePoint(-100, 50), CDoublePoint(-100, 350), 1, &a, &b), 1);
}

TEST(ConnectorRoutingSearch, RouteAroundTwoBoxesKeepsItsDistance) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({0, 0}, {10, 10});
  const CDoubleRect a(0, 100, 0, 100);
  const CDoubleRect b(300, 400, 300, 400);
  // Leaving A on its left side, entering B on its left side. The track at
  // x = 0 would give two segments along A's side, the one at x = -20 a
  // shorter way too near A: neither may be taken.
  TrackGrid(c, {0, 50}, {300, 350}, {{-50, -50, 450, -50}, {-50, 450, 450, 450}, {-50, 200, 450, 200},
                                     {0, 50, -50, 50}, {300, 350, -50, 350}},
            {{-50, -50, -50, 450}, {450, -50, 450, 450}, {200, -50, 200, 450}, {-20, -50, -20, 450},
             {0, -50, 0, 450}},
            {a, b});
  // The search must come before BuildRoutePath, which turns its result into the path. The expected
  // way is 50 + 300 + 350 = 700 long; through the track at x = -20 it would be 20 + 300 + 320 =
  // 640, so the result shows that clearance comes before length.
  c->SearchRoute(&a, &b);
  c->BuildRoutePath();
  ExpectPath(c, {{0, 50}, {-50, 50}, {-50, 350}, {300, 350}});
  const std::vector<CDoublePoint> path = Path(c);
  for (std::size_t i = 1; i < path.size(); ++i) {
    // RunsAlongSide relies on each segment being parallel to an axis, so that is checked first.
    EXPECT_TRUE(path[i - 1].x == path[i].x || path[i - 1].y == path[i].y);
    EXPECT_FALSE(RunsAlongSide(path[i - 1], path[i], a));
    EXPECT_FALSE(RunsAlongSide(path[i - 1], path[i], b));
  }
}

TEST(ConnectorRoutingSearch, FewestSegmentsThenShortestThenFirstFound) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({0, 0}, {10, 10});
  // The wall spans x 40 to 60 and y -10 to 10, so it blocks the direct way along y = 0 but neither
  // detour. In the first case the detours measure 50 + 100 + 50 = 200 and 20 + 100 + 20 = 140, and
  // the second wins although its bends were added first to last. In the other two cases both
  // measure 140, and the order of the bends decides.
  const CDoubleRect wall(40, 60, -10, 10);
  struct Case {
    std::vector<CDoublePoint> bends;
    std::vector<CDoublePoint> path;
    const char* what;
  } cases[] = {
      {{{0, -50}, {100, -50}, {0, 20}, {100, 20}}, {{0, 0}, {0, 20}, {100, 20}, {100, 0}}, "the shorter wins"},
      {{{0, -20}, {100, -20}, {0, 20}, {100, 20}}, {{0, 0}, {0, -20}, {100, -20}, {100, 0}}, "equal: first found"},
      {{{0, 20}, {100, 20}, {0, -20}, {100, -20}}, {{0, 0}, {0, 20}, {100, 20}, {100, 0}}, "equal: first found"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HandGrid(c, {0, 0}, {100, 0}, k.bends);
    c->SearchRoute(&wall, nullptr);
    c->BuildRoutePath();
    ExpectPath(c, k.path);
  }
  // Without the wall the straight segment beats any longer way round.
  HandGrid(c, {0, 0}, {100, 0}, {{0, 20}, {100, 20}});
  c->SearchRoute(nullptr, nullptr);
  c->BuildRoutePath();
  ExpectPath(c, {{0, 0}, {100, 0}});
}

TEST(ConnectorRoutingSearch, UnreachableOrFarTargetsStayWellDefined) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({0, 0}, {10, 10});
  // Beyond what a 32-bit length holds.
  HandGrid(c, {0, 0}, {0, 1e300}, {});
  c->SearchRoute(nullptr, nullptr);
  // The target is reached in one segment, and its length is held at the largest int instead of
  // overflowing.
  EXPECT_EQ(c->m_RouteNodes[1]->level, 1);
  EXPECT_EQ(c->m_RouteNodes[1]->cost, INT_MAX);

  // Nothing lines up with a target that is not a number.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN compares unequal to every number, itself included, so no node shares an x or y with the
  // target. The bend at (0, 5) still lines up with the start, so the search has somewhere to go
  // before it gives up.
  HandGrid(c, {0, 0}, {nan, nan}, {{0, 5}});
  c->SearchRoute(nullptr, nullptr);
  c->BuildRoutePath();
  EXPECT_EQ(c->m_RoutePath.GetSize(), 1);
}

TEST(ConnectorRouting, BoxesSideBySideGiveOneSegment) {
  ConnectorPage page;
  CMapObject* left = page.AddBox({100, 200}, 100, 60);
  CMapObject* right = page.AddBox({500, 200}, 100, 60);
  CConnectorObject* c = page.AddConnector({100, 200}, {500, 200});
  c->m_pGluedBegin = left;
  c->m_pGluedEnd = right;
  c->m_ConnectTypeBegin = c->m_ConnectTypeEnd = 1;

  c->RouteConnector();
  // The points given to the boxes are their centres, so this segment starts inside one box and
  // ends inside the other. Leaving a box from within does not count as crossing it.
  ExpectPath(c, {{100, 200}, {500, 200}});
  // Level ends keep the connector one scale unit high: its rows are not on
  // the page's coordinates.
  CDoublePoint begin;
  CDoublePoint end;
  c->OuterToLocal(&begin, nullptr, 100, 200);
  c->OuterToLocal(&end, nullptr, 500, 200);
  c->ApplyRouteToGeometry();
  EXPECT_EQ(c->m_SegmentCount, 1);
  // One segment has no bends, so rows 0 to 4 collapse onto the begin and only row 5 holds the end.
  for (int i = 0; i <= 4; ++i) ExpectPoint(RowPoint(c, i), begin, "row on the begin");
  ExpectPoint(RowPoint(c, 5), end, "last row");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->GetControlRow(i)->m_RowFlag, 0);
}

TEST(ConnectorRouting, FreeEndsRouteThroughTheMiddle) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({0, 0}, {300, 200});
  c->RouteConnector();
  ExpectPath(c, {{0, 0}, {0, 100}, {300, 100}, {300, 200}});
  c->ApplyRouteToGeometry();
  EXPECT_EQ(c->m_SegmentCount, 3);
  // Bends are packed against the last row: with six rows and two bends they occupy rows 3 and 4,
  // and the rows before them stay on the begin.
  ExpectPoint(RowPoint(c, 3), {0, 100}, "first bend");
  ExpectPoint(RowPoint(c, 4), {300, 100}, "second bend");
  // The rows follow the size from now on.
  EXPECT_EQ(std::string(c->GetGeometryRow(0, 4)->Y.GetFormulaText("Height*")), "Height*0.500000");

  // A direct connector keeps its rows.
  c->m_Smart = 0;
  // The nodes of the route above must be cleared first, or the count below would not show that
  // routing a direct connector adds none.
  c->ClearRoute();
  c->RouteConnector();
  EXPECT_EQ(c->m_RouteNodes.GetSize(), 0);
}

// The rows and control points a route of n bends gives: control k sits on
// the segment that ends at row 5 - k and is active from three segments on.
TEST(ConnectorRoutingGeometry, ControlPointsByNumberOfSegments) {
  // A case with n bends uses the last n points. For n = 2 these are (200, 100) and (200, 200), so
  // whenever there are bends, row 4 holds (200, 200).
  const std::vector<CDoublePoint> staircase = {{100, 0}, {100, 100}, {200, 100}, {200, 200}};
  for (int n = 0; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ConnectorPage page;
    CConnectorObject* c = page.AddConnector({0, 0}, {300, 200});
    // A marker value: with no bends the control point must be left as it was, which is checked
    // further down.
    c->GetControlRow(0)->X.SetDouble(777);
    HandGrid(c, {0, 0}, {300, 200}, {});
    for (int i = 0; i < n; ++i) c->AddRouteNode(&staircase[static_cast<std::size_t>(4 - n + i)]);
    // The path is put together by hand, without a search, because the shorter cases contain
    // slanted segments: with n = 1 the way goes straight from (0, 0) to (200, 200).
    c->m_RoutePath.Add(c->m_RouteNodes[0]);
    for (int i = 0; i < n; ++i) c->m_RoutePath.Add(c->m_RouteNodes[2 + i]);
    c->m_RoutePath.Add(c->m_RouteNodes[1]);

    c->ApplyRouteToGeometry();
    EXPECT_EQ(c->m_SegmentCount, n + 1);
    ExpectPoint(RowPoint(c, 0), {0, 0}, "first row");
    ExpectPoint(RowPoint(c, 5), {300, 200}, "last row");
    for (int i = 1; i < 5 - n; ++i) ExpectPoint(RowPoint(c, i), {0, 0}, "unused row");
    for (int i = 0; i < n; ++i) ExpectPoint(RowPoint(c, 5 - n + i), staircase[static_cast<std::size_t>(4 - n + i)], "bend");

    // Control k is active when there are at least k + 1 bends: two bends activate only the first
    // control, four activate all three.
    const int active[5][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(c->GetControlRow(k - 1)->m_RowFlag, active[n][k - 1]) << "control " << k;
    if (n == 0) {
      EXPECT_DOUBLE_EQ(c->GetControlRow(0)->X.GetValue(), 777);
      continue;
    }
    const CControlRow* control = c->GetControlRow(0);
    const CDoublePoint a = RowPoint(c, 4);
    const CDoublePoint b = RowPoint(c, 3);
    // The first control sits halfway between rows 3 and 4. For n = 2 that is between (200, 100)
    // and (200, 200), so (200, 150). The segment's ends differ only in y, hence an x behaviour of
    // 0 and a y behaviour of 1. The position is set even for n = 1, where the control is inactive.
    EXPECT_DOUBLE_EQ(control->X.GetValue(), (a.x + b.x) / 2);
    EXPECT_DOUBLE_EQ(control->Y.GetValue(), (a.y + b.y) / 2);
    EXPECT_DOUBLE_EQ(control->XDyn.GetValue(), control->X.GetValue());
    EXPECT_EQ(control->XBehaviour.GetValue(), a.x != b.x ? 1 : 0);
    EXPECT_EQ(control->YBehaviour.GetValue(), a.y != b.y ? 1 : 0);
  }
}

TEST(ConnectorRoutingGeometry, ShortPathsAndShortSectionsLeaveValidRows) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({0, 0}, {300, 200});
  // No path at all: both ends on their points, everything else on the begin.
  c->ClearRoute();
  c->ApplyRouteToGeometry();
  EXPECT_EQ(c->m_SegmentCount, 1);
  ExpectPoint(RowPoint(c, 0), {0, 0}, "begin");
  for (int i = 1; i <= 4; ++i) ExpectPoint(RowPoint(c, i), {0, 0}, "row on the begin");
  ExpectPoint(RowPoint(c, 5), {300, 200}, "end");

  // A document gave three rows: four bends cannot all be kept, and nothing
  // is written outside the section.
  c->m_Sections[0]->DeleteRows();
  delete c->m_Sections[0];
  c->m_Sections.RemoveAll();
  c->m_LastRow = nullptr;
  shape_scene::AddSection(c, {{0, 0}, {0, 0}, {0, 0}}, false);
  HandGrid(c, {0, 0}, {300, 200}, {{100, 0}, {100, 100}, {200, 100}, {200, 200}});
  c->SearchRoute(nullptr, nullptr);
  c->BuildRoutePath();
  ASSERT_EQ(c->m_RoutePath.GetSize(), 6);
  c->ApplyRouteToGeometry();
  // Three rows leave room for one bend between the ends. Because bends are packed from the end
  // backwards, the last one is kept.
  ASSERT_EQ(c->GetGeometryRowCount(0), 3);
  ExpectPoint(RowPoint(c, 0), {0, 0}, "begin");
  ExpectPoint(RowPoint(c, 1), {200, 200}, "the bend nearest the end");
  ExpectPoint(RowPoint(c, 2), {300, 200}, "end");
}

// A connector from (0, 0) to (300, 200), whose local coordinates are the
// page's, routed along a staircase of five segments; its begin is glued to
// a box whose shrunk obstacle box is (-149, 149) both ways.
struct StaircaseRoute {
  StaircaseRoute() {
    box = page.AddBox({0, 0}, 300, 300);
    c = page.AddConnector({0, 0}, {300, 200});
    c->m_pGluedBegin = box;
    // The step has to be open before the fixed segments are applied, so that the undo actions can
    // be read from it. The destructor discards it.
    undo = page.UndoList()->BeginStep();
  }
  ~StaircaseRoute() { page.UndoList()->DiscardStep(); }
  void Route() {
    HandGrid(c, {0, 0}, {300, 200}, {{100, 0}, {100, 100}, {200, 100}, {200, 200}});
    c->SearchRoute(nullptr, nullptr);
    c->BuildRoutePath();
    // Fatal assertions need a function returning void, so this check could not stand in the
    // constructor. It makes sure all four bends are there, which three fixed segments need.
    ASSERT_EQ(c->m_RoutePath.GetSize(), 6);
  }
  // Collects the values of the actions with code 46 in the order they were recorded and skips all
  // others.
  std::vector<int> Recorded46() const {
    std::vector<int> values;
    for (INT_PTR i = 0; i < undo->GetSize(); ++i)
      if (undo->GetAt(i)->GetCode() == 46) values.push_back(undo->GetAt(i)->GetValue());
    return values;
  }
  std::vector<int> Modes() const {
    return {c->m_FixedSegments[0].mode, c->m_FixedSegments[1].mode, c->m_FixedSegments[2].mode};
  }

  ConnectorPage page;
  CMapObject* box = nullptr;
  CConnectorObject* c = nullptr;
  CUndoStep* undo = nullptr;
};

TEST(ConnectorRoutingFixedSegments, HonouredPositionsMoveTheMiddleSegments) {
  StaircaseRoute s;
  s.Route();
  // Entry 0 belongs to the middle segment nearest the end and entry 2 to the one nearest the
  // begin. Mode 1 fixes the x of a vertical segment, mode 2 the y of a horizontal one. The other
  // coordinate is ignored, which -999 shows.
  s.c->m_FixedSegments[0] = {1, CDoublePoint(250, -999)};  // vertical b3-b4: x fixed
  s.c->m_FixedSegments[2] = {1, CDoublePoint(160, -999)};  // vertical b1-b2: x fixed
  EXPECT_EQ(s.c->ApplyFixedSegments(), 1);
  // Moving a segment shifts both of its bends: the first two go from x = 100 to 160, the last two
  // from 200 to 250. The neighbouring segments stretch or shrink to stay joined.
  ExpectPath(s.c, {{0, 0}, {160, 0}, {160, 100}, {250, 100}, {250, 200}, {300, 200}});
  EXPECT_EQ(s.Modes(), (std::vector<int>{1, 0, 1}));
  EXPECT_TRUE(s.Recorded46().empty());
}

TEST(ConnectorRoutingFixedSegments, UndoKeepsTheModesFromBeforeTheRouting) {
  struct Case {
    CFixedSegment segments[3];
    std::vector<int> modesAfter;
    const char* what;
  } cases[] = {
      // Segment 2 would put a bend into the glued box; the others stay.
      {{{1, {250, 0}}, {2, {0, 120}}, {0, {}}}, {1, 0, 0}, "one freed"},
      // Segment 3 is freed first, then segment 1 has the wrong orientation.
      {{{2, {0, 150}}, {0, {}}, {1, {130, 0}}}, {0, 0, 0}, "one freed, then all"},
  };
  // The code writes the three modes as decimal digits, entry 0 first: modes 1, 2, 0 give 120 and
  // modes 2, 0, 1 give 201.
  const int codes[] = {120, 201};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    StaircaseRoute s;
    s.Route();
    for (int k = 0; k < 3; ++k) s.c->m_FixedSegments[k] = cases[i].segments[k];
    ASSERT_EQ(s.c->GetRouteStyleCode(), codes[i]);
    s.c->ApplyFixedSegments();
    EXPECT_EQ(s.Modes(), cases[i].modesAfter);
    // There is a single action holding the modes from before anything was freed, even when
    // segments are freed in two stages. A second record with an intermediate code would bring back
    // the wrong modes.
    EXPECT_EQ(s.Recorded46(), std::vector<int>{codes[i]});
    // Undo of 46 gives the code back.
    s.c->SetRouteStyleCode(s.Recorded46().front());
    EXPECT_EQ(s.c->GetRouteStyleCode(), codes[i]);
  }
}

TEST(ConnectorRoutingFixedSegments, WrongOrientationFreesAllThree) {
  ConnectorPage page;
  CConnectorObject* c = page.AddConnector({0, 0}, {300, 200});
  CUndoStep* undo = page.UndoList()->BeginStep();
  // Free ends 300 by 200 apart give a horizontal middle segment at y = 100, so mode 1, which fixes
  // an x, does not fit and the path stays unchanged.
  c->m_FixedSegments[0] = {1, CDoublePoint(120, 0)};  // the middle segment is horizontal
  c->RouteConnector();
  ExpectPath(c, {{0, 0}, {0, 100}, {300, 100}, {300, 200}});
  for (const CFixedSegment& segment : c->m_FixedSegments) EXPECT_EQ(segment.mode, 0);
  ASSERT_EQ(undo->GetSize(), 1);
  EXPECT_EQ(undo->GetAt(0)->GetCode(), 46);
  EXPECT_EQ(undo->GetAt(0)->GetValue(), 100);

  // The right orientation is honoured.
  c->m_FixedSegments[0] = {2, CDoublePoint(0, 50)};
  c->RouteConnector();
  ExpectPath(c, {{0, 0}, {0, 50}, {300, 50}, {300, 200}});
  EXPECT_EQ(c->m_FixedSegments[0].mode, 2);
  page.UndoList()->DiscardStep();
}

TEST(ConnectorRoutingFixedSegments, DuringADragNothingIsFreed) {
  StaircaseRoute s;
  s.Route();
  s.c->SetGeometryEditMode(11);
  // Height 120 would put the bend (100, 120) inside the glued obstacle box, which reaches to 149.
  // The move is refused, but during the drag the mode stays set and nothing is recorded.
  s.c->m_FixedSegments[1] = {2, CDoublePoint(0, 120)};
  s.c->ApplyFixedSegments();
  EXPECT_EQ(s.Modes(), (std::vector<int>{0, 2, 0}));
  ExpectPath(s.c, {{0, 0}, {100, 0}, {100, 100}, {200, 100}, {200, 200}, {300, 200}});
  EXPECT_TRUE(s.Recorded46().empty());

  // Not enough bends for segment 3 frees nothing during a drag either.
  s.c->m_FixedSegments[2] = {1, CDoublePoint(160, 0)};
  // Two bends leave only one middle segment, so entries 1 and 2 have nothing to act on and
  // ApplyFixedSegments answers 0.
  HandGrid(s.c, {0, 0}, {300, 200}, {{0, 100}, {300, 100}});
  s.c->SearchRoute(nullptr, nullptr);
  s.c->BuildRoutePath();
  EXPECT_EQ(s.c->ApplyFixedSegments(), 0);
  EXPECT_EQ(s.Modes(), (std::vector<int>{0, 2, 1}));
  // Leaving the edit mode lifts the protection: the same call on the same path now frees all three
  // segments.
  s.c->SetGeometryEditMode(-1);
  EXPECT_EQ(s.c->ApplyFixedSegments(), 0);
  EXPECT_EQ(s.Modes(), (std::vector<int>{0, 0, 0}));
  // Modes 0, 2, 1 make the code 021, recorded as the number 21. It is the only record, so the two
  // calls during the drag added none.
  EXPECT_EQ(s.Recorded46(), std::vector<int>{21});
}

}  // namespace
