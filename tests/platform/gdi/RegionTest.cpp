// Tests for the region engine: shapes, combining, queries and RGNDATA.
#include "platform/gdi/Region.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks CRegionData mainly by comparing the rectangle list it produces, printed here as
// "(left,top,right,bottom)" runs, with lists worked out by hand. Where there are too many cases
// for that, two separate models take over: Grid paints a region's rectangles into pixels, and
// WindingAt decides a polygon's pixels in exact integer arithmetic. ExpectCanonical looks at the
// form of the list itself, which a pixel comparison cannot see. Right and bottom edges are
// exclusive throughout, so a rectangle from 0 to 10 covers pixels 0 to 9.
std::string Describe(const std::vector<RECT>& rects) {
  std::string s;
  for (const RECT& r : rects) {
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
  }
  return s;
}

// Lets a region be compared or streamed into a failure message directly. A region without
// rectangles comes out as an empty string.
std::string Describe(const CRegionData& region) { return Describe(region.Rects()); }

// Checks the canonical form that equality relies on.
void ExpectCanonical(const CRegionData& region) {
  // The ASSERT macros below return from this function only, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  const std::vector<RECT>& r = region.Rects();
  for (std::size_t i = 0; i < r.size(); ++i) {
    // An empty rectangle adds no pixels, so keeping one would let two equal pixel sets have
    // different lists.
    ASSERT_LT(r[i].left, r[i].right) << Describe(region);
    ASSERT_LT(r[i].top, r[i].bottom) << Describe(region);
    if (i == 0) continue;
    const RECT& p = r[i - 1];
    if (p.top == r[i].top) {
      // Rectangles with the same top form one band and must share its bottom; otherwise a row
      // could not be looked up in a single band.
      ASSERT_EQ(p.bottom, r[i].bottom) << "band heights differ: " << Describe(region);
      // Strictly less: spans 0-5 and 5-9 in one band should have been stored as 0-9.
      ASSERT_LT(p.right, r[i].left) << "spans touch or overlap: " << Describe(region);
    } else {
      // Equality is allowed here, since bands may touch when their spans differ, and a gap between
      // bands is fine too.
      ASSERT_LE(p.bottom, r[i].top) << "bands overlap: " << Describe(region);
    }
  }
  // Vertically touching bands with equal spans should have been coalesced.
  std::size_t start = 0;
  // SIZE_MAX marks that there is no band above yet, so the first band is not compared with
  // anything.
  std::size_t prevStart = SIZE_MAX;
  while (start < r.size()) {
    std::size_t end = start;
    while (end < r.size() && r[end].top == r[start].top) ++end;
    // Two bands could have been one only if they touch, hold the same number of spans and agree in
    // every left and right. A single difference makes the split necessary.
    if (prevStart != SIZE_MAX && r[prevStart].bottom == r[start].top && start - prevStart == end - start) {
      bool same = true;
      for (std::size_t k = 0; k < end - start; ++k) {
        same = same && r[prevStart + k].left == r[start + k].left && r[prevStart + k].right == r[start + k].right;
      }
      ASSERT_FALSE(same) << "uncoalesced bands: " << Describe(region);
    }
    // Each band is compared with the one directly above it, which is enough because the bands run
    // from top to bottom.
    prevStart = start;
    start = end;
  }
}

