// Object creation, deletion and queries, bitmaps and DIBs, regions and
// palettes in their Windows API form.
#include "platform/gdi/GdiFunctions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiRaster.h"

namespace {

// Turns Windows-style calls into work on shared objects behind handles. Creators check their
// arguments, fill an object and insert it in the handle table; later calls look the handle up by
// type and report a miss as null, zero, FALSE or an error code. Bitmaps draw on a surface of
// 32-bit pixels, and DIB sections of other layouts keep a second buffer in their own format, which
// calls that write pixels bring up to date. Calls on a DC work on the state and backend of the
// GdiDc found. The atomics here are process-wide settings.
std::atomic<int> g_screenDpi{96};
// LoadBitmap fails with null until a loader is set.
std::atomic<BitmapResourceLoader> g_bitmapLoader{nullptr};
// GetDC for a window fails with null until a provider is set; a null window does not need one.
std::atomic<WindowDcProvider> g_windowDcProvider{nullptr};

// T and type must name the same kind of object, such as GdiBitmap with OBJ_BITMAP. Callers test
// the result for null before using it.
template <class T>
std::shared_ptr<T> Get(HGDIOBJ handle, DWORD type) {
  return gdi::FindAs<T>(handle, type);
}

// Takes over the surface and gives back a handle, or null for a missing or wholly empty surface.
HBITMAP InsertBitmap(std::shared_ptr<GdiSurface> surface) {
  if (!surface || (surface->width == 0 && surface->height == 0 && surface->pixels.empty())) return nullptr;
  auto bitmap = std::make_shared<GdiBitmap>();
  // The depth is read before the surface is moved into the bitmap on the next line; after that the
  // local pointer is null.
  bitmap->bitsPixel = surface->monochrome ? 1 : 32;
  bitmap->surface = std::move(surface);
  return static_cast<HBITMAP>(gdi::Insert(bitmap));
}

HRGN InsertRegion(CRegionData data) {
  auto region = std::make_shared<GdiRegion>();
  region->region = std::move(data);
  return static_cast<HRGN>(gdi::Insert(region));
}

// Bytes of a BITMAPINFO the header claims for itself: header, masks and
// colour table.
std::size_t ClaimedInfoBytes(const BITMAPINFO* info, UINT usage) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The size field comes first in both header forms, so it can be read before it is known which
  // form this is.
  if (h.biSize == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(info);
    // Core headers have no colour count, so the table is always full for the depth. At 4 bits that
    // is 16 entries of 3 bytes, 48 in all, or 32 bytes when the entries are 2-byte palette
    // indexes.
    const std::size_t colors = core->bcBitCount <= 8 ? (std::size_t{1} << core->bcBitCount) : 0;
    return sizeof(BITMAPCOREHEADER) + colors * (usage == DIB_PAL_COLORS ? 2 : 3);
  }
  std::size_t bytes = h.biSize;
  // With the plain 40-byte header the three colour masks follow it as 12 extra bytes; longer
  // headers already count them in biSize.
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) bytes += 12;
  std::size_t colors = h.biClrUsed;
  // A count of zero means a full table at 8 bits or fewer. An 8-bit DIB with a 40-byte header and
  // biClrUsed 0 thus claims 40 + 256 * 4 = 1064 bytes.
  if (colors == 0 && h.biBitCount <= 8) colors = std::size_t{1} << h.biBitCount;
  // The cap keeps a huge biClrUsed from inflating the size, and the multiplication below stays
  // small.
  colors = std::min<std::size_t>(colors, 256);
  return bytes + colors * (usage == DIB_PAL_COLORS ? 2 : 4);
}

// These calls receive no buffer length, so the header is checked against the size it claims
// itself. The caller must really own that many bytes. The layout is to be used only when the
// result is true.
bool CheckedLayout(const BITMAPINFO* info, UINT usage, DibLayout* layout) {
  if (!info) return false;
  return ValidateDibHeader(info, ClaimedInfoBytes(info, usage), usage, layout);
}

// Pixels of a DIB as a top-down surface.
std::shared_ptr<GdiSurface> SurfaceFromDib(const DibLayout& layout, const void* bits, HDC dc) {
  auto surface = std::make_shared<GdiSurface>(layout.width, layout.height, false);
  // A surface that did not take the requested width is given up here, before rows of layout.width
  // pixels are written into it.
  if (surface->width != layout.width) return nullptr;
  std::vector<PALETTEENTRY> palette;
  // With DIB_PAL_COLORS the colour table holds indexes into the DC's selected palette, so its
  // entries are fetched. Without a live DC or a palette the decoder is given null.
  if (layout.usage == DIB_PAL_COLORS) {
    auto d = gdi::LiveDc(dc);
    auto pal = d ? gdi::FindAs<GdiPaletteObject>(d->s.hPalette, OBJ_PAL) : nullptr;
    if (pal) palette = pal->palette.Entries();
  }
  if (!DibToPixels(layout, bits, layout.imageBytes, surface->pixels.data(), surface->width,
                   palette.empty() ? nullptr : palette.data(), palette.size())) {
    return nullptr;
  }
  // Clears the unused top byte, so that a pixel holds its 24-bit colour alone.
  for (auto& p : surface->pixels) p &= 0xFFFFFF;
  return surface;
}

}  // namespace

