// Point, size and rectangle arithmetic and the Windows rectangle functions.
#include "platform/base/CGeometry.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Sums and differences in 64 bits, narrowed modulo 2^32 (well defined since
// C++20), which is how 32-bit arithmetic on the original platform behaved.
LONG Add(LONG a, std::int64_t b) { return static_cast<LONG>(a + b); }
// With b widened to 64 bits the subtraction cannot overflow: Sub(0, -2147483648) gives 2147483648,
// which narrows back to -2147483648.
LONG Sub(LONG a, std::int64_t b) { return static_cast<LONG>(a - b); }

// The cast to SHORT keeps the sign of each half: 0xFFFE0003 unpacks to low 3 and high -2, not
// 65534.
LONG SignedLow(DWORD packed) { return static_cast<SHORT>(LOWORD(packed)); }
LONG SignedHigh(DWORD packed) { return static_cast<SHORT>(HIWORD(packed)); }

// Lets the functions below zero their output and report an empty result in one return statement.
BOOL ClearAndFail(LPRECT rect) {
  SetRectEmpty(rect);
  return FALSE;
}

}  // namespace

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT destination, const RECT* source) {
  if (destination == nullptr || source == nullptr) return FALSE;
  *destination = *source;
  return TRUE;
}

// Null counts as empty, and so does a rectangle whose sides are crossed, such as left 10 and right
// 5.
BOOL IsRectEmpty(const RECT* rect) {
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

// Compares coordinates only, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// The right and bottom edges lie outside: (0,0,10,10) contains (9,9) but not (10,10). Adjoining
// rectangles therefore share no point, and an empty one contains none.
BOOL PtInRect(const RECT* rect, POINT point) {
  if (rect == nullptr) return FALSE;
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{Add(rect->left, dx), Add(rect->top, dy), Add(rect->right, dx), Add(rect->bottom, dy)};
  return TRUE;
}

// Both sides move, so the width grows by twice dx. Negative amounts shrink the rectangle and can
// cross its sides, which is not corrected.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{Sub(rect->left, dx), Sub(rect->top, dy), Add(rect->right, dx), Add(rect->bottom, dy)};
  return TRUE;
}

BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Built in a local, so destination may be the same object as a or b. (0,0,10,10) with
  // (5,5,20,20) gives (5,5,10,10); with (10,0,20,10), which only touches, left and right are both
  // 10 and the result is empty.
  const RECT overlap{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                     std::min(a->bottom, b->bottom)};
  // An empty input yields an empty overlap here, so it needs no own test.
  if (IsRectEmpty(&overlap)) return ClearAndFail(destination);
  *destination = overlap;
  return TRUE;
}

BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  const bool aEmpty = IsRectEmpty(a);
  const bool bEmpty = IsRectEmpty(b);
  if (aEmpty && bEmpty) return ClearAndFail(destination);
  // An empty input is left out, since its coordinates would otherwise stretch the result:
  // (0,0,0,0) joined with (50,50,60,60) must stay (50,50,60,60).
  if (aEmpty) return CopyRect(destination, b);
  if (bEmpty) return CopyRect(destination, a);
  *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                      std::max(a->bottom, b->bottom)};
  return TRUE;
}

// The result has to be a single rectangle, so something is cut off only where b covers the full
// width or height of a and reaches one of its edges. From (0,0,10,10), taking (0,0,10,4) leaves
// (0,4,10,10), while taking (0,0,5,5) or a strip across the middle leaves a unchanged.
BOOL SubtractRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  if (IsRectEmpty(a)) return ClearAndFail(destination);
  RECT overlap;
  RECT result = *a;
  // The overlap is b clipped to a, so plain equality with a's sides is enough in the tests below,
  // however far b reaches beyond them.
  if (IntersectRect(&overlap, a, b)) {
    const bool fullWidth = overlap.left == a->left && overlap.right == a->right;
    const bool fullHeight = overlap.top == a->top && overlap.bottom == a->bottom;
    // When b covers a completely this branch is taken: top becomes equal to bottom, and the
    // emptiness test at the end clears the output.
    if (fullWidth && overlap.top == a->top) {
      result.top = overlap.bottom;
    } else if (fullWidth && overlap.bottom == a->bottom) {
      result.bottom = overlap.top;
    } else if (fullHeight && overlap.left == a->left) {
      result.left = overlap.right;
    } else if (fullHeight && overlap.right == a->right) {
      result.right = overlap.left;
    }
  }
  if (IsRectEmpty(&result)) return ClearAndFail(destination);
  *destination = result;
  return TRUE;
}

CPoint::CPoint(DWORD packed) : POINT{SignedLow(packed), SignedHigh(packed)} {}

void CPoint::Offset(int dx, int dy) {
  x = Add(x, dx);
  y = Add(y, dy);
}

CPoint& CPoint::operator+=(SIZE size) {
  Offset(size.cx, size.cy);
  return *this;
}
// Subtracts directly instead of calling Offset with negated values, because negating the lowest
// LONG would overflow.
CPoint& CPoint::operator-=(SIZE size) {
  x = Sub(x, size.cx);
  y = Sub(y, size.cy);
  return *this;
}
CPoint& CPoint::operator+=(POINT point) {
  Offset(point.x, point.y);
  return *this;
}
CPoint& CPoint::operator-=(POINT point) {
  x = Sub(x, point.x);
  y = Sub(y, point.y);
  return *this;
}