// A pixel grid painted from a region's rectangles, as an independent view of its pixels.
struct Grid {
  int w, h;
  std::vector<bool> px;
  // Starts with every pixel clear. The product is taken in int, which is ample for the largest
  // grid used here, 245 by 245.
  Grid(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), false) {}
  // Row by row storage without a range check: x must lie in 0 to w - 1 and y in 0 to h - 1. An x
  // equal to w would read the next row.
  bool At(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
  void Set(int x, int y, bool v) { px[static_cast<std::size_t>(y * w + x)] = v; }
  // Cuts each rectangle to the grid, so pixels outside it are silently lost. The tests therefore
  // choose grids that hold all their coordinates.
  static Grid Of(const CRegionData& region, int width, int height) {
    Grid g(width, height);
    for (const RECT& r : region.Rects()) {
      for (int y = std::max(0, int(r.top)); y < std::min(height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(width, int(r.right)); ++x) g.Set(x, y, true);
    }
    return g;
  }
};

CRegionData FromRectList(const std::vector<RECT>& rects) {
  // EXPECT is used because the ASSERT macros need a function returning void. After a failure the
  // test goes on with an empty region.
  std::optional<CRegionData> region = CRegionData::FromRects(rects.data(), rects.size());
  EXPECT_TRUE(region.has_value());
  return region.value_or(CRegionData());
}

TEST(RegionCombine, OverlappingRectsGiveExpectedBands) {
  const CRegionData a = CRegionData::FromRect(0, 0, 10, 10);
  const CRegionData b = CRegionData::FromRect(5, 5, 15, 15);
  // The kind is checked beside the list because it is the return value of Combine: NULLREGION for
  // no pixels, SIMPLEREGION for one rectangle, COMPLEXREGION for more.
  struct Case {
    int mode;
    int kind;
    std::vector<RECT> rects;
  };
  // The squares share pixels 5 to 9 both ways, so results split at y = 5 and y = 10. For RGN_DIFF,
  // rows 0-4 keep the whole width of a, rows 5-9 keep only x 0-4, and below 10 there is nothing of
  // a. RGN_COPY ignores b.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
      {RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
      {RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    CRegionData result;
    EXPECT_EQ(result.Combine(a, b, c.mode), c.kind) << "mode " << c.mode;
    EXPECT_EQ(Describe(result), Describe(c.rects)) << "mode " << c.mode;
  }
}

TEST(RegionCombine, TouchingPiecesMergeAndEmptyResultsAreNull) {
  struct Case {
    RECT a, b;
    int mode;
    int kind;
    std::vector<RECT> rects;
  };
  // Covers both merge directions, three ways to end up with no pixels, and a hole. The hole at 3
  // to 6 cuts the square into a band above, two spans beside it and a band below: four rectangles.
  const Case cases[] = {
      {{0, 0, 5, 5}, {5, 0, 10, 5}, RGN_OR, SIMPLEREGION, {{0, 0, 10, 5}}},
      {{0, 0, 5, 5}, {0, 5, 5, 10}, RGN_OR, SIMPLEREGION, {{0, 0, 5, 10}}},
      {{0, 0, 5, 5}, {0, 0, 5, 5}, RGN_XOR, NULLREGION, {}},
      {{0, 0, 5, 5}, {-1, -1, 6, 6}, RGN_DIFF, NULLREGION, {}},
      {{0, 0, 5, 5}, {5, 5, 9, 9}, RGN_AND, NULLREGION, {}},
      {{0, 0, 10, 10}, {3, 3, 6, 6}, RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 3}, {0, 3, 3, 6}, {6, 3, 10, 6}, {0, 6, 10, 10}}},
  };
  for (const Case& c : cases) {
    CRegionData result;
    EXPECT_EQ(result.Combine(CRegionData::FromRect(c.a), CRegionData::FromRect(c.b), c.mode), c.kind);
    EXPECT_EQ(Describe(result), Describe(c.rects));
  }
}

TEST(RegionCombine, UnknownModeFailsAndKeepsRegion) {
  CRegionData region = CRegionData::FromRect(1, 2, 3, 4);
  // The valid modes run from RGN_AND (1) to RGN_COPY (5), so 6 and 0 lie just outside either end.
  EXPECT_EQ(region.Combine(CRegionData(), CRegionData::FromRect(0, 0, 9, 9), 6), ERROR);
  EXPECT_EQ(region.Combine(CRegionData(), CRegionData(), 0), ERROR);
  // The failed calls must leave the old contents, not an empty or half-built region.
  EXPECT_EQ(Describe(region), "(1,2,3,4)");
}

TEST(RegionCombine, ResultMayBeAnOperand) {
  CRegionData region = CRegionData::FromRect(0, 0, 10, 10);
  // The destination is also the first source here and the second one below. Combine must therefore
  // finish reading its operands before it replaces its own rectangles.
  EXPECT_EQ(region.Combine(region, CRegionData::FromRect(5, 0, 20, 10), RGN_OR), SIMPLEREGION);
  EXPECT_EQ(Describe(region), "(0,0,20,10)");
  // RGN_DIFF is not symmetric, so this also pins the operand order: 0-30 minus 0-20 leaves 20-30.
  EXPECT_EQ(region.Combine(CRegionData::FromRect(0, 0, 30, 10), region, RGN_DIFF), SIMPLEREGION);
  EXPECT_EQ(Describe(region), "(20,0,30,10)");
}

