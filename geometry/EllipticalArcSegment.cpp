// Elliptical-arc segments: the ellipse fit of a segment row through its
// start, control and end points, its flattening, drawing, hit tests and bounds.
#include "geometry/EllipticalArcSegment.h"

#include <algorithm>
#include <cmath>

#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/PageEditStamp.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CGdiObject.h"

namespace {

// A sweep below this is a straight segment.
constexpr double SweepSnap = 1e-6;
// Start and end closer than this make no arc.
constexpr double CoincidentEnds = 1e-5;

// A formula that UpdateKeepingShape marked as its own does not count, so later updates may still
// replace the value it wrote.
bool HasOwnFormula(const CDoubleCell& cell) { return cell.HasKind(CellFormula) && !cell.HasKind(CellAutoEllipseMark); }

// A cell under a user formula keeps its value and a non-finite result is dropped, so a caller that
// depends on the cell must read it again instead of assuming the write took effect.
void SetUnlessUser(CDoubleCell& cell, double value) {
  if (!cell.HasState(CellUserFormula) && std::isfinite(value)) cell.SetDouble(value);
}

// Gives 0 without an owner; callers take 0 as "no scale" and skip the division.
double OwnerWidth(const CSegmentRow& row) {
  CMapObject* owner = row.GetOwner();
  return owner == nullptr ? 0.0 : owner->GetTransformCells()->Width.GetValue();
}

double OwnerHeight(const CSegmentRow& row) {
  CMapObject* owner = row.GetOwner();
  return owner == nullptr ? 0.0 : owner->GetTransformCells()->Height.GetValue();
}

// Keeps a scaled cell's factor on its size; a size of 0 keeps the old one.
void KeepProportional(CDoubleCell& cell, double size) {
  if (!cell.HasKind(CellScaledReference) || size == 0.0) return;
  // A value of 3 in an owner 12 wide gives the factor 0.25.
  const double factor = cell.GetValue() / size;
  if (std::isfinite(factor)) cell.SetScaleFactor(factor);
}

// Turns a local point by minus the ellipse angle, whose cosine and sine are c and s. At a quarter
// turn (c = 0, s = 1) the point (0, 5) becomes (5, 0), so the ellipse's own axis lies along x.
CDoublePoint ToFrame(CDoublePoint p, double c, double s) {
  CDoublePoint out;
  ToEllipseFrame(&out, CDoublePoint(0, 0), p, c, s);
  return out;
}

CDoublePoint FromFrame(CDoublePoint p, double c, double s) {
  CDoublePoint out;
  FromEllipseFrame(&out, CDoublePoint(0, 0), p, c, s);
  return out;
}

// t is the ellipse parameter, not the direction seen from the centre: with a = 2 and b = 1, t = 45
// degrees gives (1.41, 0.71), which lies at about 27 degrees. EllipseParameterOf is the inverse.
CDoublePoint FramePoint(CDoublePoint centre, double a, double b, double t) {
  return CDoublePoint(centre.x + a * std::cos(t), centre.y + b * std::sin(t));
}

CDoublePoint EndPoint(const CSegmentRow& row) { return CDoublePoint(row.X.GetValue(), row.Y.GetValue()); }
CDoublePoint ControlPoint(const CSegmentRow& row) { return CDoublePoint(row.A.GetValue(), row.B.GetValue()); }

// Compares x and y separately, so the tolerance describes a square and its edge counts as
// coincident.
bool EndsCoincide(CDoublePoint s, CDoublePoint e, double tolerance) {
  return std::fabs(s.x - e.x) <= tolerance && std::fabs(s.y - e.y) <= tolerance;
}

// Coincident points have no direction and give 0; otherwise the result lies in (-pi, pi].
double Direction(CDoublePoint from, CDoublePoint to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  if (dx == 0.0) return dy > 0 ? std::asin(1.0) : (dy < 0 ? std::asin(-1.0) : 0.0);
  return std::atan2(dy, dx);
}

// Whole half turns into [0, pi); a non-finite or huge angle is folded first
// so the loops stay short.
double IntoHalfTurn(double angle) {
  // An ellipse covers the same points after half a turn, so dropping multiples of pi keeps its
  // shape: -pi/4 becomes 3pi/4.
  if (!std::isfinite(angle)) return 0.0;
  if (std::fabs(angle) > 1e6) angle = std::fmod(angle, GeomPi);
  while (angle < 0) angle += GeomPi;
  while (angle >= GeomPi) angle -= GeomPi;
  return angle;
}

double ZeroTiny(double value) { return std::fabs(value) <= 1e-7 ? 0.0 : value; }

// Saves the centre as fractions of the owner's size, which ComputeEllipseParameters multiplies by
// the size at that time. A zero width or height leaves the old fraction in place. m_Centre must be
// final before this runs.
void WriteRelativeCentre(CSegmentRow& row, bool zeroTiny) {
  const double w = OwnerWidth(row);
  const double h = OwnerHeight(row);
  if (w != 0.0) row.Arc().m_CentreFractionX = zeroTiny ? ZeroTiny(row.Arc().m_Centre.x / w) : row.Arc().m_Centre.x / w;
  if (h != 0.0) row.Arc().m_CentreFractionY = zeroTiny ? ZeroTiny(row.Arc().m_Centre.y / h) : row.Arc().m_Centre.y / h;
}

// Saves a fourth point of the arc, halfway in parameter between the start and the control point,
// as fractions of the owner's size. ComputeEllipseParameters needs it where start, control and end
// alone do not settle the shape. UpdateQuarterBox uses the same two fields as flags, so their
// meaning depends on which update ran last.
void WriteQuarterPoint(CSegmentRow& row, CDoublePoint local) {
  const double w = OwnerWidth(row);
  const double h = OwnerHeight(row);
  if (w != 0.0) row.Arc().m_HandleValue1 = local.x / w;
  if (h != 0.0) row.Arc().m_HandleValue2 = local.y / h;
}

// Call this after A, B and m_Centre have their new values: the factors and fractions are derived
// from whatever they hold now.
void Finish(CSegmentRow& row, bool zeroTiny) {
  KeepProportional(row.A, OwnerWidth(row));
  KeepProportional(row.B, OwnerHeight(row));
  WriteRelativeCentre(row, zeroTiny);
}

// The two cells are guarded separately, so a user formula on one holds that coordinate while the
// other still follows the arc.
void SetControl(CSegmentRow& row, CDoublePoint local) {
  SetUnlessUser(row.A, local.x);
  SetUnlessUser(row.B, local.y);
}

// Keeps the arc the cells now describe for the drawing and the handles.
void KeepArc(CSegmentRow& row, CDoublePoint centre, double a, double b, double start, double sweep, double pass) {
  // The radius is the semi-axis along the frame's x and the second value the one along y. Angles
  // are ellipse parameters in radians, and pass is counted from start, not from zero.
  CSegmentRow::CArcValues& arc = row.Arc();
  arc.m_Centre = centre;
  arc.m_Radius = a;
  arc.m_SecondValue = b;
  arc.m_StartAngle = start;
  arc.m_Sweep = sweep;
  arc.m_PassAngle = pass;
}

// Other functions test the sweep against exactly 0 to recognise a straight segment, so rounding
// residue has to be cleared here.
void SnapSweep(CSegmentRow& row) {
  if (std::fabs(row.Arc().m_Sweep) < SweepSnap) row.Arc().m_Sweep = 0.0;
}

// The straight fallback for a control point on the chord's line.
void MakeStraight(CSegmentRow& row) {
  row.Arc().m_Sweep = 0.0;
  row.Arc().m_Radius = 0.0;
  // A second value of 1 beside a zero radius keeps the segment visible: DrawEllipsePath skips a
  // row when both are 0, while ComputeEllipsePoints already reduces a zero radius to the end
  // point.
  row.Arc().m_SecondValue = 1.0;
}

// Refits the arc after an end has moved, keeping its sweep, its aspect k and the angle between
// axis and chord; the size and centre follow from the new chord. k must be above 0, which
// UpdateEllipseCells ensures by testing C first.
void UpdateKeepingShape(CSegmentRow& row, double k) {
  const CDoublePoint s = row.GetStartLocal();
  const CDoublePoint e = EndPoint(row);
  if (EndsCoincide(s, e, CoincidentEnds)) return;
  // A straight segment has no shape to keep, so its control point just follows the middle of the
  // chord.
  if (row.Arc().m_Sweep == 0.0) {
    SetControl(row, CDoublePoint((s.x + e.x) / 2, (s.y + e.y) / 2));
    Finish(row, false);
    return;
  }
  if (!HasOwnFormula(row.D)) {
    const double oldAngle = row.D.GetValue();
    const double oc = std::cos(oldAngle);
    const double os = std::sin(oldAngle);
    const CDoublePoint oldCentre = ToFrame(row.Arc().m_Centre, oc, os);
    const double a = row.Arc().m_Radius;
    const double b = row.Arc().m_SecondValue;
    // The cells already describe the new ends, so the old chord is rebuilt from the stored arc.
    // This has to happen before the arc values are overwritten below.
    const CDoublePoint oldStart = FromFrame(FramePoint(oldCentre, a, b, row.Arc().m_StartAngle), oc, os);
    const CDoublePoint oldEnd = FromFrame(FramePoint(oldCentre, a, b, row.Arc().m_StartAngle + row.Arc().m_Sweep), oc, os);
    // The axis turns as far as the chord did: with an axis at 0, a chord going from direction 0 to
    // pi/2 gives pi/2.
    const double turned = oldAngle - Direction(oldStart, oldEnd) + Direction(s, e);
    SetUnlessUser(row.D, IntoHalfTurn(turned));
    row.D.SetKind(CellFormula);
    // Without this second mark HasOwnFormula would take the value for a foreign formula, and the
    // angle would stop following the chord at the next update.
    row.D.SetKind(CellAutoEllipseMark);
  }
  // D is read back because a user formula may have refused the new angle; the fit has to match the
  // angle in force.
  const double angle = row.D.GetValue();
  const double c = std::cos(angle);
  const double sn = std::sin(angle);
  const CDoublePoint s1 = ToFrame(s, c, sn);
  const CDoublePoint e1 = ToFrame(e, c, sn);
  const double dx = e1.x - s1.x;
  const double dy = e1.y - s1.y;
  const double sw = row.Arc().m_Sweep;
  // The chord gives dx = -2a sin(mid) sin(sw/2) and dy = 2b cos(mid) sin(sw/2), so with a = k b
  // the ratio of -dx to k dy is the tangent of the middle parameter. A negative sweep flips both
  // signs, hence the second form. For dx = -2, dy = 0, k = 1 and sw = pi, mid is pi/2 and the arc
  // runs from 0 to pi.
  const double mid = sw >= 0 ? std::atan2(-dx, k * dy) : std::atan2(dx, -k * dy);
  const double t0 = mid - sw / 2;
  const double t1 = t0 + sw;
  double a;
  double b;
  // The size comes from the x difference unless that is zero or its divisor is; then the y
  // difference is used. In the example above the cosines differ by 2, so b = 1 and a = 1.
  if (std::cos(t0) - std::cos(t1) == 0.0 || dx == 0.0) {
    a = std::fabs(k * dy / (std::sin(t0) - std::sin(t1)));
    b = a / k;
  } else {
    b = std::fabs(dx / k / (std::cos(t0) - std::cos(t1)));
    a = k * b;
  }
  if (!std::isfinite(a) || !std::isfinite(b)) {
    // A full turn has no chord to fit: the segment goes straight.
    MakeStraight(row);
    return;
  }
  const CDoublePoint centre1(s1.x - a * std::cos(t0), s1.y - b * std::sin(t0));
  // The old pass angle is reused, so the control point keeps its relative place along the arc
  // instead of jumping to the middle.
  SetControl(row, FromFrame(FramePoint(centre1, a, b, t0 + row.Arc().m_PassAngle), c, sn));
  WriteQuarterPoint(row, FromFrame(FramePoint(centre1, a, b, t0 + row.Arc().m_PassAngle / 2), c, sn));
  row.Arc().m_Centre = FromFrame(centre1, c, sn);
  row.Arc().m_Radius = a;
  row.Arc().m_SecondValue = b;
  double start = t0;
  // The stored start is brought into one turn; the points above could use t0 as it was, since sine
  // and cosine repeat.
  if (start < 0) start += GeomTwoPi;
  if (start > GeomTwoPi) start -= GeomTwoPi;
  row.Arc().m_StartAngle = start;
  Finish(row, false);
  SnapSweep(row);
}

// Fits a quarter ellipse into the box spanned by start and end, with one of the two remaining box
// corners as centre. Everything is worked out in a frame whose x axis follows the longer side, so
// the aspect is at least 1.
void UpdateQuarterBox(CSegmentRow& row, int editMode) {
  const CDoublePoint s = row.GetStartLocal();
  const CDoublePoint e = EndPoint(row);
  double a = std::fabs(e.x - s.x);
  double b = std::fabs(e.y - s.y);
  // The corner is chosen once, when the box first gets a size, and kept for later updates. From
  // zeroed flags a 10 by 4 box sets the second flag and takes (s.x, e.y) as centre, while a 4 by
  // 10 box leaves it at 0 and takes (e.x, s.y), so the arc leaves the start along the longer side.
  if ((a != 0.0 || b != 0.0) && row.Arc().m_HandleValue1 == 0.0) {
    row.Arc().m_HandleValue1 = 1.0;
    if (b <= a) row.Arc().m_HandleValue2 = row.Arc().m_HandleValue2 == 0.0 ? 1.0 : 0.0;
  }
  if (a <= 1e-6 || b <= 1e-6) {
    SetControl(row, CDoublePoint((s.x + e.x) / 2, (s.y + e.y) / 2));
    // The negative aspect sends the next box-mode update back to this function, which can then
    // grow an arc once the box has two sides.
    SetUnlessUser(row.C, -1.0);
    SetUnlessUser(row.D, 0.0);
    row.Arc().m_Sweep = 0.0;
    if (editMode == EllipseEditKeepBox) row.SetRowType(RowLineTo);
    return;
  }
  const bool cornerOne = row.Arc().m_HandleValue2 != 0.0;
  CDoublePoint centre = cornerOne ? CDoublePoint(s.x, e.y) : CDoublePoint(e.x, s.y);
  double angle = 0.0;
  if (a < b) {
    angle = GeomHalfPi;
    const double oldA = a;
    // Both semi-axes turn negative together, so k stays positive; a 4 by 10 box gives -10, -4 and
    // 2.5. The signs mirror the provisional point through the centre to suit the turned frame and
    // are removed once the direction is known.
    a = -b;
    b = -oldA;
  }
  SetUnlessUser(row.D, angle);
  const double fc = std::cos(angle);
  const double fs = std::sin(angle);
  const CDoublePoint s1 = ToFrame(s, fc, fs);
  const CDoublePoint e1 = ToFrame(e, fc, fs);
  const CDoublePoint centre1 = ToFrame(centre, fc, fs);
  double provisionalStart = GeomPi;
  if ((!cornerOne && e1.x < s1.x) || (cornerOne && s1.x < e1.x)) provisionalStart -= GeomPi;
  double provisionalSweep = GeomHalfPi;
  if ((e1.y - s1.y) * (e1.x - s1.x) > 0) provisionalSweep = -provisionalSweep;
  // This point on the wanted quarter serves to find the direction of travel; the control point is
  // computed later from the final sweep.
  const CDoublePoint mid = FramePoint(centre1, a, b, provisionalStart + provisionalSweep / 2);
  const double k = a / b;
  // With start (0, 0), end (10, 4) and centre (0, 4), k is 2.5 and t0 goes from -pi/2 to 3pi/2.
  // The raw sweep is -3pi/2; cross is about 16.6, so one turn is added and the sweep becomes pi/2.
  double t0 = EllipseParameterOf(s1, centre1, k);
  if (t0 < 0) t0 += GeomTwoPi;
  double sw = EllipseParameterOf(e1, centre1, k) - t0;
  // Cross product of start-to-mid and mid-to-end: above zero the path turns towards growing
  // parameters and the sweep must be positive, otherwise it must be negative.
  const double cross = (mid.y - s1.y) * (mid.x - e1.x) - (s1.x - mid.x) * (e1.y - mid.y);
  if (cross <= 0) {
    if (sw > 0) {
      sw -= GeomTwoPi;
    } else if (sw < -GeomTwoPi) {
      sw += GeomTwoPi;
    }
  } else {
    for (int i = 0; i < 2 && sw < 0; ++i) sw += GeomTwoPi;
  }
  a = std::fabs(a);
  b = std::fabs(b);
  const double off = sw / 2;
  // The sign carries state: UpdateEllipseCells returns here while C is not positive, whereas the
  // positive value written in keep-box mode hands later box updates to UpdateKeepingShape.
  SetUnlessUser(row.C, editMode == EllipseEditKeepBox ? std::fabs(k) : -k);
  // Points go back through the angle the cell really holds.
  const double angleHeld = row.D.GetValue();
  const double bc = std::cos(angleHeld);
  const double bs = std::sin(angleHeld);
  SetControl(row, FromFrame(FramePoint(centre1, a, b, t0 + off), bc, bs));
  KeepArc(row, FromFrame(centre1, bc, bs), a, b, t0, sw, off);
  Finish(row, false);
  SnapSweep(row);
}

// Slides the ends along an ellipse whose centre and semi-axes stay as stored. Start and end
// contribute just their parameter about the centre, so a point beside the ellipse is taken at its
// matching place on it.
void UpdateOnEllipse(CSegmentRow& row, double k) {
  SetUnlessUser(row.C, k);
  const double angle = row.D.GetValue();
  const double c = std::cos(angle);
  const double sn = std::sin(angle);
  const CDoublePoint s1 = ToFrame(row.GetStartLocal(), c, sn);
  const CDoublePoint e1 = ToFrame(EndPoint(row), c, sn);
  const CDoublePoint centre1 = ToFrame(row.Arc().m_Centre, c, sn);
  double t0 = EllipseParameterOf(s1, centre1, k);
  if (t0 < 0) t0 += GeomTwoPi;
  double sw = EllipseParameterOf(e1, centre1, k) - t0;
  // The direction comes from the sign of the previous pass angle, not from the control point.
  // Since the new pass angle is half the new sweep, the sign carries over from one update to the
  // next.
  if (row.Arc().m_PassAngle <= 0) {
    if (sw > 0) {
      sw -= GeomTwoPi;
    } else if (sw < -GeomTwoPi) {
      sw += GeomTwoPi;
    }
  } else if (sw < 0) {
    sw += GeomTwoPi;
  }
  const double off = sw / 2;
  const double a = row.Arc().m_Radius;
  const double b = row.Arc().m_SecondValue;
  SetControl(row, FromFrame(FramePoint(centre1, a, b, t0 + off), c, sn));
  WriteQuarterPoint(row, FromFrame(FramePoint(centre1, a, b, t0 + off / 2), c, sn));
  row.Arc().m_Centre = FromFrame(centre1, c, sn);
  row.Arc().m_StartAngle = t0;
  row.Arc().m_Sweep = sw;
  row.Arc().m_PassAngle = off;
  Finish(row, true);
  SnapSweep(row);
}

// The centre in the ellipse frame of (x - cx)² + k²(y - cy)² = r² through
// three points; false when the points allow no such ellipse.
bool FitCentre(CDoublePoint s, CDoublePoint p, CDoublePoint e, double k, CDoublePoint* centre) {
  // Equal distances from the centre, with y scaled by k, give linear equations in cx and cy. The
  // first two branches handle a control point level in x with an end, where the general form would
  // divide by almost zero; symmetry then puts cy halfway between the two.
  const double k2 = k * k;
  double cx;
  double cy;
  if (std::fabs(p.x - s.x) <= 1e-5) {
    cy = (p.y + s.y) / 2;
    cx = (k2 * ((e.y - cy) * (e.y - cy) - (p.y - cy) * (p.y - cy)) + e.x * e.x - p.x * p.x) / (2 * (e.x - p.x));
  } else if (std::fabs(p.x - e.x) <= 1e-5) {
    cy = (p.y + e.y) / 2;
    cx = (k2 * ((s.y - cy) * (s.y - cy) - (p.y - cy) * (p.y - cy)) + s.x * s.x - p.x * p.x) / (2 * (s.x - p.x));
  } else {
    // Start and control reduce to cx = w * cy + u, which is put into the equation for control and
    // end. For (1, 0), (0, 1), (-1, 0) and k = 1, u is 0 and w is 1, so the centre is (0, 0).
    const double u = (k2 * (p.y * p.y - s.y * s.y) + p.x * p.x - s.x * s.x) / (2 * (p.x - s.x));
    const double w = 2 * k2 * (s.y - p.y) / (2 * (p.x - s.x));
    cy = (k2 * e.y * e.y + e.x * e.x - p.x * p.x - k2 * p.y * p.y - 2 * (e.x - p.x) * u) /
         (2 * k2 * (e.y - p.y) + 2 * (e.x - p.x) * w);
    cx = w * cy + u;
  }
  // Points on one line make a divisor zero, which shows up here as an infinity or NaN.
  if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
  *centre = CDoublePoint(cx, cy);
  return true;
}

// Derives the whole arc from the cells: the ellipse of aspect k and angle D through start, control
// and end. Outside the degenerate case A and B are inputs and stay untouched.
void UpdateFromCells(CSegmentRow& row, double k) {
  SetUnlessUser(row.C, k);
  const CDoublePoint s = row.GetStartLocal();
  const CDoublePoint e = EndPoint(row);
  const CDoublePoint p = ControlPoint(row);
  // No ellipse exists for a zero aspect or a chord without length. Both semi-axes become 0, which
  // makes DrawEllipsePath skip the row, unlike the straight fallback below.
  if (k == 0.0 || EndsCoincide(s, e, GeomTolerance)) {
    row.Arc().m_Sweep = 0.0;
    row.Arc().m_Radius = 0.0;
    row.Arc().m_SecondValue = 0.0;
    SetControl(row, CDoublePoint((s.x + e.x) / 2, (s.y + e.y) / 2));
    row.Arc().m_Centre = e;
    return;
  }
  const bool sameX = std::fabs(p.x - s.x) <= 0.001 && std::fabs(e.x - s.x) <= 0.001;
  const bool sameY = std::fabs(p.y - s.y) <= 0.001 && std::fabs(e.y - s.y) <= 0.001;
  if (sameX || sameY) {
    MakeStraight(row);
    return;
  }
  // Compares how far the control point lies along the chord in x and in y: for a chord (0, 0) to
  // (10, 4), the point (5, 2) gives 0.5 both times and is straight. Chords parallel to an axis are
  // excluded because they would divide by zero.
  if (s.x != e.x && s.y != e.y && std::fabs((p.x - s.x) / (e.x - s.x) - (p.y - s.y) / (e.y - s.y)) < 1e-6) {
    MakeStraight(row);
    return;
  }
  const double angle = row.D.GetValue();
  const double c = std::cos(angle);
  const double sn = std::sin(angle);
  const CDoublePoint s1 = ToFrame(s, c, sn);
  const CDoublePoint p1 = ToFrame(p, c, sn);
  const CDoublePoint e1 = ToFrame(e, c, sn);
  CDoublePoint centre1;
  const bool fitted = FitCentre(s1, p1, e1, k, &centre1);
  // Distance from the centre to the start with x shrunk by k: an offset of (4, 0) with k = 2 gives
  // b = 2 and so a = 4.
  const double b = fitted ? std::sqrt((s1.y - centre1.y) * (s1.y - centre1.y) +
                                      (s1.x - centre1.x) * (s1.x - centre1.x) / (k * k))
                          : 0.0;
  const double a = k * b;
  if (!fitted || !std::isfinite(a) || !std::isfinite(b) || b == 0.0) {
    // Points that line up in the ellipse's own frame fit no ellipse.
    MakeStraight(row);
    return;
  }
  double t0 = EllipseParameterOf(s1, centre1, k);
  if (t0 < 0) t0 += GeomTwoPi;
  double sw = EllipseParameterOf(e1, centre1, k) - t0;
  // off has to receive the same full turns as sw, or the control point would end up on another
  // lap. On the unit circle from (1, 0) to (-1, 0) through (0, -1), the raw sweep is pi and off is
  // -pi/2; cross is -2, so they become -pi and -5pi/2.
  double off = EllipseParameterOf(p1, centre1, k) - t0;
  const double cross = (p1.y - s1.y) * (p1.x - e1.x) - (s1.x - p1.x) * (e1.y - p1.y);
  if (cross <= 0) {
    if (sw > 0) {
      sw -= GeomTwoPi;
      off -= GeomTwoPi;
    } else if (sw < -GeomTwoPi) {
      sw += GeomTwoPi;
      off += GeomTwoPi;
    }
  } else {
    for (int i = 0; i < 2 && sw < 0; ++i) {
      sw += GeomTwoPi;
      off += GeomTwoPi;
    }
  }
  // Brings the pass angle back within one turn; the -5pi/2 of the example returns to -pi/2,
  // halfway along the sweep of -pi.
  if (off >= GeomTwoPi) {
    off -= GeomTwoPi;
  } else if (off <= -GeomTwoPi) {
    off += GeomTwoPi;
  }
  row.Arc().m_Radius = a;
  row.Arc().m_SecondValue = b;
  row.Arc().m_StartAngle = t0;
  row.Arc().m_Sweep = sw;
  row.Arc().m_PassAngle = off;
  WriteQuarterPoint(row, FromFrame(FramePoint(centre1, a, b, t0 + off / 2), c, sn));
  row.Arc().m_Centre = FromFrame(centre1, c, sn);
  WriteRelativeCentre(row, true);
  SnapSweep(row);
}

// The arc point at t in local coordinates, with the axis-parallel angles
// evaluated without rounding through the frame.
CDoublePoint LocalArcPoint(const CSegmentRow& row, double t) {
  const double angle = row.D.GetValue();
  const double a = row.ArcValues().m_Radius;
  const double b = row.ArcValues().m_SecondValue;
  const CDoublePoint centre = row.ArcValues().m_Centre;
  if (std::fabs(angle) <= 1e-5) return FramePoint(centre, a, b, t);
  if (std::fabs(angle - GeomHalfPi) <= 1e-5) {
    // The rotation written out for cosine 0 and sine 1, so the frame's x axis points along local
    // y.
    return CDoublePoint(centre.x - b * std::sin(t), centre.y + a * std::cos(t));
  }
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return FromFrame(FramePoint(ToFrame(centre, c, s), a, b, t), c, s);
}

// The last page point of the row before, where this row's first segment starts.
CDoublePoint PreviousPagePoint(const CSegmentRow& row) {
  CGeometrySection* section = row.GetSection();
  if (section != nullptr && row.GetRowIndex() > 0) {
    CGeometryRow* previous = section->GetRow(row.GetRowIndex() - 1);
    if (previous != nullptr) return previous->GetLastPoint();
  }
  // Without a row before it, the segment falls back on its own start, converted from local
  // coordinates.
  return LocalToWorld(row.GetOwner(), row.GetStartLocal());
}

// Null without an owner, so callers must test the result before use.
CPageContext* ContextOf(const CSegmentRow& row) {
  CMapObject* owner = row.GetOwner();
  return owner == nullptr ? nullptr : owner->GetPageContext();
}

}  // namespace

