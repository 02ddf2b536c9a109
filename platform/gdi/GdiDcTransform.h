// World transforms of a device context: XFORM, the graphics modes, and the
// affine maps the drawing code composes them into.
#pragma once

#include <optional>

#include "platform/gdi/GdiTypes.h"

struct XFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
};

constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// ModifyWorldTransform modes
constexpr DWORD MWT_IDENTITY = 1;
constexpr DWORD MWT_LEFTMULTIPLY = 2;
constexpr DWORD MWT_RIGHTMULTIPLY = 3;
constexpr DWORD MWT_SET = 4;

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy, as XFORM has it, in
// doubles so that composing maps loses nothing a float would.
struct GdiAffine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  static GdiAffine FromXform(const XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
  static GdiAffine Scale(double sx, double sy, double ox = 0, double oy = 0) { return {sx, 0, 0, sy, ox, oy}; }
  XFORM ToXform() const;
  bool IsIdentity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
  // True when the map turns or shears, so axis-aligned boxes stop being boxes.
  bool Turns() const { return m12 != 0 || m21 != 0; }
  bool IsFinite() const;
  double Determinant() const { return m11 * m22 - m12 * m21; }
  // This map followed by next.
  GdiAffine Then(const GdiAffine& next) const;
  std::optional<GdiAffine> Inverse() const;
  GdiAffine Linear() const { return {m11, m12, m21, m22, 0, 0}; }
  double X(double x, double y) const { return m11 * x + m21 * y + dx; }
  double Y(double x, double y) const { return m12 * x + m22 * y + dy; }
};

// The free forms; the transform changes only in GM_ADVANCED, and the mode
// returns to GM_COMPATIBLE only once the transform is the identity again.
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
BOOL SetWorldTransform(HDC dc, const XFORM* xform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
BOOL GetWorldTransform(HDC dc, XFORM* xform);
// out = first followed by second.
BOOL CombineTransform(XFORM* out, const XFORM* first, const XFORM* second);