int ScreenDpi() { return g_screenDpi.load(); }
// Zero and negative values fall back to 96. Raster DCs copy the value when they are made, so a
// change does not reach existing ones.
void SetScreenDpiForTesting(int dpi) { g_screenDpi = dpi > 0 ? dpi : 96; }

HPEN CreatePen(int style, int width, COLORREF color) {
  const UINT dash = static_cast<UINT>(style) & PS_STYLE_MASK;
  // The check leaves out PS_USERSTYLE and PS_ALTERNATE, which come after PS_INSIDEFRAME and are
  // accepted by ExtCreatePen.
  if (dash > PS_INSIDEFRAME) return nullptr;
  auto pen = std::make_shared<GdiPen>();
  pen->style = dash;
  // Negative widths are stored as 0, so -3 and 0 give the same pen.
  pen->width = std::max(0, width);
  pen->color = color;
  return static_cast<HPEN>(gdi::Insert(pen));
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
  if (!logPen) return nullptr;
  // LOGPEN keeps its width in a POINT, of which just x counts.
  return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styleEntries) {
  if (!brush) return nullptr;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  const UINT dash = style & PS_STYLE_MASK;
  if (!geometric && width != 1) return nullptr;  // cosmetic pens are one unit wide
  // A user style needs 1 to 16 dash lengths, and other styles must come with a count of zero; a
  // mismatch either way fails the call.
  if (dash == PS_USERSTYLE) {
    if (styleCount == 0 || styleCount > 16 || !styleEntries) return nullptr;
  } else if (styleCount != 0) {
    return nullptr;
  }
  if (dash == PS_ALTERNATE && geometric) return nullptr;
  auto pen = std::make_shared<GdiPen>();
  // The whole style word is kept, not just the dash as in CreatePen, because the pen type, end
  // caps and joins are in its other bits.
  pen->style = style;
  // The width arrives unsigned and is stored as an int, so it is capped at the largest int instead
  // of turning negative.
  pen->width = static_cast<int>(std::min<DWORD>(width, 0x7FFFFFF));
  pen->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
  // This flag makes GetObject answer with an EXTLOGPEN instead of a LOGPEN.
  pen->extended = true;
  // A null brush makes a pen that draws nothing: the dash bits become PS_NULL while type, caps and
  // joins stay as given.
  if (brush->lbStyle == BS_NULL) pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  if (dash == PS_USERSTYLE) pen->userStyle.assign(styleEntries, styleEntries + styleCount);
  return static_cast<HPEN>(gdi::Insert(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_shared<GdiBrush>();
  brush->color = color;
  return static_cast<HBRUSH>(gdi::Insert(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // The hatch styles are the consecutive numbers 0 to 5, so the two ends bound them all.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto brush = std::make_shared<GdiBrush>();
  brush->style = BS_HATCHED;
  brush->hatch = hatch;
  brush->color = color;
  return static_cast<HBRUSH>(gdi::Insert(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto b = Get<GdiBitmap>(bitmap, OBJ_BITMAP);
  // An empty bitmap is refused, so a pattern brush made here has at least one pixel to repeat.
  if (!b || !b->surface || b->surface->width == 0 || b->surface->height == 0) return nullptr;
  b->StoreToDibBits();
  auto brush = std::make_shared<GdiBrush>();
  brush->style = BS_PATTERN;
  // The brush keeps its own copy: later drawing on the bitmap leaves it.
  brush->pattern = std::make_shared<GdiSurface>(*b->surface);
  return static_cast<HBRUSH>(gdi::Insert(brush));
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage, std::size_t packedBytes) {
  // Palette-index tables are refused: no DC is passed whose palette could resolve them.
  if (!packedDib || usage != DIB_RGB_COLORS) return nullptr;
  auto view = ParsePackedDib(packedDib, packedBytes);
  if (!view) return nullptr;
  auto surface = std::make_shared<GdiSurface>(view->layout.width, view->layout.height, false);
  // The width is compared first, so nothing is decoded into a surface that did not take the
  // requested size.
  if (surface->width != view->layout.width ||
      !DibToPixels(view->layout, view->bits, view->bitsBytes, surface->pixels.data(), surface->width)) {
    return nullptr;
  }
  for (auto& p : surface->pixels) p &= 0xFFFFFF;
  auto brush = std::make_shared<GdiBrush>();
  brush->style = BS_DIBPATTERNPT;
  brush->pattern = std::move(surface);
  return static_cast<HBRUSH>(gdi::Insert(brush));
}

// The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN, and unused for solid and null brushes. Styles not listed give null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
  if (!logBrush) return nullptr;
  switch (logBrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(logBrush->lbColor);
    // This is the shared stock brush, not a new object as in the other cases.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
    default: return nullptr;
  }
}

HFONT CreateFontIndirect(const LOGFONT* logFont) {
  if (!logFont) return nullptr;
  auto font = std::make_shared<GdiFont>();
  font->logFont = *logFont;
  // The caller's array may be filled to its last character, so the copy is terminated by force.
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  return static_cast<HFONT>(gdi::Insert(font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR faceName) {
  // Starting from zeros gives an empty face name when none is passed, and guarantees the
  // terminator below: strncpy writes at most 31 characters into the 32, so a 40-character name is
  // cut to 31.
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
  if (!logPalette) return nullptr;
  // The size follows from palNumEntries, as the call has no length argument; the caller must
  // supply that many entries. For 16 entries it is the header plus 64 bytes.
  const std::size_t bytes = kLogPaletteHeaderSize + std::size_t{logPalette->palNumEntries} * sizeof(PALETTEENTRY);
  auto data = CPaletteData::FromLogPalette(logPalette, bytes);
  if (!data) return nullptr;
  auto palette = std::make_shared<GdiPaletteObject>();
  palette->palette = std::move(*data);
  return static_cast<HPALETTE>(gdi::Insert(palette));
}

// The DC is ignored. Each call makes a new palette object, which the caller has to delete.
HPALETTE CreateHalftonePalette(HDC) {
  auto palette = std::make_shared<GdiPaletteObject>();
  palette->palette = HalftonePalette();
  return static_cast<HPALETTE>(gdi::Insert(palette));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto p = Get<GdiPaletteObject>(palette, OBJ_PAL);
  if (!p) return 0;
  // A null buffer asks for the number of entries, whatever start and count say.
  if (!entries) return p->palette.GetEntryCount();
  return p->palette.GetEntries(start, count, entries);
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = Get<GdiPaletteObject>(palette, OBJ_PAL);
  // Stock palettes are shared by all their users, so they cannot be changed; ResizePalette refuses
  // them too.
  if (!p || !entries || p->stock) return 0;
  return p->palette.SetEntries(start, count, entries);
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto p = Get<GdiPaletteObject>(palette, OBJ_PAL);
  return p ? p->palette.GetNearestPaletteIndex(color) : CLR_INVALID;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
  auto p = Get<GdiPaletteObject>(palette, OBJ_PAL);
  return p && !p->stock && p->palette.Resize(count) ? TRUE : FALSE;
}

// The background flag is ignored. The DC stores the handle alone, without a reference to the
// object as it has for pens or bitmaps, so code that needs the colours, such as SurfaceFromDib,
// looks the palette up again and must cope with finding none.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  auto d = gdi::LiveDc(dc);
  if (!d || !Get<GdiPaletteObject>(palette, OBJ_PAL)) return nullptr;
  HPALETTE old = d->s.hPalette;
  d->s.hPalette = palette;
  return old;
}

// Our surfaces are true colour: there is no hardware palette to realize.
UINT RealizePalette(HDC dc) { return gdi::LiveDc(dc) ? 0 : GDI_ERROR; }

HGDIOBJ GetStockObject(int index) { return index <= STOCK_LAST ? gdi::Stock(index) : nullptr; }

BOOL DeleteObject(HGDIOBJ object) { return gdi::RemoveObject(object) ? TRUE : FALSE; }

DWORD GetObjectType(HGDIOBJ object) { return gdi::TypeOf(object); }

// Fills the structure that matches the object's type and returns the bytes copied. A null buffer
// returns the size needed, and a short buffer gets the leading part, except that an extended pen
// needs room for its fixed fields.
int GetObject(HGDIOBJ handle, int count, LPVOID buffer) {
  auto object = gdi::Find(handle);
  if (!object || count < 0) return 0;
  auto copy = [&](const void* data, int size) {
    if (!buffer) return size;
    const int n = std::min(count, size);
    std::memcpy(buffer, data, static_cast<std::size_t>(n));
    return n;
  };
  switch (object->type) {
    case OBJ_PEN: {
      auto& pen = static_cast<GdiPen&>(*object);
      if (pen.extended) {
        EXTLOGPEN ext{};
        ext.elpPenStyle = pen.style;
        ext.elpWidth = static_cast<DWORD>(pen.width);
        ext.elpBrushStyle = pen.DashStyle() == PS_NULL ? BS_NULL : BS_SOLID;
        ext.elpColor = pen.color;
        ext.elpNumEntries = static_cast<DWORD>(pen.userStyle.size());
        // EXTLOGPEN declares one style entry, so the size counts at least one: the fixed part plus
        // 4 bytes for no entries or one, plus 12 for three.
        const int size = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) +
                                          std::max<std::size_t>(1, pen.userStyle.size()) * sizeof(DWORD));
        if (!buffer) return size;
        if (count < static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry))) return 0;
        // The structure has room for one style entry, so header and entries are joined in a zeroed
        // buffer; with no entries the single slot reads as zero.
        std::vector<BYTE> bytes(static_cast<std::size_t>(size));
        std::memcpy(bytes.data(), &ext, offsetof(EXTLOGPEN, elpStyleEntry));
        if (!pen.userStyle.empty()) {
          std::memcpy(bytes.data() + offsetof(EXTLOGPEN, elpStyleEntry), pen.userStyle.data(),
                      pen.userStyle.size() * sizeof(DWORD));
        }
        return copy(bytes.data(), size);
      }
      LOGPEN lp{pen.style, {pen.width, 0}, pen.color};
      return copy(&lp, sizeof(lp));
    }
    case OBJ_BRUSH: {
      auto& brush = static_cast<GdiBrush&>(*object);
      LOGBRUSH lb{brush.style, brush.color, static_cast<ULONG_PTR>(brush.hatch)};
      // The pattern is kept as pixels, not as a bitmap handle, so there is no handle to report.
      if (brush.style == BS_PATTERN || brush.style == BS_DIBPATTERNPT) lb.lbHatch = 0;
      return copy(&lb, sizeof(lb));
    }
    case OBJ_FONT: return copy(&static_cast<GdiFont&>(*object).logFont, sizeof(LOGFONT));
    case OBJ_PAL: {
      // A palette reports just its entry count, in 16 bits, so larger counts are held at 65535.
      const WORD n = static_cast<WORD>(std::min<UINT>(static_cast<GdiPaletteObject&>(*object).palette.GetEntryCount(), 0xFFFF));
      return copy(&n, sizeof(n));
    }
    case OBJ_BITMAP: {
      auto& b = static_cast<GdiBitmap&>(*object);
      BITMAP bm{};
      bm.bmWidth = b.surface->width;
      bm.bmHeight = b.surface->height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(b.bitsPixel);
      // DIB section rows are padded to 4 bytes and other bitmaps' rows to 2. A 1-bit row 10 pixels
      // wide takes 4 bytes in the first case and 2 in the second.
      bm.bmWidthBytes = b.dibSection ? static_cast<LONG>(((b.surface->width * b.bitsPixel + 31) / 32) * 4)
                                     : static_cast<LONG>(((b.surface->width * b.bitsPixel + 15) / 16) * 2);
      bm.bmBits = b.Bits();
      // The longer structure is given only when the buffer can hold all of it. A smaller buffer,
      // or a null one, is answered with the plain BITMAP.
      if (b.dibSection && buffer && count >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        if (b.dibInfo.size() >= sizeof(BITMAPINFOHEADER)) std::memcpy(&ds.dsBmih, b.dibInfo.data(), sizeof(BITMAPINFOHEADER));
        // CreateDIBSection stores no header for shared sections, so it is made up here; the
        // negative height marks the rows as top-down.
        if (b.dibShared) {
          ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
          ds.dsBmih.biWidth = bm.bmWidth;
          ds.dsBmih.biHeight = -bm.bmHeight;
          ds.dsBmih.biPlanes = 1;
          ds.dsBmih.biBitCount = 32;
        }
        return copy(&ds, sizeof(ds));
      }
      return copy(&bm, sizeof(bm));
    }
    default: return 0;
  }
}

COLORREF GetSysColor(int index) { return gdi::SysColor(index); }

HBRUSH GetSysColorBrush(int index) {
  // One lasting brush per colour index, as the system keeps them.
  static std::mutex mutex;
  // One slot for each index from 0 to 30; null means the brush has not been asked for yet.
  static std::array<HBRUSH, 31> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
  // The lock covers both the look-up and the creation, so two threads asking for the same index
  // cannot each insert a brush.
  std::lock_guard lock(mutex);
  if (!brushes[index]) {
    auto brush = std::make_shared<GdiBrush>();
    // The colour is read on the first request and stays in the cached brush.
    brush->color = gdi::SysColor(index);
    brush->stock = true;
    brushes[index] = static_cast<HBRUSH>(gdi::Insert(brush));
  }
  return brushes[index];
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || bitsPerPixel == 0 || bitsPerPixel > 32 || !GdiSurfaceSizeAllowed(width, height)) return nullptr;
  if (width == 0 || height == 0) {
    // GDI answers an empty request with the 1 x 1 monochrome bitmap.
    width = height = 1;
    // The caller's bits are dropped along with the depth, since they describe no pixels.
    bitsPerPixel = 1;
    bits = nullptr;
  }
  const bool mono = bitsPerPixel == 1;
  auto surface = std::make_shared<GdiSurface>(width, height, mono, 0);
  if (bits) {
    // Other depths, such as 4 or 8, are accepted only without bits; the bitmap is then stored at
    // 32 bits per pixel.
    if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    // Rows are padded to 2 bytes: 5 pixels at 24 bits are 15 bytes, and the stride is 16.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    const auto* src = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
      const BYTE* row = src + stride * static_cast<std::size_t>(y);
      std::uint32_t* out = surface->Row(y);
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 1) {
          // The leftmost pixel is the highest bit, so pixel 9 is tested in byte 1 with mask 0x40.
          out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
        } else {
          const BYTE* p = row + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
          // Bytes come in the order blue, green, red; the fourth byte of a 32-bit pixel is not
          // used.
          out[x] = (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
        }
      }
    }
  }
  auto bitmap = std::make_shared<GdiBitmap>();
  bitmap->bitsPixel = mono ? 1 : 32;
  bitmap->surface = std::move(surface);
  return static_cast<HBITMAP>(gdi::Insert(bitmap));
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
  if (!bitmap) return nullptr;
  // The structure's bmWidthBytes is not consulted: CreateBitmap works out the stride itself, so
  // the rows must have its 2-byte padding.
  return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto d = gdi::LiveDc(dc);
  if (!d) return nullptr;
  const GdiSurface* current = d->Backend().Surface();
  // The result follows the surface the DC draws on at this moment: monochrome gives a 1-bit
  // bitmap, while a colour surface or a backend without one gives 32 bits.
  const bool mono = current && current->monochrome;
  return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before any check, so a caller whose request fails is left with null and not a stale
  // pointer.
  if (bits) *bits = nullptr;
  DibLayout layout;
  // Memory supplied through a section handle is not supported, and run-length data is refused
  // because its rows vary in length and cannot be addressed pixel by pixel.
  if (section || !CheckedLayout(info, usage, &layout) || layout.compression == BI_RLE4 ||
      layout.compression == BI_RLE8) {
    return nullptr;
  }
  auto bitmap = std::make_shared<GdiBitmap>();
  bitmap->dibSection = true;
  bitmap->bitsPixel = layout.bitCount;
  // A DIB section keeps its colours, whatever its depth.
  bitmap->surface = std::make_shared<GdiSurface>(layout.width, layout.height, false);
  if (bitmap->surface->width != layout.width) return nullptr;
  // Uncompressed 32-bit top-down rows match the surface's own layout, so such a section needs no
  // second buffer. Others keep their bits in dibBits, with the header in dibInfo.
  bitmap->dibShared = layout.bitCount == 32 && layout.topDown && layout.compression == BI_RGB;
  if (!bitmap->dibShared) {
    bitmap->dibInfo = DibInfoBytes(layout);
    bitmap->dibBits.assign(layout.imageBytes, 0);
    // The surface is loaded from the zeroed bits so that the two agree from the start: in an
    // indexed format zero means the first table colour, which need not be black.
    bitmap->LoadFromDibBits();
  }
  HBITMAP handle = static_cast<HBITMAP>(gdi::Insert(bitmap));
  // The pointer leads into memory the bitmap owns, so it must not be used once the bitmap is gone.
  if (handle && bits) *bits = bitmap->Bits();
  return handle;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) return nullptr;
  const LONG width = header->biWidth;
  // A negative height marks a top-down DIB; the bitmap needs just its size.
  const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP bitmap = CreateCompatibleBitmap(dc ? dc : GetDC(nullptr), width, height);
  // Without CBM_INIT, the bits or the info, the bitmap is returned as created, with its pixels at
  // zero.
  if (bitmap && (init & CBM_INIT) && bits && info) {
    // The info must describe an image of the bitmap's own size, or SetDIBits copies nothing and
    // the new bitmap is deleted again.
    if (SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
      DeleteObject(bitmap);
      return nullptr;
    }
  }
  return bitmap;
}