// Moves the origin to zero first and rotates after; FromEllipseFrame undoes this in the opposite
// order. The points are passed by value, so out may point at one of the caller's inputs.
CDoublePoint* ToEllipseFrame(CDoublePoint* out, CDoublePoint origin, CDoublePoint p, double c, double s) {
  const double dx = p.x - origin.x;
  const double dy = p.y - origin.y;
  *out = CDoublePoint(dx * c + dy * s, dy * c - dx * s);
  return out;
}

CDoublePoint* FromEllipseFrame(CDoublePoint* out, CDoublePoint origin, CDoublePoint p, double c, double s) {
  *out = CDoublePoint(origin.x + p.x * c - p.y * s, origin.y + p.x * s + p.y * c);
  return out;
}

// Scaling y by k, the ratio a / b, turns the ellipse into a circle, on which the plain angle
// equals the parameter. With k = 2 the point (1.41, 0.71) about (0, 0) gives 45 degrees. The
// result lies in (-pi, pi], so callers add full turns themselves, and a point on the centre gives
// 0.
double EllipseParameterOf(CDoublePoint p, CDoublePoint q, double k) {
  if (p.x == q.x) {
    const double dy = p.y - q.y;
    return std::asin(dy > 0 ? 1.0 : (dy < 0 ? -1.0 : 0.0));
  }
  return std::atan2((p.y - q.y) * k, p.x - q.x);
}

