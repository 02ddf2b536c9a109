// CRgn over the region functions.
#include "platform/gdi/CRgn.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

// Wraps the global region functions in an object that holds the handle. The Create methods make a
// new region and hand it to Attach, whose answer they return, while the remaining methods work on
// the region already held. The combining and setting calls change that region in place, so one of
// the Create methods has to succeed before them.
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CRgn* CRgn::FromHandle(HRGN handle) {
  // The runtime class is checked before the cast, so a handle whose wrapper is some other kind of
  // object gives null.
  CGdiObject* object = CGdiObject::FromHandle(handle);
  return object && object->IsKindOf(RUNTIME_CLASS(CRgn)) ? static_cast<CRgn*>(object) : nullptr;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateEllipticRgn(left, top, right, bottom));
}
BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect) { return Attach(::CreateEllipticRgnIndirect(rect)); }
BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return Attach(::CreateRoundRectRgn(left, top, right, bottom, width, height));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return Attach(::CreatePolygonRgn(points, count, fillMode));
}
BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygonCount, int fillMode) {
  return Attach(::CreatePolyPolygonRgn(points, counts, polygonCount, fillMode));
}
BOOL CRgn::CreateFromData(const void* transform, int count, const RGNDATA* data) {
  // A negative count is refused before the cast, which would turn -1 into 4294967295 bytes.
  return count >= 0 ? Attach(::ExtCreateRegion(transform, static_cast<DWORD>(count), data)) : FALSE;
}
BOOL CRgn::CreateFromPath(CDC* dc) { return dc ? Attach(PathToRegion(dc->m_hDC)) : FALSE; }

void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
  ::SetRectRgn(static_cast<HRGN>(m_hObject), left, top, right, bottom);
}
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  // The result replaces the contents of this object's region; the handle stays the same. A null
  // operand is passed on as a null handle, which suits modes that read only the first one.
  return ::CombineRgn(static_cast<HRGN>(m_hObject), a ? static_cast<HRGN>(a->m_hObject) : nullptr,
                      b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
}
// RGN_COPY reads only the first operand, hence the null second one.
int CRgn::CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(const CRgn* other) const {
  return other ? ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(other->m_hObject)) : FALSE;
}
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), dx, dy); }
int CRgn::GetRgnBox(LPRECT rect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), rect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::RectInRegion(const RECT* rect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), rect); }
int CRgn::GetRegionData(RGNDATA* data, int count) const {
  // A negative buffer size answers 0, the same as a failed call, instead of becoming a huge
  // unsigned one.
  return count >= 0 ? static_cast<int>(::GetRegionData(static_cast<HRGN>(m_hObject), static_cast<DWORD>(count), data))
                    : 0;
}
