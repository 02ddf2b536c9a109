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

  // All four coordinates exactly zero: the box that a union takes over
  // unchanged.
  constexpr bool IsNull() const { return left == 0.0 && right == 0.0 && top == 0.0 && bottom == 0.0; }
  static constexpr bool IsNull(const CDoubleRect& rect) { return rect.IsNull(); }

  constexpr bool operator==(const CDoubleRect&) const = default;
};
