// The raster picture on an output device: shadow, the bitmap resampled to
// its device size (turned and mirrored by the picture, never by the device)
// and the frame line; and the nearest-pixel resampling that does it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/PatternBrushes.h"
#include "export/raster/DibUtils.h"
#include "platform/gdi/PictureLimits.h"
#include "objects/picture/CRasterPictureObject.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// Compared with the device's m_PrintingMark in IsVisibleInView to choose how the bitmap reaches
// the output; other values take the stretching path there.
constexpr int kOutputScreen = 1;
constexpr int kOutputPrinter = 2;
constexpr int kOutputPostScript = 5;
// Wider pens than the device's coordinate range draw nothing more.
constexpr double kMaxPenWidth = 32000.0;

// For non-negative values, halves go up: 2.5 gives 3, and 0.49 gives 0, which is how a size below
// half a pixel is recognised.
int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

// DIB rows are padded to whole 32-bit units. Five pixels at 24 bits are 120 bits, padded to 128,
// so 16 bytes. The 64-bit width keeps the product from overflowing.
std::size_t StrideOf(std::int64_t width, int bitCount) {
  return static_cast<std::size_t>(((width * bitCount + 31) & ~std::int64_t{31}) / 8);
}

// A locked packed DIB of our own making, checked before its rows are read.
class LockedDib {
 public:
  // Each early return leaves m_pBits null, which is what IsValid tests, so callers must ask
  // IsValid before using anything else. The handle stays locked until the destructor.
  explicit LockedDib(HGLOBAL dib) : m_hDib(dib), m_pHeader(static_cast<BITMAPINFOHEADER*>(::GlobalLock(dib))) {
    if (m_pHeader == nullptr) return;
    const SIZE_T bytes = ::GlobalSize(dib);
    BITMAPINFOHEADER& h = *m_pHeader;
    // The block's size is tested first, so biSize is read only when a whole header is there.
    if (bytes < sizeof h || h.biSize < sizeof h) return;
    const int bits = h.biBitCount;
    // Top-down and compressed DIBs are not resampled.
    if (h.biHeight <= 0 || h.biWidth <= 0) return;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
    // A biClrUsed of 0 means a full table at paletted depths: 16 entries at 4 bits, 256 at 8 bits,
    // and none above that.
    const std::size_t colours = h.biClrUsed != 0 ? h.biClrUsed : (bits <= 8 ? std::size_t{1} << bits : 0);
    std::size_t offset = h.biSize + colours * 4;
    // BI_BITFIELDS puts three 4-byte colour masks between the header and the pixels.
    if (bits > 8 && h.biCompression == BI_BITFIELDS) offset += 12;
    m_SourceStride = StrideOf(h.biWidth, bits);
    // The offset is compared first because bytes - offset is unsigned and would wrap to a huge
    // value if the offset were larger.
    if (offset > bytes || m_SourceStride * static_cast<std::size_t>(h.biHeight) > bytes - offset) return;
    // Set only after every check has passed, so a non-null m_pBits also vouches for the stride and
    // the three members filled in next.
    m_pBits = reinterpret_cast<const BYTE*>(m_pHeader) + offset;
    m_Width = h.biWidth;
    m_Height = h.biHeight;
    m_BitCount = bits;
  }
  // Only the lock is released; the memory still belongs to the caller, who frees it.
  ~LockedDib() {
    if (m_pHeader != nullptr) ::GlobalUnlock(m_hDib);
  }
  LockedDib(const LockedDib&) = delete;
  LockedDib& operator=(const LockedDib&) = delete;

