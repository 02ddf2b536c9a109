// Tests of the routing graph a smart connector's builders lay for the
// search: the exact nodes and tracks for each glue situation, the glue side
// of a point, and the ends that count as free.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "geometry/CGeometryRow.h"
#include "tests/support/ConnectorKinds.h"

namespace {

using connector_kinds::ConnectorPage;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Node {
  double x, y;
  bool operator==(const Node& o) const { return x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& os, const Node& n) { return os << "(" << n.x << ", " << n.y << ")"; }

struct Track {
  double x1, y1, x2, y2;
  bool operator==(const Track& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};
std::ostream& operator<<(std::ostream& os, const Track& t) {
  return os << "(" << t.x1 << ", " << t.y1 << ")-(" << t.x2 << ", " << t.y2 << ")";
}

// A horizontal track at y from x1 to x2, a vertical one at x from y1 to y2.
Track H(double y, double x1, double x2) { return {x1, y, x2, y}; }
Track V(double x, double y1, double y2) { return {x, y1, x, y2}; }

std::vector<Node> Nodes(const CConnectorObject* c) {
  std::vector<Node> nodes;
  for (int i = 0; i < c->m_RouteNodes.GetSize(); ++i) nodes.push_back({c->m_RouteNodes[i]->x, c->m_RouteNodes[i]->y});
  return nodes;
}

std::vector<Track> Tracks(const CRoutePointArray& list) {
  std::vector<Track> tracks;
  for (int i = 0; i < list.GetSize(); ++i) tracks.push_back({list[i].x1, list[i].y1, list[i].x2, list[i].y2});
  return tracks;
}

// What a builder left: the obstacle code, the start and target directions,
// every node in list order and both track lists.
struct Graph {
  int code;
  int beginDirection, endDirection;
  std::vector<Node> nodes;
  std::vector<Track> horizontal, vertical;
};

void ExpectGraph(const CConnectorObject* c, int code, const Graph& expected) {
  EXPECT_EQ(code, expected.code);
  ASSERT_GE(c->m_RouteNodes.GetSize(), 2);
  EXPECT_EQ(c->m_RouteNodes[0]->level, 0);
  EXPECT_EQ(c->m_RouteNodes[0]->cost, 0);
  EXPECT_EQ(c->m_RouteNodes[0]->direction, expected.beginDirection);
  EXPECT_EQ(c->m_RouteNodes[1]->level, -1);
  EXPECT_EQ(c->m_RouteNodes[1]->cost, -1);
  EXPECT_EQ(c->m_RouteNodes[1]->direction, expected.endDirection);
  for (int i = 2; i < c->m_RouteNodes.GetSize(); ++i) {
    EXPECT_EQ(c->m_RouteNodes[i]->level, -1);
    EXPECT_EQ(c->m_RouteNodes[i]->direction, -1);
  }
  EXPECT_EQ(Nodes(c), expected.nodes);
  EXPECT_EQ(Tracks(c->m_HorizontalLines), expected.horizontal);
  EXPECT_EQ(Tracks(c->m_VerticalLines), expected.vertical);
}

// Lays the graph afresh from the connector's end cells and glue.
int Build(CConnectorObject* c) {
  c->ClearRoute();
  return c->PrepareRoute();
}

TEST(ConnectorRouteGrid, GlueSideIsTheNearestRelativeToTheHalfSizes) {
  const CDoubleRect box(0, 200, 0, 100);
  struct Case {
    CDoubleRect box;
    CDoublePoint point;
    int side;
    const char* what;
  } cases[] = {
      {box, {100, 0}, 0, "top"},
      {box, {0, 50}, 1, "left"},
      {box, {100, 100}, 2, "bottom"},
      {box, {200, 50}, 3, "right"},
      {box, {100, 50}, -1, "the centre has no side"},
      {box, {20, 10}, 0, "top ties with left: top"},
      {box, {180, 90}, 2, "bottom ties with right: bottom"},
      {box, {20, 90}, 2, "bottom ties with left: bottom"},
      {box, {150, 40}, 3, "nearer the right relative to the half width"},
      {CDoubleRect(0, 200, 50, 50), {180, 50}, 0, "no height: top"},
      {CDoubleRect(100, 100, 0, 100), {100, 90}, 1, "no width: left"},
      {CDoubleRect(100, 100, 50, 50), {100, 50}, 0, "a point: top"},
      {box, {kNaN, kNaN}, -1, "not a number"},
  };
  CConnectorObject c;
  for (const Case& k : cases) EXPECT_EQ(c.ClassifyGlueSide(k.box, k.point), k.side) << k.what;
}

// A box from (50, 70) to (150, 130) with one end of the connector glued to
// it; the other end is free.
TEST(ConnectorRouteGrid, OneEndGluedLaysTracksAroundTheBoxAndThroughTheFreeEnd) {
  struct Case {
    const char* what;
    CDoublePoint glued, free;
    bool gluedAtBegin;
    Graph graph;
  } cases[] = {
      {"right side, free end below right: a track out to the gap",
       {150, 100},
       {400, 300},
       true,
       {1,
        3,
        -1,
        {{150, 100}, {400, 300}, {275, 215}, {0, 215}, {400, 215}, {275, 20}, {0, 20}, {400, 20}, {275, 100},
         {275, 300}, {0, 300}},
        {H(215, 0, 400), H(20, 0, 400), H(100, 200, 275), H(300, 0, 400)},
        {V(275, 20, 300), V(0, 20, 300), V(400, 20, 300)}}},
      {"the same glued at the end",
       {150, 100},
       {400, 300},
       false,
       {-1,
        -1,
        3,
        {{400, 300}, {150, 100}, {275, 215}, {0, 215}, {400, 215}, {275, 20}, {0, 20}, {400, 20}, {275, 100},
         {275, 300}, {0, 300}},
        {H(215, 0, 400), H(20, 0, 400), H(100, 200, 275), H(300, 0, 400)},
        {V(275, 20, 300), V(0, 20, 300), V(400, 20, 300)}}},
      {"top side, free end level to the right: a node on the margin, a track split by the box",
       {100, 70},
       {400, 100},
       true,
       {1,
        0,
        -1,
        {{100, 70}, {400, 100}, {100, 20}, {275, 180}, {0, 180}, {400, 180}, {275, 20}, {0, 20}, {400, 20},
         {0, 100}, {275, 100}},
        {H(180, 0, 400), H(20, 0, 400), H(100, 0, 50), H(100, 150, 400)},
        {V(275, 20, 180), V(0, 20, 180), V(400, 20, 180)}}},
      {"top side, free end above: a track up to the gap, its ends ordered",
       {100, 70},
       {300, -100},
       true,
       {1,
        0,
        -1,
        {{100, 70}, {300, -100}, {225, -15}, {0, -15}, {100, -15}, {300, -15}, {225, 180}, {0, 180}, {300, 180},
         {225, -100}, {0, -100}},
        {H(-15, 0, 300), H(180, 0, 300), H(-100, 0, 300)},
        {V(225, -100, 180), V(0, -100, 180), V(100, -15, 20), V(300, -100, 180)}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ConnectorPage page;
    CMapObject* box = page.AddBox({100, 100}, 100, 60);
    CConnectorObject* c = k.gluedAtBegin ? page.AddConnector(k.glued, k.free) : page.AddConnector(k.free, k.glued);
    (k.gluedAtBegin ? c->m_pGluedBegin : c->m_pGluedEnd) = box;
    ExpectGraph(c, Build(c), k.graph);
  }
}

TEST(ConnectorRouteGrid, GluedToALineLeavesByTheTopOnATrackAcrossTheWholeBox) {
  ConnectorPage page;
  CMapObject* line = page.AddBox({100, 100}, 100, 0);
  CConnectorObject* c = page.AddConnector({120, 100}, {300, 250});
  c->m_pGluedBegin = line;
  // The track through the glue point runs from the box's top to its
  // bottom; the line it crosses splits it there.
  ExpectGraph(c, Build(c),
              {1,
               0,
               -1,
               {{120, 100}, {300, 250}, {225, 175}, {0, 175}, {300, 175}, {120, 175}, {225, 50}, {0, 50}, {120, 50},
                {300, 50}, {225, 250}, {0, 250}, {120, 250}},
               {H(175, 0, 300), H(50, 0, 300), H(250, 0, 300)},
               {V(225, 50, 250), V(0, 50, 250), V(120, 50, 100), V(300, 50, 250), V(120, 100, 250)}});
}

// Both ends on the box from (50, 70) to (150, 130): bends between the two
// points only, no tracks, and the start leaves by the opposite side.
TEST(ConnectorRouteGrid, BothEndsOnOneObjectGiveMidPointNodesAndTheOppositeSide) {
  struct Case {
    const char* what;
    CDoublePoint begin, end;
    Graph graph;
  } cases[] = {
      {"left to right",
       {50, 90},
       {150, 110},
       {-1, 3, -1, {{50, 90}, {150, 110}, {50, 110}, {50, 100}, {150, 90}, {150, 100}, {100, 90}, {100, 110}}, {}, {}}},
      {"one above the other on the left side: a way round outside",
       {50, 80},
       {50, 120},
       {-1, 3, -1, {{50, 80}, {50, 120}, {50, 120}, {50, 100}, {50, 80}, {0, 80}, {0, 120}}, {}, {}}},
      {"side by side on the top",
       {80, 70},
       {120, 70},
       {-1, 2, -1, {{80, 70}, {120, 70}, {80, 70}, {120, 70}, {100, 70}, {80, 20}, {120, 20}}, {}, {}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ConnectorPage page;
    CMapObject* box = page.AddBox({100, 100}, 100, 60);
    CConnectorObject* c = page.AddConnector(k.begin, k.end);
    c->m_pGluedBegin = c->m_pGluedEnd = box;
    ExpectGraph(c, Build(c), k.graph);
  }
}

TEST(ConnectorRouteGrid, TwoObjectsApartVerticallyOnlyGetOneGapTrackAndMarginLines) {
  ConnectorPage page;
  CMapObject* a = page.AddBox({100, 100}, 100, 60);  // (50, 70) to (150, 130)
  CMapObject* b = page.AddBox({170, 300}, 100, 60);  // (120, 270) to (220, 330)
  CConnectorObject* c = page.AddConnector({100, 130}, {170, 270});
  c->m_pGluedBegin = a;
  c->m_pGluedEnd = b;
  // The ring, the gap at y 200, the margin lines at x 200 (of A, through
  // B) and x 70 (of B, through A), each cut where it crosses the other box
  // and its second piece appended; then the ways out of the bottom of A
  // and into the top of B.
  ExpectGraph(c, Build(c),
              {2,
               -1,
               0,
               {{100, 130}, {170, 270}, {0, 20}, {270, 20}, {200, 20}, {70, 20}, {170, 20}, {0, 380}, {270, 380},
                {100, 380}, {200, 380}, {70, 380}, {0, 200}, {270, 200}, {200, 200}, {100, 200}, {170, 200},
                {70, 200}},
               {H(20, 0, 270), H(380, 0, 270), H(200, 0, 270)},
               {V(0, 20, 380), V(270, 20, 380), V(200, 20, 270), V(70, 20, 70), V(100, 130, 380), V(170, 20, 270),
                V(200, 330, 380), V(70, 130, 380)}});
}

TEST(ConnectorRouteGrid, TwoObjectsApartDiagonallyAtScaleTwoKeepTwiceTheMargin) {
  ConnectorPage page;
  page.page.drawing.scale.SetDouble(2.0);
  CMapObject* a = page.AddBox({100, 100}, 100, 60);  // (50, 70) to (150, 130)
  CMapObject* b = page.AddBox({400, 300}, 100, 60);  // (350, 270) to (450, 330)
  CConnectorObject* c = page.AddConnector({150, 100}, {350, 300});
  c->m_pGluedBegin = a;
  c->m_pGluedEnd = b;
  ExpectGraph(c, Build(c),
              {2,
               -1,
               1,
               {{150, 100}, {350, 300}, {-50, -30}, {550, -30}, {250, -30}, {-50, 430}, {550, 430}, {250, 430},
                {-50, 200}, {550, 200}, {250, 200}, {550, 100}, {250, 100}, {-50, 300}, {250, 300}},
               {H(-30, -50, 550), H(430, -50, 550), H(200, -50, 550), H(100, 150, 550), H(300, -50, 350)},
               {V(-50, -30, 430), V(550, -30, 430), V(250, -30, 430)}});

  // The search takes the way through the gaps.
  c->RouteConnector();
  std::vector<Node> path;
  for (int i = 0; i < c->m_RoutePath.GetSize(); ++i) path.push_back({c->m_RoutePath[i]->x, c->m_RoutePath[i]->y});
  EXPECT_EQ(path, (std::vector<Node>{{150, 100}, {250, 100}, {250, 300}, {350, 300}}));
}

TEST(ConnectorRouteGrid, RouteFromTheGraphLeavesByTheGluedSideAndIsWrittenInTheConnectorsFrame) {
  ConnectorPage page;
  CMapObject* box = page.AddBox({100, 100}, 100, 60);
  CConnectorObject* c = page.AddConnector({150, 100}, {400, 300});
  c->m_pGluedBegin = box;
  c->RouteConnector();
  std::vector<Node> path;
  for (int i = 0; i < c->m_RoutePath.GetSize(); ++i) path.push_back({c->m_RoutePath[i]->x, c->m_RoutePath[i]->y});
  EXPECT_EQ(path, (std::vector<Node>{{150, 100}, {275, 100}, {275, 300}, {400, 300}}));

  // The connector spans its ends, so its own frame starts at the begin
  // point, not at the page's origin.
  c->ApplyRouteToGeometry();
  const Node rows[] = {{0, 0}, {0, 0}, {0, 0}, {125, 0}, {125, 200}, {250, 200}};
  for (int i = 0; i < 6; ++i) {
    const CGeometryRow* row = c->GetGeometryRow(0, i);
    EXPECT_EQ((Node{row->X.GetValue(), row->Y.GetValue()}), rows[i]) << "row " << i;
  }
}

// Ends that cannot be glued fall back to the builders for fewer glued
// ends; what is left is still a graph from the start to the target, or
// nothing at all when an end is not a number.
TEST(ConnectorRouteGrid, EndsOutsideAtTheCentreOrNotFiniteCountAsFree) {
  const std::vector<Node> freeNodes = {{100, 100}, {400, 300}, {100, 200}, {400, 200}};
  // The box from (50, 70) to (150, 130) unless its place is not a number.
  struct Case {
    const char* what;
    CDoublePoint begin;
    double boxX;
    int code;
  } cases[] = {
      {"the centre", {100, 100}, 100, 0},
      {"outside by more than 1e-8", {150 + 1e-7, 100}, 100, 0},
      {"the box is not a number", {150, 100}, kNaN, 0},
      {"outside by less than 1e-8 is glued", {150 + 5e-9, 100}, 100, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ConnectorPage page;
    CMapObject* box = page.AddBox({k.boxX, 100}, 100, 60);
    CConnectorObject* c = page.AddConnector(k.begin, {400, 300});
    c->m_pGluedBegin = box;
    EXPECT_EQ(Build(c), k.code);
    if (k.code == 0) {
      EXPECT_EQ(Nodes(c), (std::vector<Node>{{k.begin.x, k.begin.y}, {400, 300}, {k.begin.x, 200}, {400, 200}}));
      EXPECT_EQ(c->m_RouteNodes[0]->direction, 0);
      EXPECT_EQ(c->m_RouteNodes[1]->direction, 0);
      EXPECT_EQ(c->m_HorizontalLines.GetSize() + c->m_VerticalLines.GetSize(), 0);
    } else {
      EXPECT_EQ(c->m_RouteNodes[0]->direction, 3);
      EXPECT_GT(c->m_HorizontalLines.GetSize(), 0);
    }
  }

  // Both ends glued: a bad begin routes as if only the end were glued, a
  // bad end as if only the begin were.
  ConnectorPage page;
  CMapObject* a = page.AddBox({100, 100}, 100, 60);
  CMapObject* b = page.AddBox({400, 300}, 100, 60);
  CConnectorObject* c = page.AddConnector({100, 100}, {350, 300});
  c->m_pGluedBegin = a;
  c->m_pGluedEnd = b;
  EXPECT_EQ(Build(c), -1);
  EXPECT_EQ(c->m_RouteNodes[1]->direction, 1);
  connector_kinds::SetEnds(c, {150, 100}, {400, 300});
  EXPECT_EQ(Build(c), 1);
  EXPECT_EQ(c->m_RouteNodes[0]->direction, 3);
  connector_kinds::SetEnds(c, {100, 100}, {400, 300});
  EXPECT_EQ(Build(c), 0);
  EXPECT_EQ(Nodes(c), freeNodes);
}

TEST(ConnectorRouteGrid, NoNodeOrTrackIsMadeFromAPointThatIsNotFinite) {
  ConnectorPage page;
  CMapObject* box = page.AddBox({100, 100}, 100, 60);
  CConnectorObject* c = page.AddConnector({150, 100}, {400, 300});
  c->m_pGluedBegin = box;
  const CDoublePoint glued(150, 100);
  struct Case {
    CDoublePoint begin, end;
    const char* what;
  } cases[] = {
      {{kNaN, 100}, {400, 300}, "glue point not a number"},
      {{kInf, 100}, {400, 300}, "glue point infinite"},
      {glued, {400, kNaN}, "free point not a number"},
      {glued, {-kInf, 300}, "free point infinite"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->ClearRoute();
    c->m_RouteBegin = k.begin;
    c->m_RouteEnd = k.end;
    EXPECT_EQ(c->RouteOneEndGlued(box, k.begin, k.end, 1), 0);
    EXPECT_EQ(c->m_RouteNodes.GetSize(), 0);
    EXPECT_EQ(c->m_HorizontalLines.GetSize() + c->m_VerticalLines.GetSize(), 0);
  }
  // The search and the rows cope with the empty graph: the route joins the
  // ends as they are.
  c->ClearRoute();
  c->m_RouteBegin = CDoublePoint(kNaN, kNaN);
  EXPECT_EQ(c->RouteFreeEnds(), 0);
  c->SearchRoute(nullptr, nullptr);
  c->BuildRoutePath();
  EXPECT_EQ(c->m_RoutePath.GetSize(), 0);
}

}  // namespace
