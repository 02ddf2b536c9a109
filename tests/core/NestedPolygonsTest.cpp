// Tests of the even-odd point test and the removal of nested polygons.
#include "core/NestedPolygons.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Points = std::vector<POINT>;

// A U open at the bottom (y grows downwards): arms 0..10 and 20..30 wide,
// joined by the band 0..10 high; the notch is x 10..20, y 10..30.
const Points kUShape = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

CIntPolygon* NewPolygon(const Points& points) {
  return new CIntPolygon(points.data(), static_cast<int>(points.size()));
}

CIntPolygon* Square(int left, int top, int size) {
  return NewPolygon({{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}});
}

// Counts its deletions, so that a test sees which polygons were removed and
// that they went through the virtual destructor.
class CCountedPolygon : public CIntPolygon {
 public:
  CCountedPolygon(const Points& points, int& deletions)
      : CIntPolygon(points.data(), static_cast<int>(points.size())), m_deletions(deletions) {}
  ~CCountedPolygon() override { ++m_deletions; }

 private:
  int& m_deletions;
};

}  // namespace

TEST(PointInPolygonEvenOdd, ConcavePolygonWithItsEdgesAndVertices) {
  const struct {
    int x, y;
    bool expected;
    const char* what;
  } cases[] = {
      {5, 5, true, "left arm"},
      {15, 5, true, "band above the notch"},
      {15, 9, true, "last row above the notch"},
      {15, 20, false, "in the notch"},
      {25, 20, true, "right arm"},
      {0, 15, true, "left edge"},
      {30, 15, false, "right edge"},
      {15, 0, true, "top edge"},
      {5, 30, false, "bottom edge"},
      {10, 20, false, "the notch's left wall is a right edge"},
      {20, 20, true, "the notch's right wall is a left edge"},
      {15, 10, false, "the notch's top is a bottom edge"},
      {0, 0, true, "top-left vertex"},
      {30, 0, false, "top-right vertex"},
      {0, 30, false, "bottom-left vertex"},
      {20, 10, true, "inner vertex on a left edge"},
      {-1, 5, false, "left of the polygon"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointInPolygonEvenOdd(kUShape.data(), static_cast<int>(kUShape.size()), c.x, c.y), c.expected) << c.what;
  }
}

TEST(PointInPolygonEvenOdd, SelfCrossingPolygonLeavesOverlapsOut) {
  const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  EXPECT_FALSE(PointInPolygonEvenOdd(star, 5, 50, 50));  // covered twice
  EXPECT_TRUE(PointInPolygonEvenOdd(star, 5, 50, 15));   // a point of the star
  EXPECT_TRUE(PointInPolygonEvenOdd(star, 5, 10, 37));

  const POINT line[] = {{0, 0}, {10, 10}};
  EXPECT_FALSE(PointInPolygonEvenOdd(line, 2, 0, 0));
  EXPECT_FALSE(PointInPolygonEvenOdd(nullptr, 0, 0, 0));
}

TEST(SegmentInPolygon, EndsAndSampledPointsMustAllBeInside) {
  const CIntPolygon u(kUShape.data(), static_cast<int>(kUShape.size()));
  const struct {
    int x1, y1, x2, y2;
    bool expected;
    const char* what;
  } cases[] = {
      {5, 5, 25, 5, true, "along the band"},
      {5, 20, 25, 20, false, "across the notch"},
      {5, 2, 5, 28, true, "down an arm"},
      {2, 2, 8, 28, true, "slanted within an arm"},
      {5, 25, 25, 5, false, "slanted through the notch"},
      {5, 5, 5, 5, true, "a single point"},
      {5, 5, 15, 20, false, "an end in the notch"},
  };
  for (const auto& c : cases) EXPECT_EQ(SegmentInPolygon(u, c.x1, c.y1, c.x2, c.y2), c.expected) << c.what;
}

TEST(RemoveNestedPolygons, DeletesPolygonsInsideOthersInEitherOrder) {
  int deletions = 0;
  CIntPolygonList list;
  CIntPolygon* inner = new CCountedPolygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, deletions);
  CIntPolygon* outer = Square(0, 0, 100);
  CIntPolygon* apart = Square(200, 0, 10);
  CIntPolygon* innermost = new CCountedPolygon({{12, 12}, {14, 12}, {14, 14}}, deletions);
  list.Add(inner);  // comes before the polygon that holds it
  list.Add(outer);
  list.Add(apart);
  list.Add(innermost);  // comes after
  RemoveNestedPolygons(list);

  EXPECT_EQ(deletions, 2);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[0], outer);
  EXPECT_EQ(list[1], apart);
  for (int i = 0; i < list.GetSize(); ++i) delete list[i];
}

TEST(RemoveNestedPolygons, CornersInsideAreNotEnoughWhenAnEdgeLeavesTheRegion) {
  CIntPolygonList list;
  CIntPolygon* u = NewPolygon(kUShape);
  // All four corners lie in the U's arms, but its top edge crosses the notch.
  CIntPolygon* bridge = NewPolygon({{5, 25}, {25, 25}, {25, 28}, {5, 28}});
  CIntPolygon* inNotch = Square(12, 15, 5);
  list.Add(u);
  list.Add(bridge);
  list.Add(inNotch);
  RemoveNestedPolygons(list);

  EXPECT_EQ(list.GetSize(), 3);
  for (int i = 0; i < list.GetSize(); ++i) delete list[i];
}

TEST(RemoveNestedPolygons, InsideMeansInsideTheRegionSoRightAndBottomEdgesAreOut) {
  int deletions = 0;
  CIntPolygonList list;
  CIntPolygon* outer = Square(0, 0, 10);
  list.Add(outer);
  list.Add(new CCountedPolygon({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, deletions));  // on the left and top edges
  CIntPolygon* onRightEdge = Square(5, 2, 5);
  list.Add(onRightEdge);
  CIntPolygon* twin = Square(0, 0, 10);  // its own right corners are not in its region
  list.Add(twin);
  RemoveNestedPolygons(list);

  EXPECT_EQ(deletions, 1);
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list[0], outer);
  EXPECT_EQ(list[1], onRightEdge);
  EXPECT_EQ(list[2], twin);
  for (int i = 0; i < list.GetSize(); ++i) delete list[i];
}
