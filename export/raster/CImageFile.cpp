// The picture object over the BMP, JPEG and GIF implementations.
#include "export/raster/CImageFile.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "export/raster/CBmpImageImpl.h"
#include "export/raster/CGifImageImpl.h"
#include "export/raster/CJpegImageImpl.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

// Presents one picture object over interchangeable format implementations. Open finds the format,
// makes the matching implementation if needed and lets it load the file; Save in another format
// moves the picture into a new implementation first. The object owns m_impl, and m_format records
// the format last chosen for it. The plain accessors, drawing and palette calls pass straight
// through, and answer 0 or null while there is no implementation.
IMPLEMENT_DYNCREATE(CImageFile, CObject)

namespace {

// PNG and XPM have codes although MakeImpl builds nothing for them, so such a name is recognised
// but Open ends without an implementation.
struct FormatEntry {
  const char* extension;
  int code;
};
// Sorted by extension for the bisection.
constexpr FormatEntry kFormats[] = {
    {"BMP", CImageFile::kFormatBmp}, {"GIF", CImageFile::kFormatGif}, {"JPG", CImageFile::kFormatJpeg},
    {"PNG", CImageFile::kFormatPng}, {"XPM", CImageFile::kFormatXpm},
};

}  // namespace

CImageFile::CImageFile(const char* fileName, int format) { Open(fileName, format); }

CImageFile::~CImageFile() { delete m_impl; }

int CImageFile::FormatFromFileName(const char* fileName) {
  if (!fileName) return kFormatNone;
  const char* dot = std::strrchr(fileName, '.');
  if (!dot || dot[1] == '\0') return kFormatNone;
  const char* extension = dot + 1;
  int low = 0;
  int high = static_cast<int>(sizeof kFormats / sizeof kFormats[0]) - 1;
  // The table must stay in strcasecmp order. For "gif" the search tries JPG (entry 2), then BMP
  // (entry 0), then finds GIF at entry 1.
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int order = strcasecmp(extension, kFormats[middle].extension);
    if (order == 0) return kFormats[middle].code;
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return kFormatNone;
}

// Null means either a format without an implementation or a failed allocation; callers treat both
// alike.
CImageImpl* CImageFile::MakeImpl(const char* fileName, int format) {
  switch (format) {
    case kFormatBmp: return new (std::nothrow) CBmpImageImpl(fileName);
    case kFormatJpeg: return new (std::nothrow) CJpegImageImpl(fileName);
    case kFormatGif: return new (std::nothrow) CGifImageImpl(fileName);
    default: return nullptr;
  }
}

int CImageFile::CreateImpl(const char* fileName, int format) {
  // The old implementation goes first, together with its picture, so a failure leaves m_impl null
  // and the forwarding calls answer 0.
  delete m_impl;
  m_impl = MakeImpl(fileName, format);
  return m_impl != nullptr;
}

void CImageFile::Open(const char* fileName, int format) {
  m_fileName = fileName ? fileName : "";
  if (format == kFormatNone) format = FormatFromFileName(fileName);
  // The same format reuses the present implementation and only loads again. A new format is
  // recorded before CreateImpl runs, so GetFormat reports it even if that fails.
  if (!m_impl || format != m_format) {
    m_format = format;
    if (!CreateImpl(fileName, format)) return;
  }
  // The load result is dropped here; IsValid tells whether a picture is held.
  m_impl->Load(fileName);
}

int CImageFile::Save(const char* fileName, int format) {
  if (!m_impl) return 0;
  m_fileName = fileName ? fileName : "";
  if (format == kFormatNone) format = FormatFromFileName(fileName);
  if (format != m_format) {
    CImageImpl* old = m_impl;
    CImageImpl* replacement = MakeImpl(fileName, format);
    // Nothing has been moved yet, so the old implementation keeps its picture and format.
    if (!replacement) return 0;
    // TakeOver has to come before the delete, since the old destructor frees whatever picture it
    // still holds. Pixels are moved, not converted: a 24-bit picture handed to the GIF
    // implementation is then refused by its Save.
    replacement->TakeOver(*old);
    delete old;
    m_impl = replacement;
    m_format = format;
  }
  return m_impl->Save(fileName);
}