  bool IsValid() const { return m_pBits != nullptr; }
  // Rewrites the header for a new size; the colour table stays.
  void Resize(int width, int height) {
    // Only the header changes. m_Width, m_Height, m_SourceStride and m_pBits go on describing the
    // source, so Row still reads the old pixels. Afterwards the header no longer matches the bits
    // behind it, so a DIB serves for one resampling only.
    m_pHeader->biWidth = width;
    m_pHeader->biHeight = height;
    m_pHeader->biSizeImage = static_cast<DWORD>(StrideOf(width, m_BitCount) * static_cast<std::size_t>(height));
  }
  // A section of the header's present size, its bits in bits.
  HBITMAP CreateSection(CDC* dc, BYTE** bits) const {
    void* out = nullptr;
    ::GdiFlush();
    // The header's height is positive, so the section is bottom-up like the source. GDI allocates
    // the pixel memory, which lives as long as the bitmap does.
    HBITMAP section = ::CreateDIBSection(dc != nullptr ? dc->m_hDC : nullptr,
                                         reinterpret_cast<const BITMAPINFO*>(m_pHeader), DIB_RGB_COLORS, &out,
                                         nullptr, 0);
    *bits = static_cast<BYTE*>(out);
    if (section != nullptr && out == nullptr) {
      ::DeleteObject(section);
      return nullptr;
    }
    return section;
  }
  // Rows count in memory order, so row 0 is the lowest line of the picture. y is not checked and
  // must lie within 0 to m_Height - 1.
  const BYTE* Row(int y) const { return m_pBits + m_SourceStride * static_cast<std::size_t>(y); }

  int m_Width = 0;
  int m_Height = 0;
  int m_BitCount = 0;

 private:
  HGLOBAL m_hDib;
  BITMAPINFOHEADER* m_pHeader;
  const BYTE* m_pBits = nullptr;
  std::size_t m_SourceStride = 0;
};

// Copies one pixel between rows of equal depth. At 1 and 4 bits several pixels share a byte, so
// the target byte is read, changed and written back to keep its neighbours. Neither index is
// checked; callers keep both in range.
void CopyPixel(BYTE* target, int targetX, const BYTE* source, int sourceX, int bitCount) {
  switch (bitCount) {
    case 1: {
      // The leftmost pixel is the highest bit: pixel 10 is bit 0x20 of byte 1.
      const BYTE sourceBit = static_cast<BYTE>(0x80 >> (sourceX % 8));
      const BYTE targetBit = static_cast<BYTE>(0x80 >> (targetX % 8));
      BYTE& out = target[targetX / 8];
      out = (source[sourceX / 8] & sourceBit) != 0 ? static_cast<BYTE>(out | targetBit)
                                                   : static_cast<BYTE>(out & ~targetBit);
      break;
    }
    case 4: {
      // An even pixel sits in the high half of its byte and an odd one in the low half, so pixel 3
      // is the low half of byte 1.
      const BYTE value = (sourceX % 2 == 0) ? static_cast<BYTE>(source[sourceX / 2] >> 4)
                                            : static_cast<BYTE>(source[sourceX / 2] & 0x0F);
      BYTE& out = target[targetX / 2];
      out = (targetX % 2 == 0) ? static_cast<BYTE>((out & 0x0F) | (value << 4)) : static_cast<BYTE>((out & 0xF0) | value);
      break;
    }
    case 8: case 16: case 24: case 32: {
      const int bytes = bitCount / 8;
      std::memcpy(target + static_cast<std::ptrdiff_t>(targetX) * bytes, source + static_cast<std::ptrdiff_t>(sourceX) * bytes,
                  static_cast<std::size_t>(bytes));
      break;
    }
    default: break;
  }
}

// Arithmetic shift of a product computed in 64 bits, so that no factor read
// from a large picture overflows.
int Shift8(std::int64_t value) { return static_cast<int>(value >> 8); }

