// Pure geometry on model points and boxes: angles, rounding, rotation,
// interpolation, intersections, box tests, drag constraints and circles.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "platform/base/WinTypes.h"

// The values of pi the model computes with; formulas and stored geometry were
// evaluated with these rather than the full double values.
constexpr double GeomPi = 3.1415926535;
constexpr double GeomTwoPi = 6.283185307;
constexpr double GeomHalfPi = 1.57079632675;

// Two coordinates closer than this count as equal in geometry.
constexpr double GeomTolerance = 0.0001;

// Brings a into (-pi, pi]. Infinite and NaN input is returned as it stands.
double NormalizeAngle(double a);
// Brings degrees into (-180, 180]. Infinite and NaN input is returned as it
// stands.
double NormalizeDegrees(double a);

// Nearest integer, halves and values up to 1e-7 below a half going away
// from zero (2.4999999 gives 3). A result outside int gives INT_MIN.
int RoundToInt(double x);
int SignOf(double x);

// Direction of p - centre minus direction of q - centre, not normalised.
double AngleBetween(CDoublePoint centre, CDoublePoint p, CDoublePoint q);

// centre + R(angle) * (p - centre); p itself for an angle of exactly 0.
CDoublePoint RotatePointAround(CDoublePoint centre, CDoublePoint p, double angle);
// p := R(angle) * p; nothing for an angle of exactly 0.
void RotatePoint(CDoublePoint& p, double angle);

// y on the line through a and b at x; false for a vertical segment. No range
// check on x.
bool InterpolateYAtX(CDoublePoint a, CDoublePoint b, double x, double& y);
// x on the line through a and b at y; false for a horizontal segment.
bool InterpolateXAtY(CDoublePoint a, CDoublePoint b, double y, double& x);

// Where the infinite lines a1a2 and b1b2 cross; a shared end point is the
// answer whatever the directions. False for parallel lines and for a
// degenerate segment.
bool IntersectLines(CDoublePoint a1, CDoublePoint a2, CDoublePoint b1, CDoublePoint b2, CDoublePoint& r);
// IntersectLines, kept only when r lies within both segments' extents.
bool IntersectSegments(CDoublePoint a1, CDoublePoint a2, CDoublePoint b1, CDoublePoint b2, CDoublePoint& r);
// The first crossing of ab with the box's left, right, top and bottom edges,
// in that order.
bool IntersectSegmentWithBox(CDoublePoint a, CDoublePoint b, CDoubleRect box, CDoublePoint& r);
// Whether the segment crosses the box's border; an end point inside the box
// is for the caller to test.
bool SegmentIntersectsBox(CDoublePoint p1, CDoublePoint p2, CDoubleRect box);
// Chooses q or r: the candidate on the segment from q to u mirrored through
// the box's centre, where uv crosses it.
CDoublePoint PickPointByMirror(CDoublePoint q, CDoublePoint r, CDoublePoint u, CDoublePoint v, CDoubleRect box);

// Bits for where box a lies relative to box b when they do not overlap
// (y grows downwards: "below" is larger y).
enum BoxSide : int {
  BoxRightBelow = 0x01,
  BoxRight = 0x02,
  BoxRightAbove = 0x04,
  BoxAbove = 0x08,
  BoxLeftAbove = 0x10,
  BoxLeft = 0x20,
  BoxLeftBelow = 0x40,
  BoxBelow = 0x80,
};
// 0 when the boxes overlap (touching counts), else BoxSide bits.
int ClassifyBoxOverlap(CDoubleRect a, CDoubleRect b, double tolerance);

// Keeps a rectangle within what the graphics device takes (-30000..30000);
// returns whether anything changed.
bool ClampRectToDeviceRange(RECT& r);

// Moves p onto the nearest of the eight directions from anchor, keeping the
// larger of |dx| and |dy| on both axes for a diagonal.
CDoublePoint ConstrainTo45Degrees(CDoublePoint anchor, CDoublePoint p);

// Centre of the circle through three points; for collinear points the middle
// of their bounding box.
CDoublePoint CircleCenter(CDoublePoint p1, CDoublePoint p2, CDoublePoint p3);

// The middle of the chord p1p2 moved by h along its perpendicular (to the
// right of p1 -> p2 when h > 0 and y grows upwards); p1 when p1 equals p2.
CDoublePoint ChordOffsetPoint(CDoublePoint p1, CDoublePoint p2, double h);
