// CGdiObject, CPen, CBrush, CFont and CPalette, and the wrapper maps that
// give a C++ object for any handle.
#include "platform/gdi/CGdiObject.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiObjects.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {

// Lasting wrappers for handles nobody owns (owners are kept beside their
// handles in the handle table). A lasting wrapper is never freed: callers
// keep the pointers that selection returns for as long as they like, and
// the handle inside it simply goes stale when the object is deleted.
struct WrapperMaps {
  std::mutex mutex;
  std::map<std::pair<HGDIOBJ, const CRuntimeClass*>, std::unique_ptr<CGdiObject>> lasting;
};

WrapperMaps& Maps() {
  static WrapperMaps* maps = new WrapperMaps;  // outlives every static CGdiObject
  return *maps;
}

const CRuntimeClass* ClassForType(DWORD type) {
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return RUNTIME_CLASS(CPen);
    case OBJ_BRUSH: return RUNTIME_CLASS(CBrush);
    case OBJ_FONT: return RUNTIME_CLASS(CFont);
    case OBJ_BITMAP: return RUNTIME_CLASS(CBitmap);
    case OBJ_REGION: return RUNTIME_CLASS(CRgn);
    case OBJ_PAL: return RUNTIME_CLASS(CPalette);
    default: return RUNTIME_CLASS(CGdiObject);
  }
}

std::unique_ptr<CGdiObject> MakeWrapper(const CRuntimeClass* cls) {
  if (cls == RUNTIME_CLASS(CPen)) return std::make_unique<CPen>();
  if (cls == RUNTIME_CLASS(CBrush)) return std::make_unique<CBrush>();
  if (cls == RUNTIME_CLASS(CFont)) return std::make_unique<CFont>();
  if (cls == RUNTIME_CLASS(CBitmap)) return std::make_unique<CBitmap>();
  if (cls == RUNTIME_CLASS(CRgn)) return std::make_unique<CRgn>();
  if (cls == RUNTIME_CLASS(CPalette)) return std::make_unique<CPalette>();
  return std::make_unique<CGdiObject>();
}

// The owner of a live handle when it is of the wanted class, else the
// lasting wrapper of that class.
CGdiObject* WrapperFor(HGDIOBJ handle, const CRuntimeClass* wanted) {
  CGdiObject* owner = nullptr;
  const DWORD type = gdi::TypeOf(handle, &owner);
  if (type == 0 || type == OBJ_DC || type == OBJ_MEMDC) return nullptr;
  if (!wanted) wanted = ClassForType(type);
  if (owner && owner->IsKindOf(wanted)) return owner;
  // A selection hands back the same few unowned objects (those a DC starts
  // with) call after call: each thread keeps the lasting wrappers it found
  // last. A handle names one object for good and a lasting wrapper is never
  // freed, so a kept one stays the answer for its handle and class.
  struct Kept {
    HGDIOBJ handle = nullptr;
    const CRuntimeClass* wanted = nullptr;
    CGdiObject* wrapper = nullptr;
  };
  constexpr std::size_t kKept = 4;
  thread_local std::array<Kept, kKept> kept{};
  thread_local std::size_t oldest = 0;
  for (const Kept& entry : kept) {
    if (entry.handle == handle && entry.wanted == wanted) return entry.wrapper;
  }
  WrapperMaps& maps = Maps();
  std::lock_guard lock(maps.mutex);
  auto& slot = maps.lasting[{handle, wanted}];
  if (!slot) {
    slot = MakeWrapper(wanted);
    slot->m_hObject = handle;
  }
  kept[oldest] = Kept{handle, wanted, slot.get()};
  oldest = (oldest + 1) % kKept;
  return slot.get();
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) { return WrapperFor(handle, nullptr); }

