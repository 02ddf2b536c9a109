// The routing grid builders: the nodes and tracks a smart connector's
// search runs over, one builder per glue situation.
#include "objects/connector/CConnectorObject.h"

#include <cmath>
#include <memory>

int CConnectorObject::RouteFreeEnds() {
  StartRoute(0, 0);
  const CDoublePoint& p0 = m_RouteBegin;
  const CDoublePoint& p1 = m_RouteEnd;
  // Two bends through the middle: the middle segment runs across the
  // larger of the two distances.
  if (std::fabs(p0.y - p1.y) >= std::fabs(p0.x - p1.x)) {
    const double mx = (p0.x + p1.x) / 2;
    const CDoublePoint first(mx, p0.y);
    const CDoublePoint second(mx, p1.y);
    AddRouteNode(&first);
    AddRouteNode(&second);
  } else {
    const double my = (p0.y + p1.y) / 2;
    const CDoublePoint first(p0.x, my);
    const CDoublePoint second(p1.x, my);
    AddRouteNode(&first);
    AddRouteNode(&second);
  }
  return 0;
}

// The simple router until the full one lands: a glued end is routed as a
// free one, without tracks around the object it is glued to.
int CConnectorObject::RouteOneEndGlued(CMapObject* object, CDoublePoint glued, CDoublePoint other,
                                       int gluedIsBegin) {
  return RouteFreeEnds();
}

// The simple router until the full one lands, as for one glued end.
int CConnectorObject::RouteBothEndsGlued() { return RouteFreeEnds(); }

// Answers no side until the full router lands; the simple router does not
// ask.
int CConnectorObject::ClassifyGlueSide(const CDoubleRect& box, const CDoublePoint& point) const { return -1; }

void CConnectorObject::StartRoute(int beginDirection, int endDirection) {
  auto start = std::make_unique<CRouteNode>();
  start->x = m_RouteBegin.x;
  start->y = m_RouteBegin.y;
  start->level = 0;
  start->direction = beginDirection;
  start->cost = 0;
  auto target = std::make_unique<CRouteNode>();
  target->x = m_RouteEnd.x;
  target->y = m_RouteEnd.y;
  target->direction = endDirection;
  m_RouteNodes.InsertAt(0, start.get());
  start.release();
  m_RouteNodes.InsertAt(1, target.get());
  target.release();
}

void CConnectorObject::AddTrackCrossings() {
  for (int h = 0; h < m_HorizontalLines.GetSize(); ++h)
    for (int v = 0; v < m_VerticalLines.GetSize(); ++v) {
      const CRouteTrack& vertical = m_VerticalLines[v];
      AddCrossingNode(&m_HorizontalLines[h], vertical.x1, vertical.y1, vertical.y2);
    }
}