// Recovers aspect and angle from points of the arc measured from its centre, as needed after the
// owner was stretched unevenly. The result holds the aspect in x, at least 1, and the angle in y,
// from 0 up to pi; (0, 0) reports that no fit was found.
CDoublePoint ComputeEllipseParameters(const CSegmentRow& row, CDoublePoint relativeCentre) {
  double aspect = row.C.GetValue();
  double angle = row.D.GetValue();
  if (row.GetRowType() == RowArcTo) {
    aspect = 1.0;
    angle = 0.0;
  }
  if (row.ArcValues().m_Sweep == 0.0) return CDoublePoint(0, 0);
  const double w = OwnerWidth(row);
  const double h = OwnerHeight(row);
  // The saved fractions are multiplied by the present size, so the centre and the fourth point
  // move with a stretch just as scaled cells do.
  const CDoublePoint q(relativeCentre.x * w, relativeCentre.y * h);
  auto relative = [&](CDoublePoint p) { return CDoublePoint(p.x - q.x, p.y - q.y); };
  const CDoublePoint p1 = relative(row.GetStartLocal());
  const CDoublePoint p2 = relative(ControlPoint(row));
  CDoublePoint p3 = relative(EndPoint(row));
  const CDoublePoint p4 = relative(CDoublePoint(row.ArcValues().m_HandleValue1 * w, row.ArcValues().m_HandleValue2 * h));
  if (angle == 0.0 || angle == GeomHalfPi) {
    const CDoublePoint pairs[6][2] = {{p1, p4}, {p4, p3}, {p2, p4}, {p1, p2}, {p1, p3}, {p2, p3}};
    bool found = false;
    for (const auto& pair : pairs) {
      // Two points on an axis-parallel ellipse satisfy u / v = a² / b². From (4, 0) and (0, 2)
      // come u = 16 and v = 4, an aspect of 2. A mirrored pair makes both zero and says nothing,
      // so the next pair is tried.
      const double u = pair[0].x * pair[0].x - pair[1].x * pair[1].x;
      const double v = pair[1].y * pair[1].y - pair[0].y * pair[0].y;
      if (u * v > 0) {
        aspect = angle == 0.0 ? std::sqrt(u / v) : std::sqrt(v / u);
        found = true;
        break;
      }
    }
    if (!found) return CDoublePoint(0, 0);
  } else {
    // After half a turn the end lies opposite the start through the centre and repeats its
    // equation; the fourth point supplies an independent one.
    if (std::fabs(std::fabs(row.ArcValues().m_Sweep) - GeomPi) < 1e-5) p3 = p4;
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    const double n = x1 * x1 * y3 * y3 + x2 * x2 * y1 * y1 + x3 * x3 * y2 * y2 - x1 * x1 * y2 * y2 -
                     x2 * x2 * y3 * y3 - x3 * x3 * y1 * y1;
    const double m = (x2 * y2 - x1 * y1) * (x3 * x3 + y3 * y3) + (x1 * y1 - x3 * y3) * (x2 * x2 + y2 * y2) +
                     (x3 * y3 - x2 * y2) * (x1 * x1 + y1 * y1);
    const double r = std::sqrt(n * n + m * m);
    // The axis direction satisfies tan(2 theta) = n / m. The two solutions are perpendicular, one
    // for each axis of the ellipse.
    double theta1 = std::atan2(r - m, n);
    double theta2 = std::atan2(-r - m, n);
    if (theta1 < 0) theta1 += GeomTwoPi;
    if (theta2 < 0) theta2 += GeomTwoPi;
    // A zero denominator means the axis fits neither point: no ratio.
    auto ratio = [&](double t) {
      const double c = std::cos(t);
      const double s = std::sin(t);
      const double top = std::pow(x2 * c + y2 * s, 2) - std::pow(x1 * c + y1 * s, 2);
      const double bottom = std::pow(y1 * c - x1 * s, 2) - std::pow(y2 * c - x2 * s, 2);
      const double value = top / bottom;
      return std::isfinite(value) ? value : 0.0;
    };
    const double ratio1 = ratio(theta1);
    angle = theta1;
    if (ratio1 >= 0) aspect = std::sqrt(ratio1);
    // An aspect below 1 or a ratio that is not positive means theta1 is not the long axis, so the
    // perpendicular direction is taken.
    if (aspect < 1 || ratio1 <= 0) {
      angle = theta2;
      aspect = std::sqrt(std::fabs(ratio(theta2)));
    }
  }
  // A zero or broken aspect has no inverse: report the failed fit, which
  // turns the row back into an ArcTo.
  if (!(aspect > 0) || !std::isfinite(aspect) || !std::isfinite(angle)) return CDoublePoint(0, 0);
  // Renames the axes so the longer comes first: 0.5 at angle 0 is the same ellipse as 2 at pi/2.
  if (aspect < 1) {
    aspect = 1 / aspect;
    angle += GeomHalfPi;
  }
  for (int i = 0; i < 2 && angle < 0; ++i) angle += GeomPi;
  for (int i = 0; i < 2 && angle >= GeomPi; ++i) angle -= GeomPi;
  return CDoublePoint(aspect, angle);
}

