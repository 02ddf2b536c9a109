// The cached page bounds of an object and the points the map view snaps a
// dragged point to: connection points, edge middles, the centre and the
// nearest point of the frame.
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/SnapBoundsArea.h"

namespace {
// Answers geometry questions about an object from its cached corners and its shape points. The
// bounds methods use the stored corners as they stand, so these must be current before a call.
// SnapBoundsArea widens them by SnapDistance, and IsInSnapBounds tests that area as the gate for
// FindNearestOutlinePoint, while FindNearestSnapPoint checks only visibility. Both searches
// compare squared distances and give back page points.
double SquaredDistance(CDoublePoint a, CDoublePoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The drawing's snap setting in page units; 0 where the context cannot
// map pixels to the page.
double SnapDistance(const CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  if (drawing == nullptr) return 0.0;
  const double zoom = context->GetZoom();
  const double resolution = context->GetResolutionX();
  // The negated tests also turn a NaN zoom or resolution into 0, which a plain <= 0 would let
  // through.
  if (!(zoom > 0.0) || !(resolution > 0.0)) return 0.0;
  CDoubleCell* scale = drawing->GetScaleCell();
  // A setting of 12 at zoom 2, scale 1 and resolution 96 gives 12 / 2 * 1 / 96 = 0.0625, so
  // zooming in shrinks the reach on the page.
  return drawing->SnapSettings / zoom * (scale != nullptr ? scale->GetValue() : 1.0) / resolution;
}
}  // namespace

int CMapObject::GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) {
  corner1 = m_BoundsCorner1;
  corner2 = m_BoundsCorner2;
  return 1;
}

int CMapObject::UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  if (IsHidden(1) != 0 || (m_TypeWord & NonPrinting) != 0) return 0;
  UnionBounds(minimum, maximum, first);
  return 1;
}

BOOL CMapObject::IntersectsRect(const CDoubleRect& rect) {
  CDoublePoint minimum;
  CDoublePoint maximum;
  bool first = true;
  if (UnionPrintableBounds(minimum, maximum, first) == 0 || first) return FALSE;
  // Closed comparisons: a rectangle that only touches the bounds counts as intersecting.
  return minimum.x <= rect.right && rect.left <= maximum.x && minimum.y <= rect.bottom && rect.top <= maximum.y
             ? TRUE
             : FALSE;
}

CDoubleRect SnapBoundsArea(const CMapObject& object) {
  const double s = SnapDistance(object.m_pPageContext);
  return CDoubleRect(object.m_BoundsCorner1.x - s, object.m_BoundsCorner2.x + s, object.m_BoundsCorner1.y - s,
                     object.m_BoundsCorner2.y + s);
}

int CMapObject::IsInSnapBounds(const CDoublePoint& page) {
  const CDoubleRect area = SnapBoundsArea(*this);
  return area.left <= page.x && page.x <= area.right && area.top <= page.y && page.y <= area.bottom ? 1 : 0;
}

int CMapObject::FindNearestSnapPoint(const CDoublePoint& page, CDoublePoint& out) {
  if (IsHidden(1) != 0) return 0;
  double best = -1.0;
  // With no candidate at all, out receives the page point itself and the answer is 0; a hidden
  // object leaves out untouched.
  CDoublePoint kept = page;
  auto consider = [&](CDoublePoint local) {
    CDoublePoint candidate;
    LocalToWorld(&candidate, local);
    const double d = SquaredDistance(candidate, page);
    // The negative best marks that nothing is kept yet. On equal distances the earlier candidate
    // stays, so connection points win over edge middles, and those over the centre.
    if (best < 0.0 || d < best) {
      best = d;
      kept = candidate;
    }
  };
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i)
    consider(CDoublePoint(m_ConnectionPoints[i]->X.GetValue(), m_ConnectionPoints[i]->Y.GetValue()));
  const int count = m_ShapePoints.GetSize();
  for (int i = 1; i < count; i += 2) consider(CDoublePoint(m_ShapePoints.GetAt(i).X, m_ShapePoints.GetAt(i).Y));
  // Point 3 lies midway along x and point 1 midway along y, so together they give the centre.
  if (count > 3) consider(CDoublePoint(m_ShapePoints.GetAt(3).X, m_ShapePoints.GetAt(1).Y));
  out = kept;
  return best >= 0.0 ? 1 : 0;
}

int CMapObject::FindNearestOutlinePoint(const CDoublePoint& page, CDoublePoint& out) {
  // The frame's corners are shape points 0, 2, 4 and 6.
  if (IsInSnapBounds(page) == 0 || m_ShapePoints.GetSize() < 8) return 0;
  CDoublePoint q;
  WorldToLocal(&q, page);
  struct Edge {
    int a;
    int b;
    bool xConstant;
  };
  const Edge edges[] = {{0, 2, true}, {2, 4, false}, {4, 6, true}, {6, 0, false}};
  double best = 0.0;
  CDoublePoint kept;
  bool first = true;
  for (const Edge& edge : edges) {
    const CDoublePoint a(m_ShapePoints.GetAt(edge.a).X, m_ShapePoints.GetAt(edge.a).Y);
    const CDoublePoint b(m_ShapePoints.GetAt(edge.b).X, m_ShapePoints.GetAt(edge.b).Y);
    // The edges run along the axes only in local coordinates, which is why page was converted
    // first.
    const CDoublePoint projection = edge.xConstant ? CDoublePoint(a.x, q.y) : CDoublePoint(q.x, a.y);
    CDoublePoint candidate;
    double d = 0.0;
    if (HitTestSegment(&projection, &a, &b)) {
      candidate = projection;
      d = edge.xConstant ? (q.x - a.x) * (q.x - a.x) : (q.y - a.y) * (q.y - a.y);
    } else {
      const double da = SquaredDistance(q, a);
      const double db = SquaredDistance(q, b);
      if (da > db) {
        candidate = b;
        d = db;
      } else if (da < db || first) {
        candidate = a;
        d = da;
      } else {
        continue;
      }
    }
    if (first || d < best) {
      best = d;
      kept = candidate;
      first = false;
    }
  }
  LocalToWorld(&out, kept);
  return 1;
}
