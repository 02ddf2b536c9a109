// CPoint, CSize and CRect over POINT, SIZE and RECT, and the rectangle
// functions of the Windows API.
#pragma once

#include "platform/base/WinTypes.h"

// Coordinates are 32-bit as on the original platform, and arithmetic on them
// wraps around as it did there instead of overflowing, so extreme values
// read from a file cannot cause undefined behaviour.

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT destination, const RECT* source);
BOOL IsRectEmpty(const RECT* rect);                 // width or height <= 0
BOOL EqualRect(const RECT* a, const RECT* b);       // all four coordinates equal
BOOL PtInRect(const RECT* rect, POINT point);       // right and bottom edges excluded
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// The overlap of a and b; when it is empty the result is all zeros and the
// function returns FALSE.
BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b);
// The smallest rectangle holding both, ignoring an empty one; FALSE (and all
// zeros) when both are empty.
BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b);
// a without b when that is still a rectangle (b covers a whole side of a),
// otherwise a unchanged. FALSE (and all zeros) when nothing is left.
BOOL SubtractRect(LPRECT destination, const RECT* a, const RECT* b);

class CSize;
class CRect;

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int initX, int initY) : POINT{initX, initY} {}
  CPoint(POINT initPoint) : POINT(initPoint) {}  // NOLINT: implicit as in the framework
  explicit CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
  // From a message parameter: x in the low word, y in the high word, each a
  // signed 16-bit value.
  explicit CPoint(DWORD packed);

  void Offset(int dx, int dy);
  void Offset(POINT point) { Offset(point.x, point.y); }
  void Offset(SIZE size) { Offset(size.cx, size.cy); }
  void SetPoint(int newX, int newY) {
    x = newX;
    y = newY;
  }

  bool operator==(POINT other) const { return x == other.x && y == other.y; }
  bool operator!=(POINT other) const { return !(*this == other); }

  CPoint& operator+=(SIZE size);
  CPoint& operator-=(SIZE size);
  CPoint& operator+=(POINT point);
  CPoint& operator-=(POINT point);

  CPoint operator+(SIZE size) const;
  CPoint operator-(SIZE size) const;
  CPoint operator+(POINT point) const;
  CSize operator-(POINT point) const;
  CPoint operator-() const;
  CRect operator+(const RECT* rect) const;
  CRect operator-(const RECT* rect) const;
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
  CSize(SIZE initSize) : SIZE(initSize) {}  // NOLINT: implicit as in the framework
  explicit CSize(POINT initPoint) : SIZE{initPoint.x, initPoint.y} {}
  // cx in the low word, cy in the high word, each a signed 16-bit value.
  explicit CSize(DWORD packed);

  void SetSize(int newCX, int newCY) {
    cx = newCX;
    cy = newCY;
  }

  bool operator==(SIZE other) const { return cx == other.cx && cy == other.cy; }
  bool operator!=(SIZE other) const { return !(*this == other); }

  CSize& operator+=(SIZE size);
  CSize& operator-=(SIZE size);

  CSize operator+(SIZE size) const;
  CSize operator-(SIZE size) const;
  CSize operator-() const;
  CPoint operator+(POINT point) const;
  CPoint operator-(POINT point) const;
  CRect operator+(const RECT* rect) const;
  CRect operator-(const RECT* rect) const;
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& source) : RECT(source) {}  // NOLINT: implicit as in the framework
  explicit CRect(const RECT* source) : RECT(*source) {}
  CRect(POINT topLeft, SIZE size);
  CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  int Width() const;
  int Height() const;
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  CPoint CenterPoint() const;

  operator LPRECT() { return this; }               // NOLINT: the framework's conversion
  operator LPCRECT() const { return this; }        // NOLINT: the framework's conversion

  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }

  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(const RECT* source) { ::CopyRect(this, source); }
  BOOL EqualRect(const RECT* other) const { return ::EqualRect(this, other); }

  // Moves each side outwards (Inflate) or inwards (Deflate); the RECT forms
  // move each side by the matching field.
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  void InflateRect(const RECT* sides) { InflateRect(sides->left, sides->top, sides->right, sides->bottom); }
  void InflateRect(int l, int t, int r, int b);
  void DeflateRect(int dx, int dy) { DeflateRect(dx, dy, dx, dy); }
  void DeflateRect(SIZE size) { DeflateRect(size.cx, size.cy); }
  void DeflateRect(const RECT* sides) { DeflateRect(sides->left, sides->top, sides->right, sides->bottom); }
  void DeflateRect(int l, int t, int r, int b);

  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }

  // Swaps left/right and top/bottom where needed so that width and height
  // are not negative.
  void NormalizeRect();

  BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
  BOOL SubtractRect(const RECT* a, const RECT* b) { return ::SubtractRect(this, a, b); }

  bool operator==(const RECT& other) const { return ::EqualRect(this, &other) != FALSE; }
  bool operator!=(const RECT& other) const { return !(*this == other); }

  CRect& operator+=(POINT point);
  CRect& operator+=(SIZE size);
  CRect& operator+=(const RECT* sides);
  CRect& operator-=(POINT point);
  CRect& operator-=(SIZE size);
  CRect& operator-=(const RECT* sides);
  CRect& operator&=(const RECT& other);
  CRect& operator|=(const RECT& other);

  CRect operator+(POINT point) const;
  CRect operator+(SIZE size) const;
  CRect operator+(const RECT* sides) const;
  CRect operator-(POINT point) const;
  CRect operator-(SIZE size) const;
  CRect operator-(const RECT* sides) const;
  CRect operator&(const RECT& other) const;
  CRect operator|(const RECT& other) const;
};
