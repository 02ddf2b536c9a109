// CBitmap: device-dependent bitmaps, DIB sections and bitmap resources.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"

// Adds bitmap creation, pixel access and a typed handle to CGdiObject, whose m_hObject holds the
// handle. A create or load call supplies that handle, and the other calls work on it.
class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* FromHandle(HBITMAP handle);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT

  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateBitmapIndirect(BITMAP* bitmap);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // The result is an ordinary compatible bitmap.
  BOOL CreateDiscardableBitmap(CDC* dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
  BOOL LoadBitmap(UINT id);
  int GetBitmap(BITMAP* bitmap) const;
  DWORD GetBitmapBits(DWORD count, void* bits) const;
  DWORD SetBitmapBits(DWORD count, const void* bits);
  CSize GetBitmapDimension() const { return m_dimension; }
  CSize SetBitmapDimension(int width, int height);

 private:
  // A note kept for the caller; the size in pixels comes from GetBitmap.
  CSize m_dimension;
};
