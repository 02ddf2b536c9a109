// CDoubleRect: a box of doubles in page units, stored left, right, top,
// bottom; all four zero is the empty box.
#pragma once

struct CDoubleRect {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;

  constexpr CDoubleRect() = default;
  // Arguments in the stored order: left, right, top, bottom.
  constexpr CDoubleRect(double initLeft, double initRight, double initTop, double initBottom)
      : left(initLeft), right(initRight), top(initTop), bottom(initBottom) {}

  // The order most APIs use; named so that no call silently swaps top and
  // right.
  static constexpr CDoubleRect FromLeftTopRightBottom(double l, double t, double r, double b) {
    return CDoubleRect(l, r, t, b);
  }

  // All four coordinates exactly zero: the box that a union takes over
  // unchanged.
  constexpr bool IsNull() const { return left == 0.0 && right == 0.0 && top == 0.0 && bottom == 0.0; }
  static constexpr bool IsNull(const CDoubleRect& rect) { return rect.IsNull(); }

  // Neither box reaches the other; touching edges meet. Says nothing of
  // empty boxes, which callers judge themselves.
  constexpr bool IsApartFrom(const CDoubleRect& other) const {
    return left > other.right || other.left > right || top > other.bottom || other.top > bottom;
  }

  // this = a ∪ b, an empty box taking the other; 0 and this unchanged
  // when both are empty.
  int Union(const CDoubleRect& a, const CDoubleRect& b) {
    if (a.IsNull() && b.IsNull()) return 0;
    if (a.IsNull()) {
      *this = b;
    } else if (b.IsNull()) {
      *this = a;
    } else {
      *this = CDoubleRect(a.left < b.left ? a.left : b.left, a.right > b.right ? a.right : b.right,
                          a.top < b.top ? a.top : b.top, a.bottom > b.bottom ? a.bottom : b.bottom);
    }
    return 1;
  }
  // this = a ∩ b; touching edges meet. 0 and this unchanged when either is
  // empty or they are apart.
  int Intersect(const CDoubleRect& a, const CDoubleRect& b) {
    if (a.IsNull() || b.IsNull()) return 0;
    if (a.IsApartFrom(b)) return 0;
    *this = CDoubleRect(a.left > b.left ? a.left : b.left, a.right < b.right ? a.right : b.right,
                        a.top > b.top ? a.top : b.top, a.bottom < b.bottom ? a.bottom : b.bottom);
    return 1;
  }

  constexpr bool operator==(const CDoubleRect&) const = default;
};
