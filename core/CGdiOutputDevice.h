// CGdiOutputDevice: the output device over a device context of the
// drawing layer, with clamped coordinates and self-drawn dashed lines.
#pragma once

#include <typeinfo>

#include "core/COutputDevice.h"

class CDC;
class CPen;
struct TEXTMETRIC;

class CGdiOutputDevice : public COutputDevice {
 public:
  // Without a device context, as a page context makes it before it has one
  // to give (SetDC).
  CGdiOutputDevice() = default;
  // Over an existing device context, which the device never owns.
  explicit CGdiOutputDevice(CDC* dc) : m_pDC(dc != nullptr ? dc : NoDC()) {}
  // Null leaves the device without a context: then MoveTo, LineTo and
  // SelectObject do nothing, and every other call draws nothing and fails.
  void SetDC(CDC* dc) { m_pDC = dc != nullptr ? dc : NoDC(); }
  CDC* GetDC() const { return m_pDC == NoDC() ? nullptr : m_pDC; }

  void MoveTo(int x, int y) override;
  // Clamped like MoveTo. Line styles 2..16 are stepped along the line from
  // their pattern, the phase running on into the next LineTo until a
  // MoveTo; any other style, or a pattern too fine to advance a device
  // unit per period, draws solid.
  void LineTo(int x, int y) override;
  BOOL Polygon(const POINT* points, int count) override;
  int SetBkMode(int mode) override;
  COLORREF SetBkColor(COLORREF color) override;
  COLORREF SetTextColor(COLORREF color) override;
  CFont* SelectFont(CFont* font) override;
  CGdiObject* SelectBrush(CGdiObject* brush) override;
  CGdiObject* SelectObject(CGdiObject* object) override;
  int ExtSelectClipRgn(CRgn* region, int mode) override;
  int SelectClipRgn(CRgn* region) override;
  BOOL SelectClipPath(int mode) override;
  int GetClipBox(RECT* rect) override;
  BOOL GetClipRgn(CRgn* region) override;
  BOOL Ellipse(const RECT* rect) override;
  BOOL Ellipse(int left, int top, int right, int bottom) override;
  BOOL FrameEllipse(RECT rect) override;
  BOOL BeginPath() override;
  BOOL EndPath() override;
  BOOL FillPath() override;
  BOOL StrokePath() override;
  BOOL TextOut(int x, int y, const CString& text) override;
  BOOL FillRgn(CRgn* region, CBrush* brush) override;
  // 65 solid fills of overlapping bands (see FillRect), so that rounding
  // never leaves a gap between two colours.
  void FillGradientRect(RECT* rect, COLORREF first, COLORREF second, int direction) override;

