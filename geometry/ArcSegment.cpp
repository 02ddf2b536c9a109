// The circular-arc workers of a segment row.
#include "geometry/ArcSegment.h"

#include <algorithm>
#include <cmath>

#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "core/CellStates.h"
#include "core/GeometryHelpers.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/CMapObject.h"

namespace {

// Turns the cells of a circular-arc row into a circle and uses that circle to flatten, draw, pick
// and measure the row. UpdateArcCells picks a worker by the owner's edit mode; the worker stores
// centre, radius, start angle and sweep in the row's arc values, or sets this marker in
// m_SecondValue when no circle fits. ComputeArcPoints turns those values into page points, and
// drawing, picking and the nearest-point search work on the points from GetPoints. Angles are in
// radians, and the sign of the sweep gives the direction of travel.
constexpr double StraightMarker = -1.0;
// One flattened point per 3 degrees and one bounds sample per degree; a
// sweep never exceeds a full turn, so neither count can grow past these.
constexpr int MaxFlatPoints = 120;
constexpr int MaxBoundsSamples = 360;

// Null until SetActiveRowQuery installs a query; until then no row counts as active.
ActiveRowQuery g_activeRowQuery = nullptr;

double SquaredLength(CDoublePoint a, CDoublePoint b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

double WidthOf(CMapObject* owner) { return owner == nullptr ? 0.0 : owner->GetTransformCells()->Width.GetValue(); }

double HeightOf(CMapObject* owner) {
  return owner == nullptr ? 0.0 : owner->GetTransformCells()->Height.GetValue();
}

// Gives null for the first row, for a row without a section and for an index outside the section.
CGeometryRow* RowBefore(const CSegmentRow& row) {
  CGeometrySection* section = row.GetSection();
  const int index = row.GetRowIndex() - 1;
  if (section == nullptr || index < 0 || index >= section->GetRowCount()) return nullptr;
  return section->GetRow(index);
}

// Where the previous row's path ends, in page coordinates.
CDoublePoint PreviousPathPoint(const CSegmentRow& row) {
  const CGeometryRow* previous = RowBefore(row);
  return previous != nullptr ? previous->GetLastPoint() : CDoublePoint();
}

bool IsActiveRow(const CGeometryRow* row, const CMapObject* owner) {
  return g_activeRowQuery != nullptr && row != nullptr && g_activeRowQuery(owner) == row;
}

CDoublePoint OnCircle(const CSegmentRow& row, double angle) {
  return CDoublePoint(row.ArcValues().m_Centre.x + row.ArcValues().m_Radius * std::cos(angle),
                      row.ArcValues().m_Centre.y + row.ArcValues().m_Radius * std::sin(angle));
}

// Besides setting the marker, this puts A, B on the middle of the chord. UpdateKeepingSweep looks
// for exactly that position when it decides whether to bend a straight row again.
void Straighten(CSegmentRow& row, CDoublePoint p0, CDoublePoint p1) {
  row.Arc().m_SecondValue = StraightMarker;
  cell_states::SetUnlessGuarded(row.A, (p0.x + p1.x) / 2);
  cell_states::SetUnlessGuarded(row.B, (p0.y + p1.y) / 2);
}

// Straight tests b and c: q lies on the line through p0 and p1.
bool IsOnChordLine(CDoublePoint p0, CDoublePoint q, CDoublePoint p1) {
  // Handles vertical and horizontal chords, where the ratio test below would divide by zero or by
  // a tiny number.
  if ((std::fabs(q.x - p0.x) <= 1e-6 && std::fabs(p1.x - p0.x) <= 1e-6) ||
      (std::fabs(q.y - p0.y) <= 1e-6 && std::fabs(p1.y - p0.y) <= 1e-6)) {
    return true;
  }
  // Compares how far q lies along the chord in x and in y. For p0 (0,0), p1 (4,2) and q (2,1) both
  // are 0.5, so q is on the line. q need not lie between the ends.
  return p1.x != p0.x && p1.y != p0.y &&
         std::fabs((q.x - p0.x) / (p1.x - p0.x) - (q.y - p0.y) / (p1.y - p0.y)) < 1e-10;
}

bool IsCircleUsable(const CArcCircle& circle) {
  return !circle.straight && std::isfinite(circle.centre.x) && std::isfinite(circle.centre.y) &&
         std::isfinite(circle.radius) && std::isfinite(circle.start) && std::isfinite(circle.sweep);
}

// Sets only the circle itself; the pass angle and the handle values remain for the caller to bring
// into line.
void TakeCircle(CSegmentRow& row, const CArcCircle& circle) {
  row.Arc().m_Centre = circle.centre;
  row.Arc().m_Radius = circle.radius;
  row.Arc().m_StartAngle = circle.start;
  row.Arc().m_Sweep = circle.sweep;
}

// A, B onto the arc's midpoint, kept in proportion to the shape's size.
void PlaceMidpoint(CSegmentRow& row) {
  row.Arc().m_PassAngle = row.Arc().m_Sweep / 2;
  const CDoublePoint mid = OnCircle(row, row.Arc().m_StartAngle + row.Arc().m_Sweep / 2);
  cell_states::SetUnlessGuarded(row.A, mid.x);
  cell_states::SetUnlessGuarded(row.B, mid.y);
  CMapObject* owner = row.GetOwner();
  if (owner == nullptr) return;
  owner->SetCellProportional(&row.A, &owner->GetTransformCells()->Width);
  owner->SetCellProportional(&row.B, &owner->GetTransformCells()->Height);
}

// The last step of a successful update. It clears the straight marker, so it may run only once a
// usable circle has been stored.
void FinishArc(CSegmentRow& row) {
  // A sweep this small becomes exactly 0, which ComputeArcPoints treats as a straight segment.
  if (std::fabs(row.Arc().m_Sweep) < 1e-6) row.Arc().m_Sweep = 0.0;
  const double width = WidthOf(row.GetOwner());
  const double height = HeightOf(row.GetOwner());
  // A zero width or height keeps the earlier fraction instead of dividing by zero.
  if (width != 0.0) row.Arc().m_CentreFractionX = row.Arc().m_Centre.x / width;
  if (height != 0.0) row.Arc().m_CentreFractionY = row.Arc().m_Centre.y / height;
  row.Arc().m_SecondValue = 0.0;
}

// Mode 5: an end point moves and the sweep stays.
void UpdateKeepingSweep(CSegmentRow& row, CDoublePoint p0, CDoublePoint p1) {
  // A straight row whose A, B still sit on the middle of the chord has no sweep to keep, so it
  // starts again with a quarter turn.
  if (row.Arc().m_Sweep == 0.0 && row.A.GetValue() == (p0.x + p1.x) / 2 && row.B.GetValue() == (p0.y + p1.y) / 2 &&
      row.Arc().m_SecondValue == StraightMarker) {
    row.Arc().m_Sweep = GeomHalfPi;
    row.Arc().m_PassAngle = row.Arc().m_Sweep / 2;
  }
  const double h = row.Arc().m_PassAngle;
  // The limit applies to the squared length, so chords up to about 0.032 long count as closed.
  if (SquaredLength(p0, p1) <= 0.001) {
    // A negative radius makes ComputeArcPoints drop all points and ExtendArcBounds add nothing.
    row.Arc().m_Radius = -1.0;
    Straighten(row, p0, p1);
    return;
  }
  const double sweep = row.Arc().m_Sweep;
  const double halfSine = std::sin(std::fabs(sweep) / 2);
  // No sweep gives no circle to keep: the row stays a straight segment.
  if (!std::isfinite(sweep) || !(std::fabs(halfSine) > 1e-12)) {
    Straighten(row, p0, p1);
    return;
  }
  // Half the chord is the radius times the sine of half the sweep. Ends (0,0) and (2,0) with a
  // quarter turn give 1 / 0.7071 = 1.414.
  const double radius = (std::sqrt(SquaredLength(p0, p1)) / 2) / halfSine;
  CDoublePoint centre;
  // The angle a points from the centre to the end where the arc begins when walked in the positive
  // direction: p0 for a positive sweep, p1 for a negative one. For ends (0,0) and (2,0), a quarter
  // turn puts the centre at (1,1), and a negative quarter turn at (1,-1).
  if (sweep > 0) {
    const double a = std::atan2(p1.y - p0.y, p1.x - p0.x) - GeomHalfPi - std::fabs(sweep) / 2;
    centre = CDoublePoint(p0.x - radius * std::cos(a), p0.y - radius * std::sin(a));
  } else {
    const double a = std::atan2(p0.y - p1.y, p0.x - p1.x) - GeomHalfPi - std::fabs(sweep) / 2;
    centre = CDoublePoint(p1.x - radius * std::cos(a), p1.y - radius * std::sin(a));
  }
  if (!std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
    Straighten(row, p0, p1);
    return;
  }
  row.Arc().m_Radius = radius;
  row.Arc().m_Centre = centre;
  double start = ArcDirection(centre, p0);
  if (start < 0) start += GeomTwoPi;
  row.Arc().m_StartAngle = start;
  // A, B keep their angular distance from the start, so the point moves with the arc and need not
  // be its middle.
  const CDoublePoint pass = OnCircle(row, start + h);
  cell_states::SetUnlessGuarded(row.A, pass.x);
  cell_states::SetUnlessGuarded(row.B, pass.y);
  if (CMapObject* owner = row.GetOwner()) {
    owner->SetCellProportional(&row.A, &owner->GetTransformCells()->Width);
    owner->SetCellProportional(&row.B, &owner->GetTransformCells()->Height);
  }
  // m_HandleValue2 is nonzero once UpdateThroughHandle has placed the handle. Before that the
  // handle takes a default place, a sixteenth of the pass angle away from one end.
  if (row.Arc().m_HandleValue2 == 0.0) row.Arc().m_HandleValue1 = h / 16;
  // The offset counts from the start for the active row and back from the end otherwise.
  // UpdateThroughHandle stores it by the same rule, so the two must change together.
  const double handleAngle = IsActiveRow(&row, row.GetOwner()) ? start + row.Arc().m_HandleValue1
                                                                : start + sweep - row.Arc().m_HandleValue1;
  const CDoublePoint handle = OnCircle(row, handleAngle);
  cell_states::SetUnlessGuarded(row.C, handle.x);
  cell_states::SetUnlessGuarded(row.D, handle.y);
  FinishArc(row);
}

// Mode 8: the arc passes through the handle point.
void UpdateThroughHandle(CSegmentRow& row, CDoublePoint p0, CDoublePoint p1) {
  if (SquaredLength(p0, p1) <= 0.001) {
    row.Arc().m_Sweep = 0.0;
    Straighten(row, p0, p1);
    return;
  }
  CMapObject* owner = row.GetOwner();
  CGeometrySection* section = row.GetSection();
  const CGeometryRow* firstRow = section != nullptr && section->GetRowCount() > 0 ? section->GetRow(0) : nullptr;
  // A handle on the end being dragged would pin the arc shut.
  if (IsActiveRow(&row, owner) && row.C.GetValue() == p0.x && row.D.GetValue() == p0.y) {
    cell_states::SetUnlessGuarded(row.C, p1.x);
    cell_states::SetUnlessGuarded(row.D, p1.y);
  } else if (IsActiveRow(firstRow, owner) && row.C.GetValue() == p1.x && row.D.GetValue() == p1.y) {
    cell_states::SetUnlessGuarded(row.C, p0.x);
    cell_states::SetUnlessGuarded(row.D, p0.y);
  }
  const CDoublePoint handle(row.C.GetValue(), row.D.GetValue());
  const CArcCircle circle = CircleThroughPoints(p0, handle, p1);
  if (!IsCircleUsable(circle)) {
    row.Arc().m_Sweep = 0.0;
    Straighten(row, p0, p1);
    return;
  }
  TakeCircle(row, circle);
  PlaceMidpoint(row);
  const double handleDirection = ArcDirection(row.Arc().m_Centre, handle);
  // The direction lies between -pi and pi while the start angle is made non-negative, so the
  // difference may be a full turn off. That does no harm, as the value is only added back to an
  // angle given to OnCircle.
  row.Arc().m_HandleValue1 = IsActiveRow(&row, owner) ? handleDirection - row.Arc().m_StartAngle
                                                 : row.Arc().m_StartAngle + row.Arc().m_Sweep - handleDirection;
  row.Arc().m_HandleValue2 = 1.0;
  FinishArc(row);
}

// Mode 16: centre and radius stay; the end points only turn the angles.
void UpdateThroughPassPoint(CSegmentRow& row, CDoublePoint p0, CDoublePoint p1);

// Takes the directions from the stored centre to both ends. The sign of the earlier pass angle
// decides which way round the arc runs: ends at 0 and pi/2 give a sweep of pi/2 for a positive
// pass angle and -3pi/2 otherwise.
void UpdateKeepingCentre(CSegmentRow& row, CDoublePoint p0, CDoublePoint p1) {
  // A row that never had a circle has no centre to keep.
  if (!(row.Arc().m_Radius > 0) || !std::isfinite(row.Arc().m_Radius) || !std::isfinite(row.Arc().m_Centre.x) ||
      !std::isfinite(row.Arc().m_Centre.y)) {
    // Falling back to the pass point builds a first circle from A, B.
    UpdateThroughPassPoint(row, p0, p1);
    return;
  }
  double start = ArcDirection(row.Arc().m_Centre, p0);
  // Uses the start before it is shifted into 0 to 2pi, so both directions come from the same
  // range.
  double sweep = ArcDirection(row.Arc().m_Centre, p1) - start;
  if (start < 0) start += GeomTwoPi;
  if (row.Arc().m_PassAngle <= 0) {
    if (sweep > 0) {
      sweep -= GeomTwoPi;
    } else if (sweep < -GeomTwoPi) {
      sweep += GeomTwoPi;
    }
  } else if (sweep < 0) {
    sweep += GeomTwoPi;
  }
  row.Arc().m_StartAngle = start;
  row.Arc().m_Sweep = sweep;
  PlaceMidpoint(row);
  FinishArc(row);
}

// Any other mode: the arc passes through A, B, which stay where they are.
void UpdateThroughPassPoint(CSegmentRow& row, CDoublePoint p0, CDoublePoint p1) {
  // Cleared first so that a failed fit leaves no old circle behind. Radius 0, unlike -1, still
  // lets ComputeArcPoints give the end point.
  row.Arc().m_Radius = 0.0;
  row.Arc().m_Sweep = 0.0;
  const CDoublePoint pass(row.A.GetValue(), row.B.GetValue());
  const CArcCircle circle = CircleThroughPoints(p0, pass, p1);
  if (!IsCircleUsable(circle)) {
    row.Arc().m_SecondValue = StraightMarker;
    return;
  }
  TakeCircle(row, circle);
  double passAngle = ArcDirection(row.Arc().m_Centre, pass) - row.Arc().m_StartAngle;
  if (row.Arc().m_Sweep < 0 && passAngle > 0) passAngle -= GeomTwoPi;
  if (row.Arc().m_Sweep > 0 && passAngle < 0) passAngle += GeomTwoPi;
  row.Arc().m_PassAngle = passAngle;
  FinishArc(row);
}

}  // namespace

// Returns the query that was installed, so a caller can put it back afterwards. Null means that no
// row is active.
ActiveRowQuery SetActiveRowQuery(ActiveRowQuery query) {
  const ActiveRowQuery previous = g_activeRowQuery;
  g_activeRowQuery = query;
  return previous;
}

// Gives an angle from -pi to pi, and 0 when q is the centre itself. Straight above or below the
// centre the quotient is 1 or -1, so asin gives pi/2 or -pi/2. Callers that need a non-negative
// start add the full turn themselves.
double ArcDirection(CDoublePoint centre, CDoublePoint q) {
  if (q.x == centre.x) {
    if (q.y == centre.y) return 0.0;
    return std::asin((q.y - centre.y) / std::fabs(q.y - centre.y));
  }
  return std::atan2(q.y - centre.y, q.x - centre.x);
}

// Finds the centre where the perpendicular bisectors of p0-q and q-p1 meet. The early returns hand
// back the circle without clearing its straight flag, which happens only at the end, so callers
// must test it through IsCircleUsable.
CArcCircle CircleThroughPoints(CDoublePoint p0, CDoublePoint q, CDoublePoint p1) {
  CArcCircle circle;
  if (SquaredLength(p0, p1) <= 0.001 || IsOnChordLine(p0, q, p1)) return circle;
  // The cross product of the steps p0 to q and q to p1. It is zero on a line, and its sign tells
  // which way the path turns.
  const double d = (q.x - p0.x) * (p1.y - q.y) - (q.y - p0.y) * (p1.x - q.x);
  // Points the tolerances let through but that still lie on one line.
  if (d == 0.0 || !std::isfinite(d)) return circle;
  const CDoublePoint m1((p0.x + q.x) / 2, (p0.y + q.y) / 2);
  const CDoublePoint m2((q.x + p1.x) / 2, (q.y + p1.y) / 2);
  // For p0 (0,0), q (1,1) and p1 (2,0), d is -2 and the midpoints are (0.5,0.5) and (1.5,0.5), so
  // t is 0.5. The centre becomes (1,0) and the radius 1.
  const double t = ((m2.x - m1.x) * (q.x - p1.x) - (m2.y - m1.y) * (p1.y - q.y)) / d;
  circle.centre = CDoublePoint(m1.x + t * (q.y - p0.y), m1.y + t * (p0.x - q.x));
  circle.radius = std::sqrt(SquaredLength(p0, circle.centre));
  circle.start = ArcDirection(circle.centre, p0);
  circle.sweep = ArcDirection(circle.centre, p1) - circle.start;
  if (circle.start < 0) circle.start += GeomTwoPi;
  // Two end directions fit two arcs; the sign of d selects the one that runs through q. In the
  // example above the start is pi and the raw sweep -pi, which already agrees with the negative d.
  if (d > 0) {
    if (circle.sweep < 0) circle.sweep += GeomTwoPi;
  } else if (circle.sweep > 0) {
    circle.sweep -= GeomTwoPi;
  } else if (circle.sweep < -GeomTwoPi) {
    circle.sweep += GeomTwoPi;
  }
  circle.straight = false;
  return circle;
}

// The start comes from the row's local start point and the end from X, Y. A row without an owner
// gets mode -1 and so takes the default branch.
void UpdateArcCells(CSegmentRow& row) {
  const CDoublePoint p0 = row.GetStartLocal();
  const CDoublePoint p1(row.X.GetValue(), row.Y.GetValue());
  const CMapObject* owner = row.GetOwner();
  switch (owner == nullptr ? -1 : owner->GetGeometryEditMode()) {
    case 5:
      UpdateKeepingSweep(row, p0, p1);
      break;
    case 8:
      UpdateThroughHandle(row, p0, p1);
      break;
    case 16:
      UpdateKeepingCentre(row, p0, p1);
      break;
    default:
      UpdateThroughPassPoint(row, p0, p1);
      break;
  }
}

void ComputeArcPoints(CSegmentRow& row, CGeometryRowPoints& points) {
  // Written as a negation so that a NaN radius also clears the points.
  if (!(row.Arc().m_Radius >= 0)) {
    points.RemoveAll();
    return;
  }
  const CMapObject* owner = row.GetOwner();
  const CDoublePoint end = LocalToWorld(owner, CDoublePoint(row.X.GetValue(), row.Y.GetValue()));
  const bool circle = row.Arc().m_Sweep != 0.0 && row.Arc().m_Radius > 0 && row.Arc().m_SecondValue != StraightMarker &&
                      std::isfinite(row.Arc().m_Sweep) && std::isfinite(row.Arc().m_Radius) && std::isfinite(row.Arc().m_StartAngle) &&
                      std::isfinite(row.Arc().m_Centre.x) && std::isfinite(row.Arc().m_Centre.y);
  if (!circle) {
    // A straight row needs only its end, since the path is already at the start point.
    points.SetSize(1);
    points[0] = end;
    return;
  }
  // A quarter turn gives 30 points and a half turn 60; short arcs still get 10. The upper limit is
  // applied before the cast, so a huge sweep cannot overflow the int.
  const int n = std::clamp(static_cast<int>(std::min(std::floor(std::fabs(row.Arc().m_Sweep) * 60 / GeomPi),
                                                     static_cast<double>(MaxFlatPoints))),
                           10, MaxFlatPoints);
  points.SetSize(n);
  const double step = row.Arc().m_Sweep / n;
  // The start point is left out because it belongs to the row before; slot 0 holds the first point
  // after it.
  for (int i = 1; i < n; ++i) points[i - 1] = LocalToWorld(owner, OnCircle(row, row.Arc().m_StartAngle + i * step));
  // The last point is taken from X, Y instead of the circle, so the next row joins without a gap
  // even if rounding or a kept centre puts the end off the circle.
  points[n - 1] = end;
}

// Continues from the device's current position unless a begin cut moves it. An index of -1 means
// no cut at that end; otherwise drawing resumes with the point after beginIndex, or stops before
// endIndex and finishes on the cut point.
void DrawArcPath(CSegmentRow& row, const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut,
                 int endIndex) {
  const CGeometryRowPoints& points = row.GetPoints();
  const int count = points.GetSize();
  if (count == 0) return;
  CPageContext* context = row.GetOwner() == nullptr ? nullptr : row.GetOwner()->GetPageContext();
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (device == nullptr) return;
  auto lineTo = [&](CDoublePoint page) {
    const POINT p = context->PageToDevicePoint(page);
    device->LineTo(p.x, p.y);
  };
  int first = 0;
  if (beginIndex != -1 && beginCut != nullptr) {
    const POINT p = context->PageToDevicePoint(*beginCut);
    device->MoveTo(p.x, p.y);
    first = std::clamp(beginIndex + 1, 0, count);
  }
  const int k = endIndex == -1 ? count : std::clamp(endIndex, 0, count);
  if (k > 1) {
    double deviceRadius = row.Arc().m_Radius;
    deviceRadius = context->PageToDeviceLength(&deviceRadius, 0.0);
    // Small arcs on the device skip points; a circle of r device units
    // gets about 4r segments.
    const double ratio = k / (4.0 * deviceRadius);
    // With 60 points and a device radius of 5, the ratio is 60 / 20 = 3, so every third point is
    // drawn. A zero radius gives an infinite ratio and falls back to step 1.
    const int step = std::isfinite(ratio) && ratio >= 1.0 ? static_cast<int>(std::min(ratio, double(k))) : 1;
    for (int i = first; i < k - 1; i += step) lineTo(points[i]);
  }
  // Drawn outside the loop so that a larger step never skips the last point.
  if (k > 0) lineTo(points[k - 1]);
  if (endIndex != -1 && endCut != nullptr) lineTo(*endCut);
}

// Does one of two jobs. With an array it appends the points in device units and returns 0;
// otherwise it tests the path against the page point or the pick rectangle and returns 1 on a hit.
int CollectArcDevicePoints(CSegmentRow& row, CDevicePointArray* array, const CDoublePoint* page) {
  const CGeometryRowPoints& points = row.GetPoints();
  const CMapObject* owner = row.GetOwner();
  if (array != nullptr) {
    for (int i = 0; i < points.GetSize(); ++i) array->Add(PageToClampedDevice(owner, points[i]));
    return 0;
  }
  if (page == nullptr) return 0;
  CDoublePoint previous = PreviousPathPoint(row);
  const CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  // The selection box of a rectangle pick, as a line row takes it.
  const CDoubleRect area = context != nullptr ? context->m_HitRect : CDoubleRect();
  // A rectangle without width or height means a pick at a single point.
  if (area.left == area.right || area.top == area.bottom) {
    for (int i = 0; i < points.GetSize(); ++i) {
      if (GeometryOwnerServices().HitTestSegment(owner, *page, previous, points[i]) != 0) return 1;
      previous = points[i];
    }
    return 0;
  }
  CDoubleRect box = area;
  // A rectangle dragged backwards has its sides swapped, and the tests below need them in order.
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  auto inside = [&](CDoublePoint p) {
    return p.x - box.right <= 1e-8 && p.x - box.left >= -1e-8 && p.y - box.top >= -1e-8 && p.y - box.bottom <= 1e-8;
  };
  for (int i = 0; i < points.GetSize(); ++i) {
    // The crossing test finds a segment that passes through the box with both ends outside it.
    if (inside(previous) || inside(points[i]) || SegmentIntersectsBox(previous, points[i], box)) return 1;
    previous = points[i];
  }
  return 0;
}

int HitTestArcHandle(CSegmentRow& row, CDoublePoint p, CHitResult* hit) { return row.HitTestLineHandle(p, hit); }

// Widens min and max in place, so the caller must have set them to a starting value. With
// fromCells 0 it takes the page points from GetPoints; otherwise it samples the arc from the row's
// values and maps each sample through the transform.
void ExtendArcBounds(CSegmentRow& row, const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                     int fromCells) {
  if (!(row.Arc().m_Radius >= 0)) return;
  auto extend = [&](CDoublePoint p) {
    min->x = std::min(min->x, p.x);
    max->x = std::max(max->x, p.x);
    min->y = std::min(min->y, p.y);
    max->y = std::max(max->y, p.y);
  };
  if (fromCells == 0) {
    const CGeometryRowPoints& points = row.GetPoints();
    for (int i = 0; i < points.GetSize(); ++i) extend(points[i]);
    return;
  }
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  const CMapObject* owner = row.GetOwner();
  const bool circle = row.Arc().m_Sweep != 0.0 && row.Arc().m_SecondValue != StraightMarker && std::isfinite(row.Arc().m_Sweep) &&
                      std::isfinite(row.Arc().m_Radius) && std::isfinite(row.Arc().m_StartAngle) &&
                      std::isfinite(row.Arc().m_Centre.x) && std::isfinite(row.Arc().m_Centre.y);
  if (!circle) {
    extend(services.LocalToOuter(owner, transform, row.GetStartLocal()));
    extend(services.LocalToOuter(owner, transform, CDoublePoint(row.X.GetValue(), row.Y.GetValue())));
    return;
  }
  const int k = static_cast<int>(std::min(std::fabs(row.Arc().m_Sweep) * 180 / GeomPi, double(MaxBoundsSamples)));
  // A sweep below one degree gives no samples, and the step would divide by zero; only the end
  // point is added then.
  if (k > 0) {
    const double step = row.Arc().m_Sweep / k;
    for (int i = 0; i < k; ++i) {
      // Between samples one degree apart the arc can bulge past them by about 0.00004 of the
      // radius.
      extend(services.LocalToOuter(owner, transform, OnCircle(row, row.Arc().m_StartAngle + i * step)));
    }
  }
  extend(services.LocalToOuter(owner, transform, OnCircle(row, row.Arc().m_StartAngle + row.Arc().m_Sweep)));
}

// Projects the page point onto each flattened segment, beginning at the end of the previous row,
// and keeps the closest result. Comparing squared distances is enough for that. Equal distances
// keep the earlier segment, and a row without points gives the page point back unchanged.
CDoublePoint GetNearestArcPoint(CSegmentRow& row, CDoublePoint page) {
  CDoublePoint best = page;
  bool found = false;
  double bestDistance = 0.0;
  CDoublePoint previous = PreviousPathPoint(row);
  const CGeometryRowPoints& points = row.GetPoints();
  for (int i = 0; i < points.GetSize(); ++i) {
    const CDoublePoint p = points[i];
    CDoublePoint q;
    row.NearestPointOnSegment(&q, p.x, p.y, previous.x, previous.y, page.x, page.y);
    const double distance = SquaredLength(page, q);
    if (!found || distance < bestDistance) {
      best = q;
      bestDistance = distance;
      found = true;
    }
    previous = p;
  }
  return best;
}
