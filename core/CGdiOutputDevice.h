// CGdiOutputDevice: the output device over a device context of the
// drawing layer, with clamped coordinates and self-drawn dashed lines.
#pragma once

#include "core/COutputDevice.h"

class CDC;
class CPen;
struct TEXTMETRIC;

class CGdiOutputDevice : public COutputDevice {
 public:
  CGdiOutputDevice() = default;
  // The device does not own the DC; without one MoveTo, LineTo and
  // SelectObject do nothing.
  // Without a device context every operation draws nothing and fails.
  explicit CGdiOutputDevice(CDC* dc) : m_pDC(dc != nullptr ? dc : NoDC()) {}
  void SetDC(CDC* dc) { m_pDC = dc != nullptr ? dc : NoDC(); }
  CDC* GetDC() const { return m_pDC == NoDC() ? nullptr : m_pDC; }

  void MoveTo(int x, int y) override;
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
  // Measured on the attribute DC, where metrics come from.
  CSize GetTextExtent(const CString& text) override;
  BOOL FillRgn(CRgn* region, CBrush* brush) override;
  void FillGradientRect(RECT* rect, COLORREF first, COLORREF second, int direction) override;
  // The gradient of FillGradientRect over the region's bounding box, each
  // colour step cut to the region; the clip is left alone.
  void FillGradientRgn(CRgn* region, COLORREF first, COLORREF second, int direction);
  BOOL TransparentBlt(int x, int y, int width, int height, CGdiOutputDevice* image, int imageX, int imageY,
                      CGdiOutputDevice* mask, int maskX, int maskY) override;

  // Remembers the pen's width for the dash lengths, then selects it.
  CGdiObject* SelectPen(CPen* pen);
  int SetROP2(int mode);
  BOOL IsPrinting() const;
  void FillRect(const RECT* rect, CBrush* brush);
  // Capabilities and metrics of the attribute DC; 0 and FALSE without a DC.
  int GetDeviceCaps(int index) const;
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
  // A block transfer from the source's output DC. Blocks reaching the
  // +-30000 edge are refused with 0 and draw nothing: the graphics device
  // wraps coordinates beyond it.
  BOOL BitBlt(int x, int y, int width, int height, CGdiOutputDevice* source, int sourceX, int sourceY, DWORD rop);
  // Writes the bitmap selected into memoryDC as an image placed at the
  // device point (x, y), turned by angle (radians) and mirrored (0 none,
  // 1 in x, 2 in y), width by height pixels. Only devices that write the
  // image themselves (PostScript) do; here it answers FALSE.
  virtual BOOL DrawImage(int x, int y, double angle, int mirror, int width, int height, CDC* memoryDC) { return FALSE; }

  // 0 and 1 solid; 2..16 the dash patterns.
  int m_LineStyle = 1;
  double m_DashScale = 1.0;
  int m_PenWidth = 0;
  // The one place drawing code reads what the device draws for: 1 screen,
  // 2 printer, 3 metafile (an embedded picture), 5 PostScript. The device
  // itself never consults it; whoever draws for another kind sets it and
  // puts it back.
  int m_PrintingMark = 1;

 private:
  double DashLength(int index) const;

  // A context with no device behind it: CDC refuses every call on it.
  static CDC* NoDC();
  CDC* m_pDC = NoDC();
  double m_DashRemaining = 0.0;
  double m_CurrentX = 0.0;
  double m_CurrentY = 0.0;
  int m_DashIndex = 0;
};
