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

  GdiDcState s;
  std::vector<GdiDcState> saved;

  bool pathOpen = false;
  bool pathReady = false;  // closed by EndPath and not yet used
  GdiPathData path;

  // Coordinates: logical to device in doubles, clamped to the device range.
  double ToDeviceX(double x) const;
  double ToDeviceY(double y) const;
  double ToLogicalX(double x) const;
  double ToLogicalY(double y) const;
  POINT ToDevice(POINT p) const;
  POINT ToLogical(POINT p) const;
  // Device units per logical unit along each axis.
  double ScaleX() const;
  double ScaleY() const;
  void AdjustIsotropic();
  // Drawing first lays figures out where the page mapping alone puts them;
  // this map takes them on to where the world transform then moves them.
  bool HasWorld() const { return !s.world.IsIdentity(); }
  GdiAffine DeviceWorld() const;
  void ToWorld(GdiPathData& path) const;
  // Adds a point, laid out by the page mapping alone, to the open path.
  void PathAdd(double x, double y, BYTE type);

  HGDIOBJ Select(HGDIOBJ handle);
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
};

// Device coordinates never leave this range.
constexpr double kDeviceLimit = 134217727.0;
// Inline, as every coordinate of every call passes through them.
inline double ClampDevice(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kDeviceLimit, kDeviceLimit);
}
// The nearest whole device unit, halves rounding up. Within the device
// range a truncation stepped down where it went up is the floor exactly,
// without a call into the maths library.
inline int ClampDeviceInt(double v) {
  const double up = ClampDevice(v) + 0.5;
  const int whole = static_cast<int>(up);
  return whole > up ? whole - 1 : whole;
}