// Builds a half ellipse while the shape is being dragged out. On entry X and Y hold the dragged
// point and on exit the arc's far end, so a fresh drag point is needed before each call. Starting
// at (0, 0), a drag to (3, 2) gives the end (6, 0), centre (3, 0), semi-axes 3 and 2, and a
// control point back at (3, 2).
void UpdateEllipseCreation(CSegmentRow& row) {
  const CDoublePoint s = row.GetStartLocal();
  const CDoublePoint g = EndPoint(row);
  SetUnlessUser(row.X, 2 * g.x - s.x);
  SetUnlessUser(row.Y, s.y);
  double a = std::fabs(s.x - g.x);
  double b = std::fabs(s.y - g.y);
  double angle = 0.0;
  if (a < b) {
    angle = GeomHalfPi;
    std::swap(a, b);
  }
  SetUnlessUser(row.D, angle);
  // A flat drag has no minor axis to divide by: its aspect is taken as 1.
  const double k = b != 0.0 ? a / b : 1.0;
  SetUnlessUser(row.C, k);
  const double fc = std::cos(angle);
  const double fs = std::sin(angle);
  const CDoublePoint centre(g.x, s.y);
  const CDoublePoint centre1 = ToFrame(centre, fc, fs);
  const double sw = -GeomPi;
  double t0 = EllipseParameterOf(ToFrame(s, fc, fs), centre1, k);
  if (t0 < 0) t0 += GeomTwoPi;
  const double off = sw / 2;
  const double angleHeld = row.D.GetValue();
  const double bc = std::cos(angleHeld);
  const double bs = std::sin(angleHeld);
  SetControl(row, FromFrame(FramePoint(centre1, a, b, t0 + off), bc, bs));
  WriteQuarterPoint(row, FromFrame(FramePoint(centre1, a, b, t0 + off / 2), bc, bs));
  KeepArc(row, FromFrame(centre1, bc, bs), a, b, t0, sw, off);
  Finish(row, false);
  // Equal semi-axes describe a circle, which the simpler row type can hold.
  if (a == b) row.SetRowType(RowArcTo);
}