// Works in three ways. No bits and a zero bit count describe the bitmap in the header; no bits
// with a format set fills in the image size and colour table; with bits, the requested rows are
// converted and copied as well.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  auto b = Get<GdiBitmap>(bitmap, OBJ_BITMAP);
  if (!b || !info) return 0;
  b->StoreToDibBits();
  const GdiSurface& surface = *b->surface;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (!bits && h.biBitCount == 0) {
    h.biWidth = surface.width;
    h.biHeight = surface.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bitsPixel == 1 ? 1 : 32);
    h.biCompression = BI_RGB;
    // Rows are rounded up to 4 bytes, so a 1-bit image of 10 by 4 takes 4 * 4 = 16 bytes.
    h.biSizeImage = static_cast<DWORD>(((surface.width * h.biBitCount + 31) / 32) * 4 * surface.height);
    return surface.height;
  }
  if (usage != DIB_RGB_COLORS || h.biWidth != surface.width) return 0;
  const bool topDown = h.biHeight < 0;
  const int rows = topDown ? -h.biHeight : h.biHeight;
  // The header must name the full height, in either direction. A part of the image is asked for
  // through start and lines.
  if (rows != surface.height) return 0;
  std::vector<RGBQUAD> table;
  if (h.biBitCount <= 8) {
    const int n = 1 << h.biBitCount;
    for (int i = 0; i < n; ++i) {
      // With two entries this gives black for 0 and white for 1. Larger tables start black and
      // take the halftone colours below; entries beyond that palette stay black.
      const int v = n == 2 ? i * 255 : 0;
      table.push_back(RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v), 0});
    }
    if (n > 2) {
      const CPaletteData halftone = HalftonePalette();
      for (int i = 0; i < n && i < static_cast<int>(halftone.Entries().size()); ++i) {
        const auto& e = halftone.Entries()[i];
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
  }
  auto layout = MakeDibLayout(surface.width, rows, h.biBitCount, topDown,
                              h.biCompression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB,
                              table.empty() ? nullptr : table.data(), static_cast<int>(table.size()));
  if (!layout) return 0;
  h.biSizeImage = static_cast<DWORD>(layout->imageBytes);
  h.biClrUsed = 0;
  // The table is written even when no bits are wanted, so the caller's structure needs room for
  // it: 256 entries of 4 bytes at 8 bits.
  if (!table.empty()) std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
  if (!bits) return rows;
  std::vector<BYTE> all;
  // The whole image is converted first, and the requested rows are then cut out of it.
  if (!PixelsToDib(surface.pixels.data(), surface.width, *layout, all)) return 0;
  if (start >= static_cast<UINT>(rows)) return 0;
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(rows) - start);
  // Scan line numbers count in storage order, from the first row in memory.
  std::memcpy(bits, all.data() + layout->stride * start, layout->stride * count);
  return static_cast<int>(count);
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto b = Get<GdiBitmap>(bitmap, OBJ_BITMAP);
  DibLayout layout;
  if (!b || !bits || !CheckedLayout(info, usage, &layout)) return 0;
  // The DIB must match the bitmap in size; nothing is scaled or clipped.
  if (layout.width != b->surface->width || layout.height != b->surface->height) return 0;
  // All rows are decoded, whatever start and lines say, so bits must hold the complete image.
  auto src = SurfaceFromDib(layout, bits, dc);
  if (!src || start >= static_cast<UINT>(layout.height)) return 0;
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(layout.height) - start);
  for (UINT i = 0; i < count; ++i) {
    const UINT stored = start + i;
    // In a bottom-up DIB the first stored row is the lowest: at height 10, stored row 0 goes to y
    // 9 and row 3 to y 6.
    const int y = layout.topDown ? static_cast<int>(stored) : layout.height - 1 - static_cast<int>(stored);
    std::uint32_t* row = b->surface->Row(y);
    const std::uint32_t* in = src->Row(y);
    for (int x = 0; x < layout.width; ++x) {
      // On a monochrome bitmap black stays black, and any other colour becomes white.
      row[x] = b->surface->monochrome ? ((in[x] & 0xFFFFFF) ? 0xFFFFFF : 0) : in[x];
    }
  }
  // Carries the new pixels into a DIB section's own buffer, to which the caller may hold a
  // pointer.
  b->StoreToDibBits();
  return static_cast<int>(count);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
  auto b = Get<GdiBitmap>(bitmap, OBJ_BITMAP);
  if (!b || count < 0) return 0;
  const GdiSurface& s = *b->surface;
  const std::size_t stride = ((static_cast<std::size_t>(s.width) * b->bitsPixel + 15) / 16) * 2;
  const std::size_t total = stride * static_cast<std::size_t>(s.height);
  // A null buffer asks for the byte count of the whole image.
  if (!bits) return static_cast<LONG>(total);
  std::vector<BYTE> out(total, 0);
  for (int y = 0; y < s.height; ++y) {
    BYTE* row = out.data() + stride * static_cast<std::size_t>(y);
    for (int x = 0; x < s.width; ++x) {
      const std::uint32_t v = s.Row(y)[x] & 0xFFFFFF;
      if (b->bitsPixel == 1) {
        if (v) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else {
        std::memcpy(row + static_cast<std::size_t>(x) * 4, &v, 4);
      }
    }
  }
  // The copy is limited in bytes, not rows, so a small count can end in the middle of a row.
  const std::size_t n = std::min(total, static_cast<std::size_t>(count));
  std::memcpy(bits, out.data(), n);
  return static_cast<LONG>(n);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
  auto b = Get<GdiBitmap>(bitmap, OBJ_BITMAP);
  if (!b || !bits) return 0;
  GdiSurface& s = *b->surface;
  const std::size_t stride = ((static_cast<std::size_t>(s.width) * b->bitsPixel + 15) / 16) * 2;
  const auto* in = static_cast<const BYTE*>(bits);
  // Only whole rows are taken: with a stride of 2, a count of 7 sets 3 rows and returns 6. The
  // lower limit of 1 avoids dividing by zero for a bitmap of no width.
  const std::size_t rows = std::min<std::size_t>(s.height, count / std::max<std::size_t>(stride, 1));
  for (std::size_t y = 0; y < rows; ++y) {
    const BYTE* row = in + stride * y;
    for (int x = 0; x < s.width; ++x) {
      if (b->bitsPixel == 1) {
        s.Row(static_cast<int>(y))[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
      } else {
        std::uint32_t v;
        std::memcpy(&v, row + static_cast<std::size_t>(x) * 4, 4);
        s.Row(static_cast<int>(y))[x] = v & 0xFFFFFF;
      }
    }
  }
  b->StoreToDibBits();
  return static_cast<LONG>(rows * stride);
}

void SetBitmapResourceLoader(BitmapResourceLoader loader) { g_bitmapLoader = loader; }

// The instance is ignored; the id alone goes to the loader. The pixels are decoded into a new
// colour surface, so the packed data is not needed after the call, and even a 1-bit resource
// becomes a 32-bit bitmap.
HBITMAP LoadBitmap(HINSTANCE, UINT id) {
  BitmapResourceLoader loader = g_bitmapLoader.load();
  const BYTE* packed = nullptr;
  std::size_t bytes = 0;
  if (!loader || !loader(id, &packed, &bytes) || !packed) return nullptr;
  auto view = ParsePackedDib(packed, bytes);
  if (!view) return nullptr;
  auto surface = std::make_shared<GdiSurface>(view->layout.width, view->layout.height, false);
  if (surface->width != view->layout.width ||
      !DibToPixels(view->layout, view->bits, view->bitsBytes, surface->pixels.data(), surface->width)) {
    return nullptr;
  }
  for (auto& p : surface->pixels) p &= 0xFFFFFF;
  return InsertBitmap(std::move(surface));
}

BOOL GdiFlush() {
  // A program that holds a DIB section's bits calls this between drawing on the section and
  // touching the bits itself.
  gdi::FlushDibSections();
  return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return InsertRegion(CRegionData::FromRect(left, top, right, bottom));
}
HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  auto data = CRegionData::FromEllipse(left, top, right, bottom);
  // Unlike a rectangle, this shape can fail to build, and then no handle is made.
  return data ? InsertRegion(std::move(*data)) : nullptr;
}
HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  auto data = CRegionData::FromRoundRect(left, top, right, bottom, width, height);
  return data ? InsertRegion(std::move(*data)) : nullptr;
}
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  auto data = CRegionData::FromPolygon(points, count, fillMode);
  return data ? InsertRegion(std::move(*data)) : nullptr;
}
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode) {
  auto data = CRegionData::FromPolyPolygon(points, counts, polygonCount, fillMode);
  return data ? InsertRegion(std::move(*data)) : nullptr;
}
HRGN ExtCreateRegion(const void* transform, DWORD count, const RGNDATA* data) {
  // Transforms are not supported; a request with one fails instead of returning an untransformed
  // region.
  if (transform || !data) return nullptr;
  auto region = CRegionData::ExtCreateRegion(data, count);
  return region ? InsertRegion(std::move(*region)) : nullptr;
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  auto d = Get<GdiRegion>(destination, OBJ_REGION);
  auto ra = Get<GdiRegion>(a, OBJ_REGION);
  // RGN_COPY uses the first source alone, so that region stands in for the second and b may be
  // null. The destination must already exist in every mode, as its contents are replaced in place.
  auto rb = mode == RGN_COPY ? ra : Get<GdiRegion>(b, OBJ_REGION);
  if (!d || !ra || !rb) return ERROR;
  return d->region.Combine(ra->region, rb->region, mode);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = Get<GdiRegion>(region, OBJ_REGION);
  return r ? r->region.Offset(dx, dy) : ERROR;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = Get<GdiRegion>(region, OBJ_REGION);
  if (!r) return FALSE;
  // The object behind the handle is kept and given new contents, so existing copies of the handle
  // see the new rectangle.
  r->region = CRegionData::FromRect(left, top, right, bottom);
  return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = Get<GdiRegion>(region, OBJ_REGION);
  return r && r->region.PtInRegion(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = Get<GdiRegion>(region, OBJ_REGION);
  return r && rect && r->region.RectInRegion(*rect) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
  auto r = Get<GdiRegion>(region, OBJ_REGION);
  if (!r || !box) return ERROR;
  return r->region.GetRgnBox(box);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Get<GdiRegion>(a, OBJ_REGION);
  auto rb = Get<GdiRegion>(b, OBJ_REGION);
  // ERROR is 0, the same as FALSE, so a missing region reads as not equal.
  if (!ra || !rb) return ERROR;
  return ra->region.Equal(rb->region) ? TRUE : FALSE;
}

DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data) {
  auto r = Get<GdiRegion>(region, OBJ_REGION);
  if (!r) return 0;
  return r->region.GetRegionData(count, data);
}

