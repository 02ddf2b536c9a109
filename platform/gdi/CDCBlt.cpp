// CDC: block transfers with ternary raster operations, and DIBs drawn on a
// device.
#include <algorithm>
#include <cmath>

#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"

namespace {

// Gives the text that Transfer writes into a recorded call. The whole value must match, so a
// four-part operation from MaskBlt, whose top byte is set, comes out as eight hex digits.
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
  // With x = 10 and width = -4 the block starts at 10 - 4 + 1 = 7 and ends before 11, so it covers
  // pixels 7 to 10. The sums are made in 64 bits because x + width + 1, or the magnitude of the
  // smallest int, can overflow an int.
  const long long x0 = width < 0 ? static_cast<long long>(x) + width + 1 : x;
  const long long y0 = height < 0 ? static_cast<long long>(y) + height + 1 : y;
  const POINT a = d.ToDevice({static_cast<LONG>(x0), static_cast<LONG>(y0)});
  const POINT b = d.ToDevice({static_cast<LONG>(x0 + std::llabs(width)), static_cast<LONG>(y0 + std::llabs(height))});
  // A mapping may flip an axis, so the two mapped corners are sorted again. Mirroring is not
  // visible in this result; Transfer works it out from the signs of the extents.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Turns an ordered destination around, so the backend mirrors it.
void Mirror(RECT& dst, bool x, bool y) {
  // The right edge is exclusive, so 10..14 becomes left 13, right 9: the same pixels 13, 12, 11,
  // 10 walked backwards, with 9 as the exclusive end.
  if (x) dst = {dst.right - 1, dst.top, dst.left - 1, dst.bottom};
  if (y) dst = {dst.left, dst.bottom - 1, dst.right, dst.top - 1};
}

// What a block transfer does besides its raster operation.
struct Extra {
  // Borrowed, not owned: the surface has to stay alive until Transfer returns.
  const GdiSurface* mask = nullptr;
  POINT maskOrigin{0, 0};
  // As the caller gave it; Transfer resolves it for the destination DC. Setting this or blend
  // makes a source compulsory, whatever the raster operation.
  std::optional<COLORREF> transparent;
  std::optional<BLENDFUNCTION> blend;
};

// The device box a logical block lands on once a world transform that only
// scales and moves has moved it.
RECT MovedBlock(const GdiDc& d, RECT box) {
  if (!d.HasWorld()) return box;
  // Two opposite corners are enough because scaling and moving keep the sides parallel to the
  // axes. A negative scale swaps them, hence the minima and maxima below.
  const GdiAffine map = d.DeviceWorld();
  const double x0 = map.X(box.left, box.top), y0 = map.Y(box.left, box.top);
  const double x1 = map.X(box.right, box.bottom), y1 = map.Y(box.right, box.bottom);
  return {ClampDeviceInt(std::min(x0, x1)), ClampDeviceInt(std::min(y0, y1)), ClampDeviceInt(std::max(x0, x1)),
          ClampDeviceInt(std::max(y0, y1))};
}

// Fills a parallelogram (device corners: upper-left, upper-right,
// lower-left) from a source block through the raster operation: the
// source is sampled into a box-sized copy, and a mask lets the operation
// through only inside the parallelogram (and where the caller's mask, if
// any, has 1 bits).
bool ParallelogramBlt(GdiDc& d, const GdiPathData::Point corners[3], const GdiSurface& source, RECT src,
                      const GdiSurface* mask, POINT maskOrigin, DWORD rop) {
  // a runs along the top edge and b down the left edge. Their cross product det is zero when the
  // three corners lie on one line, and then the mapping back to the source cannot be inverted.
  const double ax = corners[1].x - corners[0].x, ay = corners[1].y - corners[0].y;
  const double bx = corners[2].x - corners[0].x, by = corners[2].y - corners[0].y;
  const double det = ax * by - ay * bx;
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  if (det == 0 || !std::isfinite(det) || sw <= 0 || sh <= 0) return false;
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  // The fourth corner is not passed in; it is the upper-right corner plus b. All four are needed
  // for the bounding box.
  for (const auto& p : {corners[1], corners[2], GdiPathData::Point{corners[1].x + bx, corners[1].y + by}}) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Only what the device can show is sampled.
  const int left = std::max(ClampDeviceInt(std::floor(x0)), 0), top = std::max(ClampDeviceInt(std::floor(y0)), 0);
  const int right = std::min(ClampDeviceInt(std::ceil(x1)), d.Backend().width);
  const int bottom = std::min(ClampDeviceInt(std::ceil(y1)), d.Backend().height);
  // A shape wholly off the device is a success with nothing to draw, unlike the degenerate shapes
  // refused above.
  if (right <= left || bottom <= top) return true;
  // Both surfaces below are as large as the visible box, so the size is checked before they are
  // allocated.
  if (!GdiSurfaceSizeAllowed(right - left, bottom - top)) return false;
  GdiSurface copy(right - left, bottom - top, source.monochrome);
  GdiSurface inside(right - left, bottom - top, true);
  // The loop goes over destination pixels and looks each one up in the source, so an enlarged or
  // turned block gets no holes.
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Pixel centres, in the source block's units.
      const double px = x + 0.5 - corners[0].x, py = y + 0.5 - corners[0].y;
      // Solves p = s * a + t * b and scales s and t to source pixels. For corners (10,10),
      // (10,14), (8,10) and a 4 x 2 source, det is 8; pixel (9,11) has px = -0.5 and py = 1.5,
      // giving u = 3 / 8 * 4 = 1.5 and v = 2 / 8 * 2 = 0.5, so source pixel (1,0).
      const double u = (px * by - py * bx) / det * sw, v = (ax * py - ay * px) / det * sh;
      // The range is half open, so u == sw is already outside. Written as a negation, the test
      // also rejects NaN.
      if (!(u >= 0 && u < sw && v >= 0 && v < sh)) continue;
      const int su = static_cast<int>(u), sv = static_cast<int>(v);
      const int sx = src.left + su, sy = src.top + sv;
      // Where the source block reaches past its surface, the pixel stays unmarked in the mask and
      // the destination is kept.
      if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
      if (mask) {
        // The mask is indexed by the position within the source block, so the block's upper-left
        // pixel reads the mask at maskOrigin. Any non-zero colour bits count as 1; the top byte is
        // ignored.
        const int mx = maskOrigin.x + su, my = maskOrigin.y + sv;
        if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height || !(mask->Row(my)[mx] & 0xFFFFFF)) continue;
      }
      copy.Row(y - top)[x - left] = source.Row(sy)[sx];
      inside.Row(y - top)[x - left] = 0xFFFFFF;
    }
  }
  GdiBlt blt;
  // Destination and copy have the same size, so the backend transfers pixel for pixel; all scaling
  // and turning was done in the loop.
  blt.dst = {left, top, right, bottom};
  blt.source = &copy;
  blt.src = {0, 0, right - left, bottom - top};
  blt.mask = &inside;
  // The low part is the caller's operation, for pixels marked in the mask. The second operation
  // covers the rest of the box and has to leave the destination as it is, or the corners around
  // the shape would be overwritten.
  blt.rop = MAKEROP4(rop & 0x00FFFFFF, 0x00AA0029);
  if (d.s.brush && d.s.brush->style != BS_NULL) blt.pattern = d.BrushPaint(*d.s.brush);
  blt.textColor = d.Resolve(d.s.textColor);
  blt.bkColor = d.Resolve(d.s.bkColor);
  return d.Backend().Blt(blt, d.Clip());
}