// Random rectangle sets combined every way must match the same operation
// done pixel by pixel, and stay canonical.
TEST(RegionCombine, MatchesPixelwiseCombinationOnRandomRegions) {
  // The fixed seed makes a failure repeat on the next run with the same standard library.
  std::mt19937 random(12345);
  // Both ends are included, so the largest edge is 24. As edges are exclusive, a grid of 25 by 25
  // holds every pixel.
  std::uniform_int_distribution<int> coord(0, 24);
  auto randomRegion = [&]() {
    std::vector<RECT> rects;
    const int n = 1 + static_cast<int>(random() % 6);
    // A braced list is evaluated from left to right, so the four draws reach the same fields with
    // any compiler.
    for (int i = 0; i < n; ++i) rects.push_back(RECT{coord(random), coord(random), coord(random), coord(random)});
    // Puts the corners in order so that inverted draws still add pixels. Equal coordinates stay as
    // they are, which feeds some empty rectangles in as well.
    for (RECT& r : rects) {
      if (r.left > r.right) std::swap(r.left, r.right);
      if (r.top > r.bottom) std::swap(r.top, r.bottom);
    }
    return FromRectList(rects);
  };
  for (int round = 0; round < 200; ++round) {
    const CRegionData a = randomRegion();
    const CRegionData b = randomRegion();
    const Grid ga = Grid::Of(a, 25, 25);
    const Grid gb = Grid::Of(b, 25, 25);
    // RGN_COPY is left out; the expression for the wanted pixel below treats whatever is not AND,
    // OR or XOR as a difference.
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
      CRegionData result;
      result.Combine(a, b, mode);
      // Pixels alone would not show a needless split, so the form of the list is checked
      // separately.
      ASSERT_NO_FATAL_FAILURE(ExpectCanonical(result));
      const Grid g = Grid::Of(result, 25, 25);
      for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
          const bool inA = ga.At(x, y), inB = gb.At(x, y);
          const bool want = mode == RGN_AND ? inA && inB : mode == RGN_OR ? inA || inB : mode == RGN_XOR ? inA != inB : inA && !inB;
          ASSERT_EQ(g.At(x, y), want) << "mode " << mode << " at " << x << "," << y;
          // The grid was painted from Rects(), so this second check is what exercises the lookup
          // in PtInRegion.
          ASSERT_EQ(result.PtInRegion(x, y), want) << "mode " << mode << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(RegionCombine, LargeRegionsCombineExactly) {
  // Two staggered grids of a few thousand cells each.
  std::vector<RECT> cellsA, cellsB;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      // Cells are 3 wide on a pitch of 4, and every other one is skipped like the squares of a
      // chessboard, which leaves 1800 of 3600.
      if ((x + y) % 2 == 0) cellsA.push_back(RECT{x * 4, y * 4, x * 4 + 3, y * 4 + 3});
      // Shifted by 2 both ways, so these cells partly cover those of the first set. The last one
      // ends at 59 * 4 + 5 = 241, inside the 245 grid.
      cellsB.push_back(RECT{x * 4 + 2, y * 4 + 2, x * 4 + 5, y * 4 + 5});
    }
  }
  const CRegionData a = FromRectList(cellsA);
  const CRegionData b = FromRectList(cellsB);
  // No two cells touch, since at least one empty row or column lies between them, so nothing may
  // merge and the count must survive.
  EXPECT_EQ(a.Rects().size(), cellsA.size());
  const Grid ga = Grid::Of(a, 245, 245), gb = Grid::Of(b, 245, 245);
  CRegionData x;
  EXPECT_EQ(x.Combine(a, b, RGN_XOR), COMPLEXREGION);
  ASSERT_NO_FATAL_FAILURE(ExpectCanonical(x));
  const Grid gx = Grid::Of(x, 245, 245);
  for (int y = 0; y < 245; ++y)
    for (int xx = 0; xx < 245; ++xx) ASSERT_EQ(gx.At(xx, y), ga.At(xx, y) != gb.At(xx, y)) << xx << "," << y;
}

