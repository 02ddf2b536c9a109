// CDC: block transfers with ternary raster operations, and DIBs drawn on a
// device.
#include <algorithm>
#include <cmath>

#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"

namespace {

std::string RopName(DWORD rop) {
  struct Named {
    DWORD rop;
    const char* name;
  };
  static const Named kNames[] = {{SRCCOPY, "SRCCOPY"},     {SRCPAINT, "SRCPAINT"},       {SRCAND, "SRCAND"},
                                 {SRCINVERT, "SRCINVERT"}, {SRCERASE, "SRCERASE"},       {NOTSRCCOPY, "NOTSRCCOPY"},
                                 {NOTSRCERASE, "NOTSRCERASE"}, {MERGECOPY, "MERGECOPY"}, {MERGEPAINT, "MERGEPAINT"},
                                 {PATCOPY, "PATCOPY"},     {PATPAINT, "PATPAINT"},       {PATINVERT, "PATINVERT"},
                                 {DSTINVERT, "DSTINVERT"}, {BLACKNESS, "BLACKNESS"},     {WHITENESS, "WHITENESS"}};
  for (const Named& n : kNames) {
    if (n.rop == rop) return n.name;
  }
  return cdc::Format("0x%08X", rop);
}

// The device pixels of a logical block, in order. A negative extent counts
// back from x, so the block is x + width + 1 .. x.
RECT DeviceBlock(const GdiDc& d, int x, int y, int width, int height) {
  const long long x0 = width < 0 ? static_cast<long long>(x) + width + 1 : x;
  const long long y0 = height < 0 ? static_cast<long long>(y) + height + 1 : y;
  const POINT a = d.ToDevice({static_cast<LONG>(x0), static_cast<LONG>(y0)});
  const POINT b = d.ToDevice({static_cast<LONG>(x0 + std::llabs(width)), static_cast<LONG>(y0 + std::llabs(height))});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Turns an ordered destination around, so the backend mirrors it.
void Mirror(RECT& dst, bool x, bool y) {
  if (x) dst = {dst.right - 1, dst.top, dst.left - 1, dst.bottom};
  if (y) dst = {dst.left, dst.bottom - 1, dst.right, dst.top - 1};
}

BOOL Transfer(CDC& dc, const char* name, int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc,
              int srcWidth, int srcHeight, DWORD rop, const GdiSurface* mask, POINT maskOrigin,
              std::optional<COLORREF> transparent) {
  auto d = cdc::Dc(dc.m_hDC);
  if (!d) return FALSE;
  auto s = source ? cdc::Dc(source->m_hDC) : nullptr;
  if (cdc::Recording(*d)) {
    std::string text = cdc::Format("%s(%d,%d,%d,%d", name, x, y, width, height);
    if (s) text += cdc::Format(",src,%d,%d", xSrc, ySrc);
    if (s && (srcWidth != width || srcHeight != height)) text += cdc::Format(",%d,%d", srcWidth, srcHeight);
    text += transparent ? "," + cdc::Color(*transparent) + ")" : "," + RopName(rop) + ")";
    cdc::Trace(*d, text);
  }
  GdiBlt blt;
  blt.rop = rop;
  blt.mask = mask;
  blt.maskOrigin = maskOrigin;
  if (transparent) blt.transparent = d->Resolve(*transparent);
  const bool needsSource =
      transparent || gdi::RopUsesSource(rop) || (mask && gdi::RopUsesSource((rop >> 8) & 0x00FF0000));
  blt.dst = DeviceBlock(*d, x, y, width, height);
  if (needsSource) {
    if (!s) return FALSE;
    blt.src = DeviceBlock(*s, xSrc, ySrc, srcWidth, srcHeight);
    // Extents of opposite signs mirror the image.
    Mirror(blt.dst, (width < 0) != (srcWidth < 0), (height < 0) != (srcHeight < 0));
    blt.source = s->Backend().Surface();
    blt.sourceBkColor = s->s.bkColor;
    if (!blt.source) return cdc::Recording(*d) ? TRUE : FALSE;
  }
  if (d->s.brush && d->s.brush->style != BS_NULL) blt.pattern = d->BrushPaint(*d->s.brush);
  blt.textColor = d->Resolve(d->s.textColor);
  blt.bkColor = d->Resolve(d->s.bkColor);
  blt.stretchMode = d->s.stretchMode;
  if (cdc::Recording(*d)) return TRUE;
  return d->Backend().Blt(blt, d->Clip()) ? TRUE : FALSE;
}

}  // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
  return Transfer(*this, "BitBlt", x, y, width, height, source, xSrc, ySrc, width, height, rop & 0x00FFFFFF, nullptr,
                  {0, 0}, std::nullopt);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
  return Transfer(*this, "StretchBlt", x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight,
                  rop & 0x00FFFFFF, nullptr, {0, 0}, std::nullopt);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  return Transfer(*this, "PatBlt", x, y, width, height, nullptr, 0, 0, width, height, rop & 0x00FFFFFF, nullptr,
                  {0, 0}, std::nullopt);
}