// Walks over the target pixels and turns each one back into the source, so the turned picture has
// no holes. On entry size holds the unturned target size; it is replaced by the turned box only on
// success. Null results leave it as it was.
HBITMAP RotateInto(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y, BOOL captureBackground,
                   bool mirrorX, bool mirrorY) {
  LockedDib source(dib);
  if (!source.IsValid()) return nullptr;
  const double targetW = size[0];
  const double targetH = size[1];
  // Written as a negated comparison so that a NaN size is refused as well as zero and negative
  // ones.
  if (!(targetW > 0) || !(targetH > 0)) return nullptr;
  const double corners[4][2] = {{0, 0}, {0, targetH}, {targetW, targetH}, {targetW, 0}};
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The corners turn about (0, 0), so the box can reach into negative coordinates; minX and minY
  // are the offset that brings it back to the section's origin.
  for (int i = 0; i < 4; ++i) {
    int p[2];
    RotatePointRounded(p, corners[i], angle);
    if (i == 0 || p[0] < minX) minX = p[0];
    if (i == 0 || p[1] < minY) minY = p[1];
    if (i == 0 || p[0] > maxX) maxX = p[0];
    if (i == 0 || p[1] > maxY) maxY = p[1];
  }
  const int newW = maxX - minX;
  const int newH = maxY - minY;
  if (!IsPictureSizeAllowed(newW, newH)) return nullptr;
  const float cosF = std::cos(angle);
  const float sinF = std::sin(angle);
  // Sine and cosine as fixed-point numbers with 8 fraction bits: at 45 degrees both become 181.
  const auto cos256 = static_cast<std::int64_t>(cosF * 256);
  const auto sin256 = static_cast<std::int64_t>(sinF * 256);
  // Source pixels per target pixel, times 256 and rounded: 100 source pixels over 200 target
  // pixels give 128.
  const auto sx = static_cast<std::int64_t>(source.m_Width * 256 / targetW + 0.5);
  const auto sy = static_cast<std::int64_t>(source.m_Height * 256 / targetH + 0.5);
  const int sw = source.m_Width;
  const int sh = source.m_Height;
  const int bits = source.m_BitCount;
  source.Resize(newW, newH);
  BYTE* out = nullptr;
  HBITMAP section = source.CreateSection(dc, &out);
  if (section == nullptr) return nullptr;
  {
    // The background is laid down first because the loop below skips target pixels that fall
    // outside the source, and those keep what is painted here.
    CDC memory;
    if (memory.CreateCompatibleDC(captureBackground ? dc : nullptr)) {
      HGDIOBJ old = ::SelectObject(memory.m_hDC, section);
      if (captureBackground) {
        memory.BitBlt(0, 0, newW, newH, dc, x, y, SRCCOPY);
      } else {
        memory.FillSolidRect(0, 0, newW, newH, RGB(255, 255, 255));
      }
      ::SelectObject(memory.m_hDC, old);
    }
  }
  ::GdiFlush();
  // The flush just before this completes GDI's batched drawing into the section; without it the
  // background could land on top of pixels written directly through out.
  const std::size_t targetStride = StrideOf(newW, bits);
  for (int r = minY; r < maxY; ++r) {
    // The section is bottom-up, so r grows upwards in the picture. An angle here therefore turns
    // the opposite way from one in coordinates whose y grows downwards.
    BYTE* row = out + targetStride * static_cast<std::size_t>(r - minY);
    const auto rs = static_cast<std::int64_t>(static_cast<float>(r) * sinF);
    const auto rc = static_cast<std::int64_t>(static_cast<float>(r) * cosF);
    for (int c = minX; c < maxX; ++c) {
      // The inverse rotation, x = c cos + r sin and y = r cos - c sin, then scaled to source
      // pixels. With no turn and sx at 128, target column 7 gives 7 * 128 >> 8, source column 3.
      const int srcX = Shift8((Shift8(c * cos256) + rs) * sx);
      const int srcY = Shift8((rc - Shift8(c * sin256)) * sy);
      // The shift rounds downwards, so a point slightly before the source gives -1 and is skipped
      // instead of being drawn as pixel 0.
      if (srcX < 0 || srcX >= sw || srcY < 0 || srcY >= sh) continue;
      // Mirroring swaps the source index, so the picture is flipped along its own axes before the
      // turn: of 100 columns, column 3 is read from 96.
      CopyPixel(row, c - minX, source.Row(mirrorY ? sh - 1 - srcY : srcY), mirrorX ? sw - 1 - srcX : srcX, bits);
    }
  }
  // The caller needs the turned box's size to copy the section to the device.
  size[0] = newW;
  size[1] = newH;
  return section;
}