// Chooses which quantities stay fixed. A creation drag outranks the edit mode; the box modes split
// on the sign of C; without an owner the mode is -1 and the cells decide the arc.
void UpdateEllipseCells(CSegmentRow& row) {
  const double k = std::fabs(row.C.GetValue());
  CMapObject* owner = row.GetOwner();
  const CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  if (context != nullptr && context->GetDragMode() == EllipseCreationDragMode) {
    UpdateEllipseCreation(row);
    return;
  }
  const int mode = owner == nullptr ? -1 : owner->GetGeometryEditMode();
  if (mode == EllipseEditKeepBox || mode == EllipseEditDrawBox) {
    if (row.C.GetValue() > 0) {
      UpdateKeepingShape(row, k);
    } else {
      UpdateQuarterBox(row, mode);
    }
  } else if (mode == EllipseEditKeepEllipse) {
    UpdateOnEllipse(row, k);
  } else {
    UpdateFromCells(row, k);
  }
}

void NormalizeArcKind(CSegmentRow& row) {
  const int type = row.GetRowType();
  if (type != RowArcTo && type != RowEllipseTo) return;
  bool switched = false;
  if (type == RowArcTo) {
    // A formula in A or B would be lost in meaning if the row changed type, so such a row stays as
    // it is.
    if (row.A.HasKind(CellFormula) || row.B.HasKind(CellFormula)) return;
    // The type changes before the fit because ComputeEllipseParameters forces aspect 1 and angle 0
    // for an ArcTo row and would not see a stretch.
    row.SetRowType(RowEllipseTo);
    SetUnlessUser(row.C, 1.0);
    SetUnlessUser(row.D, 0.0);
    switched = true;
  }
  const CDoublePoint fit =
      ComputeEllipseParameters(row, CDoublePoint(row.Arc().m_CentreFractionX, row.Arc().m_CentreFractionY));
  if (switched || (!HasOwnFormula(row.C) && !row.C.HasKind(CellPlainValue))) SetUnlessUser(row.C, fit.x);
  if (switched || (!HasOwnFormula(row.D) && !row.D.HasKind(CellPlainValue))) SetUnlessUser(row.D, fit.y);
  // Catches a circle and also a failed fit, whose aspect is 0. A circle stretched to double width
  // fits at 2 and stays an ellipse; an unstretched one fits at 1 and goes back to ArcTo.
  if (row.C.GetValue() - 1 < 1e-7 && !HasOwnFormula(row.C) && row.GetRowType() == RowEllipseTo &&
      !HasOwnFormula(row.D)) {
    SetUnlessUser(row.C, 0.0);
    row.SetRowType(RowArcTo);
  }
}