BOOL CDC::MaskBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, CBitmap& mask, int xMask,
                  int yMask, DWORD rop) {
  auto m = gdi::FindAs<GdiBitmap>(mask.m_hObject, OBJ_BITMAP);
  if (!m) {
    return Transfer(*this, "MaskBlt", x, y, width, height, source, xSrc, ySrc, width, height, rop & 0x00FFFFFF,
                    nullptr, {0, 0}, std::nullopt);
  }
  return Transfer(*this, "MaskBlt", x, y, width, height, source, xSrc, ySrc, width, height, rop, m->surface.get(),
                  {xMask, yMask}, std::nullopt);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, UINT transparentColor) {
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  return Transfer(*this, "TransparentBlt", x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY,
                  nullptr, {0, 0}, static_cast<COLORREF>(transparentColor));
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  return cdc::TempDC(dc).PatBlt(x, y, width, height, rop);
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  cdc::TempDC src(source);
  return cdc::TempDC(dc).BitBlt(x, y, width, height, source ? &src : nullptr, xSrc, ySrc, rop);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  cdc::TempDC src(source);
  return cdc::TempDC(dc).StretchBlt(x, y, width, height, source ? &src : nullptr, xSrc, ySrc, srcWidth, srcHeight,
                                    rop);
}

namespace {

// Draws a DIB through a memory DC holding its pixels.
int DibToDevice(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop, bool stretch) {
  auto d = gdi::FindDc(dc);
  if (!d || !bits || !info) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const std::size_t infoBytes = h.biSize + (h.biCompression == BI_BITFIELDS ? 12 : 0) +
                                std::min<std::size_t>(h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0), 256) *
                                    (usage == DIB_PAL_COLORS ? 2 : 4);
  DibLayout layout;
  if (!ValidateDibHeader(info, infoBytes, usage, &layout)) return 0;
  HBITMAP bitmap = CreateBitmap(layout.width, layout.height, 1, 32, nullptr);
  if (!bitmap) return 0;
  const int rows = SetDIBits(dc, bitmap, 0, static_cast<UINT>(layout.height), bits, info, usage);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  cdc::TempDC source(memory);
  cdc::TempDC target(dc);
  BOOL ok;
  if (stretch) {
    ok = target.StretchBlt(x, y, width, height, &source, xSrc, ySrc, srcWidth, srcHeight, rop);
  } else {
    // Source y counts from the bottom of a bottom-up DIB.
    const int top = layout.topDown ? ySrc : layout.height - ySrc - height;
    ok = target.BitBlt(x, y, width, height, &source, xSrc, top, SRCCOPY);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return ok ? (stretch ? rows : height) : 0;
}

}  // namespace

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT, UINT, const void* bits,
                      const BITMAPINFO* info, UINT usage) {
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
  return DibToDevice(dc, x, y, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc, static_cast<int>(width),
                     static_cast<int>(height), bits, info, usage, SRCCOPY, false);
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  // Source coordinates of a bottom-up DIB count from its bottom row.
  if (info && info->bmiHeader.biHeight > 0) ySrc = info->bmiHeader.biHeight - ySrc - srcHeight;
  return DibToDevice(dc, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage, rop, true);
}