HDC CreateCompatibleDC(HDC dc) {
  // A null handle stands for the screen, but a handle that names no live DC is an error.
  if (dc && !gdi::LiveDc(dc)) return nullptr;
  // The backend starts without a surface.
  auto backend = MakeRasterBackend(nullptr);
  if (auto d = gdi::LiveDc(dc)) {
    // Taking over the reference DC's resolution keeps sizes that depend on dots per inch the same
    // on both.
    backend->dpiX = d->Backend().DeviceCaps(LOGPIXELSX);
    backend->dpiY = d->Backend().DeviceCaps(LOGPIXELSY);
  } else {
    backend->dpiX = backend->dpiY = ScreenDpi();
  }
  return gdi::InsertDc(std::make_shared<GdiDc>(std::move(backend), true));
}

BOOL DeleteDC(HDC dc) {
  const DWORD type = gdi::TypeOf(dc);
  // The type is checked first so that a pen or bitmap handle passed by mistake is not removed from
  // the table.
  if (type != OBJ_DC && type != OBJ_MEMDC) return FALSE;
  return gdi::Remove(dc) ? TRUE : FALSE;
}

void SetWindowDcProvider(WindowDcProvider provider) { g_windowDcProvider = provider; }

HDC GetDC(HWND window) {
  if (window) {
    WindowDcProvider provider = g_windowDcProvider.load();
    return provider ? provider(window) : nullptr;
  }
  // Each call with a null window makes a new DC, which lives until ReleaseDC or DeleteDC removes
  // it.
  return gdi::InsertDc(std::make_shared<GdiDc>(MakeScreenBackend()));
}

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  auto d = gdi::LiveDc(dc);
  // Select returns the handle that was selected before, which callers keep to put it back later.
  return d ? d->Select(object) : nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  auto d = gdi::LiveDc(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->s.hPen;
    case OBJ_BRUSH: return d->s.hBrush;
    case OBJ_FONT: return d->s.hFont;
    case OBJ_BITMAP: return d->s.hBitmap;
    case OBJ_PAL: return d->s.hPalette;
    default: return nullptr;
  }
}

int SaveDC(HDC dc) {
  auto d = gdi::LiveDc(dc);
  return d ? d->SaveDC() : 0;
}

BOOL RestoreDC(HDC dc, int saved) {
  auto d = gdi::LiveDc(dc);
  return d && d->RestoreDC(saved) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC dc, int index) {
  auto d = gdi::LiveDc(dc);
  return d ? d->Backend().DeviceCaps(index) : 0;
}

// Returns the previous colour, or CLR_INVALID without a live DC. The colour is part of the DC's
// state, apart from the selected brush.
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  auto d = gdi::LiveDc(dc);
  if (!d) return CLR_INVALID;
  const COLORREF old = d->s.dcBrushColor;
  d->s.dcBrushColor = color;
  return old;
}

// Works as SetDCBrushColor does, on the separate colour kept for the pen.
COLORREF SetDCPenColor(HDC dc, COLORREF color) {
  auto d = gdi::LiveDc(dc);
  if (!d) return CLR_INVALID;
  const COLORREF old = d->s.dcPenColor;
  d->s.dcPenColor = color;
  return old;
}