CBitmap* CImageFile::CreateBitmap() {
  if (!m_impl || !m_impl->IsValid()) return nullptr;
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
  HDC screen = GetDC(nullptr);
  // A fresh memory DC holds a monochrome bitmap, and CreateDIBitmap matches the DC it is given.
  // Selecting a bitmap made for the screen gives the result the screen's colour format.
  HBITMAP scratch = screen ? CreateCompatibleBitmap(screen, m_impl->GetWidth(), m_impl->GetHeight()) : nullptr;
  if (screen) ReleaseDC(nullptr, screen);
  if (!scratch) return nullptr;
  const HDC dc = memory.GetSafeHdc();
  HGDIOBJ previousBitmap = ::SelectObject(dc, scratch);
  CImagePalette* palette = m_impl->GetPalette();
  HPALETTE previousPalette = nullptr;
  if (palette && palette->GetSafeHandle()) {
    previousPalette = ::SelectPalette(dc, static_cast<HPALETTE>(palette->GetSafeHandle()), FALSE);
    ::RealizePalette(dc);
  }
  // With a palette attached, the table of a picture of 8 bits or fewer holds indexes into the
  // selected palette instead of colours.
  const UINT usage = (palette && m_impl->GetBitCount() <= 8) ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(m_impl->GetDib());
  HBITMAP bitmap = ::CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, m_impl->GetBits(), info, usage);
  // The old palette and bitmap go back in before the scratch bitmap is deleted, because GDI
  // objects must not be deleted while selected.
  if (previousPalette) ::SelectPalette(dc, previousPalette, FALSE);
  ::SelectObject(dc, previousBitmap);
  ::DeleteObject(scratch);
  if (!bitmap) return nullptr;
  auto* result = new (std::nothrow) CBitmap;
  if (!result) {
    ::DeleteObject(bitmap);
    return nullptr;
  }
  // The CBitmap takes the handle, and the caller owns the CBitmap.
  result->Attach(bitmap);
  return result;
}

int CImageFile::Create(int width, int height, int bitCount, int flags) {
  // An existing implementation is kept whatever its format, so a picture opened as GIF is still
  // saved as GIF after Create.
  if (!m_impl) {
    m_impl = MakeImpl("", kFormatBmp);
    if (!m_impl) return 0;
    m_format = kFormatBmp;
  }
  return m_impl->Create(width, height, bitCount, flags);
}

int CImageFile::GetStride() const { return m_impl ? m_impl->GetStride() : 0; }
int CImageFile::GetWidth() const { return m_impl ? m_impl->GetWidth() : 0; }
int CImageFile::GetHeight() const { return m_impl ? m_impl->GetHeight() : 0; }
int CImageFile::GetBitCount() const { return m_impl ? m_impl->GetBitCount() : 0; }
int CImageFile::GetFlags() const { return m_impl ? m_impl->GetFlags() : 0; }
int CImageFile::IsInside(int x, int y) const { return m_impl ? m_impl->IsInside(x, y) : 0; }
int CImageFile::Draw(CDC* dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc) {
  return m_impl ? m_impl->Draw(dc, xDest, yDest, width, height, xSrc, ySrc) : 0;
}
int CImageFile::StretchDraw(CDC* dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                            int srcWidth, int srcHeight) {
  return m_impl ? m_impl->StretchDraw(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight) : 0;
}
int CImageFile::GetPixelIndex(int x, int y) const { return m_impl ? m_impl->GetPixelIndex(x, y) : 0; }
int CImageFile::GetPixelRGB(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const {
  return m_impl ? m_impl->GetPixelRGB(x, y, red, green, blue) : 0;
}
int CImageFile::SetPixelIndex(int x, int y, int index) { return m_impl ? m_impl->SetPixelIndex(x, y, index) : 0; }
int CImageFile::SetPixelRGB(int x, int y, BYTE red, BYTE green, BYTE blue) {
  return m_impl ? m_impl->SetPixelRGB(x, y, red, green, blue) : 0;
}
int CImageFile::SetPaletteChannels(int count, const BYTE* red, const BYTE* green, const BYTE* blue) {
  return m_impl ? m_impl->SetPaletteChannels(count, red, green, blue) : 0;
}
int CImageFile::SetPalette(int count, const BYTE* triples) { return m_impl ? m_impl->SetPalette(count, triples) : 0; }
// Without an implementation the palette is not adopted and remains the caller's.
int CImageFile::SetPaletteObject(CImagePalette* palette) {
  return m_impl ? m_impl->SetPaletteObject(palette) : 0;
}
CImagePalette* CImageFile::GetPalette() const { return m_impl ? m_impl->GetPalette() : nullptr; }
int CImageFile::IsValid() const { return m_impl ? m_impl->IsValid() : 0; }
BYTE* CImageFile::GetBits() const { return m_impl ? m_impl->GetBits() : nullptr; }