// Flattens the arc into page points. The start is not among them, since the row before already
// ends there; a degenerate arc yields just its end point.
void ComputeEllipsePoints(const CSegmentRow& row, CGeometryRowPoints& points) {
  CMapObject* owner = row.GetOwner();
  const CDoublePoint e = EndPoint(row);
  const double sw = row.ArcValues().m_Sweep;
  // Written as "not greater than 0" so that a NaN semi-axis also takes the straight path.
  if (!(row.ArcValues().m_Radius > 0) || !(row.ArcValues().m_SecondValue > 0) || sw == 0.0 || !std::isfinite(sw) ||
      EndsCoincide(row.GetStartLocal(), e, CoincidentEnds)) {
    points.SetSize(1);
    points[0] = LocalToWorld(owner, e);
    return;
  }
  // A sweep from a file can be any size; more than a few turns draws nothing new.
  const double turns = std::min(std::fabs(sw), 4 * GeomTwoPi);
  // One step per two degrees but at least 10: half a turn gives 90 points, 15 degrees would give 7
  // and is raised to 10.
  const int n = std::max(10, static_cast<int>(std::trunc(turns * 90 / GeomPi)));
  points.SetSize(n);
  const double step = sw / n;
  for (int i = 1; i <= n; ++i) {
    // The last parameter is computed directly, so rounding in step does not shift the arc's end.
    const double t = i == n ? row.ArcValues().m_StartAngle + sw : row.ArcValues().m_StartAngle + i * step;
    points[i - 1] = LocalToWorld(owner, LocalArcPoint(row, t));
  }
}

