// Tests of frame transforms: composition, flips and mapping points.
#include "core/CPointTransform.h"

#include <gtest/gtest.h>

#include <cmath>

// Transforms of an offset, an angle and two signs are checked first by their fields, then by where
// they send points. Apply turns a child in place into its composition with a parent;
// MapToEnclosing carries a point outward and MapFromEnclosing brings it back. Default and null
// construction both give the identity.
TEST(CPointTransform, IdentityAndCopies) {
  const CPointTransform identity;
  EXPECT_EQ(identity, CPointTransform(0, 0, 0, 1, 1));
  EXPECT_EQ(CPointTransform(nullptr), identity);
  const CPointTransform t(3, 4, 0.5, -1, 1);
  EXPECT_EQ(CPointTransform(&t), t);
}

TEST(CPointTransform, ApplyWithNoOrIdentityParentKeepsTheTransform) {
  const CPointTransform original(3, 4, 0.5, -1, 1);
  CPointTransform t = original;
  t.Apply(nullptr);
  EXPECT_EQ(t, original);
  const CPointTransform identity;
  t.Apply(&identity);
  EXPECT_EQ(t, original);
}

TEST(CPointTransform, ApplyPlacesTheChildInTheParentsFrame) {
  CPointTransform child(10, 0, 0.3, 1, 1);
  const CPointTransform parent(100, 50, M_PI / 2, 1, 1);
  child.Apply(&parent);
  // The parent's quarter turn takes the child's offset (10, 0) to (0, 10), and adding (100, 50)
  // gives (100, 60). The tolerance is needed because the cosine of M_PI / 2 is not exactly zero.
  EXPECT_NEAR(child.m_offsetX, 100.0, 1e-12);
  EXPECT_NEAR(child.m_offsetY, 60.0, 1e-12);
  EXPECT_DOUBLE_EQ(child.m_angle, 0.3 + M_PI / 2);
}

// One mirrored axis reverses the sense of rotation, so 0.3 counts as -0.3; two amount to a half
// turn and keep it. Signs multiply per axis: child (1, -1) under parent (-1, 1) gives (-1, -1).
TEST(CPointTransform, OneFlipReversesTheChildsAngleTwoDoNot) {
  const struct {
    int parentSignX, parentSignY;
    double expectedAngle;
    int expectedSignX, expectedSignY;
  } cases[] = {
      {-1, 1, -0.3 + 0.5, -1, -1},
      {1, -1, -0.3 + 0.5, 1, 1},
      {-1, -1, 0.3 + 0.5, -1, 1},
  };
  for (const auto& c : cases) {
    CPointTransform child(10, 20, 0.3, 1, -1);
    const CPointTransform parent(0, 0, 0.5, c.parentSignX, c.parentSignY);
    child.Apply(&parent);
    EXPECT_DOUBLE_EQ(child.m_angle, c.expectedAngle);
    EXPECT_EQ(child.m_signX, c.expectedSignX);
    EXPECT_EQ(child.m_signY, c.expectedSignY);
  }
}

TEST(CPointTransform, ComposedTransformMapsAsChildThenParent) {
  const CPointTransform transforms[] = {
      {0, 0, 0, 1, 1},       {100, 50, 0.7, 1, 1},  {-20, 5, 0, -1, 1},
      {7, -3, -2.1, 1, -1},  {30, 40, 1.2, -1, -1}, {0, 0, M_PI, -1, 1},
  };
  // The origin tests the composed offset alone; the other two points also bring in angle and
  // signs.
  const CDoublePoint points[] = {{0, 0}, {12.5, -3}, {-40, 77}};
  for (const auto& child : transforms) {
    for (const auto& parent : transforms) {
      CPointTransform composed = child;
      composed.Apply(&parent);
      for (const auto& p : points) {
        const CDoublePoint expected = parent.MapToEnclosing(child.MapToEnclosing(p));
        const CDoublePoint actual = composed.MapToEnclosing(p);
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
      }
    }
  }
}

TEST(CPointTransform, MapToAndFromTheEnclosingFrameRoundTrip) {
  const CPointTransform transforms[] = {{100, 50, 0.7, 1, 1}, {-20, 5, 2.5, -1, 1}, {30, 40, -1.2, -1, -1}};
  for (const auto& t : transforms) {
    for (const CDoublePoint p : {CDoublePoint(0, 0), CDoublePoint(12.5, -3), CDoublePoint(-40, 77)}) {
      const CDoublePoint back = t.MapFromEnclosing(t.MapToEnclosing(p));
      EXPECT_NEAR(back.x, p.x, 1e-9);
      EXPECT_NEAR(back.y, p.y, 1e-9);
    }
  }
  // A flipped frame puts its +x on the enclosing frame's -x.
  const CDoublePoint flipped = CPointTransform(5, 5, 0, -1, 1).MapToEnclosing({2, 3});
  // x is 5 - 2 = 3 and y is 5 + 3 = 8. A round trip alone would still pass if both directions
  // ignored the flip.
  EXPECT_EQ(flipped, CDoublePoint(3, 8));
}