// Rounded is the unmirrored case and steps in floating point; the mirrored rules step by a
// truncated whole number of 256ths.
enum class ScaleRule { Rounded, MirrorY, MirrorX, MirrorXY };

// Takes the nearest source pixel for each target pixel. As in RotateInto, the DIB's header is
// rewritten for the target, so the DIB cannot be resampled again.
HBITMAP ScaleInto(CDC* dc, HGLOBAL dib, const int size[2], ScaleRule rule) {
  LockedDib source(dib);
  if (!source.IsValid()) return nullptr;
  const int tw = size[0];
  const int th = size[1];
  if (!IsPictureSizeAllowed(tw, th)) return nullptr;
  const int sw = source.m_Width;
  const int sh = source.m_Height;
  const int bits = source.m_BitCount;
  source.Resize(tw, th);
  BYTE* out = nullptr;
  HBITMAP section = source.CreateSection(dc, &out);
  if (section == nullptr) return nullptr;
  std::memset(out, 0, StrideOf(tw, bits) * static_cast<std::size_t>(th));
  // The two kinds of step can pick different pixels. For 100 columns over 300, fx is 85.33 and gx
  // is 85: position 3 gives 256 >> 8 = 1 with the rounded step, but 255 >> 8 = 0 with the whole
  // one.
  const double fx = sw * 256.0 / tw;
  const double fy = sh * 256.0 / th;
  const std::int64_t gx = std::int64_t{sw} * 256 / tw;
  const std::int64_t gy = std::int64_t{sh} * 256 / th;
  const bool mirrorX = rule == ScaleRule::MirrorX || rule == ScaleRule::MirrorXY;
  const bool mirrorY = rule == ScaleRule::MirrorY || rule == ScaleRule::MirrorXY;
  const std::size_t targetStride = StrideOf(tw, bits);
  for (int j = 0; j < th; ++j) {
    const int sourceY = rule == ScaleRule::Rounded ? Shift8(static_cast<std::int64_t>(j * fy + 0.5))
                                                   : Shift8((mirrorY ? th - 1 - j : j) * gy);
    BYTE* row = out + targetStride * static_cast<std::size_t>(j);
    // The added half can step past the last row in great enlargements: one row over 1024 has fy
    // 0.25, and j = 1023 gives 256.25, which is row 1. The limit brings it back to row 0; columns
    // are limited the same way.
    const BYTE* in = source.Row(std::min(sourceY, sh - 1));
    for (int i = 0; i < tw; ++i) {
      const int sourceX = rule == ScaleRule::Rounded ? Shift8(static_cast<std::int64_t>(i * fx + 0.5))
                                                     : Shift8((mirrorX ? tw - 1 - i : i) * gx);
      CopyPixel(row, i, in, std::min(sourceX, sw - 1), bits);
    }
  }
  return section;
}

// Black when there is no drawing to supply a palette. The index is cut to a byte.
COLORREF PaletteColour(const CDrawing* drawing, int index) {
  return drawing != nullptr ? drawing->GetPaletteColor(static_cast<BYTE>(index)) : RGB(0, 0, 0);
}

}  // namespace

// A positive angle turns the x axis towards the y axis: (10, 0) turned by a quarter turn becomes
// (0, 10). RotateInto uses this for the corners and applies the inverse to its pixels, so the two
// must keep the same direction.
void RotatePointRounded(int out[2], const double point[2], float angle) {
  const float c = std::cos(angle);
  const float n = std::sin(angle);
  out[0] = static_cast<int>(point[0] * c - point[1] * n + 0.5);
  out[1] = static_cast<int>(point[0] * n + point[1] * c + 0.5);
}

// The four rotating functions share one signature because IsVisibleInView picks among them through
// a function pointer.
HBITMAP CRasterPictureObject::RotateDib(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y,
                                        BOOL captureBackground) {
  return RotateInto(dc, dib, angle, size, x, y, captureBackground, false, false);
}

