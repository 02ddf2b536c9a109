/*
 * Paints a picture file, or a bitmap held in memory, scaled into a rectangle. Draw fills the
 * background and then picks the source: a path that is not empty goes to DrawFile, otherwise the
 * held bitmap is drawn. DrawFile reads the file afresh at each paint, turns it into a GDI bitmap
 * or an enhanced metafile according to m_kind, draws it and frees it, so no decoded file is kept
 * between paints. The static Fit functions do the placing and the two byte readers do the parsing,
 * without using the window.
 */
#include "app/controls/CFilePreviewStatic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "export/raster/CImageFile.h"
#include "export/raster/DibUtils.h"
#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/WinMetaFile.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/WindowApi.h"

namespace {

constexpr UINT kNotAvailableText = 1111;  // "Preview Not Available"

// A .bmp file larger than the largest DIB we accept, with its headers and
// table, is refused before it is read.
constexpr std::uint64_t kMaxBmpFileBytes = static_cast<std::uint64_t>(kMaxPicturePixels) * 4 + 4096;

// Joins single bytes, low byte first, so the address need not be aligned: 34 12 in hexadecimal
// reads as 0x1234.
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return static_cast<DWORD>(Word(p)) | (static_cast<DWORD>(Word(p + 2)) << 16); }

// The whole file, or false when it cannot be opened or read or holds more
// than maxBytes.
bool ReadWholeFile(const CString& path, std::uint64_t maxBytes, std::vector<BYTE>* bytes) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return false;
  try {
    const DWORD length = file.GetLength();
    if (length > maxBytes) {
      file.Abort();
      return false;
    }
    // The buffer is sized to the reported length and then cut to what was read, so a short read
    // leaves no zero padding for the parsers to take as data. An empty file succeeds with an empty
    // buffer.
    bytes->resize(length);
    const UINT read = length ? file.Read(bytes->data(), length) : 0;
    bytes->resize(read);
  } catch (const CException&) {
    file.Abort();
    return false;
  }
  file.Abort();
  return true;
}

// Hundredths of a millimetre to pixels of a display with `pixels` across
// `units` hundredths of a millimetre; kept within an int for any frame.
int ToPixels(LONG value, std::int64_t pixels, std::int64_t units) {
  // The product is formed in 64 bits before the division. On a display of 1920 pixels across 52000
  // units, 21000 units give 40320000 / 52000, which is 775 pixels.
  const std::int64_t converted = std::int64_t{value} * pixels / units;
  return static_cast<int>(std::clamp<std::int64_t>(converted, -(std::int64_t{1} << 30), std::int64_t{1} << 30));
}

// The bitmap's size, or an empty size for no bitmap.
CSize BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof info, &info)) return CSize(0, 0);
  return CSize(info.bmWidth, info.bmHeight);
}

}  // namespace