BOOL CGdiObject::Attach(HGDIOBJ handle) {
  if (!handle || m_hObject) return FALSE;
  m_hObject = handle;
  gdi::SetOwner(handle, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ handle = m_hObject;
  if (handle) gdi::ClearOwner(handle, this);
  m_hObject = nullptr;
  return handle;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int count, LPVOID buffer) const { return ::GetObject(m_hObject, count, buffer); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

CPen* CPen::FromHandle(HPEN handle) { return static_cast<CPen*>(WrapperFor(handle, RUNTIME_CLASS(CPen))); }

BOOL CPen::CreatePen(int penStyle, int width, COLORREF color) {
  if ((static_cast<UINT>(penStyle) & PS_TYPE_MASK) == PS_GEOMETRIC ||
      (static_cast<UINT>(penStyle) & (PS_ENDCAP_MASK | PS_JOIN_MASK)) != 0) {
    LOGBRUSH brush{BS_SOLID, color, 0};
    return Attach(::ExtCreatePen(static_cast<DWORD>(penStyle), static_cast<DWORD>(width), &brush, 0, nullptr));
  }
  return Attach(::CreatePen(penStyle, width, color));
}

BOOL CPen::CreatePen(int penStyle, int width, const LOGBRUSH* brush, int styleCount, const DWORD* style) {
  return Attach(::ExtCreatePen(static_cast<DWORD>(penStyle), static_cast<DWORD>(width), brush,
                               static_cast<DWORD>(std::max(styleCount, 0)), style));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* logPen) { return Attach(::CreatePenIndirect(logPen)); }

int CPen::GetLogPen(LOGPEN* logPen) const {
  if (!logPen) return 0;
  // Every outline selects its pen through here, so the pen is looked up
  // once rather than once for its type and twice for its data. An extended
  // pen answers in the short form too, as the framework does.
  const std::shared_ptr<GdiPen> pen = gdi::FindAs<GdiPen>(m_hObject, OBJ_PEN);
  if (!pen) return 0;
  logPen->lopnStyle = pen->style;
  logPen->lopnWidth = {static_cast<LONG>(pen->width), 0};
  logPen->lopnColor = pen->color;
  return sizeof(LOGPEN);
}

int CPen::GetExtLogPen(EXTLOGPEN* logPen) const {
  return logPen ? ::GetObject(m_hObject, static_cast<int>(sizeof(EXTLOGPEN)), logPen) : 0;
}

CBrush::CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }

CBrush* CBrush::FromHandle(HBRUSH handle) {
  return static_cast<CBrush*>(WrapperFor(handle, RUNTIME_CLASS(CBrush)));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int index, COLORREF color) { return Attach(::CreateHatchBrush(index, color)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) { return Attach(::CreateBrushIndirect(logBrush)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject))) : FALSE;
}
BOOL CBrush::CreateDIBPatternBrush(const void* packedDib, UINT usage, std::size_t packedBytes) {
  return Attach(::CreateDIBPatternBrushPt(packedDib, usage, packedBytes));
}
BOOL CBrush::CreateSysColorBrush(int index) {
  if (index < 0 || index > COLOR_MENUBAR) return FALSE;
  return Attach(::CreateSolidBrush(::GetSysColor(index)));
}
int CBrush::GetLogBrush(LOGBRUSH* logBrush) const {
  return logBrush ? ::GetObject(m_hObject, static_cast<int>(sizeof(LOGBRUSH)), logBrush) : 0;
}

CFont* CFont::FromHandle(HFONT handle) { return static_cast<CFont*>(WrapperFor(handle, RUNTIME_CLASS(CFont))); }

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) { return Attach(::CreateFontIndirect(logFont)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName) {
  return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                             outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = pointSize;
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc) {
  if (!logFont) return FALSE;
  // lfHeight holds tenths of a point: the cell height in device pixels at
  // the DC's resolution, then taken to logical units through its mapping.
  HDC screen = nullptr;
  HDC attrib = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC) : nullptr;
  if (!attrib) attrib = screen = ::GetDC(nullptr);
  LOGFONT lf = *logFont;
  POINT pt{0, MulDiv(::GetDeviceCaps(attrib, LOGPIXELSY), logFont->lfHeight, 720)};
  POINT origin{0, 0};
  cdc::TempDC wrapper(attrib);
  wrapper.DPtoLP(&pt);
  wrapper.DPtoLP(&origin);
  lf.lfHeight = -std::abs(pt.y - origin.y);
  if (screen) ::ReleaseDC(nullptr, screen);
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* logFont) const {
  return logFont ? ::GetObject(m_hObject, static_cast<int>(sizeof(LOGFONT)), logFont) : 0;
}

CPalette* CPalette::FromHandle(HPALETTE handle) {
  return static_cast<CPalette*>(WrapperFor(handle, RUNTIME_CLASS(CPalette)));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* logPalette) { return Attach(::CreatePalette(logPalette)); }
BOOL CPalette::CreateHalftonePalette(CDC* dc) { return Attach(::CreateHalftonePalette(dc ? dc->m_hDC : nullptr)); }
int CPalette::GetEntryCount() const {
  WORD count = 0;
  return ::GetObject(m_hObject, sizeof(count), &count) ? count : 0;
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
  return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
  return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
  return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), color);
}
BOOL CPalette::ResizePalette(UINT count) { return ::ResizePalette(static_cast<HPALETTE>(m_hObject), count); }
