// Points, sizes and rectangles: the rectangle functions' edge cases and the
// operators built on them.
#include "platform/base/CGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Used by the failure messages below, which print the input rectangles as well as the result.
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << '{' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '}';
}

namespace {

// One row for a function that combines a and b. The expected rectangle is checked for FALSE rows
// too, because the functions must clear their output when nothing is left.
struct BinaryCase {
  RECT a;
  RECT b;
  RECT expected;
  BOOL result;
};

void CheckBinary(BOOL (*function)(LPRECT, const RECT*, const RECT*), const BinaryCase& c) {
  // Starts from values that no row expects, so a function that returns without writing its output
  // is caught even where the answer is all zeros.
  RECT out{-7, -7, -7, -7};
  EXPECT_EQ(function(&out, &c.a, &c.b), c.result) << c.a << ' ' << c.b;
  EXPECT_TRUE(EqualRect(&out, &c.expected)) << c.a << ' ' << c.b << " gave " << out;
}

}  // namespace

// The result takes the larger left and top and the smaller right and bottom: the first row gives
// max(0, 5) = 5 and min(10, 15) = 10 on both axes. Right and bottom are exclusive, so rectangles
// that only meet at 10 have an empty intersection.
TEST(RectFunctions, IntersectRect) {
  const BinaryCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, TRUE},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE},   // touching edges share nothing
      {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 0, 0, 0}, FALSE},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, FALSE},
      {{10, 10, 0, 0}, {0, 0, 10, 10}, {0, 0, 0, 0}, FALSE},    // inverted input is empty
      {{0, 0, 10, 10}, {3, 3, 3, 8}, {0, 0, 0, 0}, FALSE},      // zero width
      {{-5, -5, 5, 5}, {-10, 0, 0, 10}, {-5, 0, 0, 5}, TRUE},
  };
  for (const BinaryCase& c : cases) CheckBinary(IntersectRect, c);
}

// An empty operand adds nothing, wherever it lies. In the third row the second rectangle has zero
// width at x = 50; counting it would stretch the result to {0,0,50,60}. With both operands empty
// the result is zeroed and FALSE.
TEST(RectFunctions, UnionRectIgnoresEmptyRectangles) {
  const BinaryCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {0, 0, 15, 15}, TRUE},
      {{0, 0, 10, 10}, {20, -5, 30, 1}, {0, -5, 30, 10}, TRUE},
      {{0, 0, 10, 10}, {50, 50, 50, 60}, {0, 0, 10, 10}, TRUE},
      {{50, 50, 40, 60}, {1, 2, 3, 4}, {1, 2, 3, 4}, TRUE},
      {{5, 5, 5, 5}, {9, 9, 1, 1}, {0, 0, 0, 0}, FALSE},
  };
  for (const BinaryCase& c : cases) CheckBinary(UnionRect, c);
}

// A part is cut off only if b spans a completely on one axis and covers one of its edges on the
// other. In the first row b runs from -1 to 11 across and down to 4, so the top moves from 0 to 4.
// Otherwise a is copied unchanged and the result is still TRUE; FALSE means an empty result.
TEST(RectFunctions, SubtractRectOnlyWhenTheResultIsARectangle) {
  const BinaryCase cases[] = {
      {{0, 0, 10, 10}, {-1, -1, 11, 4}, {0, 4, 10, 10}, TRUE},    // covers the top
      {{0, 0, 10, 10}, {0, 6, 10, 12}, {0, 0, 10, 6}, TRUE},      // covers the bottom
      {{0, 0, 10, 10}, {-3, 0, 2, 10}, {2, 0, 10, 10}, TRUE},     // covers the left
      {{0, 0, 10, 10}, {7, -1, 12, 11}, {0, 0, 7, 10}, TRUE},     // covers the right
      {{0, 0, 10, 10}, {2, 2, 8, 8}, {0, 0, 10, 10}, TRUE},       // a hole: unchanged
      {{0, 0, 10, 10}, {-1, 3, 11, 6}, {0, 0, 10, 10}, TRUE},     // a band across: unchanged
      {{0, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 10, 10}, TRUE},       // a corner: unchanged
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 10, 10}, TRUE},   // apart
      {{0, 0, 10, 10}, {-1, -1, 11, 11}, {0, 0, 0, 0}, FALSE},    // covered
      {{0, 0, 0, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, FALSE},     // empty to start with
  };
  for (const BinaryCase& c : cases) CheckBinary(SubtractRect, c);
}

