// The raster picture's life: construction, clearing, the ways a bitmap gets
// in (attached, pasted, read from a BMP file, built from a bitmap
// primitive), sizing from the bitmap and copying.
#include "objects/picture/CRasterPictureObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "export/raster/DibUtils.h"
#include "platform/gdi/PictureLimits.h"
#include "objects/picture/PictureFrame.h"
#include "objects/picture/VectorPrimitive.h"
#include "platform/base/CFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

constexpr LONG kPixelsPerMeter72Dpi = 2834;

// Releases a DC of the screen on every way out.
class ScreenDc {
 public:
  ScreenDc() : m_hDC(::GetDC(nullptr)) {}
  ~ScreenDc() {
    if (m_hDC != nullptr) ::ReleaseDC(nullptr, m_hDC);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Get() const { return m_hDC; }

 private:
  HDC m_hDC;
};

// Pixels per tenth of a millimetre of the screen: whole pixels per
// millimetre, as the page context keeps it.
double ScreenPixelsPerTenthMm(int dpi) { return std::round(dpi / 25.4) / 10.0; }

// The bitmap of a checked packed DIB, made on the screen's DC.
HBITMAP BitmapFromPackedDib(const BYTE* packed, std::size_t bytes) {
  const std::optional<PackedDibView> view = ParsePackedDib(packed, bytes);
  if (!view || !IsPictureSizeAllowed(view->layout.width, view->layout.height)) return nullptr;
  // The header CreateDIBitmap sizes from is always a 40-byte one, so that an
  // OS/2 header is measured by its own fields.
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = view->layout.width;
  header.biHeight = view->layout.topDown ? -view->layout.height : view->layout.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(view->layout.bitCount);
  header.biCompression = view->layout.compression;
  ScreenDc screen;
  return ::CreateDIBitmap(screen.Get(), &header, CBM_INIT, view->bits, reinterpret_cast<const BITMAPINFO*>(packed),
                          DIB_RGB_COLORS);
}

std::size_t PaddedStride(std::int64_t width, int bitCount) {
  return static_cast<std::size_t>(((width * bitCount + 31) & ~std::int64_t{31}) / 8);
}

// A packed DIB (top-down) of the primitive's pixels, or nothing when the
// primitive does not hold together. The blocks are the primitive's, already
// taken from it.
std::optional<std::vector<BYTE>> PackPrimitive(const CBitmapPrimitive& primitive, const std::uint8_t* pixels,
                                               const std::uint8_t* colorTable) {
  const int bits = primitive.m_BitsPerPixel;
  const int width = primitive.m_Width;
  const int height = primitive.m_Height;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  if (!IsPictureSizeAllowed(width, height)) return std::nullopt;
  // Colours: a table entry each, within 2^bits; every entry of a paletted
  // depth exists in the header and starts black.
  int tableCount = 0;
  if (colorTable != nullptr && bits <= 8) {
    if (primitive.m_ColorTableBytes < 8) return std::nullopt;
    WORD stored = 0;
    std::memcpy(&stored, colorTable + 6, sizeof stored);
    tableCount = stored + 1;
    if (static_cast<std::size_t>(tableCount) > (primitive.m_ColorTableBytes - 8) / 8) return std::nullopt;
    tableCount = std::min(tableCount, 1 << bits);
  }
  const int entries = bits <= 8 ? 1 << bits : (bits == 24 ? 0 : 3);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biXPelsPerMeter = kPixelsPerMeter72Dpi;
  header.biYPelsPerMeter = kPixelsPerMeter72Dpi;
  header.biClrUsed = static_cast<DWORD>(tableCount);
  const std::size_t bytesPerPixel = static_cast<std::size_t>(bits / 8);
  if (bits == 16 || bits == 32) {
    header.biCompression = BI_BITFIELDS;
    header.biSizeImage = static_cast<DWORD>(static_cast<std::size_t>(width) * height * bytesPerPixel);
  }
  const std::size_t stride = PaddedStride(width, bits);
  const std::size_t infoBytes = sizeof header + static_cast<std::size_t>(entries) * 4;
  std::vector<BYTE> packed(infoBytes + stride * static_cast<std::size_t>(height), 0);
  std::memcpy(packed.data(), &header, sizeof header);
  auto* colours = reinterpret_cast<RGBQUAD*>(packed.data() + sizeof header);
  if (tableCount > 0) {
    const std::uint8_t* entry = colorTable + 8;
    for (int i = 0; i < tableCount; ++i, entry += 8) colours[i] = RGBQUAD{entry[6], entry[4], entry[2], 0};
  } else if (bits == 1) {
    colours[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  }
  if (bits == 16 || bits == 32) {
    const DWORD masks[2][3] = {{0x7C00, 0x3E0, 0x1F}, {0xFF0000, 0xFF00, 0xFF}};
    std::memcpy(colours, masks[bits == 32 ? 1 : 0], sizeof masks[0]);
  }
  // Rows: the primitive's own length apart, or width pixels apart at 16 and
  // 32 bits; all of them must lie in the block.
  const std::size_t sourceStride = bits == 16 || bits == 32 ? static_cast<std::size_t>(width) * bytesPerPixel
                                                            : static_cast<std::size_t>(std::max(primitive.m_RowBytes, 0));
  if (sourceStride == 0 || sourceStride > primitive.m_PixelBytes / static_cast<std::size_t>(height)) return std::nullopt;
  const std::size_t copied = std::min(sourceStride, stride);
  BYTE* out = packed.data() + infoBytes;
  for (int row = 0; row < height; ++row)
    std::memcpy(out + stride * static_cast<std::size_t>(row),
                pixels + sourceStride * static_cast<std::size_t>(row), copied);
  return packed;
}

}  // namespace

HBITMAP ReadBmpFile(const char* path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
  // Nothing valid is larger than the biggest picture at 32 bits with its
  // headers; a larger file is refused before it is read.
  constexpr std::int64_t kLargestFile = kMaxPicturePixels * 4 + (std::int64_t{1} << 16);
  const DWORD length = file.GetLength();
  if (length < kBitmapFileHeaderSize || static_cast<std::int64_t>(length) > kLargestFile) {
    file.Abort();
    return nullptr;
  }
  std::vector<BYTE> data(length);
  const UINT read = file.Read(data.data(), length);
  file.Close();
  const std::optional<std::vector<BYTE>> packed = ::ReadBmpFile(data.data(), read);
  if (!packed) return nullptr;
  return BitmapFromPackedDib(packed->data(), packed->size());
}

CRasterPictureObject::CRasterPictureObject() { InitMembers(); }

CRasterPictureObject::~CRasterPictureObject() { DeleteGdiObjects(); }

void CRasterPictureObject::InitMembers() {
  m_Bitmap = nullptr;
  m_Palette = nullptr;
  InitDblClickAction();
  m_LinePattern = 0;
}

void CRasterPictureObject::InitDblClickAction() { m_DblClickAction = 1; }

void CRasterPictureObject::Clear() {
  DeleteGdiObjects();
  ReleaseRows();
  m_ShapePoints.RemoveAll();
}

void CRasterPictureObject::DeleteGdiObjects() {
  if (m_Bitmap != nullptr) ::DeleteObject(m_Bitmap);
  if (m_Palette != nullptr) ::DeleteObject(m_Palette);
  m_Bitmap = nullptr;
  m_Palette = nullptr;
}

void CRasterPictureObject::ReplaceHandles(HBITMAP bitmap, HPALETTE palette) {
  if (m_Bitmap != nullptr && m_Bitmap != bitmap) ::DeleteObject(m_Bitmap);
  if (m_Palette != nullptr && m_Palette != palette) ::DeleteObject(m_Palette);
  m_Bitmap = bitmap;
  m_Palette = palette;
}

void CRasterPictureObject::SizeFromBitmap(double x, double y) {
  BITMAP info{};
  ::GetObject(m_Bitmap, sizeof info, &info);
  double resolutionX = 0.0;
  double resolutionY = 0.0;
  if (m_pPageContext != nullptr) {
    resolutionX = m_pPageContext->GetPixelsPerTenthMmX();
    resolutionY = m_pPageContext->GetPixelsPerTenthMmY();
  } else {
    const ScreenDc screen;
    resolutionX = ScreenPixelsPerTenthMm(::GetDeviceCaps(screen.Get(), LOGPIXELSX));
    resolutionY = ScreenPixelsPerTenthMm(::GetDeviceCaps(screen.Get(), LOGPIXELSY));
  }
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  const double scale = drawing != nullptr ? drawing->GetScaleCell()->GetValue() : 1.0;
  // A resolution of 0 would make the size infinite; such a picture keeps the
  // smallest size instead.
  const double width = resolutionX > 0 ? std::trunc(info.bmWidth / resolutionX * scale) : 0.0;
  const double height = resolutionY > 0 ? std::trunc(info.bmHeight / resolutionY * scale) : 0.0;
  const CDoublePoint pin(x, y);
  PictureFrame::ApplyNaturalSize(*this, width, height, &pin);
}

void CRasterPictureObject::AttachBitmap(CGdiObject* bitmap, HPALETTE palette, double x, double y) {
  ReplaceHandles(static_cast<HBITMAP>(bitmap->Detach()), palette);
  SizeFromBitmap(x, y);
}

void CRasterPictureObject::SetBitmap(HBITMAP bitmap, HPALETTE palette, double x, double y, BOOL resize) {
  ReplaceHandles(bitmap, palette);
  if (static_cast<BYTE>(resize) != 0) SizeFromBitmap(x, y);
}

void CRasterPictureObject::LoadBmpFile(CString path, double x, double y) {
  HBITMAP bitmap = ::ReadBmpFile(static_cast<const char*>(path));
  if (bitmap == nullptr) throw 0;
  if (m_Bitmap != nullptr) ::DeleteObject(m_Bitmap);
  m_Bitmap = bitmap;
  SizeFromBitmap(x, y);
}

void CRasterPictureObject::SetFromBitmapPrimitive(CVectorPrimitive* primitive) {
  if (primitive == nullptr || primitive->m_Kind != kBitmapPrimitive) throw 0;
  auto& bitmapPrimitive = static_cast<CBitmapPrimitive&>(*primitive);
  // The picture takes the blocks whatever happens, so they are freed once
  // however the build ends.
  const HeapBlock<std::uint8_t> pixels = std::move(bitmapPrimitive.m_Pixels);
  const HeapBlock<std::uint8_t> table = std::move(bitmapPrimitive.m_ColorTable);
  if (pixels == nullptr) {
    if (m_Bitmap != nullptr) ::DeleteObject(m_Bitmap);
    m_Bitmap = nullptr;
    return;
  }
  const std::optional<std::vector<BYTE>> packed = PackPrimitive(bitmapPrimitive, pixels.get(), table.get());
  if (!packed) throw 0;
  HBITMAP bitmap = BitmapFromPackedDib(packed->data(), packed->size());
  if (bitmap == nullptr) throw 0;
  if (m_Bitmap != nullptr) ::DeleteObject(m_Bitmap);
  m_Bitmap = bitmap;
  const CDoublePoint& p1 = bitmapPrimitive.m_P1;
  const CDoublePoint& p2 = bitmapPrimitive.m_P2;
  const CDoublePoint pin((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
  PictureFrame::ApplyNaturalSize(*this, p2.x - p1.x, p2.y - p1.y, &pin);
}

void CRasterPictureObject::CopyPicture(const CRasterPictureObject* source) {
  DeleteGdiObjects();
  CopyFrom(source);
  m_Extra1 = source->m_Extra1;
  m_Extra2 = source->m_Extra2;
  if (source->m_Bitmap == nullptr) return;
  HGLOBAL dib = BitmapToDib(source->m_Bitmap, nullptr);
  if (dib == nullptr) throw 0;
  m_Bitmap = DibToBitmap(dib);
  ::GlobalFree(dib);
  if (m_Bitmap == nullptr) throw 0;
}

// ---- Shared box behaviour ----

int CRasterPictureObject::GetBoundingBox(const CPointTransform* parent, CDoublePoint* minCorner,
                                         CDoublePoint* maxCorner, int) {
  return PictureFrame::GetBoundingBox(*this, parent, minCorner, maxCorner);
}

int CRasterPictureObject::OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner,
                                         CDoublePoint* maxCorner, int) {
  return GetBoundingBox(frame, minCorner, maxCorner, 0);
}

CMapObject* CRasterPictureObject::HitTestBounds(const CDoublePoint* point, int mode) {
  return PictureFrame::HitTestBounds(*this, point, mode);
}

int CRasterPictureObject::HitTestResizeHandle(double x, double y, int* result, int, int store) {
  return PictureFrame::HitTestResizeHandle(*this, x, y, result, store);
}

CMapObject* CRasterPictureObject::Clone() const { return PictureFrame::ClonePicture(*this); }
