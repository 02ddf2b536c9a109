// CDC: the framework's device context, with GDI's semantics for selection,
// modes, mapping, clipping, paths, drawing, text and block transfers.
#pragma once

#include <cstddef>

#include "platform/base/CGeometry.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/FontTypes.h"
#include "platform/gdi/GdiDcTransform.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrinterTypes.h"

struct HMETAFILE__;
struct HENHMETAFILE__;
using HMETAFILE = HMETAFILE__*;
using HENHMETAFILE = HENHMETAFILE__*;

struct BLENDFUNCTION {
  BYTE BlendOp;  // AC_SRC_OVER
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;  // AC_SRC_ALPHA when the source has premultiplied alpha
};
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

constexpr UINT FLOODFILLBORDER = 0;
constexpr UINT FLOODFILLSURFACE = 1;

struct POLYTEXT {
  int x;
  int y;
  UINT n;
  LPCSTR lpstr;
  UINT uiFlags;
  RECT rcl;
  const int* pdx;
};

// Drawing goes to m_hDC; queries (metrics, capabilities, mapping for
// conversions) go to m_hAttribDC, which is the same DC unless a caller sets
// them apart as print preview does. The destructor deletes a DC made by
// CreateCompatibleDC or Attach; wrappers from FromHandle never delete.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  CDC() = default;
  ~CDC() override;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;
  BOOL m_bPrinting = FALSE;

  operator HDC() const { return m_hDC; }  // NOLINT: the framework's conversion
  HDC GetSafeHdc() const { return m_hDC; }
  // The object that owns the handle, or a wrapper made for it that stays
  // valid until the DC is deleted or released.
  static CDC* FromHandle(HDC dc);
  // How many such wrappers are kept; for tests.
  static std::size_t KeptWrapperCount();
  BOOL Attach(HDC dc);
  HDC Detach();
  BOOL DeleteDC();
  BOOL CreateCompatibleDC(CDC* dc);
  // A printer (or information-only) context; see platform/gdi/Printer.h.
  BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode);
  BOOL CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode);
  virtual void SetAttribDC(HDC dc) { m_hAttribDC = dc; }
  virtual void SetOutputDC(HDC dc) { m_hDC = dc; }
  void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  void ReleaseOutputDC() { m_hDC = nullptr; }

  int SaveDC();
  BOOL RestoreDC(int saved);  // negative: relative to the last save
  int GetDeviceCaps(int index) const;
  BOOL IsPrinting() const { return m_bPrinting; }

  // Print jobs on a printer context; the results are those of the free
  // functions of platform/gdi/Printer.h.
  int StartDoc(const DOCINFO* info);
  int StartDoc(LPCSTR documentName);
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
  int Escape(int escape, int inBytes, LPCSTR in, LPVOID out);

  // Selection returns the previous object of the same kind; the wrapper is
  // the object that owns that handle, or a lasting one made for it.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  virtual CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  int SelectObject(CRgn* region);  // the region kind, as SelectClipRgn
  CGdiObject* SelectObject(CGdiObject* object);
  HGDIOBJ SelectObject(HGDIOBJ object);
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette();
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  CPalette* GetCurrentPalette() const;

  // Colours and modes
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  int SetROP2(int mode);
  int GetROP2() const;
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
  CPoint GetBrushOrg() const;
  UINT SetTextAlign(UINT flags);
  UINT GetTextAlign() const;
  int SetTextCharacterExtra(int extra);
  int GetTextCharacterExtra() const;
  int SetArcDirection(int direction);
  int GetArcDirection() const;
  COLORREF GetNearestColor(COLORREF color) const;

  // Mapping
  int SetMapMode(int mode);
  int GetMapMode() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
  CPoint GetWindowOrg() const;
  CPoint OffsetWindowOrg(int dx, int dy);
  CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
  CSize GetWindowExt() const;
  CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  CPoint GetViewportOrg() const;
  CPoint OffsetViewportOrg(int dx, int dy);
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
  CSize GetViewportExt() const;
  CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
  void DPtoLP(LPPOINT points, int count = 1) const;
  void DPtoLP(LPRECT rect) const;
  void DPtoLP(LPSIZE size) const;
  void LPtoDP(LPPOINT points, int count = 1) const;
  void LPtoDP(LPRECT rect) const;
  void LPtoDP(LPSIZE size) const;
  // World transforms, which apply before the mapping above; they can be
  // set only in GM_ADVANCED.
  int SetGraphicsMode(int mode);
  int GetGraphicsMode() const;
  BOOL SetWorldTransform(const XFORM* xform);
  BOOL ModifyWorldTransform(const XFORM* xform, DWORD mode);
  BOOL GetWorldTransform(XFORM* xform) const;
  // HIMETRIC (0.01 mm) sizes to and from logical units
  void HIMETRICtoLP(LPSIZE size) const;
  // HIMETRIC sizes to device pixels at the device's resolution, signs kept.
  void HIMETRICtoDP(LPSIZE size) const;
  void LPtoHIMETRIC(LPSIZE size) const;

  // Lines and figures
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  CPoint GetCurrentPosition() const;
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  BOOL Polyline(const POINT* points, int count);
  BOOL PolylineTo(const POINT* points, int count);
  BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylineCount);
  BOOL Polygon(const POINT* points, int count);
  BOOL PolyPolygon(const POINT* points, const INT* counts, int polygonCount);
  BOOL PolyBezier(const POINT* points, int count);
  BOOL PolyBezierTo(const POINT* points, int count);
  // Lines and Bezier runs by PT_* type, from the current position.
  BOOL PolyDraw(const POINT* points, const BYTE* types, int count);
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
  BOOL RoundRect(const RECT* rect, POINT corner) {
    return RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y);
  }
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
  BOOL Arc(const RECT* rect, POINT start, POINT end) {
    return Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
  }
  BOOL ArcTo(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
  BOOL ArcTo(const RECT* rect, POINT start, POINT end) {
    return ArcTo(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
  }
  BOOL Chord(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
  BOOL Chord(const RECT* rect, POINT start, POINT end) {
    return Chord(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
  }
  BOOL Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
  BOOL Pie(const RECT* rect, POINT start, POINT end) {
    return Pie(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
  }

  // Rectangles, regions and pixels
  void FillRect(const RECT* rect, CBrush* brush);
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FrameRect(const RECT* rect, CBrush* brush);
  void InvertRect(const RECT* rect);
  void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  void DrawFocusRect(const RECT* rect);
  BOOL FillRgn(CRgn* region, CBrush* brush);
  BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
  BOOL InvertRgn(CRgn* region);
  BOOL PaintRgn(CRgn* region);
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
  BOOL SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
  // Fills with the brush the area around (x, y) bounded by color
  // (FLOODFILLBORDER) or made of color (FLOODFILLSURFACE).
  BOOL FloodFill(int x, int y, COLORREF color) { return ExtFloodFill(x, y, color, FLOODFILLBORDER); }
  BOOL ExtFloodFill(int x, int y, COLORREF color, UINT fillType);

  // Paths
  BOOL BeginPath();
  BOOL EndPath();
  BOOL AbortPath();
  BOOL CloseFigure();
  BOOL FillPath();
  BOOL StrokePath();
  BOOL StrokeAndFillPath();
  BOOL FlattenPath();
  BOOL SelectClipPath(int mode);
  // Points in logical units and their PT_* types; with count 0 answers the
  // number of points, -1 when no closed path exists or count is too small.
  int GetPath(LPPOINT points, LPBYTE types, int count) const;

  // Clipping
  int SelectClipRgn(CRgn* region);
  int SelectClipRgn(CRgn* region, int mode);
  int ExtSelectClipRgn(CRgn* region, int mode) { return SelectClipRgn(region, mode); }
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const RECT* rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(const RECT* rect) { return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  int OffsetClipRgn(int dx, int dy);
  int GetClipBox(LPRECT rect) const;
  BOOL PtVisible(int x, int y) const;
  BOOL RectVisible(const RECT* rect) const;
  // Copies the clip region (device units) into region; 0 when there is
  // none, 1 when there is one, -1 on error.
  int GetClipRgn(CRgn* region) const;
  // Moves the pixels of scrollRect (all of the DC when null) by (dx, dy),
  // within clipRect when given; the uncovered area goes to updateRegion and
  // its bounds to updateRect.
  BOOL ScrollDC(int dx, int dy, const RECT* scrollRect, const RECT* clipRect, CRgn* updateRegion, LPRECT updateRect);

  // Text
  virtual BOOL TextOut(int x, int y, LPCTSTR text, int count);
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
  virtual BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCTSTR text, UINT count, const int* dx);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const int* dx) {
    return ExtTextOut(x, y, options, rect, text, static_cast<UINT>(text.GetLength()), dx);
  }
  virtual int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
  int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
  CSize GetTextExtent(LPCTSTR text, int count) const;
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  CSize GetOutputTextExtent(LPCTSTR text, int count) const { return GetTextExtent(text, count); }
  CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
  BOOL GetTextExtentExPoint(LPCTSTR text, int count, int maxExtent, int* fit, int* dx, LPSIZE size) const;
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
  // Everything besides the selected font that the text measures of this DC
  // (extents, fits, metrics) depend on: the device its fonts are realized
  // for, the character extra and the ANSI code page. Two DCs, or one DC at
  // two times, with equal keys measure every font alike. FALSE without a DC.
  struct TextMeasureKey {
    int dpiX = 0;
    int dpiY = 0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    bool printer = false;
    int charExtra = 0;
    UINT codePage = 0;
    bool operator==(const TextMeasureKey&) const = default;
  };
  BOOL GetTextMeasureKey(TextMeasureKey* key) const;
  BOOL GetOutputTextMetrics(TEXTMETRIC* metrics) const { return GetTextMetrics(metrics); }
  UINT GetOutlineTextMetrics(UINT size, OUTLINETEXTMETRIC* metrics) const;
  BOOL GetCharWidth(UINT first, UINT last, int* widths) const;
  BOOL GetCharABCWidths(UINT first, UINT last, ABC* widths) const;
  int GetTextFace(int count, LPTSTR faceName) const;
  int GetTextFace(CString& faceName) const;
  DWORD GetGlyphOutline(UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                        const MAT2* matrix) const;
  DWORD GetFontData(DWORD table, DWORD offset, LPVOID buffer, DWORD size) const;
  int EnumFontFamilies(LPCTSTR family, FONTENUMPROC proc, LPARAM data) const;
  int EnumFontFamiliesEx(LOGFONT* filter, FONTENUMPROC proc, LPARAM data, DWORD flags) const;

  // Block transfers
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  DWORD rop);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  BOOL MaskBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, CBitmap& mask, int xMask,
               int yMask, DWORD rop);
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                      int srcHeight, UINT transparentColor);
  BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  BLENDFUNCTION blend);
  // The source block onto the parallelogram whose upper-left, upper-right
  // and lower-left corners are points; a mask bitmap, when it has a handle,
  // lets through only where its bits are 1.
  BOOL PlgBlt(const POINT* points, CDC* source, int xSrc, int ySrc, int width, int height, CBitmap& mask, int xMask,
              int yMask);

  // Metafile playback: a Windows metafile in the DC's current mapping, an
  // enhanced one placed on bounds (see platform/gdi/WinMetaFile.h and
  // EnhMetaFile.h).
  BOOL PlayMetaFile(HMETAFILE metafile);
  BOOL PlayMetaFile(HENHMETAFILE metafile, const RECT* bounds);

  // Turns antialiased drawing on or off for this DC's raster device (off by
  // default, so pixels are exact).
  void SetAntialiasing(bool on);

 protected:
  // Combines the clip of both DCs with a device region.
  int OnBothClip(const CRegionData* region, int mode);
  bool m_owned = false;
};

// The API's free forms over an HDC; they reach the same code as CDC.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetROP2(HDC dc, int mode);
int SetMapMode(HDC dc, int mode);
BOOL GetWindowExtEx(HDC dc, LPSIZE size);
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, LPRECT rect);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
// Each string as ExtTextOut draws it.
BOOL PolyTextOut(HDC dc, const POLYTEXT* texts, int count);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