// The accepted points are -2 <= x < 3 and 0 <= y < 4, so {2,3} is the last one inside.
TEST(RectFunctions, PtInRectExcludesRightAndBottom) {
  const RECT r{-2, 0, 3, 4};
  struct Case {
    POINT p;
    BOOL inside;
  };
  const Case cases[] = {
      {{-2, 0}, TRUE}, {{2, 3}, TRUE},  {{3, 0}, FALSE},  {{0, 4}, FALSE},
      {{-3, 1}, FALSE}, {{0, -1}, FALSE}, {{3, 4}, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(PtInRect(&r, c.p), c.inside) << c.p.x << ',' << c.p.y;
  // No x is both at least 3 and below -2, so an inverted rectangle holds no point, even one that
  // lies between its corners.
  const RECT inverted{3, 4, -2, 0};
  EXPECT_FALSE(PtInRect(&inverted, POINT{0, 1}));
}

TEST(RectFunctions, NullPointersFail) {
  RECT r{1, 2, 3, 4};
  EXPECT_FALSE(IntersectRect(nullptr, &r, &r));
  EXPECT_FALSE(UnionRect(&r, nullptr, &r));
  EXPECT_FALSE(SubtractRect(&r, &r, nullptr));
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
  EXPECT_FALSE(EqualRect(&r, nullptr));
  EXPECT_FALSE(CopyRect(&r, nullptr));
  // The exception among these functions: a null rectangle counts as empty, so the answer is TRUE
  // where the others report failure with FALSE.
  EXPECT_TRUE(IsRectEmpty(nullptr));
  EXPECT_TRUE(EqualRect(&r, &r));
}

// The low word is x and the high word is y, each sign-extended from 16 bits. In 0x8000FFFE the low
// word FFFE becomes -2 and the high word 8000 becomes -32768; reading them as unsigned would turn
// negative coordinates into large positive ones.
TEST(CPoint, FromPackedParameterTakesSignedWords) {
  struct Case {
    DWORD packed;
    POINT expected;
  };
  const Case cases[] = {
      {0x00020001u, {1, 2}},
      {0xFFFFFFFFu, {-1, -1}},
      {0x8000FFFEu, {-2, -32768}},
      {0x7FFF0000u, {0, 32767}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPoint(c.packed), c.expected) << std::hex << c.packed;
    const CSize size(c.packed);
    EXPECT_EQ(size.cx, c.expected.x);
    EXPECT_EQ(size.cy, c.expected.y);
  }
}

TEST(CPoint, ArithmeticWithPointsAndSizes) {
  CPoint p(3, 4);
  EXPECT_EQ(p + CSize(1, -1), CPoint(4, 3));
  // The operand types decide the result type: a point minus a point is a CSize, while a size minus
  // a point is a CPoint.
  EXPECT_EQ(p - CPoint(1, 1), CSize(2, 3));
  EXPECT_EQ(-p, CPoint(-3, -4));
  EXPECT_EQ(CSize(5, 5) - p, CPoint(2, 1));
  p += CSize(10, 10);
  p -= CPoint(1, 2);
  // 3 + 10 - 1 = 12 and 4 + 10 - 2 = 12.
  EXPECT_EQ(p, CPoint(12, 12));
  EXPECT_NE(p, CPoint(12, 13));
  p.Offset(CPoint(-12, 0));
  EXPECT_EQ(p, CPoint(0, 12));
  const CRect r(0, 0, 4, 4);
  EXPECT_EQ(CPoint(1, 2) + &r, CRect(1, 2, 5, 6));
}

TEST(CRect, MeasuresAndCorners) {
  // The size is added to the corner: right is -4 + 10 = 6 and bottom is 2 + 6 = 8.
  const CRect r(CPoint(-4, 2), CSize(10, 6));
  EXPECT_EQ(r, CRect(-4, 2, 6, 8));
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 6);
  EXPECT_EQ(r.Size(), CSize(10, 6));
  EXPECT_EQ(r.TopLeft(), CPoint(-4, 2));
  EXPECT_EQ(r.BottomRight(), CPoint(6, 8));
  EXPECT_EQ(r.CenterPoint(), CPoint(1, 5));
  EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1));  // rounds towards zero
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_TRUE(CRect(5, 0, 5, 9).IsRectEmpty());
  EXPECT_TRUE(CRect().IsRectNull());
  // Null is stricter than empty: this rectangle has no width, but one coordinate differs from
  // zero.
  EXPECT_FALSE(CRect(0, 0, 0, 1).IsRectNull());
}