// Widens min and max without resetting them, so the caller must seed both. fromCells of 0 uses the
// finished points; otherwise the arc is sampled from the cells through the given transform.
void ExtendEllipseBounds(const CSegmentRow& row, const CGeometryRowPoints& points, const CPointTransform& transform,
                         CDoublePoint* min, CDoublePoint* max, int fromCells) {
  auto extend = [&](CDoublePoint p) {
    min->x = std::min(min->x, p.x);
    max->x = std::max(max->x, p.x);
    min->y = std::min(min->y, p.y);
    max->y = std::max(max->y, p.y);
  };
  if (fromCells == 0) {
    for (int i = 0; i < points.GetSize(); ++i) extend(points[i]);
    return;
  }
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  CMapObject* owner = row.GetOwner();
  const CDoublePoint s = row.GetStartLocal();
  const CDoublePoint e = EndPoint(row);
  extend(services.LocalToOuter(owner, transform, s));
  extend(services.LocalToOuter(owner, transform, e));
  if (row.ArcValues().m_Radius == 0.0 || row.ArcValues().m_SecondValue == 0.0 || (s.x == e.x && s.y == e.y)) return;
  const double turns = std::isfinite(row.ArcValues().m_Sweep) ? std::min(std::fabs(row.ArcValues().m_Sweep), GeomTwoPi) : 0.0;
  // One sample per degree; an arc under one degree is covered by its two ends.
  const int n = static_cast<int>(std::trunc(turns * 180 / GeomPi));
  if (n <= 0) return;
  const double angle = row.D.GetValue();
  const double c = std::cos(angle);
  const double sn = std::sin(angle);
  const CDoublePoint centre1 = ToFrame(row.ArcValues().m_Centre, c, sn);
  for (int i = 0; i < n; ++i) {
    const double t = row.ArcValues().m_StartAngle + i * row.ArcValues().m_Sweep / n;
    extend(services.LocalToOuter(owner, transform,
                                   FromFrame(FramePoint(centre1, row.ArcValues().m_Radius, row.ArcValues().m_SecondValue, t), c, sn)));
  }
}

// Distance from the control point to either axis handle. It grows with the aspect and is 0 for a
// circle: an aspect of 5 with the control point 3 from the chord's middle gives 2 * 3 = 6.
// Drawing, hit test and bounds share it, so the handles stay where they are drawn.
double EllipseHandleLength(const CSegmentRow& row) {
  const CDoublePoint s = row.GetStartLocal();
  const CDoublePoint e = EndPoint(row);
  const CDoublePoint p = ControlPoint(row);
  const double reach = std::hypot(p.x - (s.x + e.x) / 2, p.y - (s.y + e.y) / 2);
  return std::sqrt(std::fabs(std::fabs(row.C.GetValue()) - 1)) * reach;
}

// Continues from the device's current position unless a begin cut is given, so the previous row
// must have left the pen at this segment's start.
void DrawEllipsePath(const CSegmentRow& row, const CGeometryRowPoints& points, const CDoublePoint* beginCut,
                     int beginIndex, const CDoublePoint* endCut, int endIndex) {
  CPageContext* context = ContextOf(row);
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  const int count = points.GetSize();
  if (device == nullptr || count == 0) return;
  if (row.ArcValues().m_Radius == 0.0 && row.ArcValues().m_SecondValue == 0.0) return;
  auto moveTo = [&](CDoublePoint page) {
    const POINT p = context->PageToDevicePoint(page);
    device->MoveTo(p.x, p.y);
  };
  auto lineTo = [&](CDoublePoint page) {
    const POINT p = context->PageToDevicePoint(page);
    device->LineTo(p.x, p.y);
  };
  int first = 0;
  if (beginIndex != -1 && beginCut != nullptr) {
    moveTo(*beginCut);
    // The points up to and including beginIndex lie before the cut and are left out.
    first = beginIndex + 1;
  }
  const int last = std::min(endIndex != -1 ? endIndex : count, count);
  if (last > 1) {
    double semiAxis = row.ArcValues().m_Radius;
    semiAxis = context->PageToPixelsX(&semiAxis);
    // Thins out points for arcs that are small on the device: 180 points with a semi-axis of 5
    // pixels give a stride of 9.
    double stride = semiAxis > 0 ? std::trunc(last / (4 * semiAxis)) : last;
    if (!(stride >= 1)) stride = 1;
    const int k = static_cast<int>(std::min(stride, static_cast<double>(last)));
    for (int i = std::max(first, 0); i < last - 1; i += k) lineTo(points[i]);
  }
  if (last > 0) {
    // Drawn outside the loop so the arc reaches its last point whatever the stride skipped.
    lineTo(points[last - 1]);
    if (endIndex != -1 && endCut != nullptr) lineTo(*endCut);
  }
  CMapObject* owner = row.GetOwner();
  const CDoublePoint s = row.GetStartLocal();
  const CDoublePoint e = EndPoint(row);
  const bool axisShown = owner != nullptr && owner->GetGeometryEditMode() == EllipseEditAxisHandle &&
                         !EndsCoincide(s, e, CoincidentEnds) &&
                         (context->m_Tool == SectorToolCode || context->m_Tool == ArcToolCode) &&
                         row.ArcValues().m_Sweep != 0.0;
  if (!axisShown) return;
  double length = EllipseHandleLength(row);
  double limitX = 6400.0;
  double limitY = 6400.0;
  // The handle length has no upper bound as the aspect grows, so it is capped at 6400 device
  // units, measured on the axis that allows less.
  const double limit = std::min(std::fabs(context->DeviceToPageX(&limitX)), std::fabs(context->DeviceToPageY(&limitY)));
  length = std::min(length, limit);
  const CDoublePoint p = ControlPoint(row);
  const double c = std::cos(row.D.GetValue());
  const double sn = std::sin(row.D.GetValue());
  CPen pen(PS_SOLID, 1, RGB(150, 150, 150));
  CGdiObject* previous = device->SelectObject(&pen);
  const POINT from = LocalToDevice(owner, CDoublePoint(p.x + length * c, p.y + length * sn));
  const POINT to = LocalToDevice(owner, CDoublePoint(p.x - length * c, p.y - length * sn));
  device->MoveTo(from.x, from.y);
  device->LineTo(to.x, to.y);
  // The pen is a local object and must be out of the device before it is destroyed.
  device->SelectObject(previous);
  // Returns to the segment's end, because the next row draws on from the current position.
  const POINT back = LocalToDevice(owner, e);
  device->MoveTo(back.x, back.y);
}