HBITMAP CRasterPictureObject::RotateDibMirrorX(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y,
                                               BOOL captureBackground) {
  return RotateInto(dc, dib, angle, size, x, y, captureBackground, true, false);
}

HBITMAP CRasterPictureObject::RotateDibMirrorY(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y,
                                               BOOL captureBackground) {
  return RotateInto(dc, dib, angle, size, x, y, captureBackground, false, true);
}

HBITMAP CRasterPictureObject::RotateDibMirrorXY(CDC* dc, HGLOBAL dib, float angle, double size[2], int x, int y,
                                                BOOL captureBackground) {
  return RotateInto(dc, dib, angle, size, x, y, captureBackground, true, true);
}

// The four scaling functions also share a signature for selection by pointer; size is only read,
// unlike in the rotating ones.
HBITMAP CRasterPictureObject::ScaleDib(CDC* dc, HGLOBAL dib, const int size[2]) {
  return ScaleInto(dc, dib, size, ScaleRule::Rounded);
}

HBITMAP CRasterPictureObject::ScaleDibMirrorY(CDC* dc, HGLOBAL dib, const int size[2]) {
  return ScaleInto(dc, dib, size, ScaleRule::MirrorY);
}

HBITMAP CRasterPictureObject::ScaleDibMirrorX(CDC* dc, HGLOBAL dib, const int size[2]) {
  return ScaleInto(dc, dib, size, ScaleRule::MirrorX);
}

HBITMAP CRasterPictureObject::ScaleDibMirrorXY(CDC* dc, HGLOBAL dib, const int size[2]) {
  return ScaleInto(dc, dib, size, ScaleRule::MirrorXY);
}