// Where a logical block's corners land: upper-left, upper-right, lower-left.
void BlockCorners(const GdiDc& d, int x, int y, int width, int height, GdiPathData::Point out[3]) {
  // A path is used because ToWorld transforms one in place. The mapping comes first and the world
  // transform after it, and the extents are added as doubles so that x + width cannot overflow.
  GdiPathData corners;
  corners.MoveTo(d.ToDeviceX(x), d.ToDeviceY(y));
  corners.LineTo(d.ToDeviceX(static_cast<double>(x) + width), d.ToDeviceY(y));
  corners.LineTo(d.ToDeviceX(x), d.ToDeviceY(static_cast<double>(y) + height));
  d.ToWorld(corners);
  for (int i = 0; i < 3; ++i) out[i] = corners.points[i];
}

// The common route of the CDC block members except PlgBlt: it records the call if the DC is
// recording, fills a GdiBlt, and hands it to the backend or, under a turning transform, to
// ParallelogramBlt. Source and destination are both taken from m_hDC, and without a destination DC
// it returns FALSE.
BOOL Transfer(CDC& dc, const char* name, int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc,
              int srcWidth, int srcHeight, DWORD rop, const Extra& extra = Extra()) {
  auto d = cdc::Dc(dc.m_hDC);
  if (!d) return FALSE;
  auto s = source ? cdc::Dc(source->m_hDC) : nullptr;
  const GdiSurface* mask = extra.mask;
  const std::optional<COLORREF>& transparent = extra.transparent;
  if (cdc::Recording(*d)) {
    std::string text = cdc::Format("%s(%d,%d,%d,%d", name, x, y, width, height);
    if (s) text += cdc::Format(",src,%d,%d", xSrc, ySrc);
    // The source size is written only when it differs from the destination size, that is, when the
    // call stretches.
    if (s && (srcWidth != width || srcHeight != height)) text += cdc::Format(",%d,%d", srcWidth, srcHeight);
    if (extra.blend) {
      text += cdc::Format(",alpha=%d%s)", extra.blend->SourceConstantAlpha,
                          extra.blend->AlphaFormat & AC_SRC_ALPHA ? ",source alpha" : "");
    } else {
      text += transparent ? "," + cdc::Color(*transparent) + ")" : "," + RopName(rop) + ")";
    }
    cdc::Trace(*d, [&] { return text; });
  }
  GdiBlt blt;
  blt.rop = rop;
  blt.mask = mask;
  blt.maskOrigin = extra.maskOrigin;
  if (transparent) blt.transparent = d->Resolve(*transparent);
  if (extra.blend) {
    blt.constantAlpha = extra.blend->SourceConstantAlpha;
    blt.sourceAlpha = (extra.blend->AlphaFormat & AC_SRC_ALPHA) != 0;
  }
  // With a mask, rop holds two operations, and the one for 0 bits sits in the top byte. Shifting
  // by 8 brings it to where RopUsesSource looks: 0xAACC0020 gives 0x00AA0000. A source is needed
  // if either operation reads it.
  const bool needsSource =
      transparent || extra.blend || gdi::RopUsesSource(rop) || (mask && gdi::RopUsesSource((rop >> 8) & 0x00FF0000));
  blt.dst = MovedBlock(*d, DeviceBlock(*d, x, y, width, height));
  // Under a turning world transform a plain block becomes a parallelogram.
  if (d->s.world.Turns() && !transparent && !extra.blend && !mask && !cdc::Recording(*d)) {
    GdiPathData::Point corners[3];
    BlockCorners(*d, x, y, width, height, corners);
    if (!needsSource) {
      // The operation reads no source, but ParallelogramBlt needs a block that is not empty. One
      // pixel stretched over the whole shape serves, and its value has no effect.
      GdiSurface none(1, 1, false);
      return ParallelogramBlt(*d, corners, none, RECT{0, 0, 1, 1}, nullptr, {0, 0}, rop) ? TRUE : FALSE;
    }
    if (!s || !s->Backend().Surface()) return FALSE;
    return ParallelogramBlt(*d, corners, *s->Backend().Surface(), DeviceBlock(*s, xSrc, ySrc, srcWidth, srcHeight),
                            nullptr, {0, 0}, rop)
               ? TRUE
               : FALSE;
  }
  if (needsSource) {
    // This also fails while recording, although the call has already been traced by then.
    if (!s) return FALSE;
    // The source block goes through the source DC's own mapping, so even a BitBlt can scale when
    // the two DCs map differently.
    blt.src = DeviceBlock(*s, xSrc, ySrc, srcWidth, srcHeight);
    // Extents of opposite signs mirror the image.
    Mirror(blt.dst, (width < 0) != (srcWidth < 0), (height < 0) != (srcHeight < 0));
    blt.source = s->Backend().Surface();
    blt.sourceBkColor = s->s.bkColor;
    // A source without a pixel surface cannot feed a real transfer. For a recording destination
    // the trace is all that is wanted, so that counts as success.
    if (!blt.source) return cdc::Recording(*d) ? TRUE : FALSE;
  }
  // With no brush or a null brush the pattern stays unset.
  if (d->s.brush && d->s.brush->style != BS_NULL) blt.pattern = d->BrushPaint(*d->s.brush);
  blt.textColor = d->Resolve(d->s.textColor);
  blt.bkColor = d->Resolve(d->s.bkColor);
  blt.stretchMode = d->s.stretchMode;
  if (cdc::Recording(*d)) return TRUE;
  return d->Backend().Blt(blt, d->Clip()) ? TRUE : FALSE;
}

}  // namespace

