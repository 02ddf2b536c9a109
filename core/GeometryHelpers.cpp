// Pure geometry on model points and boxes.
#include "core/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

#include "core/NumericHelpers.h"
#include "core/TurnCache.h"
#include "platform/base/CrtCompat.h"

namespace {

// Eight of these steps make GeomTwoPi, which ConstrainTo45Degrees relies on when it wraps step 8
// back to 0.
constexpr double kQuarterPi = GeomPi / 4.0;
constexpr int kDeviceLimit = 30000;

bool Near(double a, double b) { return CompareWithTolerance(a, b, GeomTolerance) == 0; }
bool Near(CDoublePoint a, CDoublePoint b) { return Near(a.x, b.x) && Near(a.y, b.y); }

// The ends may come in either order, and the range is widened by GeomTolerance at both, so a
// crossing that rounding puts just past an end still counts.
bool WithinExtent(double value, double end1, double end2) {
  return CompareWithTolerance(value, std::min(end1, end2), GeomTolerance) >= 0 &&
         CompareWithTolerance(value, std::max(end1, end2), GeomTolerance) <= 0;
}

bool WithinSegmentExtent(CDoublePoint r, CDoublePoint a, CDoublePoint b) {
  return WithinExtent(r.x, a.x, b.x) && WithinExtent(r.y, a.y, b.y);
}

// Exact, unlike WithinExtent: SegmentIntersectsBox allows no tolerance.
bool Between(double value, double end1, double end2) {
  return std::min(end1, end2) <= value && value <= std::max(end1, end2);
}

// Steps a into the half-open range by whole turns. Far-out values are first
// reduced with fmod, since stepping would take for ever (or, once a turn is
// below the value's precision, never finish); values within a few turns step
// exactly as they always did.
double StepIntoRange(double a, double halfTurn, double turn) {
  // An infinity less a turn is still an infinity, so the loops below would never end on one.
  if (!std::isfinite(a)) return a;
  // fmod keeps the sign and leaves less than one turn, so at most one step follows: 36190 degrees
  // leaves 190, which steps to -170.
  if (std::fabs(a) > 64.0 * turn) a = std::fmod(a, turn);
  while (a > halfTurn) a -= turn;
  while (a <= -halfTurn) a += turn;
  return a;
}

// The axis case returns the model's own GeomHalfPi rather than atan2's fuller value. A zero offset
// has no direction and gives -GeomHalfPi.
double Direction(double dx, double dy) {
  if (dx == 0.0) return dy > 0.0 ? GeomHalfPi : -GeomHalfPi;
  return std::atan2(dy, dx);
}

}  // namespace

double NormalizeAngle(double a) {
  a = StepIntoRange(a, GeomPi, GeomTwoPi);
  // Rounding can leave a half turn just above -GeomPi. Folding it over gives a half turn one sign:
  // -3.1415922 comes back as GeomPi.
  if (std::fabs(a + GeomPi) < 1e-6) return GeomPi;
  return a;
}

double NormalizeDegrees(double a) { return StepIntoRange(a, 180.0, 360.0); }

int RoundToInt(double x) { return CrtDoubleToInt(x >= 0.0 ? x + 0.5000001 : x - 0.5000001); }

int SignOf(double x) {
  if (x < 0.0) return -1;
  if (x > 0.0) return 1;
  return 0;
}

// The difference can reach almost a whole turn either way: directions 3 and -3 give 6, not the
// short way round. A caller that needs the short way passes the result through NormalizeAngle.
double AngleBetween(CDoublePoint centre, CDoublePoint p, CDoublePoint q) {
  return Direction(p.x - centre.x, p.y - centre.y) - Direction(q.x - centre.x, q.y - centre.y);
}

CDoublePoint RotatePointAround(CDoublePoint centre, CDoublePoint p, double angle) {
  // Returning early hands p back exactly; taking the centre off and adding it again could round
  // it.
  if (angle == 0.0) return p;
  CDoublePoint offset = p - centre;
  RotatePoint(offset, angle);
  return centre + offset;
}