TEST(RegionShapes, RectCornersAreOrdered) {
  // Each axis is ordered on its own: 10 and 0 become 0 and 10, 20 and 5 become 5 and 20.
  EXPECT_EQ(Describe(CRegionData::FromRect(10, 20, 0, 5)), "(0,5,10,20)");
  EXPECT_TRUE(CRegionData::FromRect(3, 3, 3, 9).IsEmpty());
  EXPECT_EQ(CRegionData::FromRect(3, 3, 3, 9).Kind(), NULLREGION);
}

TEST(RegionShapes, RectListsComeOutCanonical) {
  struct Case {
    std::vector<RECT> rects;
    std::string expected;
  };
  const Case cases[] = {
      {{{0, 0, 5, 5}, {0, 5, 5, 10}}, "(0,0,5,10)"},                  // stacked bands coalesce
      {{{0, 0, 5, 5}, {5, 0, 9, 5}}, "(0,0,9,5)"},                    // touching spans join
      {{{0, 0, 5, 5}, {2, 2, 8, 3}}, "(0,0,5,2)(0,2,8,3)(0,3,5,5)"},  // out of band order
      {{{3, 0, 5, 2}, {0, 0, 2, 2}}, "(0,0,2,2)(3,0,5,2)"},           // spans out of order
      {{{0, 0, 0, 5}, {1, 1, 2, 2}}, "(1,1,2,2)"},                    // empty ones dropped
  };
  for (const Case& c : cases) {
    const CRegionData region = FromRectList(c.rects);
    EXPECT_EQ(Describe(region), c.expected);
    ASSERT_NO_FATAL_FAILURE(ExpectCanonical(region));
  }
  // A null pointer with a count above zero gives no region at all, unlike a list of empty
  // rectangles, which gives an empty one.
  EXPECT_FALSE(CRegionData::FromRects(nullptr, 2));
}

TEST(RegionShapes, EllipseFollowsPixelCentres) {
  const std::optional<CRegionData> e = CRegionData::FromEllipse(0, 0, 4, 4);
  ASSERT_TRUE(e);
  // The centre is (2,2) and the radius 2. Pixel (0,0) has its centre 1.5 away both ways, and 2.25
  // + 2.25 = 4.5 exceeds 4, so it is out. Pixel (1,0) gives 0.25 + 2.25 = 2.5 and is in.
  EXPECT_EQ(Describe(*e), "(1,0,3,1)(0,1,4,3)(1,3,3,4)");
  // A box without width is a valid request with an empty result, so the optional must hold a
  // value.
  ASSERT_TRUE(CRegionData::FromEllipse(5, 5, 5, 20));
  EXPECT_TRUE(CRegionData::FromEllipse(5, 5, 5, 20)->IsEmpty());
}

TEST(RegionShapes, EllipseIsSymmetricAndFillsItsBox) {
  // Odd and even sizes, a single pixel, a negative origin, swapped corners and a very flat box,
  // where rounding would most easily lose an edge or the symmetry.
  const RECT boxes[] = {{0, 0, 1, 1}, {0, 0, 7, 7}, {0, 0, 8, 5}, {-3, 2, 28, 13}, {10, 10, 0, 0}, {0, 0, 100, 3}};
  for (const RECT& box : boxes) {
    const std::optional<CRegionData> e = CRegionData::FromEllipse(box.left, box.top, box.right, box.bottom);
    ASSERT_TRUE(e);
    ASSERT_NO_FATAL_FAILURE(ExpectCanonical(*e));
    RECT bound;
    EXPECT_NE(e->GetRgnBox(&bound), NULLREGION);
    // One box has its corners swapped, so they are put in order before the bounds and loops use
    // them.
    const LONG l = std::min(box.left, box.right), r = std::max(box.left, box.right);
    const LONG t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
    EXPECT_EQ(Describe({bound}), Describe({RECT{l, t, r, b}})) << Describe({box});
    for (int y = t; y < b; ++y) {
      for (int x = l; x < r; ++x) {
        const bool in = e->PtInRegion(x, y);
        // The mirror of x is l + r - 1 - x because r is exclusive: in a box from 0 to 7, pixel 0
        // pairs with 6.
        EXPECT_EQ(in, e->PtInRegion(l + r - 1 - x, y)) << "left-right at " << x << "," << y;
        EXPECT_EQ(in, e->PtInRegion(x, t + b - 1 - y)) << "top-bottom at " << x << "," << y;
      }
    }
  }
}