// The mask drops the top byte, so flags there do not reach the backend: 0x40CC0020 becomes
// SRCCOPY. Both blocks share one width and height, so their signs agree and the image is never
// mirrored.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
  return Transfer(*this, "BitBlt", x, y, width, height, source, xSrc, ySrc, width, height, rop & 0x00FFFFFF);
}

// Negative extents are allowed here. The image is mirrored on an axis only if exactly one of the
// two extents is negative.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
  return Transfer(*this, "StretchBlt", x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop & 0x00FFFFFF);
}

// No source is passed, so an operation that reads one returns FALSE.
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  return Transfer(*this, "PatBlt", x, y, width, height, nullptr, 0, 0, width, height, rop & 0x00FFFFFF);
}

BOOL CDC::MaskBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, CBitmap& mask, int xMask,
                  int yMask, DWORD rop) {
  auto m = gdi::FindAs<GdiBitmap>(mask.m_hObject, OBJ_BITMAP);
  // Without a mask bitmap only the foreground operation is left, and the call acts as BitBlt.
  if (!m) return Transfer(*this, "MaskBlt", x, y, width, height, source, xSrc, ySrc, width, height, rop & 0x00FFFFFF);
  Extra extra;
  // The surface belongs to the bitmap, so m has to stay in scope through the Transfer call below.
  extra.mask = m->surface.get();
  extra.maskOrigin = {xMask, yMask};
  return Transfer(*this, "MaskBlt", x, y, width, height, source, xSrc, ySrc, width, height, rop, extra);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, UINT transparentColor) {
  // Extents must be positive, so unlike StretchBlt this call cannot mirror.
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  Extra extra;
  extra.transparent = static_cast<COLORREF>(transparentColor);
  return Transfer(*this, "TransparentBlt", x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY,
                  extra);
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     BLENDFUNCTION blend) {
  // BlendFlags is not looked at; beyond this check, only the constant alpha and the source alpha
  // bit reach the backend.
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 || blend.BlendOp != AC_SRC_OVER) return FALSE;
  Extra extra;
  extra.blend = blend;
  return Transfer(*this, "AlphaBlend", x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY, extra);
}

