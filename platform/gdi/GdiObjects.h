// The drawing layer's object table: what each handle names, and the
// generation-checked slots that keep stale handles from reaching freed data.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/FontTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Region.h"

class CGdiObject;
class GdiDc;

// Pixels of a bitmap or device, rows top-down, one 0x00RRGGBB word each (the
// high byte is not interpreted). A monochrome surface holds only black and
// white.
struct GdiSurface {
  int width = 0;
  int height = 0;
  bool monochrome = false;
  std::vector<std::uint32_t> pixels;

  GdiSurface() = default;
  // Takes its buffer from those of surfaces gone before when one fits.
  GdiSurface(int w, int h, bool mono, std::uint32_t fill = 0);
  GdiSurface(const GdiSurface&) = default;
  GdiSurface(GdiSurface&&) = default;
  GdiSurface& operator=(const GdiSurface&) = default;
  GdiSurface& operator=(GdiSurface&&) = default;
  // Keeps a large buffer for the next surface of about its size.
  ~GdiSurface();
  std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
  const std::uint32_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
};

// Sets count pixels from at to value, and appends count pixels of value.
// Both copy one short run over and over: even an unoptimised build then
// fills a window-sized surface at memory speed rather than pixel by pixel.
void FillPixels(std::uint32_t* at, std::size_t count, std::uint32_t value);
void AppendPixels(std::vector<std::uint32_t>& pixels, std::size_t count, std::uint32_t value);

// Bitmaps are limited as DIBs are, so no request can allocate hugely.
bool GdiSurfaceSizeAllowed(int width, int height);

struct GdiObject {
  explicit GdiObject(DWORD t) : type(t) {}
  virtual ~GdiObject() = default;
  DWORD type;
  bool stock = false;
};

struct GdiPen : GdiObject {
  GdiPen() : GdiObject(OBJ_PEN) {}
  DWORD style = PS_SOLID;  // full style word: type, cap, join and dash style
  int width = 0;           // logical units
  COLORREF color = 0;
  bool extended = false;  // made by ExtCreatePen
  std::vector<DWORD> userStyle;

  UINT DashStyle() const { return style & PS_STYLE_MASK; }
  bool IsGeometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct GdiBrush : GdiObject {
  GdiBrush() : GdiObject(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // The pattern of BS_PATTERN and BS_DIBPATTERN brushes; a monochrome one is
  // coloured by the DC's text (0 bits) and background (1 bits) colours.
  std::shared_ptr<const GdiSurface> pattern;
};

struct GdiFont : GdiObject {
  GdiFont() : GdiObject(OBJ_FONT) {}
  LOGFONT logFont{};
};

struct GdiBitmap : GdiObject {
  GdiBitmap() : GdiObject(OBJ_BITMAP) {}
  std::shared_ptr<GdiSurface> surface;
  int bitsPixel = 32;
  // A DIB section keeps its bits in its own layout for direct access; they
  // are brought into the surface when the bitmap is selected into a DC and
  // written back when it leaves the DC and on GdiFlush.
  bool dibSection = false;
  bool dibShared = false;  // 32-bit top-down: the bits are the surface itself
  std::vector<BYTE> dibInfo;  // header, masks and colour table
  std::vector<BYTE> dibBits;
  GdiDc* selectedInto = nullptr;

  void* Bits();
  void LoadFromDibBits();
  void StoreToDibBits();
};

struct GdiRegion : GdiObject {
  GdiRegion() : GdiObject(OBJ_REGION) {}
  CRegionData region;
};

struct GdiPaletteObject : GdiObject {
  GdiPaletteObject() : GdiObject(OBJ_PAL) {}
  CPaletteData palette;
};

namespace gdi {

// Enters an object and returns its new handle.
HGDIOBJ Insert(std::shared_ptr<GdiObject> object);
HDC InsertDc(std::shared_ptr<GdiDc> dc);
// The object a handle names, or null when the handle is null, stale or of
// another type (type 0 accepts any object other than a DC).
std::shared_ptr<GdiObject> Find(HGDIOBJ handle, DWORD type = 0);
// The DC a handle names, or null, held for as long as the caller keeps it:
// for calls during which the DC may be deleted (callbacks into other code).
std::shared_ptr<GdiDc> FindDc(HDC handle);
// Drawing asks for one DC call after call, and the table's lock and search
// cost more than many a call's own work: each thread keeps the last DC it
// found. A handle names one DC for good (slots renew their generation), and
// every DC taken out of the table counts one more removal, so the kept one
// is the answer while no DC has gone since it was found. The check, made
// where the caller is, reads one counter and writes nothing shared.
struct LastDcFound {
  HDC handle = nullptr;
  GdiDc* dc = nullptr;
  std::uint64_t removals = 0;
};
extern std::atomic<std::uint64_t> g_dcRemovals;
extern constinit thread_local LastDcFound t_lastDc;

// LiveDc's search of the table, which keeps what it finds as the thread's
// last DC.
GdiDc* LiveDcFromTable(HDC handle);
// FindDc without holding the DC, for calls that cannot delete a DC: the
// pointer stays good until the DC is deleted, which another thread must
// not do while this one draws on it.
inline GdiDc* LiveDc(HDC handle) {
  const std::uint64_t removals = g_dcRemovals.load(std::memory_order_acquire);
  if (handle != nullptr && handle == t_lastDc.handle && removals == t_lastDc.removals) return t_lastDc.dc;
  return LiveDcFromTable(handle);
}

template <class T>
std::shared_ptr<T> FindAs(HGDIOBJ handle, DWORD type) {
  return std::static_pointer_cast<T>(Find(handle, type));
}
// Frees the slot; false when the handle was not live. Stock objects stay.
bool Remove(HGDIOBJ handle);
// Called with each DC's handle once the DC has gone, outside the table's
// lock: the class layer drops what it kept for that handle. One hook, set
// once; null for none.
using DcGoneHook = void (*)(HDC handle);
void SetDcGoneHook(DcGoneHook hook);
// The same for an object other than a DC: false for a DC's handle.
bool RemoveObject(HGDIOBJ handle);
// OBJ_* of a live handle, 0 otherwise.
DWORD TypeOf(HGDIOBJ handle);
// The C++ object that owns a live object's handle, kept beside the handle
// so that finding it takes no search of its own; the owner goes with the
// handle. ClearOwner leaves another owner that took the handle since.
void SetOwner(HGDIOBJ handle, CGdiObject* owner);
void ClearOwner(HGDIOBJ handle, const CGdiObject* owner);
// OBJ_* of a live handle (0 otherwise) and its owner, or null.
DWORD TypeOf(HGDIOBJ handle, CGdiObject** owner);
// The stock object with that index, made on first use (null for unknown
// indexes).
HGDIOBJ Stock(int index);
// The 1 x 1 monochrome bitmap every new memory DC starts with.
constexpr int kDefaultBitmapStock = STOCK_LAST + 1;

// The device contexts alive now, so that tests can see a DC left behind.
int CountLiveDcs();
// The objects other than DCs and stock objects alive now, so that tests can
// see a bitmap, palette, pen or brush left behind.
int CountLiveObjects();

COLORREF SysColor(int index);
// Writes the drawing on DIB sections selected into DCs back to their bits.
void FlushDibSections();

}  // namespace gdi