void RotatePoint(CDoublePoint& p, double angle) {
  if (angle == 0.0) return;
  // Frames are turned again and again by the few angles a map's shapes
  // share (every branch on the left by pi).
  static thread_local CTurnCache turns;
  double c = 1.0;
  double s = 0.0;
  turns.Get(angle, c, s);
  // Both new coordinates need the old p.x and p.y, so the point is replaced as a whole. Storing x
  // first would feed the turned x into y.
  p = CDoublePoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

bool InterpolateYAtX(CDoublePoint a, CDoublePoint b, double x, double& y) {
  // This guards the division below, and y is left untouched on failure.
  if (Near(a.x, b.x)) return false;
  // A nearly level line answers a.y, so a tiny slope is not magnified when x lies far beyond the
  // segment.
  y = Near(a.y, b.y) ? a.y : a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
  return true;
}

bool InterpolateXAtY(CDoublePoint a, CDoublePoint b, double y, double& x) {
  if (Near(a.y, b.y)) return false;
  x = Near(a.x, b.x) ? a.x : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
  return true;
}

bool IntersectLines(CDoublePoint a1, CDoublePoint a2, CDoublePoint b1, CDoublePoint b2, CDoublePoint& r) {
  // Shared ends are tested before the degenerate case, so a segment shrunk to a point still gets
  // an answer when it sits on an end of the other.
  if (Near(a1, b1) || Near(a1, b2)) {
    r = a1;
    return true;
  }
  if (Near(a2, b1) || Near(a2, b2)) {
    r = a2;
    return true;
  }
  if (Near(a1, a2) || Near(b1, b2)) return false;

  const bool aVertical = Near(a1.x, a2.x);
  const bool bVertical = Near(b1.x, b2.x);
  const bool aHorizontal = Near(a1.y, a2.y);
  const bool bHorizontal = Near(b1.y, b2.y);

  // An end of one segment that lies on the other's axis-parallel line is
  // the crossing itself.
  const struct {
    bool applies;
    CDoublePoint point;
  } onLine[] = {
      {aVertical && Near(b1.x, a1.x), b1},   {aVertical && Near(b2.x, a1.x), b2},
      {bVertical && Near(a1.x, b1.x), a1},   {bVertical && Near(a2.x, b1.x), a2},
      {aHorizontal && Near(b1.y, a1.y), b1}, {aHorizontal && Near(b2.y, a1.y), b2},
      {bHorizontal && Near(a1.y, b1.y), a1}, {bHorizontal && Near(a2.y, b1.y), a2},
  };
  // The rows are tried in order and the first that applies wins. Upright lines on the same x are
  // answered here too: (0,0)-(0,10) with (0,3)-(0,7) gives (0,3).
  for (const auto& rule : onLine) {
    if (rule.applies) {
      r = rule.point;
      return true;
    }
  }

  // Axis-parallel lines that coincide were answered by the table, so these two run side by side
  // and never meet. Past this point the interpolations below cannot fail, since the other line is
  // not parallel to the first.
  if ((aVertical && bVertical) || (aHorizontal && bHorizontal)) return false;
  if (aVertical) {
    r.x = a1.x;
    return InterpolateYAtX(b1, b2, r.x, r.y);
  }
  if (bVertical) {
    r.x = b1.x;
    return InterpolateYAtX(a1, a2, r.x, r.y);
  }
  if (aHorizontal) {
    r.y = a1.y;
    return InterpolateXAtY(b1, b2, r.y, r.x);
  }
  if (bHorizontal) {
    r.y = b1.y;
    return InterpolateXAtY(a1, a2, r.y, r.x);
  }

  const double dax = a2.x - a1.x;
  const double day = a2.y - a1.y;
  const double dbx = b2.x - b1.x;
  const double dby = b2.y - b1.y;
  // The slopes are compared by cross-multiplying, so the tolerance applies to a product of
  // lengths, not a distance. The difference of the two products is the divisor of the next line,
  // which this test keeps away from zero.
  if (Near((b1.y - b2.y) * (a1.x - a2.x), (b1.x - b2.x) * (a1.y - a2.y))) return false;
  // For (0,0)-(4,4) and (0,4)-(4,0) this is 64 / 32 = 2, and y follows on line a as 2. Dividing by
  // dax is possible because a vertical a has already returned.
  r.x = (dbx * day * a1.x + dbx * dax * (b1.y - a1.y) - dax * dby * b1.x) / (dbx * day - dax * dby);
  r.y = day * (r.x - a1.x) / dax + a1.y;
  return true;
}

bool IntersectSegments(CDoublePoint a1, CDoublePoint a2, CDoublePoint b1, CDoublePoint b2, CDoublePoint& r) {
  // The crossing is held apart so that r keeps its old value when the extents reject it.
  CDoublePoint crossing;
  if (!IntersectLines(a1, a2, b1, b2, crossing)) return false;
  if (!WithinSegmentExtent(crossing, a1, a2) || !WithinSegmentExtent(crossing, b1, b2)) return false;
  r = crossing;
  return true;
}

bool IntersectSegmentWithBox(CDoublePoint a, CDoublePoint b, CDoubleRect box, CDoublePoint& r) {
  const CDoublePoint edges[4][2] = {
      {{box.left, box.top}, {box.left, box.bottom}},
      {{box.right, box.top}, {box.right, box.bottom}},
      {{box.left, box.top}, {box.right, box.top}},
      {{box.left, box.bottom}, {box.right, box.bottom}},
  };
  // The edge order decides, not the distance from a: (20,5)-(-10,5) against a box from 0 to 10
  // gives (0,5), although (10,5) is nearer to a.
  for (const auto& edge : edges) {
    if (IntersectSegments(a, b, edge[0], edge[1], r)) return true;
  }
  return false;
}

bool SegmentIntersectsBox(CDoublePoint p1, CDoublePoint p2, CDoubleRect box) {
  // A level segment counts only when it runs out past both sides. (-5,5)-(5,5) against a box from
  // 0 to 10 gives false, and the caller's end point test has to catch it.
  if (p1.y == p2.y) {
    if (p1.y < box.top || p1.y > box.bottom) return false;
    return (p1.x < box.left && p2.x > box.right) || (p2.x < box.left && p1.x > box.right);
  }
  if (p1.x == p2.x) {
    if (p1.x < box.left || p1.x > box.right) return false;
    return (p1.y < box.top && p2.y > box.bottom) || (p2.y < box.top && p1.y > box.bottom);
  }

  const CDoublePoint topLeft(box.left, box.top);
  const CDoublePoint topRight(box.right, box.top);
  const CDoublePoint bottomRight(box.right, box.bottom);
  const CDoublePoint bottomLeft(box.left, box.bottom);
  const struct {
    CDoublePoint from;
    CDoublePoint to;
    bool alongX;  // top and bottom edges are checked on their x range
  } edges[] = {
      {topLeft, topRight, true},
      {topRight, bottomRight, false},
      {bottomRight, bottomLeft, true},
      {bottomLeft, topLeft, false},
  };
  const CDoublePoint d = p2 - p1;
  for (const auto& edge : edges) {
    const CDoublePoint e = edge.to - edge.from;
    const double det = d.x * e.y - d.y * e.x;
    // Neither part of d is zero here, so det is 0 only for an edge of no length, in a box without
    // width or height.
    if (det == 0.0) continue;
    const CDoublePoint w = edge.from - p1;
    // Solves p1 + t * d = edge.from + s * e for t by cross products; s is not needed, as the hit
    // is checked by its coordinates.
    const double t = (w.x * e.y - w.y * e.x) / det;
    const CDoublePoint hit(p1.x + t * d.x, p1.y + t * d.y);
    if (!Between(hit.x, p1.x, p2.x) || !Between(hit.y, p1.y, p2.y)) continue;
    // Only the coordinate that varies along the edge is tested; the other should equal the edge's
    // own, and rounding could make an exact test fail.
    const bool onEdge =
        edge.alongX ? Between(hit.x, edge.from.x, edge.to.x) : Between(hit.y, edge.from.y, edge.to.y);
    if (onEdge) return true;
  }
  return false;
}

CDoublePoint PickPointByMirror(CDoublePoint q, CDoublePoint r, CDoublePoint u, CDoublePoint v, CDoubleRect box) {
  // For a box from 0 to 10, u (2,3) mirrors to (8,7).
  const CDoublePoint mirrored(box.left + box.right - u.x, box.top + box.bottom - u.y);
  if (Near(q, mirrored)) return r;
  CDoublePoint crossing;
  // uv counts as an infinite line here; only the stretch from q to the mirrored point is limited,
  // by the extent test below.
  if (Near(r, mirrored) || !IntersectLines(q, mirrored, u, v, crossing)) return q;
  return WithinSegmentExtent(crossing, q, mirrored) ? q : r;
}

int ClassifyBoxOverlap(CDoubleRect a, CDoubleRect b, double tolerance) {
  // This overlap test is exact; the tolerance enters only in the comparisons below. A null box
  // always goes on to them.
  if (!a.IsNull() && !b.IsNull() && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
      b.top <= a.bottom) {
    return 0;
  }
  const auto cmp = [tolerance](double u, double v) { return CompareWithTolerance(u, v, tolerance); };
  // below and above compare matching edges, not gaps, so several bits can be set. With b from 0 to
  // 10 both ways, a at x 5..15, y 20..30 gives BoxRightBelow and BoxBelow; a at x 20..30, y 2..8
  // gives all three right-hand bits.
  const bool below = cmp(a.top, b.top) > 0;
  const bool above = cmp(a.bottom, b.bottom) < 0;
  const bool verticalOverlap = cmp(a.top, b.bottom) <= 0 && cmp(a.bottom, b.top) >= 0;
  const bool horizontalOverlap = cmp(a.left, b.right) <= 0 && cmp(a.right, b.left) >= 0;
  int bits = 0;
  if (cmp(a.left, b.left) > 0) {
    if (below) bits |= BoxRightBelow;
    if (above) bits |= BoxRightAbove;
    if (verticalOverlap) bits |= BoxRight;
  }
  if (cmp(a.right, b.right) < 0) {
    if (below) bits |= BoxLeftBelow;
    if (above) bits |= BoxLeftAbove;
    if (verticalOverlap) bits |= BoxLeft;
  }
  if (horizontalOverlap) {
    if (below) bits |= BoxBelow;
    if (above) bits |= BoxAbove;
  }
  return bits;
}

bool ClampRectToDeviceRange(RECT& r) {
  const RECT before = r;
  // The template argument is spelled out because LONG and the int limit are different types, from
  // which std::max cannot deduce one.
  r.left = std::max<LONG>(r.left, -kDeviceLimit);
  r.top = std::max<LONG>(r.top, -kDeviceLimit);
  r.right = std::min<LONG>(r.right, kDeviceLimit);
  r.bottom = std::min<LONG>(r.bottom, kDeviceLimit);
  return r.left != before.left || r.top != before.top || r.right != before.right || r.bottom != before.bottom;
}

CDoublePoint ConstrainTo45Degrees(CDoublePoint anchor, CDoublePoint p) {
  const double dx = p.x - anchor.x;
  const double dy = p.y - anchor.y;
  double a = 0.0;
  if (dx != 0.0 || dy != 0.0) a = dx == 0.0 ? (dy > 0.0 ? GeomHalfPi : -GeomHalfPi) : std::atan2(dy, dx);
  if (a < 0.0) a += GeomTwoPi;
  // A NaN coordinate makes the angle NaN, and converting that to int is undefined.
  if (!std::isfinite(a)) return p;

  int k = static_cast<int>(a / kQuarterPi);
  // k is the eighth of a turn at or below a; this moves it up when the next is nearer. An angle of
  // 0.7 goes from 0 to 1.
  if ((k + 1) * kQuarterPi - a < a - k * kQuarterPi) ++k;
  if (k == 8) k = 0;

  const double excess = std::fabs(dy) - std::fabs(dx);
  // The bounds are the odd multiples of kQuarterPi, where |dx| and |dy| are equal. Inside them
  // |dy| is the larger, so y is kept and x moves.
  const bool nearerVertical = (a >= 0.785398163375 && a <= 2.356194490125) || (a >= 3.926990816875 && a <= 5.497787143625);
  CDoublePoint result = p;
  if (nearerVertical) {
    if (k == 2 || k == 6) {
      result.x = anchor.x;
    } else if (k == 1 || k == 7) {
      // Steps 1 and 7 lie right of the anchor, so x grows by the excess: offset (6,10) becomes
      // (10,10). Left of it the excess is subtracted.
      result.x = p.x + excess;
    } else {
      result.x = p.x - excess;
    }
  } else {
    if (k == 0 || k == 4) {
      result.y = anchor.y;
    } else if (k == 1 || k == 3) {
      // excess is negative or zero here, so subtracting it lengthens a positive dy: offset (10,6)
      // becomes (10,10).
      result.y = p.y - excess;
    } else {
      result.y = p.y + excess;
    }
  }
  return result;
}

CDoublePoint CircleCenter(CDoublePoint p1, CDoublePoint p2, CDoublePoint p3) {
  const CDoublePoint m((p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0);
  const double det = (p2.y - p1.y) * (p2.x - p3.x) - (p1.x - p2.x) * (p3.y - p2.y);
  // det is twice the signed area of the triangle, so coinciding points fail this test as well as
  // collinear ones.
  if (std::fabs(det) > 1e-5) {
    // t says how far to go from m along the perpendicular of p1p2 to meet that of p2p3. Points
    // (0,0), (2,0), (2,2) give det 4, t -0.5 and the centre (1,1).
    const double t = (((p2.x + p3.x) / 2.0 - m.x) * (p2.x - p3.x) - ((p2.y + p3.y) / 2.0 - m.y) * (p3.y - p2.y)) / det;
    return CDoublePoint(m.x + t * (p2.y - p1.y), m.y + t * (p1.x - p2.x));
  }
  const double minX = std::min({p1.x, p2.x, p3.x});
  const double maxX = std::max({p1.x, p2.x, p3.x});
  const double minY = std::min({p1.y, p2.y, p3.y});
  const double maxY = std::max({p1.y, p2.y, p3.y});
  return CDoublePoint((minX + maxX) / 2.0, (minY + maxY) / 2.0);
}

CDoublePoint ChordOffsetPoint(CDoublePoint p1, CDoublePoint p2, double h) {
  const double d = std::hypot(p2.x - p1.x, p2.y - p1.y);
  if (d == 0.0) return p1;
  const double ux = (p2.x - p1.x) / d;
  const double uy = (p2.y - p1.y) / d;
  // (uy, -ux) is the unit vector across the chord: (0,0) to (10,0) with h 3 gives (5,-3).
  return CDoublePoint(p1.x + ux * d / 2.0 + h * uy, p1.y + uy * d / 2.0 - h * ux);
}
