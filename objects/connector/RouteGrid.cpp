// The routing graph builders: the nodes and tracks a smart connector's
// search runs over, one builder per glue situation, in page coordinates.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::DrawingScale;

namespace {

constexpr double kRouteGridInsideSlack = 1e-8;

enum Side { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3 };

bool IsFinite(const CDoublePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Written so that a coordinate that is not a number fails every bound: such
// a glue point is never inside.
bool LiesInside(const CDoubleRect& r, const CDoublePoint& p) {
  return r.left - kRouteGridInsideSlack <= p.x && p.x - r.right <= kRouteGridInsideSlack && r.top - kRouteGridInsideSlack <= p.y &&
         p.y - r.bottom <= kRouteGridInsideSlack;
}

int OppositeSide(int side) { return (side + 2) % 4; }

bool Differs(double a, double b, double tolerance) { return std::fabs(a - b) > tolerance; }

// Boxes read from a document may carry infinities; what they would make of
// a track or node is dropped rather than handed to the search.
void AddHorizontal(CRoutePointArray& tracks, double y, double x1, double x2) {
  if (std::isnan(y) || std::isnan(x1) || std::isnan(x2)) return;
  tracks.Add(CRouteLine{x1, y, x2, y});
}

void AddVertical(CRoutePointArray& tracks, double x, double y1, double y2) {
  if (std::isnan(x) || std::isnan(y1) || std::isnan(y2)) return;
  tracks.Add(CRouteLine{x, y1, x, y2});
}

void AddNode(CConnectorObject& connector, double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return;
  const CDoublePoint p(x, y);
  connector.AddRouteNode(&p);
}

// Loops to the list's current end, so that a piece split off and appended
// is cut in its turn.
template <typename Cut>
void CutTracks(CRoutePointArray& tracks, std::initializer_list<const CDoubleRect*> boxes, Cut cut) {
  for (int i = 0; i < tracks.GetSize(); ++i)
    for (const CDoubleRect* box : boxes) {
      CRouteLine second;
      if (cut(&tracks[i], box, &second) == 2) tracks.Add(second);
    }
}

}  // namespace

int CConnectorObject::RouteFreeEnds() {
  const CDoublePoint p0 = m_RouteBegin;
  const CDoublePoint p1 = m_RouteEnd;
  // No route can be laid to a point that is not a number; the search and
  // the rows then keep to the ends.
  if (!IsFinite(p0) || !IsFinite(p1)) return 0;
  StartRoute(0, 0);
  // Two bends through the middle: the middle segment runs across the
  // larger of the two distances.
  if (std::fabs(p0.y - p1.y) >= std::fabs(p0.x - p1.x)) {
    const double mx = (p0.x + p1.x) / 2;
    AddNode(*this, mx, p0.y);
    AddNode(*this, mx, p1.y);
  } else {
    const double my = (p0.y + p1.y) / 2;
    AddNode(*this, p0.x, my);
    AddNode(*this, p1.x, my);
  }
  return 0;
}

int CConnectorObject::RouteOneEndGlued(CMapObject* object, CDoublePoint glued, CDoublePoint other,
                                       int gluedIsBegin) {
  CDoubleRect r;
  GetObstacleRect(object, &r);
  const CDoublePoint g = glued;
  const CDoublePoint f = other;
  int side = ClassifyGlueSide(r, g);
  if (side == -1 || !IsFinite(g) || !IsFinite(f) || !LiesInside(r, g)) return RouteFreeEnds();

  const double m = 50.0 * DrawingScale(this);
  if (LiesInside(r, f)) {
    // Both ends on the object: bends between the two points only.
    const double midX = (g.x + f.x) / 2;
    const double midY = (g.y + f.y) / 2;
    AddNode(*this, g.x, f.y);
    AddNode(*this, g.x, midY);
    AddNode(*this, f.x, g.y);
    AddNode(*this, f.x, midY);
    AddNode(*this, midX, g.y);
    AddNode(*this, midX, f.y);
    const int glueSide = side;
    side = OppositeSide(side);
    // Points one above the other on a left or right side (or side by side
    // on the top or bottom) get a way round outside the object.
    if ((glueSide == kLeft || glueSide == kRight) && g.x == f.x) {
      const double x = glueSide == kLeft ? r.left - m : r.right + m;
      AddNode(*this, x, g.y);
      AddNode(*this, x, f.y);
    } else if ((glueSide == kTop || glueSide == kBottom) && g.y == f.y) {
      const double y = glueSide == kTop ? r.top - m : r.bottom + m;
      AddNode(*this, g.x, y);
      AddNode(*this, f.x, y);
    }
  } else {
    // 1 when the free point lies before the box on that axis (above, left
    // of it), 2 when beyond it, 0 when level with it.
    const int v = f.y < r.top ? 1 : f.y > r.bottom ? 2 : 0;
    const int h = f.x < r.left ? 1 : f.x > r.right ? 2 : 0;
    // The box around the object and the free point, with a margin on the
    // sides the object sets.
    const double uLeft = h == 1 ? f.x : r.left - m;
    const double uRight = h == 2 ? f.x : r.right + m;
    const double uTop = v == 1 ? f.y : r.top - m;
    const double uBottom = v == 2 ? f.y : r.bottom + m;

    if (v == 1) {
      AddHorizontal(m_HorizontalLines, (r.top + f.y) / 2, uLeft, uRight);
      AddHorizontal(m_HorizontalLines, r.bottom + m, uLeft, uRight);
    } else if (v == 2) {
      AddHorizontal(m_HorizontalLines, (r.bottom + f.y) / 2, uLeft, uRight);
      AddHorizontal(m_HorizontalLines, r.top - m, uLeft, uRight);
    } else {
      AddHorizontal(m_HorizontalLines, r.bottom + m, uLeft, uRight);
      AddHorizontal(m_HorizontalLines, r.top - m, uLeft, uRight);
    }
    if (h == 1) {
      AddVertical(m_VerticalLines, (r.left + f.x) / 2, uTop, uBottom);
      AddVertical(m_VerticalLines, r.right + m, uTop, uBottom);
    } else if (h == 2) {
      AddVertical(m_VerticalLines, (r.right + f.x) / 2, uTop, uBottom);
      AddVertical(m_VerticalLines, r.left - m, uTop, uBottom);
    } else {
      AddVertical(m_VerticalLines, r.right + m, uTop, uBottom);
      AddVertical(m_VerticalLines, r.left - m, uTop, uBottom);
    }

    // The way out of the glued side: a node on the margin when the free
    // point is not beyond that side, else a track out to the gap.
    switch (side) {
      case kTop:
        if (r.bottom - r.top == 0) AddVertical(m_VerticalLines, g.x, uTop, uBottom);
        else if (v != 1) AddNode(*this, g.x, r.top - m);
        else AddVertical(m_VerticalLines, g.x, r.top - m, (r.top + uTop) / 2);
        break;
      case kLeft:
        if (r.right - r.left == 0) AddHorizontal(m_HorizontalLines, g.y, uLeft, uRight);
        else if (h != 1) AddNode(*this, r.left - m, g.y);
        else AddHorizontal(m_HorizontalLines, g.y, r.left - m, (r.left + uLeft) / 2);
        break;
      case kBottom:
        if (v != 2) AddNode(*this, g.x, r.bottom + m);
        else AddVertical(m_VerticalLines, g.x, r.bottom + m, (r.bottom + uBottom) / 2);
        break;
      default:
        if (h != 2) AddNode(*this, r.right + m, g.y);
        else AddHorizontal(m_HorizontalLines, g.y, r.right + m, (r.right + uRight) / 2);
        break;
    }

    // Through the free point; a point on the edge of the box runs only
    // half-way back towards the object.
    if (v == 0 && f.y == uTop) AddVertical(m_VerticalLines, f.x, f.y, (f.y + r.top) / 2);
    else if (v == 0 && f.y == uBottom) AddVertical(m_VerticalLines, f.x, f.y, (f.y + r.bottom) / 2);
    else AddVertical(m_VerticalLines, f.x, uTop, uBottom);
    if (h == 0 && f.x == uLeft) AddHorizontal(m_HorizontalLines, f.y, f.x, (f.x + r.left) / 2);
    else if (h == 0 && f.x == uRight) AddHorizontal(m_HorizontalLines, f.y, f.x, (f.x + r.right) / 2);
    else AddHorizontal(m_HorizontalLines, f.y, uLeft, uRight);

    NormaliseRouteLines();
    CutTracks(m_HorizontalLines, {&r},
              [this](CRouteLine* t, const CDoubleRect* b, CRouteLine* s) { return CutHorizontalLine(t, b, s); });
    CutTracks(m_VerticalLines, {&r},
              [this](CRouteLine* t, const CDoubleRect* b, CRouteLine* s) { return CutVerticalLine(t, b, s); });
  }

  if (gluedIsBegin != 0) StartRoute(side, -1);
  else StartRoute(-1, side);
  AddTrackCrossings();
  return object == m_pGluedEnd ? -1 : 1;
}

int CConnectorObject::RouteBothEndsGlued() {
  CMapObject* a = m_pGluedBegin;
  CMapObject* b = m_pGluedEnd;
  CDoubleRect ra;
  CDoubleRect rb;
  GetObstacleRect(a, &ra);
  GetObstacleRect(b, &rb);
  const CDoublePoint p0 = m_RouteBegin;
  const CDoublePoint p1 = m_RouteEnd;
  const int sideA = ClassifyGlueSide(ra, p0);
  if (sideA == -1 || !IsFinite(p0) || !LiesInside(ra, p0)) return RouteOneEndGlued(b, p1, p0, 0);
  const int sideB = ClassifyGlueSide(rb, p1);
  if (sideB == -1 || !IsFinite(p1) || !LiesInside(rb, p1)) return RouteOneEndGlued(a, p0, p1, 1);

  const double scale = DrawingScale(this);
  const double m = 50.0 * scale;
  const double t = 0.001 * scale;
  const CDoubleRect u(std::min(ra.left, rb.left) - m, std::max(ra.right, rb.right) + m,
                      std::min(ra.top, rb.top) - m, std::max(ra.bottom, rb.bottom) + m);

  // The ring round both objects.
  AddHorizontal(m_HorizontalLines, u.top, u.left, u.right);
  AddVertical(m_VerticalLines, u.left, u.top, u.bottom);
  AddHorizontal(m_HorizontalLines, u.bottom, u.left, u.right);
  AddVertical(m_VerticalLines, u.right, u.top, u.bottom);

  // 1 when A lies below (right of) B, 2 when above (left of) it, 0 when the
  // two are not apart on that axis.
  const int v = ra.top > rb.bottom + t ? 1 : rb.top > ra.bottom + t ? 2 : 0;
  const int h = ra.left > rb.right + t ? 1 : rb.left > ra.right + t ? 2 : 0;
  if (v != 0)
    AddHorizontal(m_HorizontalLines, v == 1 ? (ra.top + rb.bottom) / 2 : (ra.bottom + rb.top) / 2, u.left, u.right);
  if (h != 0)
    AddVertical(m_VerticalLines, h == 1 ? (ra.left + rb.right) / 2 : (ra.right + rb.left) / 2, u.top, u.bottom);

  // Margin lines on the axes where the objects are not apart, unless the
  // ring already runs there.
  for (const CDoubleRect* r : {&ra, &rb}) {
    const CDoubleRect e(r->left - m, r->right + m, r->top - m, r->bottom + m);
    if (h == 0) {
      if (Differs(e.left, u.left, t)) AddVertical(m_VerticalLines, e.left, u.top, u.bottom);
      if (Differs(e.right, u.right, t)) AddVertical(m_VerticalLines, e.right, u.top, u.bottom);
    }
    if (v == 0) {
      if (Differs(e.top, u.top, t)) AddHorizontal(m_HorizontalLines, e.top, u.left, u.right);
      if (Differs(e.bottom, u.bottom, t)) AddHorizontal(m_HorizontalLines, e.bottom, u.left, u.right);
    }
  }

  // The way out of A and into B, each from its glued side to the ring.
  const struct {
    const CDoubleRect& r;
    CDoublePoint p;
    int side;
  } ends[] = {{ra, p0, sideA}, {rb, p1, sideB}};
  for (const auto& end : ends) {
    const CDoubleRect& r = end.r;
    const CDoublePoint p = end.p;
    switch (end.side) {
      case kTop:
        if (r.bottom - r.top == 0) AddVertical(m_VerticalLines, p.x, u.top, u.bottom);
        else if (Differs(r.top, u.top, t)) AddVertical(m_VerticalLines, p.x, r.top, u.top);
        else AddNode(*this, p.x, r.top);
        break;
      case kLeft:
        if (r.right - r.left == 0) AddHorizontal(m_HorizontalLines, p.y, u.left, u.right);
        else if (Differs(r.left, u.left, t)) AddHorizontal(m_HorizontalLines, p.y, r.left, u.left);
        else AddNode(*this, r.left, p.y);
        break;
      case kBottom:
        if (Differs(r.bottom, u.bottom, t)) AddVertical(m_VerticalLines, p.x, r.bottom, u.bottom);
        else AddNode(*this, p.x, r.bottom);
        break;
      default:
        if (Differs(r.right, u.right, t)) AddHorizontal(m_HorizontalLines, p.y, r.right, u.right);
        else AddNode(*this, r.right, p.y);
        break;
    }
  }

  NormaliseRouteLines();
  CutTracks(m_HorizontalLines, {&ra, &rb},
            [this](CRouteLine* tr, const CDoubleRect* bx, CRouteLine* s) { return CutHorizontalLine(tr, bx, s); });
  CutTracks(m_VerticalLines, {&ra, &rb},
            [this](CRouteLine* tr, const CDoubleRect* bx, CRouteLine* s) { return CutVerticalLine(tr, bx, s); });
  StartRoute(-1, sideB);
  AddTrackCrossings();
  return 2;
}

int CConnectorObject::ClassifyGlueSide(const CDoubleRect& box, const CDoublePoint& point) const {
  // A line has only one side to leave by.
  if (box.bottom - box.top == 0) return kTop;
  if (box.right - box.left == 0) return kLeft;
  const double halfHeight = (box.bottom - box.top) / 2;
  const double halfWidth = (box.right - box.left) / 2;
  // Relative distances from each side, the centre at 1; the earlier side
  // wins a tie, and the centre itself belongs to none.
  const double distances[] = {(point.y - box.top) / halfHeight, (box.bottom - point.y) / halfHeight,
                              (point.x - box.left) / halfWidth, (box.right - point.x) / halfWidth};
  const int sides[] = {kTop, kBottom, kLeft, kRight};
  double best = 1.0;
  int side = -1;
  for (int i = 0; i < 4; ++i)
    if (distances[i] < best) {
      best = distances[i];
      side = sides[i];
    }
  return side;
}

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
      const CRouteLine& vertical = m_VerticalLines[v];
      AddCrossingNode(&m_HorizontalLines[h], vertical.x1, vertical.y1, vertical.y2);
    }
}
