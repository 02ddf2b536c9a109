// CGdiObject and the small object classes over it: pens, brushes, fonts
// and palettes.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/gdi/FontTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Palette.h"

class CBitmap;
class CDC;

// Owns its handle: the destructor deletes it unless it was detached. The
// wrapper that FromHandle gives for a handle no object owns stays valid for
// the life of the process, so a pointer to it never dangles.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  CGdiObject() = default;
  ~CGdiObject() override;

  HGDIOBJ m_hObject = nullptr;

  operator HGDIOBJ() const { return m_hObject; }  // NOLINT: the framework's conversion
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  static CGdiObject* FromHandle(HGDIOBJ handle);
  BOOL Attach(HGDIOBJ handle);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int count, LPVOID buffer) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int index);
  BOOL UnrealizeObject() { return m_hObject != nullptr; }
  BOOL operator==(const CGdiObject& other) const { return m_hObject == other.m_hObject; }
  BOOL operator!=(const CGdiObject& other) const { return m_hObject != other.m_hObject; }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  CPen(int penStyle, int width, COLORREF color) { CreatePen(penStyle, width, color); }
  CPen(int penStyle, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* style = nullptr) {
    CreatePen(penStyle, width, brush, styleCount, style);
  }
  static CPen* FromHandle(HPEN handle);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }  // NOLINT

  BOOL CreatePen(int penStyle, int width, COLORREF color);
  BOOL CreatePen(int penStyle, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* style = nullptr);
  BOOL CreatePenIndirect(const LOGPEN* logPen);
  int GetLogPen(LOGPEN* logPen) const;
  int GetExtLogPen(EXTLOGPEN* logPen) const;
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  CBrush(int hatchIndex, COLORREF color) { CreateHatchBrush(hatchIndex, color); }
  explicit CBrush(CBitmap* bitmap);
  static CBrush* FromHandle(HBRUSH handle);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT

  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int index, COLORREF color);
  BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
  BOOL CreatePatternBrush(CBitmap* bitmap);
  // A packed DIB (header, colour table, bits) of packedBytes bytes.
  BOOL CreateDIBPatternBrush(const void* packedDib, UINT usage, std::size_t packedBytes);
  BOOL CreateSysColorBrush(int index);
  int GetLogBrush(LOGBRUSH* logBrush) const;
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* FromHandle(HFONT handle);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT

  BOOL CreateFontIndirect(const LOGFONT* logFont);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCTSTR faceName);
  // pointSize in tenths of a point, converted on dc (the screen when null).
  BOOL CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc = nullptr);
  int GetLogFont(LOGFONT* logFont) const;
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* FromHandle(HPALETTE handle);
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }  // NOLINT

  BOOL CreatePalette(const LOGPALETTE* logPalette);
  BOOL CreateHalftonePalette(CDC* dc);
  int GetEntryCount() const;
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
  UINT GetNearestPaletteIndex(COLORREF color) const;
  BOOL ResizePalette(UINT count);
};