// Does one of two jobs: with an array it appends the device points and returns 0; without one it
// answers whether the pick hits the arc.
int CollectEllipseDevicePoints(const CSegmentRow& row, const CGeometryRowPoints& points, CDevicePointArray* array,
                               const CDoublePoint* page) {
  CMapObject* owner = row.GetOwner();
  if (array != nullptr) {
    for (int i = 0; i < points.GetSize(); ++i) array->Add(PageToClampedDevice(owner, points[i]));
    return 0;
  }
  const CPageContext* context = ContextOf(row);
  if (context == nullptr || points.GetSize() == 0) return 0;
  // The selection box of a rectangle pick, as a line row takes it.
  CDoubleRect box = context->m_HitRect;
  CDoublePoint previous = PreviousPagePoint(row);
  // A box without width or height is a click, tested segment by segment in local coordinates
  // against page.
  if (box.left == box.right || box.top == box.bottom) {
    if (page == nullptr) return 0;
    const CDoublePoint q = WorldToLocal(owner, *page);
    for (int i = 0; i < points.GetSize(); ++i) {
      const CDoublePoint a = WorldToLocal(owner, previous);
      const CDoublePoint b = WorldToLocal(owner, points[i]);
      if (GeometryOwnerServices().HitTestSegment(owner, q, a, b) != 0) return 1;
      previous = points[i];
    }
    return 0;
  }
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  auto inside = [&](CDoublePoint p) {
    return p.x - box.right <= 1e-8 && p.x - box.left >= -1e-8 && p.y - box.top >= -1e-8 && p.y - box.bottom <= 1e-8;
  };
  for (int i = 0; i < points.GetSize(); ++i) {
    // The intersection test is needed for a segment that crosses the box with both ends outside
    // it.
    if (inside(previous) || inside(points[i]) || SegmentIntersectsBox(previous, points[i], box)) return 1;
    previous = points[i];
  }
  return 0;
}

// Compares squared distances, which gives the same order without a square root. A negative best
// distance means nothing was found yet, ties keep the earlier segment, and an empty arc returns
// the page point itself.
CDoublePoint GetNearestEllipsePoint(CSegmentRow& row, const CGeometryRowPoints& points, CDoublePoint page) {
  if (points.GetSize() == 0) return page;
  CDoublePoint previous = PreviousPagePoint(row);
  CDoublePoint best = page;
  double bestDistance = -1;
  for (int i = 0; i < points.GetSize(); ++i) {
    CDoublePoint nearest;
    row.NearestPointOnSegment(&nearest, previous.x, previous.y, points[i].x, points[i].y, page.x, page.y);
    const double d = (nearest.x - page.x) * (nearest.x - page.x) + (nearest.y - page.y) * (nearest.y - page.y);
    if (bestDistance < 0 || d < bestDistance) {
      best = nearest;
      bestDistance = d;
    }
    previous = points[i];
  }
  return best;
}

int HitTestEllipseHandle(const CSegmentRow& row, CDoublePoint local, CHitResult* hit, int setActive) {
  CMapObject* owner = row.GetOwner();
  const double length = EllipseHandleLength(row);
  double angle = row.D.GetValue();
  if (!std::isfinite(angle)) angle = 0.0;
  if (std::fabs(angle) > 1e6) angle = std::fmod(angle, GeomTwoPi);
  while (angle <= -GeomPi) angle += GeomTwoPi;
  while (angle > GeomPi) angle -= GeomTwoPi;
  const double h = 10.0 * ScalePerZoom(owner);
  const CDoublePoint p = ControlPoint(row);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // On a straight segment without handle length the three boxes coincide, so each reports the
  // control point. A round arc also has length 0, but its sweep makes the first box report part 2.
  const int endPart = length == 0.0 && row.ArcValues().m_Sweep == 0.0 ? 1 : 0;
  struct Box {
    CDoublePoint centre;
    int part;
  };
  const Box boxes[3] = {{CDoublePoint(p.x + length * c, p.y + length * s), endPart != 0 ? 1 : 2},
                        {CDoublePoint(p.x - length * c, p.y - length * s), endPart != 0 ? 1 : 3},
                        {p, 1}};
  // The axis handles come before the control point, so they win where the squares overlap.
  for (const Box& box : boxes) {
    if (std::fabs(local.x - box.centre.x) <= h && std::fabs(local.y - box.centre.y) <= h) {
      hit->kind = 11;
      hit->part = box.part;
      hit->point = LocalToWorld(owner, box.centre);
      // Without setActive the test leaves the owner unchanged and just fills hit.
      if (setActive != 0 && owner != nullptr) {
        owner->m_DragPart = box.part;
        CPageEditStamp::Bump();
      }
      return 1;
    }
  }
  return 0;
}

void AddEllipseHandleBounds(const CSegmentRow& row, CDoubleRect* rect, int toolCode) {
  if (toolCode != SectorToolCode && toolCode != ArcToolCode) return;
  CMapObject* owner = row.GetOwner();
  const double length = EllipseHandleLength(row);
  const CDoublePoint p = ControlPoint(row);
  const double angle = row.D.GetValue();
  const CDoublePoint w1 = LocalToWorld(owner, p);
  const CDoublePoint w2 =
      LocalToWorld(owner, CDoublePoint(p.x + length * std::cos(angle), p.y + length * std::sin(angle)));
  // The opposite handle is the first one mirrored through the control point.
  const CDoublePoint w0(2 * w1.x - w2.x, 2 * w1.y - w2.y);
  for (const CDoublePoint& w : {w0, w2}) {
    const CDoubleRect box(w.x - 1, w.x + 1, w.y - 1, w.y + 1);
    // A rectangle of four zeros counts as empty and is replaced; merging with it would pull the
    // page origin into the bounds.
    if (rect->left == 0 && rect->right == 0 && rect->top == 0 && rect->bottom == 0) {
      *rect = box;
    } else {
      rect->left = std::min(rect->left, box.left);
      rect->right = std::max(rect->right, box.right);
      rect->top = std::min(rect->top, box.top);
      rect->bottom = std::max(rect->bottom, box.bottom);
    }
  }
}