TEST(RegionShapes, RoundRectRoundsOnlyItsCorners) {
  const std::optional<CRegionData> rr = CRegionData::FromRoundRect(0, 0, 10, 10, 4, 4);
  ASSERT_TRUE(rr);
  // The 4 by 4 corner ellipse leaves out one pixel at each end of its first and last row and none
  // between, so only rows 0 and 9 are shortened.
  EXPECT_EQ(Describe(*rr), "(1,0,9,1)(0,1,10,9)(1,9,9,10)");
  // A corner ellipse larger than the rectangle is cut to it: the whole ellipse.
  EXPECT_EQ(*CRegionData::FromRoundRect(0, 0, 4, 4, 100, 100), *CRegionData::FromEllipse(0, 0, 4, 4));
  // A corner without width cannot be rounded, whatever its height, so the plain rectangle remains.
  EXPECT_EQ(*CRegionData::FromRoundRect(0, 0, 4, 4, 0, 3), CRegionData::FromRect(0, 0, 4, 4));
}

TEST(RegionShapes, PolygonFillsPixelCentresWithTopLeftRule) {
  struct Case {
    std::vector<POINT> points;
    std::string rects;
  };
  // In the triangle, the slope crosses row 0 (y = 0.5) at x = 3.5. Centres 0.5, 1.5 and 2.5 are
  // inside, while 3.5 lies on the right edge and is excluded, so the span is 0-3.
  const Case cases[] = {
      // Axis-aligned: exactly the rectangle, the right and bottom edges excluded.
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "(0,0,10,10)"},
      {{{0, 0}, {4, 0}, {0, 4}}, "(0,0,3,1)(0,1,2,2)(0,2,1,3)"},
      // Too few points to enclose a centre.
      {{{0, 0}, {9, 9}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // For the case without points, data() may be null. With a count of zero that must still give
    // an empty region, not a refusal.
    const std::optional<CRegionData> region =
        CRegionData::FromPolygon(c.points.data(), static_cast<int>(c.points.size()), ALTERNATE);
    ASSERT_TRUE(region);
    EXPECT_EQ(Describe(*region), c.rects);
  }
}

// Exact even-odd and winding tests at pixel centres, written apart from the
// scanline code: the crossing of the ray to the right of (px, py), with both
// doubled so that they are integers.
int WindingAt(const std::vector<POINT>& poly, std::int64_t px2, std::int64_t py2, int* crossings) {
  int winding = 0;
  *crossings = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const POINT a = poly[i], b = poly[(i + 1) % poly.size()];
    const std::int64_t ay = 2 * std::int64_t{a.y}, by = 2 * std::int64_t{b.y};
    // Skips edges whose ends lie on the same side of the ray, including level ones. Callers pass
    // odd py2 while doubled vertices are even, so the ray never meets a vertex and no crossing
    // counts twice.
    if ((ay <= py2) == (by <= py2)) continue;
    // x of the edge at py2, compared with px2: sign of (x - px2) * (by - ay).
    const std::int64_t lhs = (2 * std::int64_t{a.x} - px2) * (by - ay) + (py2 - ay) * 2 * (std::int64_t{b.x} - a.x);
    // The sign flips for an edge that runs upwards, because by - ay is then negative. A value of 0
    // means the point is on the edge, which does not count as right of it.
    const bool rightOfPoint = (by > ay) ? lhs > 0 : lhs < 0;
    if (!rightOfPoint) continue;
    ++*crossings;
    // Edges going down in y add one and edges going up take one away, so two outlines drawn the
    // same way round add up instead of cancelling.
    winding += by > ay ? 1 : -1;
  }
  return winding;
}