  // Remembers the pen's width for the dash lengths, then selects it
  // through SelectObject.
  CGdiObject* SelectPen(CPen* pen);
  int SetROP2(int mode);
  BOOL IsPrinting() const;
  // A block transfer from the source's output DC. Blocks reaching the
  // +-30000 edge are refused with 0 and draw nothing: the graphics device
  // wraps coordinates beyond it.
  BOOL BitBlt(int x, int y, int width, int height, CGdiOutputDevice* source, int sourceX, int sourceY, DWORD rop);
  // A masked copy: the mask block ANDed onto the destination, then the
  // image block ORed onto it, so the image shows only where the mask is
  // black. FALSE when either transfer fails.
  BOOL TransparentBlt(int x, int y, int width, int height, CGdiOutputDevice* image, int imageX, int imageY,
                      CGdiOutputDevice* mask, int maskX, int maskY);
  BOOL Rectangle(const RECT* rect);
  BOOL RoundRect(const RECT* rect, int cornerWidth, int cornerHeight);
  // Fills through the background colour, which stays set.
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
  // A null brush fills nothing and answers 0.
  int FillRect(const RECT* rect, CBrush* brush);
  // Capabilities and metrics of the attribute DC; 0 and FALSE without a DC.
  int GetDeviceCaps(int index) const;
  // Whether the device draws the screen's pixels (a window or its back
  // buffer): its own DC rasterizes for the display and no printing, export
  // or metafile mark is set. What such a device draws keeps no record of
  // the pens and fonts it was drawn with, so they may be made once and used
  // again.
  bool DrawsOnDisplay() const;
  int DrawText(const CString& text, RECT* rect, UINT format);
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
  // Measured on the attribute DC, where metrics come from; virtual so that
  // text layout can be tried against widths chosen by hand.
  virtual CSize GetTextExtent(const CString& text);
  // The gradient of FillGradientRect over the region's bounding box, but
  // with bands that do not overlap and colours rounded down, each band cut
  // to the region and filled rectangle by rectangle; the clip is left
  // alone, so it serves where clipping to a path cannot (printers,
  // metafiles).
  void FillGradientRgn(CRgn* region, COLORREF first, COLORREF second, int direction);
  // Fills the polygon with the fill pattern in fore over back, with no
  // outline, as shadows are drawn; nothing when the brush cannot be made.
  // The device's colours, mode, pen and brush are put back.
  void FillPatternPolygon(const POINT* points, int count, int pattern, COLORREF fore, COLORREF back);
  // A push-button face, sunken when pressed.
  void DrawButtonFace(RECT rect, BOOL pressed);
  // The check-box image of IDB_CHECK_BOXES at the rectangle's left,
  // centred in its height.
  void DrawCheckBox(RECT rect, BOOL checked);
  // Writes the bitmap selected into memoryDC as an image placed at the
  // device point (x, y), turned by angle (radians) and mirrored (0 none,
  // 1 in x, 2 in y), width by height pixels. Only devices that write the
  // image themselves (PostScript) do; here it answers FALSE.
  virtual BOOL DrawImage(int x, int y, double angle, int mirror, int width, int height, CDC* memoryDC) { return FALSE; }

 protected:
  // A context with no device behind it: CDC refuses every call on it.
  static CDC* NoDC();

  CDC* m_pDC = NoDC();
  // Length still to run in the current dash or gap, device units.
  double m_DashRemaining = 0.0;
  // End of the last move or line; inside a dashed line the unrounded end
  // of the last dash.
  double m_CurrentX = 0.0;
  double m_CurrentY = 0.0;
  // 0..11 in the style's pattern; even entries are drawn, odd ones skipped.
  int m_DashIndex = 0;
  // Kept by derived devices that need the selected pen's colour or width.
  CPen* m_pCurrentPen = nullptr;

 public:
  // What stroking code sets before it draws an outline: the width of the
  // pen it selected, the line style (0 and 1 solid, 2..16 the dash
  // patterns) and the zoom's horizontal scale for the pattern units.
  int m_PenWidth = 0;
  int m_LineStyle = 1;
  double m_DashScale = 1.0;
  // The one place drawing code reads what the device draws for: 1 screen,
  // 2 printer, 3 the picture of an embedded-object item, 5 PostScript. The
  // device itself never consults it; whoever draws for another kind sets
  // it and puts it back.
  int m_PrintingMark = 1;
  // The fill code of the brush a shape's fill selected, for devices that
  // write patterns themselves (the EPS device reads it when it fills).
  int m_FillPattern = 0;

 private:
  double DashLength(int index) const;
  bool DashesAdvance() const;
};

// What dynamic_cast<CGdiOutputDevice*> answers. Every object of a page asks
// it of the device a paint draws on, which is of this very class: that one
// is told by the identity of its type record alone, and only other classes
// take the cast.
inline CGdiOutputDevice* AsGdiOutputDevice(COutputDevice* device) {
  if (device == nullptr) return nullptr;
  if (&typeid(*device) == &typeid(CGdiOutputDevice)) return static_cast<CGdiOutputDevice*>(device);
  return dynamic_cast<CGdiOutputDevice*>(device);
}

inline const CGdiOutputDevice* AsGdiOutputDevice(const COutputDevice* device) {
  return AsGdiOutputDevice(const_cast<COutputDevice*>(device));
}