// Signed overflow is undefined in C++, so these results hold only if the arithmetic is made to
// wrap. The width is 2^32 - 1, which wraps to -1; the centre is (INT_MIN + INT_MAX) / 2 = -1 / 2 =
// 0.
TEST(CRect, ExtremeCoordinatesWrapInsteadOfOverflowing) {
  const CRect r(INT_MIN, 0, INT_MAX, 1);
  EXPECT_EQ(r.Width(), -1);
  EXPECT_EQ(r.CenterPoint().x, 0);
  CRect moved(INT_MAX, 0, INT_MAX, 0);
  moved.OffsetRect(1, 0);
  EXPECT_EQ(moved.left, INT_MIN);
}

// Each axis is put in order on its own: the second row swaps only top and bottom, the third only
// left and right.
TEST(CRect, NormalizeRect) {
  struct Case {
    RECT in;
    RECT out;
  };
  const Case cases[] = {
      {{10, 20, 0, 5}, {0, 5, 10, 20}},
      {{0, 20, 10, 5}, {0, 5, 10, 20}},
      {{10, 0, 0, 5}, {0, 0, 10, 5}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CRect r(c.in);
    r.NormalizeRect();
    EXPECT_EQ(r, c.out) << c.in;
  }
}

TEST(CRect, InflateDeflateAndOffsetOperators) {
  CRect r(10, 10, 20, 20);
  // The amounts apply to both opposite sides, so the width grows by 2 and the height by 4.
  r.InflateRect(1, 2);
  EXPECT_EQ(r, CRect(9, 8, 21, 22));
  r.DeflateRect(CSize(1, 2));
  EXPECT_EQ(r, CRect(10, 10, 20, 20));
  // As an operand of + and - a RECT holds one amount per side, not a place. Adding moves left and
  // top outwards by subtraction (10 - 1 = 9, 10 - 2 = 8) and right and bottom by addition (20 + 3
  // = 23, 20 + 4 = 24).
  const RECT sides{1, 2, 3, 4};
  EXPECT_EQ(r + &sides, CRect(9, 8, 23, 24));
  EXPECT_EQ(r - &sides, CRect(11, 12, 17, 16));
  EXPECT_EQ(r + CPoint(5, -5), CRect(15, 5, 25, 15));
  EXPECT_EQ(r - CSize(5, 5), CRect(5, 5, 15, 15));
  // The binary operators above returned new rectangles, so r is still {10,10,20,20} here.
  r -= CPoint(10, 10);
  EXPECT_EQ(r, CRect(0, 0, 10, 10));
}

TEST(CRect, IntersectionAndUnionOperators) {
  const CRect a(0, 0, 10, 10);
  const CRect b(5, 5, 15, 15);
  const CRect apart(30, 30, 40, 40);
  EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
  EXPECT_EQ(a | b, CRect(0, 0, 15, 15));
  EXPECT_TRUE((a & apart).IsRectNull());
  EXPECT_EQ(a | CRect(3, 3, 3, 3), a);
  CRect c = a;
  c &= b;
  // The union is the bounding box, so the gap between {5,5,10,10} and {30,30,40,40} becomes part
  // of the result.
  c |= apart;
  EXPECT_EQ(c, CRect(5, 5, 40, 40));
  CRect d;
  EXPECT_FALSE(d.IntersectRect(&a, &apart));
  EXPECT_TRUE(d.SubtractRect(&a, CRect(-1, -1, 11, 5)));
  EXPECT_EQ(d, CRect(0, 5, 10, 10));
  LPCRECT asPointer = a;
  EXPECT_EQ(asPointer->right, 10);
}