// Goes to ParallelogramBlt directly, since the caller gives the corners. Exactly three points are
// read, and a source DC is required even while recording.
BOOL CDC::PlgBlt(const POINT* points, CDC* source, int xSrc, int ySrc, int width, int height, CBitmap& mask, int xMask,
                 int yMask) {
  auto d = cdc::Dc(m_hDC);
  auto s = source ? cdc::Dc(source->m_hDC) : nullptr;
  if (!d || !s || !points) return FALSE;
  cdc::Trace(*d, [&] {
    return "PlgBlt(" + cdc::Points(points, 3) + cdc::Format(",src,%d,%d,%d,%d)", xSrc, ySrc, width, height);
  });
  // Comes before the surface check, so a recording DC accepts a source that has no pixels.
  if (cdc::Recording(*d)) return TRUE;
  const GdiSurface* surface = s->Backend().Surface();
  if (!surface) return FALSE;
  auto m = gdi::FindAs<GdiBitmap>(mask.m_hObject, OBJ_BITMAP);
  GdiPathData corners;
  for (int i = 0; i < 3; ++i) corners.Add(d->ToDeviceX(points[i].x), d->ToDeviceY(points[i].y), PT_LINETO);
  d->ToWorld(corners);
  const GdiPathData::Point at[3] = {corners.points[0], corners.points[1], corners.points[2]};
  return ParallelogramBlt(*d, at, *surface, DeviceBlock(*s, xSrc, ySrc, width, height), m ? m->surface.get() : nullptr,
                          {xMask, yMask}, SRCCOPY)
             ? TRUE
             : FALSE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  return cdc::TempDC(dc).PatBlt(x, y, width, height, rop);
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  cdc::TempDC src(source);
  // A null source handle becomes a null pointer, not a wrapper around nothing, so operations that
  // need no source still work and the others return FALSE.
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
  // Callers pass no size for the header, so it is derived from the header's own fields: its size,
  // three 4-byte masks for BI_BITFIELDS, and at most 256 colours of 4 bytes, or 2 for palette
  // indexes. An 8-bit DIB with a 40-byte header and biClrUsed 0 gives 40 + 256 * 4 = 1064.
  const std::size_t infoBytes = h.biSize + (h.biCompression == BI_BITFIELDS ? 12 : 0) +
                                std::min<std::size_t>(h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0), 256) *
                                    (usage == DIB_PAL_COLORS ? 2 : 4);
  DibLayout layout;
  if (!ValidateDibHeader(info, infoBytes, usage, &layout)) return 0;
  // The bitmap holds the whole DIB even when a small part is drawn, so source coordinates can be
  // used unchanged.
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
    // For a bottom-up DIB 100 rows high, ySrc 10 and height 20 give top = 100 - 10 - 20 = 70. The
    // rop argument counts only when stretching.
    ok = target.BitBlt(x, y, width, height, &source, xSrc, top, SRCCOPY);
  }
  // The old bitmap goes back first because GDI does not allow deleting a bitmap that is still
  // selected into a DC.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  // Stretching reports the rows SetDIBits converted, the plain copy the height asked for; 0 means
  // failure in both.
  return ok ? (stretch ? rows : height) : 0;
}

}  // namespace

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT, UINT, const void* bits,
                      const BITMAPINFO* info, UINT usage) {
  // Larger values would turn negative as int, and DeviceBlock would read them as extents counting
  // backwards.
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
  return DibToDevice(dc, x, y, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc, static_cast<int>(width),
                     static_cast<int>(height), bits, info, usage, SRCCOPY, false);
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  // Source coordinates of a bottom-up DIB count from its bottom row.
  if (info && info->bmiHeader.biHeight > 0) ySrc = info->bmiHeader.biHeight - ySrc - srcHeight;
  // DibToDevice does not turn ySrc around when stretching, so that has been done above, once; a
  // top-down DIB has a negative biHeight and keeps its ySrc.
  return DibToDevice(dc, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage, rop, true);
}