TEST(RegionShapes, StarDiffersBetweenAlternateAndWinding) {
  const std::vector<POINT> star = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  const std::optional<CRegionData> alternate = CRegionData::FromPolygon(star.data(), 5, ALTERNATE);
  const std::optional<CRegionData> winding = CRegionData::FromPolygon(star.data(), 5, WINDING);
  ASSERT_TRUE(alternate && winding);
  EXPECT_FALSE(alternate->PtInRegion(20, 20));  // the centre pentagon is crossed twice
  EXPECT_TRUE(winding->PtInRegion(20, 20));
  EXPECT_TRUE(alternate->PtInRegion(20, 5));  // a tip is in both
  EXPECT_TRUE(winding->PtInRegion(20, 5));
  // Starts at -1 and runs past the star's extent of 40 by 38, so stray pixels outside the outline
  // are caught too.
  for (int y = -1; y < 40; ++y) {
    for (int x = -1; x < 42; ++x) {
      int crossings = 0;
      // The centre of pixel x is x + 0.5, which doubles to the integer 2x + 1.
      const int w = WindingAt(star, 2 * x + 1, 2 * y + 1, &crossings);
      ASSERT_EQ(alternate->PtInRegion(x, y), crossings % 2 == 1) << x << "," << y;
      ASSERT_EQ(winding->PtInRegion(x, y), w != 0) << x << "," << y;
    }
  }
}