BEGIN_MESSAGE_MAP(CFilePreviewStatic, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CFilePreviewStatic::~CFilePreviewStatic() {
  // The pane owns its bitmap, so it goes with the pane. The window is destroyed here too if it
  // still exists, as the handle must not outlive the object that serves its messages.
  delete m_bitmap;
  if (m_hWnd) DestroyWindow();
}

int CFilePreviewStatic::KindOfFile(const CString& path, DWORD mask) {
  static constexpr struct {
    const char* extension;
    int kind;
  } kKinds[] = {
      {".bmp", kKindBmp}, {".jpg", kKindJpeg}, {".gif", kKindGif},   {".emf", kKindEmf},  {".wmf", kKindWmf},
      {".png", kKindPng}, {".tif", kKindTiff}, {".tiff", kKindTiff}, {".tga", kKindTga},
  };
  CString extension = PathExtension(path);
  extension.MakeLower();
  for (const auto& entry : kKinds) {
    // The first matching extension settles the answer, even when the mask refuses it. With mask 63
    // a .tif file gives 64 & 63 = 0, hence kKindNone.
    if (extension == entry.extension) return (mask & static_cast<DWORD>(entry.kind)) ? entry.kind : kKindNone;
  }
  return kKindNone;
}

void CFilePreviewStatic::SetPreviewBitmap(CBitmap* bitmap) {
  // Setting the same pointer again must do nothing, or the bitmap would be deleted and then kept.
  if (bitmap == m_bitmap) return;
  delete m_bitmap;
  m_bitmap = bitmap;
}

CRect CFilePreviewStatic::FitBitmap(const CRect& pane, CSize bitmap, bool* stretch) {
  const std::int64_t paneWidth = pane.Width();
  const std::int64_t paneHeight = pane.Height();
  const std::int64_t width = bitmap.cx;
  const std::int64_t height = bitmap.cy;
  *stretch = false;
  if (width <= 0 || height <= 0 || paneWidth <= 0 || paneHeight <= 0) {
    return CRect(pane.left, pane.top, pane.left, pane.top);
  }
  // Both sides must be strictly smaller for drawing at own size: a 40 x 20 bitmap in a 100 x 100
  // pane lands at offset 30, 40. A bitmap that equals the pane on one side goes through the
  // scaling below.
  if (width < paneWidth && height < paneHeight) {
    const auto x = static_cast<int>((paneWidth - width) / 2);
    const auto y = static_cast<int>((paneHeight - height) / 2);
    return CRect(pane.left + x, pane.top + y, pane.left + x + bitmap.cx, pane.top + y + bitmap.cy);
  }
  *stretch = true;
  // The smaller ratio of pane to bitmap limits the size. In a 100 x 100 pane a 200 x 400 bitmap
  // has ratios 0.5 and 0.25, so it takes the full height and is 100 * 200 / 400 = 50 wide, at x
  // 25.
  if (static_cast<double>(paneWidth) / static_cast<double>(width) >=
      static_cast<double>(paneHeight) / static_cast<double>(height)) {
    const std::int64_t drawnWidth = paneHeight * width / height;
    const auto x = static_cast<int>((paneWidth - drawnWidth) / 2);
    return CRect(pane.left + x, pane.top, pane.left + x + static_cast<int>(drawnWidth), pane.bottom);
  }
  // Here the width is the limit: a 400 x 200 bitmap in the same pane is 50 high, at y 25.
  // Whole-number division can bring the shorter side of a very thin bitmap to 0, which DrawBitmap
  // treats as nothing to draw.
  const std::int64_t drawnHeight = paneWidth * height / width;
  const auto y = static_cast<int>((paneHeight - drawnHeight) / 2);
  return CRect(pane.left, pane.top + y, pane.right, pane.top + y + static_cast<int>(drawnHeight));
}

CRect CFilePreviewStatic::FitMetafile(const CRect& pane, const CRect& picture) {
  CRect inner = pane;
  inner.DeflateRect(1, 1);
  const int innerWidth = inner.Width();
  const int innerHeight = inner.Height();
  const int pictureWidth = picture.Width();
  const int pictureHeight = picture.Height();
  // Leaves before the divisions below, where a zero side would make the scale useless.
  if (innerWidth == 0 || innerHeight == 0 || pictureWidth == 0 || pictureHeight == 0) return inner;
  const double sx = static_cast<double>(pictureWidth) / innerWidth;
  const double sy = static_cast<double>(pictureHeight) / innerHeight;
  // The larger ratio of picture to pane makes both sides fit. A 200 x 50 picture in a 102 x 102
  // pane has an inner square of 100, ratios 2 and 0.5, and so is played 100 x 25 with its top at 1
  // + 37 = 38.
  const double s = std::max(sx, sy);
  // The scaled picture fits the inner rectangle, so the sizes fit an int.
  const auto width = static_cast<int>(pictureWidth / s);
  const auto height = static_cast<int>(pictureHeight / s);
  const int left = inner.left + (innerWidth - width) / 2;
  const int top = inner.top + (innerHeight - height) / 2;
  return CRect(left, top, left + width, top + height);
}

HBITMAP CFilePreviewStatic::BitmapFromBmpBytes(const BYTE* data, std::size_t size) {
  BITMAPFILEHEADER file{};
  if (!data || !ReadBitmapFileHeader(data, size, &file) || file.bfType != kBitmapFileType) return nullptr;
  const BYTE* info = data + kBitmapFileHeaderSize;
  const std::size_t infoAvailable = size - kBitmapFileHeaderSize;
  DibLayout layout;
  // Checking goes in two stages: this one yields infoBytes, which the test of the bit offset
  // needs. That test must come before ValidateDib, since size - bfOffBits is unsigned and would
  // wrap for an offset past the end.
  if (!ValidateDibHeader(info, infoAvailable, DIB_RGB_COLORS, &layout)) return nullptr;
  // The bits lie after the header and table and within the file, and hold
  // every row the header promises.
  if (file.bfOffBits < kBitmapFileHeaderSize + layout.infoBytes || file.bfOffBits > size) return nullptr;
  if (!ValidateDib(info, infoAvailable, size - file.bfOffBits, &layout)) return nullptr;

  HDC screen = ::GetDC(nullptr);
  if (!screen) return nullptr;
  HPALETTE palette = nullptr;
  HPALETTE previous = nullptr;
  const auto colours = static_cast<std::size_t>(layout.colorCount);
  if (layout.colorCount > 0 && layout.colorCount <= 256 && layout.colors.size() == colours) {
    // LOGPALETTE already contains one entry, so the block has room for one more than needed.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * colours);
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    logPalette->palVersion = kPaletteVersion;
    logPalette->palNumEntries = static_cast<WORD>(layout.colorCount);
    for (int i = 0; i < layout.colorCount; ++i) {
      const RGBQUAD& colour = layout.colors[static_cast<std::size_t>(i)];
      // The two structures store the colours in opposite orders, so each component is copied by
      // name.
      logPalette->palPalEntry[i] = PALETTEENTRY{colour.rgbRed, colour.rgbGreen, colour.rgbBlue, 0};
    }
    palette = ::CreatePalette(logPalette);
    if (palette) {
      previous = ::SelectPalette(screen, palette, FALSE);
      ::RealizePalette(screen);
    }
  }
  // The header follows the 14-byte file header, so it is copied to where
  // its fields are aligned.
  std::vector<DWORD> aligned((layout.infoBytes + sizeof(DWORD) - 1) / sizeof(DWORD));
  // The vector's length is rounded up to whole DWORDs so that this copy fits: 42 bytes would take
  // 11 DWORDs, or 44 bytes.
  std::memcpy(aligned.data(), info, layout.infoBytes);
  // Made compatible with the screen DC, so the bitmap has the display's colour format whatever
  // depth the file uses.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, layout.width, layout.height);
  if (bitmap && ::SetDIBits(screen, bitmap, 0, static_cast<UINT>(layout.height), data + file.bfOffBits,
                            reinterpret_cast<const BITMAPINFO*>(aligned.data()), DIB_RGB_COLORS) == 0) {
    ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  // The old palette is selected back first, because a palette must not be deleted while a DC holds
  // it, and the DC is released last.
  if (palette) {
    ::SelectPalette(screen, previous, FALSE);
    ::DeleteObject(palette);
  }
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

HENHMETAFILE CFilePreviewStatic::EnhMetaFileFromWmfBytes(const BYTE* data, std::size_t size, CRect* picture) {
  constexpr std::size_t kMetaHeaderSize = 18;
  *picture = CRect(0, 0, 0, 0);
  if (!data || size < 4) return nullptr;
  std::size_t start = 0;
  // The placeable header is optional and comes before the real metafile header. Its box is read as
  // signed 16-bit values, so FF FF means -1, and start then skips it.
  if (Dword(data) == kPlaceableKey) {
    if (size < kPlaceableHeaderSize) return nullptr;
    *picture = CRect(static_cast<std::int16_t>(Word(data + 6)), static_cast<std::int16_t>(Word(data + 8)),
                     static_cast<std::int16_t>(Word(data + 10)), static_cast<std::int16_t>(Word(data + 12)));
    start = kPlaceableHeaderSize;
  }
  if (size - start < kMetaHeaderSize) return nullptr;
  const BYTE* metafile = data + start;
  const WORD type = Word(metafile);
  // The standard metafile types are 1 for memory and 2 for disk; another value means these bytes
  // are not a metafile header.
  if (type != 1 && type != 2) return nullptr;
  // The size the header gives, as far as the file holds it.
  const std::uint64_t wanted = std::uint64_t{Dword(metafile + 6)} * 2;
  // The header counts 16-bit words, hence the doubling above. If it claims 500 words but 800 bytes
  // remain, 800 are passed on rather than 1000, so the call does not read past the buffer.
  const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, size - start));
  if (taken == 0 || taken > std::numeric_limits<UINT>::max()) return nullptr;
  return ::SetWinMetaFileBits(static_cast<UINT>(taken), metafile, nullptr, nullptr);
}

void CFilePreviewStatic::OnPaint() {
  // The paint DC is needed even when little is drawn: constructing it validates the update region,
  // without which Windows would go on sending WM_PAINT.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Draw(&dc, client);
}

void CFilePreviewStatic::Draw(CDC* dc, const CRect& rect) {
  // The background comes first, so every early return or failed read after it leaves a plain pane
  // instead of the previous picture.
  dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
  if (!m_enabled) return;
  if (m_path.IsEmpty()) {
    if (m_bitmap && m_bitmap->m_hObject) DrawBitmap(dc, rect, static_cast<HBITMAP>(*m_bitmap));
    return;
  }
  DrawFile(dc, rect);
}

void CFilePreviewStatic::DrawFile(CDC* dc, const CRect& rect) {
  switch (m_kind) {
    case kKindNone:
      DrawNotAvailable(dc, rect);
      break;
    case kKindBmp: {
      std::vector<BYTE> bytes;
      if (!ReadWholeFile(m_path, kMaxBmpFileBytes, &bytes)) break;
      HBITMAP bitmap = BitmapFromBmpBytes(bytes.data(), bytes.size());
      // Releases the file's bytes before drawing; the bitmap has its own copy of the pixels.
      bytes = {};
      if (!bitmap) break;
      DrawBitmap(dc, rect, bitmap);
      ::DeleteObject(bitmap);
      break;
    }
    case kKindJpeg:
    case kKindGif: {
      CImageFile image(m_path, CImageFile::kFormatNone);
      if (!image.GetImpl()) break;
      CBitmap* bitmap = image.CreateBitmap();
      if (!bitmap) break;
      DrawBitmap(dc, rect, static_cast<HBITMAP>(*bitmap));
      // The bitmap from CreateBitmap belongs to this code and is deleted once drawn.
      delete bitmap;
      break;
    }
    case kKindEmf: {
      HENHMETAFILE metafile = ::GetEnhMetaFile(m_path);
      if (!metafile) break;
      ENHMETAHEADER header{};
      HDC screen = ::GetDC(nullptr);
      const std::int64_t pixelsX = screen ? ::GetDeviceCaps(screen, HORZRES) : 0;
      const std::int64_t pixelsY = screen ? ::GetDeviceCaps(screen, VERTRES) : 0;
      // The device reports its size in millimetres; times 100 it is in the hundredths that
      // rclFrame uses. Without a screen DC these stay 0, and the test below then skips the drawing
      // and the division by zero.
      const std::int64_t unitsX = screen ? std::int64_t{::GetDeviceCaps(screen, HORZSIZE)} * 100 : 0;
      const std::int64_t unitsY = screen ? std::int64_t{::GetDeviceCaps(screen, VERTSIZE)} * 100 : 0;
      if (screen) ::ReleaseDC(nullptr, screen);
      if (unitsX > 0 && unitsY > 0 && ::GetEnhMetaFileHeader(metafile, sizeof header, &header) == sizeof header) {
        const RECTL& frame = header.rclFrame;
        const CRect picture(ToPixels(frame.left, pixelsX, unitsX), ToPixels(frame.top, pixelsY, unitsY),
                            ToPixels(frame.right, pixelsX, unitsX), ToPixels(frame.bottom, pixelsY, unitsY));
        DrawMetafile(dc, rect, metafile, picture);
      }
      ::DeleteEnhMetaFile(metafile);
      break;
    }
    case kKindWmf: {
      std::vector<BYTE> bytes;
      if (!ReadWholeFile(m_path, kMaxEnhMetaFileBytes, &bytes)) break;
      CRect picture;
      HENHMETAFILE metafile = EnhMetaFileFromWmfBytes(bytes.data(), bytes.size(), &picture);
      if (!metafile) break;
      // The box is passed in the file's own units, with no conversion to pixels, because
      // FitMetafile uses just its width and height as a proportion.
      DrawMetafile(dc, rect, metafile, picture);
      ::DeleteEnhMetaFile(metafile);
      break;
    }
    case kKindPng:
    case kKindTiff:
    case kKindTga: {
      HGLOBAL dib = m_kind == kKindPng    ? ReadPngFile(m_path)
                    : m_kind == kKindTiff ? ReadTiffFile(m_path)
                                          : ReadTgaFile(m_path);
      if (!dib) break;
      // The conversion makes a separate bitmap, so the DIB memory is freed straight after it,
      // before the result is tested, and does not leak on failure.
      HBITMAP bitmap = DibToBitmap(dib);
      ::GlobalFree(dib);
      if (!bitmap) break;
      DrawBitmap(dc, rect, bitmap);
      ::DeleteObject(bitmap);
      break;
    }
    default:
      break;
  }
}

void CFilePreviewStatic::DrawBitmap(CDC* dc, const CRect& rect, HBITMAP bitmap) const {
  const CSize size = BitmapSize(bitmap);
  bool stretch = false;
  const CRect target = FitBitmap(rect, size, &stretch);
  // Also covers a handle whose size could not be read, since BitmapSize answers 0 x 0 and
  // FitBitmap then returns an empty rectangle.
  if (target.IsRectEmpty()) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  CBitmap* previous = memory.SelectObject(CBitmap::FromHandle(bitmap));
  if (stretch) {
    // COLORONCOLOR drops surplus rows and columns instead of combining them, which would spoil
    // colours. The former mode is put back because the DC belongs to the caller.
    const int mode = dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), &memory, 0, 0, size.cx, size.cy, SRCCOPY);
    dc->SetStretchBltMode(mode);
  } else {
    dc->BitBlt(target.left, target.top, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
  }
  // Must happen before returning: the callers delete the bitmap next, and GDI does not delete one
  // still selected into a DC.
  memory.SelectObject(previous);
}

void CFilePreviewStatic::DrawMetafile(CDC* dc, const CRect& rect, HENHMETAFILE metafile, const CRect& picture) const {
  const CRect target = FitMetafile(rect, picture);
  dc->PlayMetaFile(metafile, &target);
}

void CFilePreviewStatic::DrawNotAvailable(CDC* dc, const CRect& rect) {
  CString text;
  text.LoadString(kNotAvailableText);
  HGDIOBJ previousFont = nullptr;
  if (m_hWnd) {
    // A paint DC does not start with the control's font, so it is asked for. Null means the system
    // font, and the DC is then left as it is.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0))) {
      previousFont = ::SelectObject(dc->m_hDC, font);
    }
  }
  const int mode = dc->SetBkMode(TRANSPARENT);
  // DrawText takes a rectangle it may change, so it gets a copy. DT_VCENTER works only together
  // with DT_SINGLELINE.
  CRect area = rect;
  dc->DrawText(text, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(mode);
  if (previousFont) ::SelectObject(dc->m_hDC, previousFont);
}