// Despite its name this draws the picture: shadow first, then the bitmap over it, then the frame
// line on top. Without a bitmap it answers 1 and draws nothing of its own, neither shadow nor
// frame.
BOOL CRasterPictureObject::IsVisibleInView() {
  if (!CMapObject::IsVisibleInView()) return 0;
  if (m_GeometryEditMode != -1) return 0;
  if (m_Bitmap == nullptr) return 1;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(device);
  if (gdi == nullptr || gdi->GetDC() == nullptr) return 0;
  CDC* dc = gdi->GetDC();
  const CDrawing* drawing = m_pPageContext->GetDrawing();
  const int kind = gdi->m_PrintingMark;
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  POINT corners[4];
  LocalBoxToDevice(corners);

  if (m_ShadowPattern != 0) {
    // Without a drawing the shadow has no offset and lies directly under the picture.
    double ox = drawing != nullptr ? drawing->ShadowOffsetX : 0.0;
    double oy = drawing != nullptr ? drawing->ShadowOffsetY : 0.0;
    const int dx = static_cast<int>(m_pPageContext->PageToPixelsX(&ox));
    const int dy = static_cast<int>(m_pPageContext->PageToPixelsY(&oy));
    POINT moved[4];
    for (int i = 0; i < 4; ++i) moved[i] = POINT{corners[i].x + dx, corners[i].y + dy};
    gdi->FillPatternPolygon(moved, 4, m_ShadowPattern, PaletteColour(drawing, m_ShadowColor),
                            PaletteColour(drawing, m_ShadowPatColor));
  }

  // The upright box around the possibly turned corners; its top left is where the resampled bitmap
  // is placed.
  int left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
  for (const POINT& p : corners) {
    left = std::min<int>(left, p.x);
    top = std::min<int>(top, p.y);
    right = std::max<int>(right, p.x);
    bottom = std::max<int>(bottom, p.y);
  }
  CDoublePoint deviceSize(w, h);
  m_pPageContext->PageToDeviceSize(deviceSize);
  // The shadow is already painted by now; only the bitmap and the frame are left out for a size
  // that rounds to zero.
  if (RoundHalfUp(deviceSize.x) == 0 || RoundHalfUp(deviceSize.y) == 0) return 0;
  // A frame mirrored along one axis reverses the object's own turn, while mirroring along both
  // leaves it. With signs -1 and 1, an angle of 0.5 and a frame angle of 0.2, a is -0.3.
  const double a = m_WorldTransform.m_signX * m_WorldTransform.m_signY * m_Cells.Angle.GetValue() +
                   m_WorldTransform.m_angle;
  // A flip of the object and a mirrored frame cancel out: both together give 1.
  const int mx = (m_Cells.FlipX.GetValue() != 0 ? -1 : 1) * m_WorldTransform.m_signX;
  const int my = (m_Cells.FlipY.GetValue() != 0 ? -1 : 1) * m_WorldTransform.m_signY;
  using Rotator = HBITMAP (*)(CDC*, HGLOBAL, float, double*, int, int, BOOL);
  using Scaler = HBITMAP (*)(CDC*, HGLOBAL, const int*);
  const Rotator rotate = mx > 0 ? (my > 0 ? &RotateDib : &RotateDibMirrorY) : (my > 0 ? &RotateDibMirrorX : &RotateDibMirrorXY);
  const Scaler scale = mx > 0 ? (my > 0 ? &ScaleDib : &ScaleDibMirrorY) : (my > 0 ? &ScaleDibMirrorX : &ScaleDibMirrorXY);

  // These kinds get a bitmap resampled to the device's own pixels, or the bitmap itself for
  // kOutputPostScript. The other kinds get one resampled at screen resolution and stretched.
  if (kind == kOutputScreen || kind == kOutputPrinter || kind == kOutputPostScript) {
    HGLOBAL dib = BitmapToDib(m_Bitmap, m_Palette);
    if (dib != nullptr) {
      double size[2] = {deviceSize.x, deviceSize.y};
      HBITMAP resampled = nullptr;
      if (a != 0) {
        // Only the screen can be read back; elsewhere the corners are white.
        resampled = rotate(dc, dib, static_cast<float>(-a), size, left, top, kind == kOutputScreen);
      } else {
        const int whole[2] = {RoundHalfUp(size[0]), RoundHalfUp(size[1])};
        resampled = scale(dc, dib, whole);
      }
      // After a turn, size holds the turned box; after plain scaling it still holds the device
      // size, rounded here just as whole was.
      const int bw = RoundHalfUp(size[0]);
      const int bh = RoundHalfUp(size[1]);
      CDC memory;
      if (memory.CreateCompatibleDC(dc)) {
        HGDIOBJ old = nullptr;
        // DrawImage is given the original bitmap together with angle, mirror code and size, so the
        // turn is not baked into the pixels.
        if (kind == kOutputPostScript) {
          old = ::SelectObject(memory.m_hDC, m_Bitmap);
          CDoublePoint page[4];
          LocalToWorld(&page[0], CDoublePoint(0, 0));
          LocalToWorld(&page[1], CDoublePoint(0, h));
          LocalToWorld(&page[3], CDoublePoint(w, 0));
          const POINT p0 = m_pPageContext->PageToDevicePoint(page[0]);
          const POINT p1 = m_pPageContext->PageToDevicePoint(page[1]);
          const POINT p3 = m_pPageContext->PageToDevicePoint(page[3]);
          // Edge lengths are measured between corner points, so they hold at any angle: from (10,
          // 10) to (13, 14) is 5. The corner opposite page[0] is not needed.
          const int imageH = static_cast<int>(std::hypot(double(p1.x - p0.x), double(p1.y - p0.y)));
          const int imageW = static_cast<int>(std::hypot(double(p3.x - p0.x), double(p3.y - p0.y)));
          // Non-zero only when the two signs differ: 2 when my alone is negative, 1 when mx alone
          // is.
          const int mirror = mx == my ? 0 : (mx >= 0 ? 2 : 1);
          gdi->DrawImage(p0.x, p0.y, a, mirror, imageW, imageH, &memory);
        } else if (resampled != nullptr) {
          old = ::SelectObject(memory.m_hDC, resampled);
          dc->BitBlt(left, top, bw, bh, &memory, 0, 0, SRCCOPY);
        }
        // GDI does not delete a bitmap that is still selected into a DC, and memory outlives the
        // DeleteObject below, so the old one goes back first.
        if (old != nullptr) ::SelectObject(memory.m_hDC, old);
      }
      ::GlobalFree(dib);
      if (resampled != nullptr) ::DeleteObject(resampled);
    }
  } else {
    CDC memory;
    if (memory.CreateCompatibleDC(nullptr)) {
      CDrawing* scaleDrawing = m_pPageContext->GetDrawing();
      const double s = scaleDrawing != nullptr ? scaleDrawing->GetScaleCell()->GetValue() : 1.0;
      // Lengths are in tenths of a millimetre, 254 to the inch, and are divided by the drawing's
      // scale. At 96 pixels per inch, a width of 508 gives 192 pixels at scale 1 and 96 at scale
      // 2.
      const double pw = memory.GetDeviceCaps(LOGPIXELSX) / 254.0 * w / s;
      const double ph = memory.GetDeviceCaps(LOGPIXELSY) / 254.0 * h / s;
      const int pwi = RoundHalfUp(pw);
      const int phi = RoundHalfUp(ph);
      // A picture smaller than half a screen pixel shows no bitmap.
      HGLOBAL dib = pwi > 0 && phi > 0 ? BitmapToDib(m_Bitmap, m_Palette) : nullptr;
      if (dib != nullptr) {
        HBITMAP resampled = nullptr;
        if (a != 0) {
          double size[2] = {pw, ph};
          resampled = rotate(&memory, dib, static_cast<float>(-a), size, left, top, FALSE);
        } else {
          const int whole[2] = {pwi, phi};
          resampled = scale(&memory, dib, whole);
        }
        if (resampled != nullptr) {
          // The section's real size is read back because a turn makes it larger or smaller than pw
          // by ph.
          BITMAP info{};
          ::GetObject(resampled, sizeof info, &info);
          HGDIOBJ old = ::SelectObject(memory.m_hDC, resampled);
          // The mode belongs to the caller's DC, so it is put back straight after the stretch.
          const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
          dc->StretchBlt(left, top, right - left, bottom - top, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
          dc->SetStretchBltMode(oldMode);
          ::SelectObject(memory.m_hDC, old);
          ::DeleteObject(resampled);
        }
        ::GlobalFree(dib);
      }
    }
  }

  if (m_LinePattern == 0) return 1;
  const double lineScale = m_pPageContext->GetPixelsPerTenthMmX();
  const int oldMode = device->SetBkMode(1);
  gdi->m_DashScale = lineScale;
  const int oldStyle = gdi->m_LineStyle;
  gdi->m_LineStyle = m_LinePattern;
  // Widths round up, so a thin line does not vanish: weight 2 at 0.4 pixels per unit gives 1. A
  // weight of 0 on the printer is drawn as one tenth of a millimetre; elsewhere it stays 0, which
  // GDI draws one pixel wide.
  double width = m_LineWeight == 0 && kind == kOutputPrinter ? std::ceil(lineScale) : std::ceil(m_LineWeight * lineScale);
  width = std::clamp(width, 0.0, kMaxPenWidth);
  // A layer that uses its own colour overrides the object's line colour.
  const COLORREF colour = drawing != nullptr && drawing->LayerUsesColor(m_LayerIndex)
                              ? drawing->GetLayerColor(m_LayerIndex)
                              : PaletteColour(drawing, m_LineColor);
  CPen pen;
  if (pen.CreatePen(PS_SOLID, static_cast<int>(width), colour)) {
    CGdiObject* oldPen = gdi->SelectPen(&pen);
    device->MoveTo(corners[0].x, corners[0].y);
    // Ending at corner 0 closes the outline.
    for (int i : {1, 2, 3, 0}) device->LineTo(corners[i].x, corners[i].y);
    // The local pen must leave the device before it is destroyed at the end of the function.
    if (oldPen != nullptr) gdi->SelectObject(oldPen);
  }
  device->SetBkMode(oldMode);
  gdi->m_LineStyle = oldStyle;
  return 1;
}