TEST(RegionShapes, PolyPolygonOverlapsFollowFillMode) {
  // Two overlapping squares drawn the same way round.
  const POINT points[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  // The counts split one shared point array: the first four points are one square, the next four
  // the other.
  const INT counts[] = {4, 4};
  const std::optional<CRegionData> alternate = CRegionData::FromPolyPolygon(points, counts, 2, ALTERNATE);
  const std::optional<CRegionData> winding = CRegionData::FromPolyPolygon(points, counts, 2, WINDING);
  ASSERT_TRUE(alternate && winding);
  CRegionData x, o;
  x.Combine(CRegionData::FromRect(0, 0, 10, 10), CRegionData::FromRect(5, 5, 15, 15), RGN_XOR);
  o.Combine(CRegionData::FromRect(0, 0, 10, 10), CRegionData::FromRect(5, 5, 15, 15), RGN_OR);
  // In the overlap a ray crosses two edges and the winding number is 2. Even-odd filling leaves it
  // out, like XOR, and winding filling keeps it, like OR.
  EXPECT_EQ(Describe(*alternate), Describe(x));
  EXPECT_EQ(Describe(*winding), Describe(o));
}

TEST(RegionShapes, BadPolygonInputIsRefused) {
  const POINT tri[] = {{0, 0}, {4, 0}, {0, 4}};
  const INT negative[] = {3, -1};
  // 0 and 3 are the values on either side of ALTERNATE (1) and WINDING (2).
  EXPECT_FALSE(CRegionData::FromPolygon(tri, 3, 0));
  EXPECT_FALSE(CRegionData::FromPolygon(tri, 3, 3));
  EXPECT_FALSE(CRegionData::FromPolygon(tri, -1, ALTERNATE));
  EXPECT_FALSE(CRegionData::FromPolygon(nullptr, 3, ALTERNATE));
  // The first count is valid, so the refusal has to come from checking the later ones too.
  EXPECT_FALSE(CRegionData::FromPolyPolygon(tri, negative, 2, ALTERNATE));
  EXPECT_FALSE(CRegionData::FromPolyPolygon(tri, nullptr, 1, ALTERNATE));
}

TEST(RegionShapes, HugeCoordinatesAreBoundedNotRasterisedRowByRow) {
  // Vertical edges only: one band however tall, clamped to the coordinate range.
  const POINT box[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
  const std::optional<CRegionData> big = CRegionData::FromPolygon(box, 4, WINDING);
  ASSERT_TRUE(big);
  // The expected box is built from the class's own constant, so the test follows if the limit
  // changes.
  const LONG k = CRegionData::kCoordinateLimit;
  EXPECT_EQ(Describe(*big), Describe({RECT{-k, -k, k, k}}));
  // Sloped edges over a quarter of a billion rows are refused quickly.
  const POINT tri[] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
  EXPECT_FALSE(CRegionData::FromPolygon(tri, 3, ALTERNATE));
  // A curved edge differs from row to row just as a sloped one does, so this size is refused as
  // well.
  EXPECT_FALSE(CRegionData::FromEllipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
}

TEST(RegionQueries, EdgesAndHoles) {
  CRegionData ring;
  ring.Combine(CRegionData::FromRect(0, 0, 10, 10), CRegionData::FromRect(3, 3, 7, 7), RGN_DIFF);
  EXPECT_TRUE(ring.PtInRegion(0, 0));
  EXPECT_TRUE(ring.PtInRegion(9, 9));
  EXPECT_FALSE(ring.PtInRegion(10, 5));
  // Row 10 is the exclusive bottom edge, just as column 10 above is the exclusive right one.
  EXPECT_FALSE(ring.PtInRegion(5, 10));
  EXPECT_FALSE(ring.PtInRegion(5, 5));
  // The hole ends at 7, so pixel 7 belongs to the ring again.
  EXPECT_TRUE(ring.PtInRegion(7, 5));
  EXPECT_FALSE(ring.PtInRegion(-1, 5));

  EXPECT_FALSE(ring.RectInRegion(RECT{4, 4, 6, 6}));
  // One shared pixel is enough: this rectangle lies mostly in the hole but reaches column 7.
  EXPECT_TRUE(ring.RectInRegion(RECT{4, 4, 8, 6}));
  EXPECT_TRUE(ring.RectInRegion(RECT{12, 12, 9, 9}));  // corners put in order
  // Shares only the line x = 10 with the ring, which is no pixel.
  EXPECT_FALSE(ring.RectInRegion(RECT{10, 0, 20, 10}));
  EXPECT_FALSE(ring.RectInRegion(RECT{2, 2, 2, 8}));  // empty

  RECT box;
  EXPECT_EQ(ring.GetRgnBox(&box), COMPLEXREGION);
  EXPECT_EQ(Describe({box}), "(0,0,10,10)");
  // The box still holds the ring's bounds here, so this shows that an empty region overwrites it
  // with zeros.
  EXPECT_EQ(CRegionData().GetRgnBox(&box), NULLREGION);
  EXPECT_EQ(Describe({box}), "(0,0,0,0)");
}

TEST(RegionQueries, EqualMeansSamePixels) {
  CRegionData twoWays;
  twoWays.Combine(CRegionData::FromRect(0, 0, 5, 10), CRegionData::FromRect(5, 0, 10, 10), RGN_OR);
  // The halves merge into one rectangle when combined, so comparing rectangle lists is the same as
  // comparing pixels.
  EXPECT_TRUE(twoWays.Equal(CRegionData::FromRect(0, 0, 10, 10)));
  EXPECT_FALSE(twoWays.Equal(CRegionData::FromRect(0, 0, 10, 11)));
  EXPECT_TRUE(CRegionData().Equal(CRegionData::FromRect(4, 4, 4, 4)));
}

TEST(RegionOffset, MovesAndRefusesOverflow) {
  CRegionData region;
  region.Combine(CRegionData::FromRect(0, 0, 10, 10), CRegionData::FromRect(20, 5, 30, 15), RGN_OR);
  EXPECT_EQ(region.Offset(-5, 100), COMPLEXREGION);
  RECT box;
  region.GetRgnBox(&box);
  EXPECT_EQ(Describe({box}), "(-5,100,25,115)");
  // This was pixel (21,10) of the second rectangle before the move by (-5,100).
  EXPECT_TRUE(region.PtInRegion(16, 110));
  const std::string before = Describe(region);
  // The first rectangle's right edge, 5, could still move, but the second one's, 25, would pass
  // INT_MAX. Overflow must be ruled out before any rectangle is changed.
  EXPECT_EQ(region.Offset(INT_MAX - 10, 0), ERROR);
  EXPECT_EQ(Describe(region), before);
  CRegionData empty;
  // With no rectangles there is no coordinate to overflow, so even the largest move succeeds.
  EXPECT_EQ(empty.Offset(INT_MAX, INT_MAX), NULLREGION);
}

TEST(RegionData, RoundTripsThroughRgnData) {
  CRegionData region;
  region.Combine(CRegionData::FromRect(0, 0, 10, 10), CRegionData::FromRect(5, 5, 15, 15), RGN_XOR);
  // A null buffer asks for the size only: a 32-byte header plus 16 bytes for each of the four
  // rectangles, 96 in all.
  const DWORD needed = region.GetRegionData(0, nullptr);
  EXPECT_EQ(needed, 32u + 4 * 16u);

  // One byte too short. The 0xAB filling makes even a partial write of the header visible.
  std::vector<BYTE> small(needed - 1, 0xAB);
  EXPECT_EQ(region.GetRegionData(needed - 1, reinterpret_cast<RGNDATA*>(small.data())), needed);
  EXPECT_EQ(small, std::vector<BYTE>(needed - 1, 0xAB));  // nothing written

  std::vector<BYTE> buffer(needed);
  ASSERT_EQ(region.GetRegionData(needed, reinterpret_cast<RGNDATA*>(buffer.data())), needed);
  RGNDATAHEADER header;
  std::memcpy(&header, buffer.data(), sizeof header);
  EXPECT_EQ(header.dwSize, 32u);
  EXPECT_EQ(header.iType, RDH_RECTANGLES);
  EXPECT_EQ(header.nCount, 4u);
  EXPECT_EQ(header.nRgnSize, 64u);
  EXPECT_EQ(Describe({header.rcBound}), "(0,0,15,15)");

  const std::optional<CRegionData> back = CRegionData::ExtCreateRegion(buffer.data(), buffer.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Equal(region));
}

TEST(RegionData, OutsideRectanglesInAnyOrderAreJoined) {
  // Lays the rectangles directly behind the 32-byte header, as in RGNDATA. The region size and
  // bounds are left at zero, and the data must still be accepted.
  struct Block {
    RGNDATAHEADER header;
    RECT rects[4];
  } block{{32, RDH_RECTANGLES, 4, 0, {0, 0, 0, 0}},
          {{5, 5, 15, 15}, {0, 0, 10, 10}, {20, 20, 10, 30}, {100, 100, 100, 200}}};
  const std::optional<CRegionData> region = CRegionData::ExtCreateRegion(&block, sizeof block);
  ASSERT_TRUE(region);
  ASSERT_NO_FATAL_FAILURE(ExpectCanonical(*region));
  // An inverted rectangle is dropped here, whereas FromRect and RectInRegion put swapped corners
  // in order.
  EXPECT_EQ(Describe(*region), "(0,0,10,5)(0,5,15,10)(5,10,15,15)");  // inverted and empty ones dropped
}

TEST(RegionData, LyingHeadersAreRefused) {
  struct Block {
    RGNDATAHEADER header;
    RECT rects[2];
  };
  // Header and two rectangles make 64 bytes. Accepting this block first shows that the cases below
  // are refused for what they change.
  const Block good{{32, RDH_RECTANGLES, 2, 32, {0, 0, 9, 9}}, {{0, 0, 4, 4}, {5, 5, 9, 9}}};
  ASSERT_TRUE(CRegionData::ExtCreateRegion(&good, sizeof good));
  struct Case {
    const char* what;
    Block block;
    // Passed separately from the block, so a case can claim fewer bytes than the block really has.
    std::size_t bytes;
  };
  // Three rectangles would need 32 + 48 = 80 bytes of the 64 given. The huge count guards the
  // arithmetic: in 32 bits, 0xFFFFFFFF * 16 + 32 wraps round to 16, which would seem to fit.
  const Case cases[] = {
      {"count past the data", {{32, RDH_RECTANGLES, 3, 0, {}}, {}}, sizeof good},
      {"huge count", {{32, RDH_RECTANGLES, 0xFFFFFFFF, 0, {}}, {}}, sizeof good},
      {"header size", {{40, RDH_RECTANGLES, 2, 32, {}}, {}}, sizeof good},
      {"type", {{32, 2, 2, 32, {}}, {}}, sizeof good},
      {"region size past the data", {{32, RDH_RECTANGLES, 2, 48, {}}, {}}, sizeof good},
      {"region size too small", {{32, RDH_RECTANGLES, 2, 16, {}}, {}}, sizeof good},
      {"shorter than a header", good, 31},
      {"rects cut short", good, sizeof good - 1},
  };
  for (const Case& c : cases) EXPECT_FALSE(CRegionData::ExtCreateRegion(&c.block, c.bytes)) << c.what;
  EXPECT_FALSE(CRegionData::ExtCreateRegion(nullptr, 64));
}

}  // namespace
