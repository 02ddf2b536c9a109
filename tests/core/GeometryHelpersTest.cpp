// Tests of the pure geometry helpers.
#include "core/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Checks free geometry functions against literal inputs and expected results: angles, rounding,
// rotation, line and box crossings, snapping and circles. Many tests walk a table of cases and
// pass the input or a label to the failure message. Computed points go through a helper that
// allows 1e-9 per coordinate, while results that must come back untouched or bit for bit are
// compared exactly. No state is shared between the tests, so they can run in any order.
void ExpectPointNear(CDoublePoint actual, CDoublePoint expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

}  // namespace

// The range is open at -pi and closed at pi, so -pi comes back as pi. For -pi + 5e-7, adding a
// full turn would give pi + 5e-7, which the 1e-9 tolerance rejects: the result has to snap to pi
// itself.
TEST(NormalizeAngle, BringsIntoHalfOpenRangeAroundZero) {
  const struct {
    double angle;
    double expected;
  } cases[] = {
      {-GeomPi, GeomPi}, {GeomPi, GeomPi},   {7.0, 7.0 - GeomTwoPi}, {-7.0, -7.0 + GeomTwoPi},
      {0.0, 0.0},        {-GeomPi + 5e-7, GeomPi},  // within 1e-6 of -pi counts as pi
      {-GeomPi + 2e-6, -GeomPi + 2e-6},      {3 * GeomTwoPi + 1.0, 1.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(NormalizeAngle(c.angle), c.expected, 1e-9) << c.angle;
}

TEST(NormalizeAngle, EndsOnHugeAndNonFiniteInput) {
  // Doubles near 1e17 are 16 apart, so taking 2 pi off once leaves the value as it was, and a loop
  // of such steps would never end. Only the range is checked, since the angle has no meaningful
  // fraction of a turn left.
  for (double a : {1e300, -1e300, 1e17}) {
    const double r = NormalizeAngle(a);
    EXPECT_GT(r, -GeomPi) << a;
    EXPECT_LE(r, GeomPi) << a;
  }
  EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<double>::quiet_NaN())));
  // Infinity has to come back as infinity. A plain fmod would turn it into NaN and fail here.
  EXPECT_TRUE(std::isinf(NormalizeAngle(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isinf(NormalizeDegrees(-std::numeric_limits<double>::infinity())));
}

TEST(NormalizeDegrees, BringsIntoMinus180To180) {
  // Same half-open rule in degrees: 540 - 360 = 180, 190 - 360 = -170, -725 + 720 = -5, and -180
  // becomes 180.
  const double cases[][2] = {{540.0, 180.0}, {-180.0, 180.0}, {190.0, -170.0}, {-725.0, -5.0}, {180.0, 180.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NormalizeDegrees(c[0]), c[1]) << c[0];
  const double huge = NormalizeDegrees(1e300);
  EXPECT_GT(huge, -180.0);
  EXPECT_LE(huge, 180.0);
}

// The step to the next integer lies slightly below the half: 2.4999999 already gives 3 while
// 2.4999998 still gives 2, and the negative side mirrors this. Values outside the int range give
// INT_MIN whatever their sign, so 1e12 does not become INT_MAX.
TEST(RoundToInt, HalvesAndNearHalvesGoAwayFromZero) {
  const struct {
    double x;
    int expected;
  } cases[] = {
      {2.5, 3},   {-2.5, -3},  {2.4999999, 3}, {2.4999998, 2}, {-2.4999999, -3}, {-2.4999998, -2},
      {0.0, 0},   {-0.4, 0},   {0.4999998, 0}, {1e12, INT_MIN}, {-1e12, INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
  // NaN shares its result with the out-of-range values, so a caller cannot tell the two apart from
  // INT_MIN.
  EXPECT_EQ(RoundToInt(std::numeric_limits<double>::quiet_NaN()), INT_MIN);
}

TEST(SignOf, ThreeWays) {
  EXPECT_EQ(SignOf(-0.001), -1);
  EXPECT_EQ(SignOf(0.0), 0);
  EXPECT_EQ(SignOf(3.0), 1);
}

// The result is the direction to the first point minus the direction to the second, both seen from
// the centre. For (5, 10) and (10, 15) that is pi - pi/2.
TEST(AngleBetween, DirectionDifferenceWithTheVerticalConstants) {
  const CDoublePoint centre(10, 10);
  EXPECT_DOUBLE_EQ(AngleBetween(centre, {10, 15}, {15, 10}), GeomHalfPi);  // x exactly equal: the constant
  EXPECT_DOUBLE_EQ(AngleBetween(centre, {10, 5}, {15, 10}), -GeomHalfPi);
  EXPECT_DOUBLE_EQ(AngleBetween(centre, {10, 10}, {15, 10}), -GeomHalfPi);  // no direction counts as down
  EXPECT_DOUBLE_EQ(AngleBetween(centre, {5, 10}, {10, 15}), M_PI - GeomHalfPi);
  // Direction 0 minus direction pi gives -pi, a value NormalizeAngle would turn into pi. Callers
  // that need the half-open range have to normalise it themselves.
  EXPECT_DOUBLE_EQ(AngleBetween(centre, {15, 10}, {5, 10}), -M_PI);  // not normalised
}

TEST(RotatePointAround, TurnsAboutThePin) {
  const CDoublePoint pin(10, 10);
  ExpectPointNear(RotatePointAround(pin, {20, 10}, M_PI / 2), {10, 20}, "quarter turn");
  ExpectPointNear(RotatePointAround(pin, {20, 10}, M_PI), {0, 10}, "half turn");
  // The offset from the pin is (3, 4). A turn by -pi/2 makes it (4, -3), which lands on (14, 7).
  ExpectPointNear(RotatePointAround(pin, {13, 14}, -M_PI / 2), {14, 7}, "quarter turn back");
  ExpectPointNear(RotatePointAround(pin, pin, 1.0), pin, "the pin stays");

  // Subtracting and adding back the pin could round the last bits of 1/3, so the exact comparison
  // below holds only if a zero angle skips that arithmetic.
  const CDoublePoint p(1.0 / 3.0, 7.1);
  EXPECT_EQ(RotatePointAround(pin, p, 0.0), p);  // exactly unchanged, not recomputed

  CDoublePoint q(3, -4);
  RotatePoint(q, 0.7);
  EXPECT_NEAR(std::hypot(q.x, q.y), 5.0, 1e-12);
  RotatePoint(q, -0.7);
  ExpectPointNear(q, {3, -4}, "rotated back");
}

// Turns by angles taken in turn, each again after another: every turn is
// by its own angle's cosine and sine, bit for bit, whatever came before.
TEST(RotatePoint, EachTurnByItsOwnAngleWhateverCameBefore) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The order matters: GeomPi returns after 0.3 and after NaN, and 0.3 returns after GeomPi, -0.0
  // and 1e300. A sine or cosine carried over from an earlier turn would show up here.
  const double angles[] = {GeomPi, 0.3, GeomPi, -0.0, 0.3, -GeomPi, nan, GeomPi, 1e300, 0.3};
  for (const double angle : angles) {
    CDoublePoint p(3.5, -4.25);
    RotatePoint(p, angle);
    // -0.0 == 0.0 is true, so negative zero also expects the point unchanged. NaN compares unequal
    // and takes the computed branch.
    const CDoublePoint expected = angle == 0.0 ? CDoublePoint(3.5, -4.25)
                                               : CDoublePoint(3.5 * std::cos(angle) - -4.25 * std::sin(angle),
                                                              3.5 * std::sin(angle) + -4.25 * std::cos(angle));
    // Comparing bytes lets a NaN result match an expected NaN, which == would refuse, and also
    // tells -0.0 from 0.0.
    EXPECT_EQ(0, std::memcmp(&p, &expected, sizeof p)) << angle;
  }
}

TEST(Interpolate, AlongSegmentsAndTheirDegenerateCases) {
  double v = -1;
  EXPECT_TRUE(InterpolateYAtX({0, 0}, {10, 20}, 2.5, v));
  EXPECT_DOUBLE_EQ(v, 5.0);
  EXPECT_TRUE(InterpolateYAtX({0, 0}, {10, 20}, 15, v));  // no range check
  EXPECT_DOUBLE_EQ(v, 30.0);
  // The ends differ by 5e-5 in y, which counts as horizontal, so the first end's y comes back
  // exactly and not the interpolated 3.000025.
  EXPECT_TRUE(InterpolateYAtX({0, 3}, {10, 3.00005}, 5, v));  // horizontal within tolerance
  EXPECT_EQ(v, 3.0);
  // A marker value, to show that a failed call leaves the output alone.
  v = -1;
  EXPECT_FALSE(InterpolateYAtX({4, 0}, {4.00005, 10}, 4, v));
  EXPECT_EQ(v, -1);

  EXPECT_TRUE(InterpolateXAtY({0, 0}, {10, 20}, 5, v));
  EXPECT_DOUBLE_EQ(v, 2.5);
  EXPECT_TRUE(InterpolateXAtY({7, 0}, {7, 20}, 5, v));
  EXPECT_EQ(v, 7.0);
  // A horizontal segment has no single x for its y, so this fails even though y = 2 lies on it.
  EXPECT_FALSE(InterpolateXAtY({0, 2}, {10, 2}, 2, v));
}

// Each row is run through both functions: lines extend without limit, segments stop at their ends.
// In the row crossing beyond the segments, y = x meets y = 10 - x at (5, 5), outside both
// segments. Coincident lines still report a point, and a crossing at x = 10.00005 snaps to the end
// (10, 0) while 10.001 does not.
TEST(IntersectLinesAndSegments, Cases) {
  const struct {
    const char* what;
    CDoublePoint a1, a2, b1, b2;
    bool lines;
    bool segments;
    CDoublePoint crossing;
  } cases[] = {
      {"oblique cross", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, true, {5, 5}},
      {"vertical and horizontal", {5, -10}, {5, 10}, {-10, 3}, {10, 3}, true, true, {5, 3}},
      {"parallel oblique", {0, 0}, {10, 10}, {0, 5}, {10, 15}, false, false, {}},
      {"parallel vertical", {0, 0}, {0, 10}, {5, 0}, {5, 10}, false, false, {}},
      {"lines cross beyond the segments", {0, 0}, {1, 1}, {10, 0}, {9, 1}, true, false, {5, 5}},
      {"shared end, collinear", {0, 0}, {10, 0}, {10.00005, 0}, {20, 0}, true, true, {10, 0}},
      {"shared end, oblique", {0, 0}, {3, 7}, {3, 7}, {9, -2}, true, true, {3, 7}},
      {"touching end on the other's middle", {0, 0}, {10, 0}, {5, 0}, {5, 10}, true, true, {5, 0}},
      {"coincident overlapping", {0, 0}, {10, 0}, {5, 0}, {20, 0}, true, true, {5, 0}},
      {"coincident apart", {0, 0}, {10, 0}, {20, 0}, {30, 0}, true, false, {20, 0}},
      {"just past the end", {0, 0}, {10, 0}, {10.001, -5}, {10.001, 5}, true, false, {10.001, 0}},
      {"end within tolerance of the other line", {0, 0}, {10, 0}, {10.00005, -5}, {10.00005, 5}, true, true, {10, 0}},
      {"degenerate segment", {1, 1}, {1, 1}, {0, 0}, {5, 5}, false, false, {}},
  };
  for (const auto& c : cases) {
    CDoublePoint r(-99, -99);
    EXPECT_EQ(IntersectLines(c.a1, c.a2, c.b1, c.b2, r), c.lines) << c.what;
    if (c.lines) ExpectPointNear(r, c.crossing, c.what);
    CDoublePoint s(-99, -99);
    EXPECT_EQ(IntersectSegments(c.a1, c.a2, c.b1, c.b2, s), c.segments) << c.what;
    if (c.segments) ExpectPointNear(s, c.crossing, c.what);
  }
}

TEST(IntersectSegmentWithBox, EdgesInLeftRightTopBottomOrder) {
  const CDoubleRect box(0, 10, 0, 10);
  CDoublePoint r;
  EXPECT_TRUE(IntersectSegmentWithBox({5, 5}, {20, 5}, box, r));
  ExpectPointNear(r, {10, 5}, "from inside through the right edge");
  // The right edge is nearer to the start, yet the left one is reported: the edge order decides,
  // not the distance along the segment.
  EXPECT_TRUE(IntersectSegmentWithBox({15, 5}, {-5, 5}, box, r));
  ExpectPointNear(r, {0, 5}, "through both sides: the left edge first");
  EXPECT_TRUE(IntersectSegmentWithBox({5, 15}, {5, -5}, box, r));
  ExpectPointNear(r, {5, 0}, "through top and bottom: the top first");
  EXPECT_FALSE(IntersectSegmentWithBox({2, 2}, {8, 8}, box, r));
  EXPECT_FALSE(IntersectSegmentWithBox({20, 20}, {30, 25}, box, r));
}

// The rule depends on direction. A horizontal or vertical segment has to span the whole box, so
// (5, 5) to (15, 5) gives false, while an oblique one needs to cross just one edge and may end
// inside.
TEST(SegmentIntersectsBox, CrossingTheBorder) {
  const CDoubleRect box(0, 10, 0, 10);
  const struct {
    const char* what;
    CDoublePoint p1, p2;
    bool expected;
  } cases[] = {
      {"horizontal inside", {2, 5}, {8, 5}, false},
      {"horizontal spanning", {-5, 5}, {15, 5}, true},
      {"horizontal spanning backwards", {15, 5}, {-5, 5}, true},
      {"horizontal spanning above", {-5, 20}, {15, 20}, false},
      {"horizontal from inside out", {5, 5}, {15, 5}, false},
      {"vertical spanning", {5, -5}, {5, 15}, true},
      {"vertical beside", {11, -5}, {11, 15}, false},
      {"oblique through the left edge", {-5, 4}, {5, 6}, true},
      {"oblique touching a corner", {-5, 5}, {5, -5}, true},
      {"oblique missing", {-5, 2}, {2, -5}, false},
      {"oblique inside", {2, 2}, {8, 7}, false},
      {"oblique short of the edge", {-5, 4}, {-1, 6}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SegmentIntersectsBox(c.p1, c.p2, box), c.expected) << c.what;
}

TEST(PickPointByMirror, ChoosesTheCandidateOnTheMirroredSegment) {
  const CDoubleRect box(0, 10, 0, 10);
  // The line through u and v is x = 2. It is crossed with the line from the first argument to the
  // mirror point m = (8, 8), and where that crossing falls decides the choice.
  const CDoublePoint u(2, 2);  // mirrored through the centre: (8, 8)
  const CDoublePoint v(2, 10);
  const CDoublePoint other(-1, -1);
  EXPECT_EQ(PickPointByMirror({8, 8}, other, u, v, box), other);          // q is the mirror point
  EXPECT_EQ(PickPointByMirror({0, 8}, {8.00005, 8}, u, v, box).x, 0.0);  // r is the mirror point
  EXPECT_EQ(PickPointByMirror({0, 8}, other, u, v, box).x, 0.0);          // crossing (2, 8) lies on q..m
  // The line from (10, 0) to (8, 8) reaches x = 2 at y = 32, far past m, so the other candidate
  // wins.
  EXPECT_EQ(PickPointByMirror({10, 0}, other, u, v, box), other);         // crossing lies beyond q..m
  EXPECT_EQ(PickPointByMirror({8, 0}, other, u, v, box).x, 8.0);          // parallel lines keep q
}

TEST(ClassifyBoxOverlap, BitsAroundTheSecondBox) {
  // Boxes are given as left, right, top, bottom, with y growing downwards: a top of 20 lies below
  // this box. Touching at exactly 10 gives 0, but a gap of 5e-5 already counts as right.
  const CDoubleRect b(0, 10, 0, 10);
  const struct {
    const char* what;
    CDoubleRect a;
    int expected;
  } cases[] = {
      {"overlapping", {5, 15, 5, 15}, 0},
      {"touching", {10, 20, 0, 10}, 0},
      {"right", {20, 30, 0, 10}, BoxRight},
      {"right below", {20, 30, 20, 30}, BoxRightBelow},
      {"right above", {20, 30, -30, -20}, BoxRightAbove},
      {"left above", {-30, -20, -30, -20}, BoxLeftAbove},
      {"left", {-30, -20, 0, 10}, BoxLeft},
      {"left, shorter", {-30, -20, 2, 8}, BoxLeftBelow | BoxLeft | BoxLeftAbove},
      {"below within the width", {2, 8, 20, 30}, BoxRightBelow | BoxLeftBelow | BoxBelow},
      {"just right, within tolerance", {10.00005, 20, 0, 10}, BoxRight},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyBoxOverlap(c.a, b, GeomTolerance), c.expected) << c.what;

  // An empty box overlaps nothing, not even a box around the origin.
  EXPECT_EQ(ClassifyBoxOverlap(CDoubleRect(), CDoubleRect(-10, 10, -10, 10), GeomTolerance), 0xFF);
}

TEST(ClampRectToDeviceRange, ClampsTheOuterSidesOnly) {
  RECT wide{-40000, 5, 40000, 10};
  EXPECT_TRUE(ClampRectToDeviceRange(wide));
  EXPECT_EQ(wide.left, -30000);
  EXPECT_EQ(wide.right, 30000);
  EXPECT_EQ(wide.top, 5);
  EXPECT_EQ(wide.bottom, 10);

  // One unit past each limit is enough to be clamped.
  RECT tall{0, -30001, 10, 30001};
  EXPECT_TRUE(ClampRectToDeviceRange(tall));
  EXPECT_EQ(tall.top, -30000);
  EXPECT_EQ(tall.bottom, 30000);

  // The limits themselves are allowed, so nothing changes and the result is false.
  RECT inside{-30000, -30000, 30000, 30000};
  EXPECT_FALSE(ClampRectToDeviceRange(inside));
  EXPECT_EQ(inside.left, -30000);
}

// The larger of the two offsets sets the length along the snapped direction: (10, 8) lies at about
// 39 degrees, nearest to 45, and becomes (10, 10), while (10, 1) becomes (10, 0). A zero offset
// stays on the anchor.
TEST(ConstrainTo45Degrees, SnapsToTheNearestOfEightDirections) {
  const CDoublePoint anchor(100, 200);
  const struct {
    double dx, dy;
    double expectedDx, expectedDy;
  } cases[] = {
      {10, 1, 10, 0},       {1, 10, 0, 10},      {10, 8, 10, 10},   {8, 10, 10, 10},
      {-10, 8, -10, 10},    {-10, -8, -10, -10}, {8, -10, 10, -10}, {-1, -10, 0, -10},
      {10, -0.5, 10, 0},  // just below the x axis wraps to direction 0
      {0, 7, 0, 7},         {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const CDoublePoint p = ConstrainTo45Degrees(anchor, {anchor.x + c.dx, anchor.y + c.dy});
    EXPECT_DOUBLE_EQ(p.x - anchor.x, c.expectedDx) << c.dx << "," << c.dy;
    EXPECT_DOUBLE_EQ(p.y - anchor.y, c.expectedDy) << c.dx << "," << c.dy;
  }
}

TEST(CircleCenter, ThroughThreePointsOrTheMiddleOfCollinearOnes) {
  ExpectPointNear(CircleCenter({0, 0}, {10, 0}, {0, 10}), {5, 5}, "right angle");
  ExpectPointNear(CircleCenter({1, 0}, {0, 1}, {-1, 0}), {0, 0}, "unit circle");
  ExpectPointNear(CircleCenter({3, 4}, {-4, 3}, {0, -5}), {0, 0}, "radius 5");
  ExpectPointNear(CircleCenter({0, 0}, {5, 5}, {20, 20}), {10, 10}, "collinear");
  // The midpoint of the two outermost points, 0 and 10, is expected. Pairing the first and third
  // points by position would give (1.5, 0).
  ExpectPointNear(CircleCenter({0, 0}, {10, 0}, {3, 0}), {5, 0}, "collinear, middle point not between");
}

// For a unit chord direction (dx, dy) the middle moves by h times (dy, -dx), so +x with h = 3 goes
// from (5, 0) to (5, -3). A chord of no length has no direction, and its point comes back unmoved.
TEST(ChordOffsetPoint, MiddleOfTheChordMovedAlongItsPerpendicular) {
  ExpectPointNear(ChordOffsetPoint({0, 0}, {10, 0}, 3), {5, -3}, "to the right of +x");
  ExpectPointNear(ChordOffsetPoint({0, 0}, {10, 0}, -3), {5, 3}, "negative h: to the left");
  ExpectPointNear(ChordOffsetPoint({0, 0}, {0, 10}, 2), {2, 5}, "to the right of +y");
  ExpectPointNear(ChordOffsetPoint({4, 4}, {4, 4}, 2), {4, 4}, "no chord");
}
