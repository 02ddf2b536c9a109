// The state behind a device context handle: selected objects, colours and
// modes, the coordinate mapping, clip region, path and saved states.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/GdiBackend.h"

struct GdiDcState {
  HPEN hPen = nullptr;
  std::shared_ptr<GdiPen> pen;
  HBRUSH hBrush = nullptr;
  std::shared_ptr<GdiBrush> brush;
  HFONT hFont = nullptr;
  std::shared_ptr<GdiFont> font;
  HPALETTE hPalette = nullptr;
  HBITMAP hBitmap = nullptr;
  std::shared_ptr<GdiBitmap> bitmap;

  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  POINT brushOrg{0, 0};
  UINT textAlign = 0;
  int charExtra = 0;

  int graphicsMode = GM_COMPATIBLE;
  GdiAffine world;  // logical units before the page mapping

  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0};
  SIZE windowExt{1, 1};
  POINT viewportOrg{0, 0};
  SIZE viewportExt{1, 1};

  POINT currentPos{0, 0};  // logical
  std::optional<CRegionData> clip;  // device coordinates; none means the whole device
};

class GdiDc {
 public:
  explicit GdiDc(std::unique_ptr<GdiBackend> backend, bool memory = false);
  ~GdiDc();

  GdiBackend& Backend() { return *m_backend; }
  const GdiBackend& Backend() const { return *m_backend; }
  bool IsMemory() const { return m_memory; }
  // Whether the backend writes a call log: fixed for the DC's life and
  // asked by every call, so kept here rather than asked of the backend.
  bool Recording() const { return m_recording; }

  GdiDcState s;
  std::vector<GdiDcState> saved;

  bool pathOpen = false;
  bool pathReady = false;  // closed by EndPath and not yet used
  GdiPathData path;

  // Coordinates: logical to device in doubles, clamped to the device range.
  // Inline, as every coordinate of every drawing call passes through them.
  double ToDeviceX(double x) const;
  double ToDeviceY(double y) const;
  double ToLogicalX(double x) const;
  double ToLogicalY(double y) const;
  POINT ToDevice(POINT p) const;
  POINT ToLogical(POINT p) const;
  // Device units per logical unit along each axis.
  double ScaleX() const {
    return s.windowExt.cx == 0 ? 1.0 : static_cast<double>(s.viewportExt.cx) / s.windowExt.cx;
  }
  double ScaleY() const {
    return s.windowExt.cy == 0 ? 1.0 : static_cast<double>(s.viewportExt.cy) / s.windowExt.cy;
  }
  void AdjustIsotropic();
  // Drawing first lays figures out where the page mapping alone puts them;
  // this map takes them on to where the world transform then moves them.
  bool HasWorld() const { return !s.world.IsIdentity(); }
  GdiAffine DeviceWorld() const;
  void ToWorld(GdiPathData& path) const;
  // Adds a point, laid out by the page mapping alone, to the open path.
  void PathAdd(double x, double y, BYTE type);

  HGDIOBJ Select(HGDIOBJ handle);
  // The same for the object the handle names, already found (null when
  // the handle names none).
  HGDIOBJ Select(HGDIOBJ handle, std::shared_ptr<GdiObject> object);
  COLORREF Resolve(COLORREF color) const;  // palette forms and monochrome devices
  GdiPaint BrushPaint(const GdiBrush& brush) const;
  // The pen as device stroke; null for a null pen.
  std::optional<GdiStroke> PenStroke() const;

  int SaveDC();
  bool RestoreDC(int which);

  const CRegionData* Clip() const { return s.clip ? &*s.clip : nullptr; }

  // Draws a figure with the current pen and brush: from the path when one
  // is being recorded, otherwise on the device.
  void Figure(const GdiPathData& fill, const GdiPathData& outline, bool filled);
  // The same for figures already in device units.
  void FigureOnDevice(const GdiPathData& fill, const GdiPathData& outline, bool filled);

 private:
  std::unique_ptr<GdiBackend> m_backend;
  bool m_memory;
  bool m_recording;
};

// Device coordinates never leave this range.
constexpr double kDeviceLimit = 134217727.0;
// Inline, as every coordinate of every call passes through them.
inline double ClampDevice(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kDeviceLimit, kDeviceLimit);
}
inline double GdiDc::ToDeviceX(double x) const {
  return ClampDevice((x - s.windowOrg.x) * ScaleX() + s.viewportOrg.x);
}
inline double GdiDc::ToDeviceY(double y) const {
  return ClampDevice((y - s.windowOrg.y) * ScaleY() + s.viewportOrg.y);
}
// The nearest whole device unit, halves rounding up. Within the device
// range a truncation stepped down where it went up is the floor exactly,
// without a call into the maths library.
inline int ClampDeviceInt(double v) {
  const double up = ClampDevice(v) + 0.5;
  const int whole = static_cast<int>(up);
  return whole > up ? whole - 1 : whole;
}
inline POINT GdiDc::ToDevice(POINT p) const { return {ClampDeviceInt(ToDeviceX(p.x)), ClampDeviceInt(ToDeviceY(p.y))}; }
// What std::round gives for a value within the device range (halves away
// from zero, the sign of a zero kept), without a call into the maths
// library: a fraction taken off by truncation is exact.
inline double RoundDevice(double v) {
  const double whole = static_cast<double>(static_cast<long long>(v));
  const double fraction = v - whole;
  const double away = fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
  return std::copysign(away, v);
}
