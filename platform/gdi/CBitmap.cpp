// CBitmap over the bitmap functions.
#include "platform/gdi/CBitmap.h"

#include "platform/gdi/CDC.h"

// Passes work to the global bitmap functions. The creating and loading methods hand the new handle
// to Attach and return its result, and the methods that read or write pixels then use that handle
// from m_hObject. The bitmap dimension is only stored in the wrapper and does not reach the
// bitmap.
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
  CGdiObject* object = CGdiObject::FromHandle(handle);
  // The base look-up can give a wrapper of another kind, so the class is checked before the
  // downcast and a mismatch yields nullptr.
  return object && object->IsKindOf(RUNTIME_CLASS(CBitmap)) ? static_cast<CBitmap*>(object) : nullptr;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateBitmapIndirect(BITMAP* bitmap) { return Attach(::CreateBitmapIndirect(bitmap)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return dc ? Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height)) : FALSE;
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmap(nullptr, id)); }

int CBitmap::GetBitmap(BITMAP* bitmap) const {
  return bitmap ? ::GetObject(m_hObject, static_cast<int>(sizeof(BITMAP)), bitmap) : 0;
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const {
  return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(count), bits));
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
  return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits));
}

CSize CBitmap::SetBitmapDimension(int width, int height) {
  const CSize old = m_dimension;
  m_dimension = CSize(width, height);
  return old;
}