// These operators work on a temporary copy through the compound form, so both share the same
// wrapping arithmetic and the operands stay unchanged.
CPoint CPoint::operator+(SIZE size) const { return CPoint(*this) += size; }
CPoint CPoint::operator-(SIZE size) const { return CPoint(*this) -= size; }
CPoint CPoint::operator+(POINT point) const { return CPoint(*this) += point; }
CSize CPoint::operator-(POINT point) const { return CSize(Sub(x, point.x), Sub(y, point.y)); }
CPoint CPoint::operator-() const { return CPoint(Sub(0, x), Sub(0, y)); }
CRect CPoint::operator+(const RECT* rect) const { return CRect(rect) + *this; }
// The order of the operands is misleading: the rectangle is moved back by this point, and the
// point is not reduced by anything.
CRect CPoint::operator-(const RECT* rect) const { return CRect(rect) - *this; }

CSize::CSize(DWORD packed) : SIZE{SignedLow(packed), SignedHigh(packed)} {}

CSize& CSize::operator+=(SIZE size) {
  cx = Add(cx, size.cx);
  cy = Add(cy, size.cy);
  return *this;
}
CSize& CSize::operator-=(SIZE size) {
  cx = Sub(cx, size.cx);
  cy = Sub(cy, size.cy);
  return *this;
}

CSize CSize::operator+(SIZE size) const { return CSize(*this) += size; }
CSize CSize::operator-(SIZE size) const { return CSize(*this) -= size; }
CSize CSize::operator-() const { return CSize(Sub(0, cx), Sub(0, cy)); }
CPoint CSize::operator+(POINT point) const { return CPoint(Add(cx, point.x), Add(cy, point.y)); }
CPoint CSize::operator-(POINT point) const { return CPoint(Sub(cx, point.x), Sub(cy, point.y)); }
CRect CSize::operator+(const RECT* rect) const { return CRect(rect) + *this; }
CRect CSize::operator-(const RECT* rect) const { return CRect(rect) - *this; }

// A negative size is accepted and gives crossed sides, which count as empty until NormalizeRect is
// called.
CRect::CRect(POINT topLeft, SIZE size)
    : RECT{topLeft.x, topLeft.y, Add(topLeft.x, size.cx), Add(topLeft.y, size.cy)} {}

// Negative when the sides are crossed, and wrapped when the distance exceeds a LONG: from
// -2000000000 to 2000000000 the result is -294967296.
int CRect::Width() const { return Sub(right, left); }
int CRect::Height() const { return Sub(bottom, top); }

CPoint CRect::CenterPoint() const {
  // The sum is taken in 64 bits so that large coordinates cannot overflow. Division rounds toward
  // zero: 0 and 5 give 2, -3 and 0 give -1.
  return CPoint(static_cast<LONG>((std::int64_t{left} + right) / 2),
                static_cast<LONG>((std::int64_t{top} + bottom) / 2));
}

void CRect::InflateRect(int l, int t, int r, int b) {
  left = Sub(left, l);
  top = Sub(top, t);
  right = Add(right, r);
  bottom = Add(bottom, b);
}

// Sides may cross when the amounts exceed the size: taking 6 from every side of (0,0,10,10) leaves
// left 6 and right 4.
void CRect::DeflateRect(int l, int t, int r, int b) {
  left = Add(left, l);
  top = Add(top, t);
  right = Sub(right, r);
  bottom = Sub(bottom, b);
}

// Needed before the emptiness, hit and overlap tests if the sides may be crossed, since those
// treat such a rectangle as empty.
void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

CRect& CRect::operator+=(POINT point) {
  OffsetRect(point.x, point.y);
  return *this;
}
CRect& CRect::operator+=(SIZE size) {
  OffsetRect(size.cx, size.cy);
  return *this;
}
// With a RECT pointer the four values are amounts per side, so this grows the rectangle, where the
// POINT and SIZE forms move it.
CRect& CRect::operator+=(const RECT* sides) {
  InflateRect(sides);
  return *this;
}
CRect& CRect::operator-=(POINT point) {
  *this = CRect(Sub(left, point.x), Sub(top, point.y), Sub(right, point.x), Sub(bottom, point.y));
  return *this;
}
CRect& CRect::operator-=(SIZE size) { return *this -= POINT{size.cx, size.cy}; }
CRect& CRect::operator-=(const RECT* sides) {
  DeflateRect(sides);
  return *this;
}
CRect& CRect::operator&=(const RECT& other) {
  // The copy keeps the left operand intact while the result is written into this object.
  const RECT self = *this;
  IntersectRect(&self, &other);
  return *this;
}
CRect& CRect::operator|=(const RECT& other) {
  const RECT self = *this;
  UnionRect(&self, &other);
  return *this;
}

CRect CRect::operator+(POINT point) const { return CRect(*this) += point; }
CRect CRect::operator+(SIZE size) const { return CRect(*this) += size; }
CRect CRect::operator+(const RECT* sides) const { return CRect(*this) += sides; }
CRect CRect::operator-(POINT point) const { return CRect(*this) -= point; }
CRect CRect::operator-(SIZE size) const { return CRect(*this) -= size; }
CRect CRect::operator-(const RECT* sides) const { return CRect(*this) -= sides; }
CRect CRect::operator&(const RECT& other) const { return CRect(*this) &= other; }
CRect CRect::operator|(const RECT& other) const { return CRect(*this) |= other; }
