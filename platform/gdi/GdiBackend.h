// The seam between device contexts and what they draw on: raster surfaces,
// the call recorder, the measuring screen, and later printers and metafiles.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/GdiDcTransform.h"
#include "platform/gdi/GdiObjects.h"

// A path in device coordinates (doubles), with GetPath's point types.
struct GdiPathData {
  struct Point {
    double x;
    double y;
  };
  std::vector<Point> points;
  std::vector<BYTE> types;

  bool Empty() const { return points.empty(); }
  void MoveTo(double x, double y) { Add(x, y, PT_MOVETO); }
  void LineTo(double x, double y) { Add(x, y, PT_LINETO); }
  void BezierTo(double x, double y) { Add(x, y, PT_BEZIERTO); }
  void Close() {
    if (!types.empty()) types.back() |= PT_CLOSEFIGURE;
  }
  void Add(double x, double y, BYTE type) {
    points.push_back({x, y});
    types.push_back(type);
  }
  void Append(const GdiPathData& other) {
    points.insert(points.end(), other.points.begin(), other.points.end());
    types.insert(types.end(), other.types.begin(), other.types.end());
  }
};

// What a fill or stroke puts on a pixel, with everything the DC resolves
// (colours, brush origin, raster mode) already applied.
struct GdiPaint {
  enum class Kind { Solid, Hatch, Pattern };
  Kind kind = Kind::Solid;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<const GdiSurface> pattern;
  COLORREF textColor = 0;        // monochrome pattern 0 bits
  COLORREF bkColor = 0xFFFFFF;   // monochrome pattern 1 bits, hatch background
  bool opaqueBackground = true;  // hatch gaps painted in bkColor
  POINT origin{0, 0};
  int rop2 = R2_COPYPEN;
};

// A resolved pen in device units.
struct GdiStroke {
  bool cosmetic = true;  // one pixel wide, drawn pixel by pixel
  double width = 1;
  DWORD style = PS_SOLID;
  std::vector<double> dashes;  // on, off, on, ... in device units; empty for solid
  // Under a world transform a wide pen is laid out before the transform
  // and its outline taken through this linear map, so that it turns and
  // shears with the figure; width and dashes are then in those units.
  GdiAffine shape;
};

struct GdiBlt {
  RECT dst{};
  const GdiSurface* source = nullptr;  // null for pattern-only operations
  RECT src{};
  std::optional<GdiPaint> pattern;
  DWORD rop = SRCCOPY;
  int stretchMode = BLACKONWHITE;
  // Colours that convert a monochrome source to colour (0 bits text, 1 bits
  // background) and colour to monochrome (the source background becomes 1).
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF sourceBkColor = 0xFFFFFF;
  const GdiSurface* mask = nullptr;  // MaskBlt: 1 bits take the foreground code
  POINT maskOrigin{0, 0};
  std::optional<COLORREF> transparent;  // TransparentBlt's colour
  // AlphaBlend: the source constant alpha, and whether the source pixels'
  // top bytes hold their own (premultiplied) alpha.
  std::optional<BYTE> constantAlpha;
  bool sourceAlpha = false;
};

class GdiBackend {
 public:
  virtual ~GdiBackend() = default;

  virtual int DeviceCaps(int index) const;
  virtual bool IsPrinting() const { return false; }
  // The pixels drawn on, when the device has them.
  virtual GdiSurface* Surface() { return nullptr; }
  // Memory DCs draw on the bitmap selected into them.
  virtual void SetSurface(std::shared_ptr<GdiSurface> surface) {}
  virtual bool Recording() const { return false; }
  virtual void Record(const std::string& line) {}
  virtual std::vector<std::string>* RecordedLog() { return nullptr; }
  virtual bool Antialiased() const { return false; }
  virtual void SetAntialiased(bool on) {}

  // Fills the path with the brush, then strokes the outline with the pen;
  // pixels the pen covers are left to the pen. Either may be absent.
  virtual void Shape(const GdiPathData& fill, int fillMode, const GdiPaint* brush, const GdiPathData& outline,
                     const GdiStroke* pen, const GdiPaint* penPaint, const CRegionData* clip) {}
  virtual bool Blt(const GdiBlt& blt, const CRegionData* clip) { return false; }
  virtual COLORREF GetPixel(int x, int y) const { return CLR_INVALID; }
  virtual COLORREF SetPixel(int x, int y, COLORREF color, const CRegionData* clip) { return CLR_INVALID; }
  // Paints prepared glyph coverage (one byte per pixel, 0 or 255 unless
  // antialiased; rows stride bytes apart) at the device position.
  virtual void Coverage(const BYTE* alpha, std::ptrdiff_t stride, int width, int height, int x, int y,
                        COLORREF color, const CRegionData* clip) {}
  // Text for devices that keep it as text (printers, metafiles): the run's
  // baseline starts at (x, y) in device units; deviceAdvances is null for
  // the font's own. The run is turned about (x, y) by the linear map turn
  // (a world transform). False leaves the text to be drawn as coverage.
  virtual bool Glyphs(const CRealizedFont& font, double x, double y, std::string_view text, const int* deviceAdvances,
                      int charExtra, COLORREF color, const CRegionData* clip, const GdiAffine& turn) {
    return false;
  }
  // Moves pixels by (dx, dy) within the rectangle (ScrollDC).
  virtual void Scroll(const RECT& area, int dx, int dy, const CRegionData* clip) {}

  int dpiX = 96;
  int dpiY = 96;
  int width = 0;
  int height = 0;
  int bitsPixel = 32;
};

// The backends the layer offers.
std::unique_ptr<GdiBackend> MakeRasterBackend(std::shared_ptr<GdiSurface> surface);
std::unique_ptr<GdiBackend> MakeRecordingBackend(int width, int height, int dpi);
std::unique_ptr<GdiBackend> MakeScreenBackend();
int ScreenDpi();
