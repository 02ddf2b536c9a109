// Windows metafile handles, playback onto any DC, and the conversions
// between Windows and enhanced metafiles.
#include "platform/gdi/WinMetaFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"

namespace {

enum : WORD {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_REALIZEPALETTE = 0x0035,
  META_SETPALENTRIES = 0x0037,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_SETTEXTCHAREXTRA = 0x0108,
  META_INVERTREGION = 0x012A,
  META_PAINTREGION = 0x012B,
  META_RESIZEPALETTE = 0x0139,
  META_RESTOREDC = 0x0127,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_OFFSETCLIPRGN = 0x0220,
  META_FILLREGION = 0x0228,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_SCALEVIEWPORTEXT = 0x0412,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_FLOODFILL = 0x0419,
  META_SETPIXEL = 0x041F,
  META_FRAMEREGION = 0x0429,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_EXTFLOODFILL = 0x0548,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_ESCAPE = 0x0626,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_BITBLT = 0x0922,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_STRETCHBLT = 0x0B23,
  META_DIBSTRETCHBLT = 0x0B41,
  META_STRETCHDIB = 0x0F43,
};

// In bytes. The format counts in 16-bit words, so the header's own length field must read 9.
constexpr std::size_t kMetaHeaderSize = 18;
// Holds for metafiles taken in and for those written out, which also keeps byte counts within
// UINT.
constexpr UINT kMaxMetaFileBytes = UINT{256} << 20;

// Filled field by field and not copied from the data: there sizeWords starts at byte 6, where this
// struct has padding.
struct MetaHeader {
  WORD type;
  WORD headerWords;
  WORD version;
  DWORD sizeWords;
  WORD objects;
};

// Accepts a header only if its type, length and version are known and the stated size covers at
// least the header itself. With that, the end that the record walks compute cannot lie before
// their starting position. out may be null and is left alone on failure. The stated size is not
// compared with the real one here; callers take the smaller.
bool ParseMetaHeader(const BYTE* data, std::size_t size, MetaHeader* out) {
  if (data == nullptr || size < kMetaHeaderSize) return false;
  EmfReader r(data, size);
  MetaHeader h{};
  h.type = r.U16();
  h.headerWords = r.U16();
  h.version = r.U16();
  h.sizeWords = r.U32();
  h.objects = r.U16();
  r.U32();  // largest record
  r.U16();  // unused member count
  if (!r.ok() || (h.type != 1 && h.type != 2) || h.headerWords != kMetaHeaderSize / 2) return false;
  if (h.version != 0x0100 && h.version != 0x0300) return false;
  // Writers disagree on whether the size counts a trailing pad; the records
  // are walked within the smaller of the two.
  if (h.sizeWords < kMetaHeaderSize / 2) return false;
  if (out != nullptr) *out = h;
  return true;
}

// The address of this object is the HMETAFILE given out, and g_metaFiles holds the addresses that
// are live.
struct MetaFileData {
  std::vector<BYTE> bytes;
};

// Kept past the program's static objects, as the enhanced metafiles' table
// is: the clipboard's data may delete a metafile during the toolkit's exit.
std::mutex& g_metaMutex = *new std::mutex;
std::set<MetaFileData*>& g_metaFiles = *new std::set<MetaFileData*>;

// The handle is looked up as a plain address and not read through, so a null, deleted or foreign
// handle gives null. The lock covers the lookup alone: a metafile must not be deleted while
// another call is still using the pointer returned here.
MetaFileData* Lookup(HMETAFILE handle) {
  auto* data = reinterpret_cast<MetaFileData*>(handle);
  std::lock_guard lock(g_metaMutex);
  return g_metaFiles.count(data) != 0 ? data : nullptr;
}

// Plays Windows metafile records onto a DC, keeping the metafile's own
// object table.
class WmfPlayer {
 public:
  // The object table gets its final size from the header's object count. Creation records beyond
  // that count make Store fail.
  WmfPlayer(HDC dc, WORD objects)
      : m_dc(dc), m_cdc(CDC::FromHandle(dc)), m_objects(objects, nullptr), m_placeholder(objects, false) {}
  // Deletes the objects the metafile created and did not delete itself. Slots held by placeholders
  // are null and need nothing.
  ~WmfPlayer() {
    for (HGDIOBJ object : m_objects) {
      if (object != nullptr) DeleteObject(object);
    }
  }

  // Walks the records in order and stops at the first malformed one; what was drawn before it
  // stays drawn. Without an end record the walk must finish exactly at the end, so one to five
  // stray bytes, too few for a record head, make the result false.
  bool Play(const BYTE* data, std::size_t size) {
    MetaHeader header{};
    if (!ParseMetaHeader(data, size, &header)) return false;
    const std::size_t end = std::min<std::size_t>(size, std::size_t{header.sizeWords} * 2);
    std::size_t pos = std::size_t{header.headerWords} * 2;
    while (pos + 6 <= end) {
      EmfReader head(data + pos, end - pos);
      const DWORD words = head.U32();
      const WORD function = head.U16();
      // The length counts the three words of the record head, so a smaller one is malformed, and
      // zero would keep the walk in place. It is compared with the words left before a pointer to
      // the parameters is handed on.
      if (words < 3 || words > (end - pos) / 2) return false;
      const std::size_t bytes = std::size_t{words} * 2;
      if (function == META_EOF) return true;
      if (!Record(function, data + pos + 6, bytes - 6)) return false;
      pos += bytes;
    }
    // A metafile without its end record plays what it holds.
    return pos == end;
  }

 private:
  static int Short(EmfReader& r) { return r.I16(); }

  // Creation records take the lowest free slot; kinds we do not draw with
  // still hold theirs so that later indexes stay right. Slots from m_unused
  // on were never taken and the freed ones below it wait in a heap, so a
  // metafile declaring thousands of objects costs no scan of the table per
  // record.
  bool Store(HGDIOBJ object) {
    // An index in the heap was handed out earlier and so is below m_unused; taking the heap first
    // therefore gives the lowest free slot. If slots 0 to 4 were taken and 3 and 1 freed, the next
    // objects go to 1, then 3, then 5.
    std::size_t index = 0;
    if (!m_freed.empty()) {
      index = m_freed.top();
      m_freed.pop();
    } else if (m_unused < m_objects.size()) {
      index = m_unused++;
    } else {
      // Store owns the object from the call on, so with the table full it must delete it.
      // Returning false ends the playback.
      if (object != nullptr) DeleteObject(object);
      return false;
    }
    // A null object, from a kind not drawn or a creation that failed, still uses up the index.
    if (object == nullptr) {
      m_placeholder[index] = true;
    } else {
      m_objects[index] = object;
      m_held.insert(object);
    }
    return true;
  }
  void Release(std::size_t index) {
    // An empty slot is left alone. Pushing its index a second time would let two later objects
    // share one slot. The index must be within the table, which Record checks.
    if (m_objects[index] == nullptr && !m_placeholder[index]) return;
    if (m_objects[index] != nullptr) {
      // The DC keeps drawing with a deleted selected object, so it is safe
      // to let go of it here.
      m_held.erase(m_held.find(m_objects[index]));
      // One entry was taken out of m_held through an iterator; erasing by value would also drop
      // the entries of other slots that hold the same handle.
      DeleteObject(m_objects[index]);
      m_objects[index] = nullptr;
    }
    m_placeholder[index] = false;
    m_freed.push(index);
  }

  // Plays one record, with p and n covering the parameters after the six-byte head. False means
  // malformed and ends the playback; a record that is merely of no use here returns true. The
  // cases read their values first and test r.ok() before they touch the DC, so a short record does
  // not act on half its parameters.
  bool Record(WORD function, const BYTE* p, std::size_t n) {
    EmfReader r(p, n);
    CDC& dc = *m_cdc;
    switch (function) {
      case META_SAVEDC:
        dc.SaveDC();
        return true;
      case META_RESTOREDC: {
        const int saved = Short(r);
        if (!r.ok()) return false;
        dc.RestoreDC(saved);
        return true;
      }
      case META_SETBKMODE:
      case META_SETMAPMODE:
      case META_SETROP2:
      case META_SETPOLYFILLMODE:
      case META_SETSTRETCHBLTMODE:
      case META_SETTEXTCHAREXTRA:
      case META_SETTEXTALIGN: {
        const int value = r.U16();
        if (!r.ok()) return false;
        if (function == META_SETBKMODE) dc.SetBkMode(value);
        if (function == META_SETMAPMODE) dc.SetMapMode(value);
        if (function == META_SETROP2) dc.SetROP2(value);
        if (function == META_SETPOLYFILLMODE) dc.SetPolyFillMode(value);
        if (function == META_SETSTRETCHBLTMODE) dc.SetStretchBltMode(value);
        // The value was read unsigned, but spacing may be negative: 0xFFFF has to arrive as -1.
        if (function == META_SETTEXTCHAREXTRA) dc.SetTextCharacterExtra(static_cast<std::int16_t>(value));
        if (function == META_SETTEXTALIGN) dc.SetTextAlign(static_cast<UINT>(value));
        return true;
      }
      case META_SETBKCOLOR:
      case META_SETTEXTCOLOR: {
        // Keeps the three color bytes and the two low bits of the top byte, which mark
        // PALETTEINDEX and PALETTERGB colors. The remaining bits are cleared.
        const COLORREF color = r.U32() & 0x03FFFFFF;
        if (!r.ok()) return false;
        if (function == META_SETBKCOLOR) dc.SetBkColor(color);
        else dc.SetTextColor(color);
        return true;
      }
      case META_SETWINDOWORG:
      case META_SETWINDOWEXT:
      case META_SETVIEWPORTORG:
      case META_SETVIEWPORTEXT:
      case META_OFFSETWINDOWORG:
      case META_OFFSETVIEWPORTORG:
      case META_LINETO:
      case META_MOVETO:
      case META_OFFSETCLIPRGN: {
        // Parameters are stored in the reverse of the GDI call's order, so y comes before x here,
        // and bottom comes before left in the rectangle records below.
        const int y = Short(r);
        const int x = Short(r);
        if (!r.ok()) return false;
        if (function == META_SETWINDOWORG) dc.SetWindowOrg(x, y);
        if (function == META_SETWINDOWEXT) dc.SetWindowExt(x, y);
        if (function == META_SETVIEWPORTORG) dc.SetViewportOrg(x, y);
        if (function == META_SETVIEWPORTEXT) dc.SetViewportExt(x, y);
        if (function == META_OFFSETWINDOWORG) dc.OffsetWindowOrg(x, y);
        if (function == META_OFFSETVIEWPORTORG) dc.OffsetViewportOrg(x, y);
        if (function == META_LINETO) dc.LineTo(x, y);
        if (function == META_MOVETO) dc.MoveTo(x, y);
        if (function == META_OFFSETCLIPRGN) dc.OffsetClipRgn(x, y);
        return true;
      }
      case META_SCALEWINDOWEXT:
      case META_SCALEVIEWPORTEXT: {
        // Each denominator precedes its numerator, and the y pair precedes the x pair. A zero
        // denominator cannot scale anything and counts as malformed.
        const int yDenom = Short(r);
        const int yNum = Short(r);
        const int xDenom = Short(r);
        const int xNum = Short(r);
        if (!r.ok() || xDenom == 0 || yDenom == 0) return false;
        if (function == META_SCALEWINDOWEXT) dc.ScaleWindowExt(xNum, xDenom, yNum, yDenom);
        else dc.ScaleViewportExt(xNum, xDenom, yNum, yDenom);
        return true;
      }
      case META_EXCLUDECLIPRECT:
      case META_INTERSECTCLIPRECT:
      case META_ELLIPSE:
      case META_RECTANGLE: {
        const int bottom = Short(r);
        const int right = Short(r);
        const int top = Short(r);
        const int left = Short(r);
        if (!r.ok()) return false;
        if (function == META_EXCLUDECLIPRECT) dc.ExcludeClipRect(left, top, right, bottom);
        if (function == META_INTERSECTCLIPRECT) dc.IntersectClipRect(left, top, right, bottom);
        if (function == META_ELLIPSE) dc.Ellipse(left, top, right, bottom);
        if (function == META_RECTANGLE) dc.Rectangle(left, top, right, bottom);
        return true;
      }
      case META_ROUNDRECT: {
        const int height = Short(r);
        const int width = Short(r);
        const int bottom = Short(r);
        const int right = Short(r);
        const int top = Short(r);
        const int left = Short(r);
        if (!r.ok()) return false;
        dc.RoundRect(left, top, right, bottom, width, height);
        return true;
      }
      case META_ARC:
      case META_PIE:
      case META_CHORD: {
        int v[8];
        for (int& value : v) value = Short(r);
        if (!r.ok()) return false;
        // yEnd, xEnd, yStart, xStart, bottom, right, top, left
        if (function == META_ARC) dc.Arc(v[7], v[6], v[5], v[4], v[3], v[2], v[1], v[0]);
        if (function == META_PIE) dc.Pie(v[7], v[6], v[5], v[4], v[3], v[2], v[1], v[0]);
        if (function == META_CHORD) dc.Chord(v[7], v[6], v[5], v[4], v[3], v[2], v[1], v[0]);
        return true;
      }
      case META_SETPIXEL: {
        const COLORREF color = r.U32() & 0x03FFFFFF;
        const int y = Short(r);
        const int x = Short(r);
        if (!r.ok()) return false;
        dc.SetPixel(x, y, color);
        return true;
      }
      case META_POLYGON:
      case META_POLYLINE: {
        const int count = r.U16();
        // The count is checked against the bytes really there before the vector is made, so a
        // short record claiming 65535 points allocates nothing.
        if (!r.ok() || !r.Fits(2, static_cast<std::uint64_t>(count), 4)) return false;
        std::vector<POINT> points(static_cast<std::size_t>(count));
        for (POINT& point : points) point = r.Point16();
        if (function == META_POLYGON) dc.Polygon(points.data(), count);
        else dc.Polyline(points.data(), count);
        return true;
      }
      case META_POLYPOLYGON: {
        const int polygons = r.U16();
        if (!r.ok() || !r.Fits(2, static_cast<std::uint64_t>(polygons), 2)) return false;
        std::vector<INT> counts(static_cast<std::size_t>(polygons));
        // Summed in 64 bits: 65535 polygons of 65535 points come to nearly 2 to the 32nd, too much
        // for a signed 32-bit total. The sum is checked against the record before the points are
        // allocated.
        std::uint64_t total = 0;
        for (INT& count : counts) {
          count = r.U16();
          total += static_cast<std::uint64_t>(count);
        }
        if (!r.Fits(r.pos(), total, 4)) return false;
        std::vector<POINT> points(static_cast<std::size_t>(total));
        for (POINT& point : points) point = r.Point16();
        dc.PolyPolygon(points.data(), counts.data(), polygons);
        return true;
      }
      case META_TEXTOUT: {
        const std::size_t length = r.U16();
        // Text is padded to whole words and the position follows it: five characters take six
        // bytes, so y is read at offset 8, after the two-byte length.
        const std::size_t padded = (length + 1) & ~std::size_t{1};
        if (!r.ok() || !r.Fits(2, 1, padded + 4)) return false;
        const std::string text(reinterpret_cast<const char*>(p + 2), length);
        r.Seek(2 + padded);
        const int y = Short(r);
        const int x = Short(r);
        DrawText(x, y, 0, nullptr, text, nullptr);
        return true;
      }
      case META_EXTTEXTOUT:
        return ExtTextOut(r, p);
      case META_CREATEPENINDIRECT: {
        LOGPEN pen{};
        pen.lopnStyle = r.U16();
        pen.lopnWidth.x = Short(r);
        // The pen width is stored as a point; its y part is read only to reach the color.
        Short(r);
        pen.lopnColor = r.U32() & 0x03FFFFFF;
        if (!r.ok()) return false;
        return Store(CreatePenIndirect(&pen));
      }
      case META_CREATEBRUSHINDIRECT: {
        LOGBRUSH brush{};
        brush.lbStyle = r.U16();
        brush.lbColor = r.U32() & 0x03FFFFFF;
        brush.lbHatch = r.U16();
        if (!r.ok()) return false;
        // Pattern brushes need their bitmap, which this record cannot carry.
        if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL && brush.lbStyle != BS_HATCHED) {
          brush.lbStyle = BS_SOLID;
        }
        return Store(CreateBrushIndirect(&brush));
      }
      case META_CREATEFONTINDIRECT: {
        LOGFONT font{};
        font.lfHeight = Short(r);
        font.lfWidth = Short(r);
        font.lfEscapement = Short(r);
        font.lfOrientation = Short(r);
        font.lfWeight = Short(r);
        font.lfItalic = r.U8();
        font.lfUnderline = r.U8();
        font.lfStrikeOut = r.U8();
        font.lfCharSet = r.U8();
        font.lfOutPrecision = r.U8();
        font.lfClipPrecision = r.U8();
        font.lfQuality = r.U8();
        font.lfPitchAndFamily = r.U8();
        if (!r.ok()) return false;
        // The name ends at a zero, at the end of the record or one short of the array, whichever
        // comes first. The font was zeroed, so the name stays terminated.
        const std::size_t room = std::min<std::size_t>(n - r.pos(), sizeof(font.lfFaceName) - 1);
        for (std::size_t i = 0; i < room && p[r.pos() + i] != 0; ++i) {
          font.lfFaceName[i] = static_cast<char>(p[r.pos() + i]);
        }
        return Store(CreateFontIndirect(&font));
      }
      case META_DIBCREATEPATTERNBRUSH: {
        // A style other than the two DIB ones leaves the brush null, and Store then keeps its
        // index as a placeholder. The bitmap is copied into DWORDs to align it: 46 bytes take 12
        // of them.
        const WORD style = r.U16();
        const WORD usage = r.U16();
        if (!r.ok()) return false;
        HBRUSH brush = nullptr;
        if (style == BS_DIBPATTERNPT || style == BS_DIBPATTERN) {
          // Records keep the bitmap at a 16-bit boundary only.
          std::vector<DWORD> packed((n - 4 + 3) / 4, 0);
          std::memcpy(packed.data(), p + 4, n - 4);
          brush = CreateDIBPatternBrushPt(packed.data(), usage, n - 4);
        }
        return Store(brush);
      }
      case META_CREATEREGION: {
        HRGN region = nullptr;
        if (!Region(r, &region)) return false;
        // A region without bands is a sound one: it clips everything away.
        return Store(region != nullptr ? region : CreateRectRgn(0, 0, 0, 0));
      }
      case META_CREATEPALETTE: {
        // A LOGPALETTE: version, count, then the entries.
        if (n < 4) return false;
        // The count is put together from bytes because p has no more than 16-bit alignment. The
        // block is one DWORD for version and count and one per entry, so 16 entries take 17
        // DWORDs.
        const WORD count = static_cast<WORD>(p[2] | (p[3] << 8));
        if (count == 0 || !r.Fits(4, count, 4)) return false;
        std::vector<DWORD> block(1 + std::size_t{count});
        std::memcpy(block.data(), p, 4 + std::size_t{count} * 4);
        HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.data()));
        return Store(palette);
      }
      case META_SELECTPALETTE: {
        const WORD index = r.U16();
        if (!r.ok() || index >= m_objects.size()) return false;
        // An index that names a placeholder or another kind of object is passed over without
        // ending the playback.
        if (m_objects[index] && GetObjectType(m_objects[index]) == OBJ_PAL) {
          SelectPalette(m_dc, static_cast<HPALETTE>(m_objects[index]), FALSE);
        }
        return true;
      }
      case META_REALIZEPALETTE:
        RealizePalette(m_dc);
        return true;
      case META_SETPALENTRIES:
      case META_RESIZEPALETTE: {
        // Both change the palette selected into the DC.
        HGDIOBJ palette = GetCurrentObject(m_dc, OBJ_PAL);
        // Only a palette this metafile created may be changed. If the DC still has the caller's
        // palette selected, the record is read and checked but has no effect. m_held answers this
        // without a search through the slots.
        const bool own = palette && m_held.count(palette) != 0;
        if (function == META_RESIZEPALETTE) {
          const WORD count = r.U16();
          if (!r.ok()) return false;
          if (own && count > 0) ResizePalette(static_cast<HPALETTE>(palette), count);
          return true;
        }
        const WORD first = r.U16(), count = r.U16();
        if (!r.ok() || !r.Fits(r.pos(), count, 4)) return false;
        std::vector<PALETTEENTRY> entries(count);
        // The braces matter: they fix the order of the four reads from left to right, which the
        // arguments of a function call would not.
        for (auto& e : entries) e = PALETTEENTRY{r.U8(), r.U8(), r.U8(), r.U8()};
        if (own) SetPaletteEntries(static_cast<HPALETTE>(palette), first, count, entries.data());
        return true;
      }
      case META_FILLREGION:
      case META_FRAMEREGION:
      case META_INVERTREGION:
      case META_PAINTREGION:
        return RegionPaint(function, r);
      case META_FLOODFILL:
      case META_EXTFLOODFILL: {
        // The older record carries no mode word and means a fill up to a border color.
        const UINT mode = function == META_EXTFLOODFILL ? r.U16() : FLOODFILLBORDER;
        const COLORREF color = r.U32() & 0x03FFFFFF;
        const int y = Short(r);
        const int x = Short(r);
        if (!r.ok()) return false;
        dc.ExtFloodFill(x, y, color, mode);
        return true;
      }
      case META_CREATEPATTERNBRUSH:
        return Store(nullptr);
      case META_SELECTOBJECT:
      case META_DELETEOBJECT:
      case META_SELECTCLIPREGION: {
        const WORD index = r.U16();
        if (!r.ok() || index >= m_objects.size()) return false;
        if (function == META_DELETEOBJECT) {
          Release(index);
          return true;
        }
        HGDIOBJ slot = m_objects[index];
        // A placeholder counts as a successful selection that changes nothing. An index that holds
        // no object at all is malformed and stops the playback.
        if (slot == nullptr) return m_placeholder[index];
        // Regions take effect through the clip record alone; one named by a select record is
        // ignored, and so is any other kind of object named by a clip record.
        if (function == META_SELECTOBJECT && GetObjectType(slot) != OBJ_REGION) ::SelectObject(m_dc, slot);
        if (function == META_SELECTCLIPREGION && GetObjectType(slot) == OBJ_REGION) {
          SelectClipRgn(m_dc, static_cast<HRGN>(slot));
        }
        return true;
      }
      case META_DIBBITBLT:
      case META_DIBSTRETCHBLT:
      case META_STRETCHDIB:
      case META_BITBLT:
      case META_STRETCHBLT:
        return Blit(function, r, p, n);
      case META_PATBLT: {
        const DWORD rop = r.U32();
        const int height = Short(r);
        const int width = Short(r);
        const int y = Short(r);
        const int x = Short(r);
        if (!r.ok()) return false;
        dc.PatBlt(x, y, width, height, rop);
        return true;
      }
      default:
        // Escapes, palettes and records we do not draw are passed over.
        return true;
    }
  }

  // A region as bands of scan lines, each a run of left and right edges;
  // false when any count runs past the record.
  static bool Region(EmfReader& r, HRGN* out) {
    r.U16();  // next in chain
    r.U16();  // object type
    r.U32();  // object count
    r.U16();  // region size
    const WORD scans = r.U16();
    r.U16();  // longest scan
    for (int i = 0; i < 4; ++i) r.U16();  // bounds
    if (!r.ok()) return false;
    std::vector<RECT> rects;
    // A scan with count 4, top 0, bottom 10 and edges 0, 5, 8, 12 gives two rectangles, 0 to 5 and
    // 8 to 12. An odd count would leave an edge without a partner and is refused, while a pair
    // with no width or height is dropped.
    for (WORD scan = 0; scan < scans; ++scan) {
      const WORD count = r.U16();
      const int top = r.I16();
      const int bottom = r.I16();
      if (!r.ok() || count % 2 != 0 || !r.Fits(r.pos(), count, 2)) return false;
      for (WORD edge = 0; edge < count; edge += 2) {
        const int left = r.I16();
        const int right = r.I16();
        if (left < right && top < bottom) rects.push_back(RECT{left, top, right, bottom});
      }
      r.U16();  // the count again
      if (!r.ok()) return false;
    }
    // One region from all the bands at once.
    std::vector<RECT> data(2 + rects.size());
    // The 32-byte region header takes the place of the first two RECTs of 16 bytes, so the
    // rectangles follow it directly in one aligned block.
    RGNDATAHEADER header{32, RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                         static_cast<DWORD>(rects.size() * sizeof(RECT)), RECT{0, 0, 0, 0}};
    std::memcpy(data.data(), &header, sizeof header);
    std::copy(rects.begin(), rects.end(), data.begin() + 2);
    *out = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size() * sizeof(RECT)),
                                  reinterpret_cast<const RGNDATA*>(data.data()));
    return true;
  }

  bool ExtTextOut(EmfReader& r, const BYTE* p) {
    const int y = Short(r);
    const int x = Short(r);
    const std::size_t length = r.U16();
    const UINT options = r.U16();
    if (!r.ok()) return false;
    RECT rect{};
    // The rectangle is there only when one of these two flags is set. It is stored left, top,
    // right, bottom, unlike the reversed order of the other records.
    const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    if (hasRect) {
      rect.left = Short(r);
      rect.top = Short(r);
      rect.right = Short(r);
      rect.bottom = Short(r);
      if (!r.ok()) return false;
    }
    const std::size_t at = r.pos();
    const std::size_t padded = (length + 1) & ~std::size_t{1};
    if (!r.Fits(at, 1, padded) && !r.Fits(at, 1, length)) return false;
    const std::string text(reinterpret_cast<const char*>(p + at), length);
    std::vector<int> dx;
    // The advances are optional and used only if there is one for each byte of the text. For three
    // characters the text fills four bytes and the advances need six more; with fewer, the DC
    // spaces the text itself.
    if (length != 0 && r.Fits(at + padded, length, 2)) {
      r.Seek(at + padded);
      for (std::size_t i = 0; i < length; ++i) dx.push_back(Short(r));
    }
    DrawText(x, y, options, hasRect ? &rect : nullptr, text, dx.empty() ? nullptr : dx.data());
    return true;
  }

  void DrawText(int x, int y, UINT options, const RECT* rect, const std::string& text, const int* dx) {
    // Metafile text is in the ANSI page, as the DC takes it.
    m_cdc->ExtTextOut(x, y, options & (ETO_OPAQUE | ETO_CLIPPED), rect, text.data(), static_cast<UINT>(text.size()),
                      dx);
  }

  bool Blit(WORD function, EmfReader& r, const BYTE* p, std::size_t n) {
    // The five records share one layout with optional parts: operation, usage, source size
    // (stretching forms), source position, size (plain forms), destination size (stretching
    // forms), destination position. The reads below must keep this order, since each starts where
    // the last one ended.
    const bool stretch = function != META_DIBBITBLT && function != META_BITBLT;
    // The forms without a bitmap are known by their size, and carry a
    // reserved word.
    const bool bare = function != META_STRETCHDIB && n == (stretch ? 22u : 18u);
    // The two bare sizes add up from the fields: 4 for the operation, 2 reserved and 6 words make
    // 18 bytes; the stretching form has 8 words and makes 22.
    const DWORD rop = r.U32();
    const UINT usage = function == META_STRETCHDIB ? r.U16() : DIB_RGB_COLORS;
    if (bare && !stretch) r.U16();
    int srcH = 0, srcW = 0;
    if (stretch) {
      srcH = Short(r);
      srcW = Short(r);
    }
    const int ySrc = Short(r);
    const int xSrc = Short(r);
    if (bare && stretch) r.U16();
    if (!stretch) {
      srcH = Short(r);
      srcW = Short(r);
    }
    // The plain forms store one size, which serves for source and destination alike.
    int dstH = srcH, dstW = srcW;
    if (stretch) {
      dstH = Short(r);
      dstW = Short(r);
    }
    const int yDst = Short(r);
    const int xDst = Short(r);
    if (!r.ok()) return false;
    const std::size_t at = r.pos();
    if (bare || at == n) {
      // Without a bitmap only the brush and the destination take part; an
      // operation that wants a source has none and draws nothing.
      if (!gdi::RopUsesSource(rop)) m_cdc->PatBlt(xDst, yDst, dstW, dstH, rop);
      return true;
    }
    // These two carry an old device bitmap in place of a DIB. r stands at its first byte, where
    // OldBitmapBlt goes on reading.
    if (function == META_BITBLT || function == META_STRETCHBLT) {
      return OldBitmapBlt(r, xDst, yDst, dstW, dstH, xSrc, ySrc, srcW, srcH, rop);
    }
    const auto dib = ParsePackedDib(p + at, n - at);
    if (!dib) return false;
    // The header and colour table go to an aligned copy with slack past
    // them, for readers that size the table themselves.
    const auto infoBytes = static_cast<std::size_t>(dib->bits - (p + at));
    // The size in whole DWORDs plus four spare: a 40-byte header with an 8-byte color table takes
    // 12 + 4. The pixels are not copied and are passed straight from the record.
    std::vector<DWORD> info((infoBytes + 3) / 4 + 4, 0);
    std::memcpy(info.data(), p + at, infoBytes);
    StretchDIBits(m_dc, xDst, yDst, dstW, dstH, xSrc, ySrc, srcW, srcH, dib->bits,
                  reinterpret_cast<const BITMAPINFO*>(info.data()), usage, rop);
    return true;
  }

  // A Bitmap16 (a device bitmap's rows, 16-bit aligned) as the source.
  bool OldBitmapBlt(EmfReader& r, int xDst, int yDst, int dstW, int dstH, int xSrc, int ySrc, int srcW, int srcH,
                    DWORD rop) {
    r.U16();  // type
    const int width = Short(r), height = Short(r), widthBytes = Short(r);
    const int planes = r.U8(), bitsPixel = r.U8();
    if (!r.ok() || width <= 0 || height <= 0 || planes != 1 || widthBytes <= 0) return false;
    if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 16 && bitsPixel != 24 && bitsPixel != 32) {
      return false;
    }
    // Bytes in a row rounded up to a 16-bit boundary: 10 pixels of 1 bit take 2 bytes, 5 pixels of
    // 24 bits take 16. The record's own row length may be longer but not shorter, and the loop
    // below drops the surplus.
    const std::size_t stride = (static_cast<std::size_t>(width) * bitsPixel + 15) / 16 * 2;
    if (static_cast<std::size_t>(widthBytes) < stride ||
        !r.Fits(r.pos(), static_cast<std::uint64_t>(widthBytes) * height, 1)) {
      return false;
    }
    std::vector<BYTE> rows(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      std::memcpy(rows.data() + stride * y, r.At(r.pos() + static_cast<std::size_t>(widthBytes) * y), stride);
    }
    HBITMAP bitmap = CreateBitmap(width, height, 1, static_cast<UINT>(bitsPixel), rows.data());
    if (!bitmap) return false;
    // The bitmap is drawn through a temporary DC. The old bitmap is selected back before the DC is
    // deleted, because a bitmap should not be deleted while it is selected.
    HDC memory = CreateCompatibleDC(m_dc);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    m_cdc->StretchBlt(xDst, yDst, dstW, dstH, CDC::FromHandle(memory), xSrc, ySrc, srcW, srcH, rop);
    ::SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return true;
  }

  // Region records name their region (and brush) by object index.
  bool RegionPaint(WORD function, EmfReader& r) {
    const WORD regionIndex = r.U16();
    // Inverting and painting name no brush, so the index stays 0. The range check below still
    // holds for them, as a valid region index means the table has at least one slot.
    const WORD brushIndex = function == META_FILLREGION || function == META_FRAMEREGION ? r.U16() : 0;
    const int height = function == META_FRAMEREGION ? Short(r) : 0;
    const int width = function == META_FRAMEREGION ? Short(r) : 0;
    if (!r.ok() || regionIndex >= m_objects.size() || brushIndex >= m_objects.size()) return false;
    HGDIOBJ region = m_objects[regionIndex];
    if (!region || GetObjectType(region) != OBJ_REGION) return true;
    cdc::Borrowed<CRgn> rgn(region);
    if (function == META_INVERTREGION || function == META_PAINTREGION) {
      if (function == META_INVERTREGION) m_cdc->InvertRgn(&rgn);
      if (function == META_PAINTREGION) m_cdc->PaintRgn(&rgn);
      return true;
    }
    HGDIOBJ brush = m_objects[brushIndex];
    if (!brush || GetObjectType(brush) != OBJ_BRUSH) return true;
    cdc::Borrowed<CBrush> b(brush);
    if (function == META_FILLREGION) {
      m_cdc->FillRgn(&rgn, &b);
    } else {
      // The sign of a frame size is dropped, and zero is raised to one unit so that the frame
      // stays visible.
      m_cdc->FrameRgn(&rgn, &b, std::max(std::abs(width), 1), std::max(std::abs(height), 1));
    }
    return true;
  }

  HDC m_dc;
  CDC* m_cdc;
  std::vector<HGDIOBJ> m_objects;
  // Runs parallel to m_objects. A slot is free when its object is null and this is false; true
  // marks an index in use without an object to draw with.
  std::vector<bool> m_placeholder;
  std::size_t m_unused = 0;
  // A min-heap through std::greater, so the top is the lowest index.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> m_freed;
  std::multiset<HGDIOBJ> m_held;  // stock objects may sit in several slots
};

// Plays between SaveDC and RestoreDC, so the mapping, colors, clipping and selected objects a
// metafile leaves behind do not stay on the caller's DC. The restore also runs when playback
// fails. The inner block ends the player, and with it the metafile's objects, before the state
// goes back.
bool PlayBits(HDC dc, const BYTE* data, std::size_t size) {
  MetaHeader header{};
  if (dc == nullptr || !ParseMetaHeader(data, size, &header)) return false;
  CDC* cdc = CDC::FromHandle(dc);
  const int saved = cdc->SaveDC();
  bool ok = false;
  {
    WmfPlayer player(dc, header.objects);
    ok = player.Play(data, size);
  }
  cdc->RestoreDC(saved);
  return ok;
}

}  // namespace

WORD PlaceableChecksum(const WmfPlaceableHeader& h) {
  // The ten words that precede the checksum, with 32-bit fields split low word first, are combined
  // by XOR. h.checksum takes no part, so reading can compare it with the result and writing can
  // append the result.
  const WORD words[10] = {static_cast<WORD>(h.key & 0xFFFF), static_cast<WORD>(h.key >> 16), h.handle,
                          static_cast<WORD>(h.left), static_cast<WORD>(h.top), static_cast<WORD>(h.right),
                          static_cast<WORD>(h.bottom), h.inch, static_cast<WORD>(h.reserved & 0xFFFF),
                          static_cast<WORD>(h.reserved >> 16)};
  WORD sum = 0;
  for (WORD word : words) sum ^= word;
  return sum;
}

bool ReadPlaceableHeader(const BYTE* data, std::size_t size, WmfPlaceableHeader* out) {
  if (data == nullptr || size < kPlaceableHeaderSize) return false;
  EmfReader r(data, size);
  WmfPlaceableHeader h;
  h.key = r.U32();
  h.handle = r.U16();
  h.left = r.I16();
  h.top = r.I16();
  h.right = r.I16();
  h.bottom = r.I16();
  h.inch = r.U16();
  h.reserved = r.U32();
  h.checksum = r.U16();
  // A header counts only if its key and checksum match and its units per inch are not zero. On
  // failure out is not written, and it may be null for a mere test.
  if (!r.ok() || h.key != kPlaceableKey || h.inch == 0 || h.checksum != PlaceableChecksum(h)) return false;
  if (out != nullptr) *out = h;
  return true;
}

// Writes the fields in the order ReadPlaceableHeader reads them. The checksum is computed afresh
// and h.checksum is ignored, so callers need not fill it in.
std::vector<BYTE> WritePlaceableHeader(const WmfPlaceableHeader& h) {
  EmfWriter w;
  w.U32(h.key);
  w.U16(h.handle);
  w.U16(static_cast<WORD>(h.left));
  w.U16(static_cast<WORD>(h.top));
  w.U16(static_cast<WORD>(h.right));
  w.U16(static_cast<WORD>(h.bottom));
  w.U16(h.inch);
  w.U32(h.reserved);
  w.U16(PlaceableChecksum(h));
  return w.bytes;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  // Only the header is checked here. A bad record further on shows up when the metafile is played.
  if (size > kMaxMetaFileBytes || !ParseMetaHeader(data, size, nullptr)) return nullptr;
  auto* file = new MetaFileData{std::vector<BYTE>(data, data + size)};
  std::lock_guard lock(g_metaMutex);
  g_metaFiles.insert(file);
  return reinterpret_cast<HMETAFILE>(file);
}

// With a null buffer it returns the size needed. A buffer that is too small gets nothing, and the
// result is 0, the same as for an unknown handle.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer) {
  const MetaFileData* file = Lookup(metafile);
  if (file == nullptr) return 0;
  const auto bytes = static_cast<UINT>(file->bytes.size());
  if (buffer == nullptr) return bytes;
  if (size < bytes) return 0;
  std::memcpy(buffer, file->bytes.data(), bytes);
  return bytes;
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
  auto* data = reinterpret_cast<MetaFileData*>(metafile);
  {
    std::lock_guard lock(g_metaMutex);
    // Taking the entry out under the lock decides who deletes: of two calls with the same handle,
    // the second finds nothing and returns FALSE without touching the memory.
    if (g_metaFiles.erase(data) == 0) return FALSE;
  }
  delete data;
  return TRUE;
}

// Looks for the first window extent by the same walk as WmfPlayer::Play, without a DC. It gives up
// at the end record or at a malformed length.
bool FindMetaFileWindowExt(const BYTE* data, std::size_t size, SIZE* extent) {
  MetaHeader header{};
  if (!ParseMetaHeader(data, size, &header)) return false;
  const std::size_t end = std::min<std::size_t>(size, std::size_t{header.sizeWords} * 2);
  std::size_t pos = std::size_t{header.headerWords} * 2;
  while (pos + 6 <= end) {
    EmfReader head(data + pos, end - pos);
    const DWORD words = head.U32();
    const WORD function = head.U16();
    if (words < 3 || words > (end - pos) / 2 || function == META_EOF) return false;
    if (function == META_SETWINDOWEXT) {
      // The height comes first, as in every point record of the format.
      const int cy = head.I16();
      const int cx = head.I16();
      // Three words of head and two of parameters make five. The reader covers the rest of the
      // metafile, so r.ok() alone would let a shorter record borrow words from the next.
      if (!head.ok() || words < 5) return false;
      if (extent != nullptr) *extent = SIZE{cx, cy};
      return true;
    }
    pos += std::size_t{words} * 2;
  }
  return false;
}

int CountLiveMetaFiles() {
  std::lock_guard lock(g_metaMutex);
  return static_cast<int>(g_metaFiles.size());
}

// FALSE can also mean that playback stopped at a bad record, with the records before it already
// drawn.
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile) {
  const MetaFileData* file = Lookup(metafile);
  if (file == nullptr) return FALSE;
  return PlayBits(dc, file->bytes.data(), file->bytes.size()) ? TRUE : FALSE;
}

HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference, const METAFILEPICT* picture) {
  if (size > kMaxMetaFileBytes || !ParseMetaHeader(data, size, nullptr)) return nullptr;
  // Extents in a METAFILEPICT are hundredths of a millimetre in these two modes. Zero or negative
  // ones give no size, so the enhanced metafile is then created without a frame.
  const bool scaled = picture != nullptr && (picture->mm == MM_ANISOTROPIC || picture->mm == MM_ISOTROPIC) &&
                      picture->xExt > 0 && picture->yExt > 0;
  RECT frame{0, 0, scaled ? picture->xExt : 0, scaled ? picture->yExt : 0};
  HDC dc = CreateEnhMetaFile(reference, nullptr, scaled ? &frame : nullptr, nullptr);
  if (dc == nullptr) return nullptr;
  CDC* cdc = CDC::FromHandle(dc);
  if (scaled) {
    // The picture's own window is mapped onto the frame in device pixels.
    cdc->SetMapMode(static_cast<int>(picture->mm));
    const int dpiX = cdc->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = cdc->GetDeviceCaps(LOGPIXELSY);
    // 2540 units make an inch: an extent of 5080 at 96 dots per inch gives a viewport of 192
    // pixels. This must come before the playback, so that a window extent set by the metafile is
    // scaled to it.
    cdc->SetViewportExt(static_cast<int>(std::lround(picture->xExt * dpiX / 2540.0)),
                        static_cast<int>(std::lround(picture->yExt * dpiY / 2540.0)));
  } else if (picture != nullptr && picture->mm > 0 && picture->mm < MM_ISOTROPIC) {
    cdc->SetMapMode(static_cast<int>(picture->mm));
  }
  MetaHeader header{};
  ParseMetaHeader(data, size, &header);
  {
    WmfPlayer objects(dc, header.objects);
    // The result is not looked at, so a metafile with a bad record gives an enhanced one with what
    // came before it. The block destroys the player and its objects while the recording DC is
    // still open.
    objects.Play(data, size);
  }
  return CloseEnhMetaFile(dc);
}

namespace {

// Where the enhanced metafile's picture goes in the Windows metafile: its
// frame's upper-left corner at the origin, in the units of the mapping mode
// asked for on the reference device.
struct WmfPlacement {
  int mapMode = MM_ANISOTROPIC;
  // Together these carry a device pixel of the metafile to an output unit. With a ratio of 2, a
  // frame corner at 20 and 256 units per pixel, pixel 15 becomes (30 - 20) * 256 = 2560.
  double emfToRefX = 1, emfToRefY = 1;  // reference pixels per metafile device pixel
  double frameLeft = 0, frameTop = 0;   // reference pixels
  double frameWidth = 0, frameHeight = 0;
  double unitsX = 1, unitsY = 1;  // output units per reference pixel; y below zero where y runs up
  // Used for metafiles recorded in a fixed mapping mode, whose logical units are fractions of an
  // inch.
  double emfDpiX = 96, emfDpiY = 96;
};

// Writes Windows metafile records for the enhanced records our recorder
// writes; fits turns false when a coordinate does not fit 16 bits.
class WmfWriter {
 public:
  explicit WmfWriter(const WmfPlacement& placement) : m_place(placement) {
    // Written ahead of the first converted record, because the coordinates that follow are already
    // in these units. The fixed modes need no window.
    Emit(META_SETMAPMODE, {W(static_cast<DWORD>(placement.mapMode))});
    if (placement.mapMode == MM_ANISOTROPIC || placement.mapMode == MM_ISOTROPIC) {
      // The window spans the picture, so a caller's viewport places it.
      Emit(META_SETWINDOWORG, {0, 0});
      Emit(META_SETWINDOWEXT, {Fit(std::max(1.0, placement.frameHeight * placement.unitsY)),
                               Fit(std::max(1.0, placement.frameWidth * placement.unitsX))});
    }
  }
  // The two flags call for different answers: without fits the caller can try coarser units,
  // without sound the records cannot be converted at all. Neither stops Record, so both are read
  // once the pass is over.
  bool fits = true;
  bool sound = true;
  // Also grows for coordinates that fit, and tells GetWinMetaFileBits how far to coarsen.
  double peak = 0;  // the largest coordinate asked for

  std::vector<BYTE> Finish() {
    // The end record goes in first, so that the size in the header counts it. The emitting methods
    // write whole words, which makes the division by two exact. Call this once, after the last
    // Record.
    Emit(META_EOF, {});
    EmfWriter out;
    out.U16(1);
    out.U16(kMetaHeaderSize / 2);
    out.U16(0x0300);
    out.U32(static_cast<DWORD>((kMetaHeaderSize + m_body.bytes.size()) / 2));
    // m_slots never shrinks, so its size is the most slots in use at one time, which is the table
    // a player needs.
    out.U16(static_cast<WORD>(m_slots.size()));
    out.U32(m_maxRecord);
    out.U16(0);
    out.bytes.insert(out.bytes.end(), m_body.bytes.begin(), m_body.bytes.end());
    return out.bytes;
  }

  void Record(const ENHMETARECORD* record) {
    const auto* base = reinterpret_cast<const BYTE*>(record);
    EmfReader r(base, record->nSize);
    // Skips the record's type and size. The reader starts at the record's first byte because
    // offsets to bitmaps and text inside a record count from there.
    r.Seek(8);
    switch (record->iType) {
      case EMR_SETMAPMODE:
        // Remembered and not written: the output keeps the single mapping mode the constructor
        // set, and Reference applies this one to the points.
        m_emf.mode = static_cast<int>(r.U32());
        break;
      case EMR_SETBKMODE: Emit(META_SETBKMODE, {W(r.U32())}); break;
      case EMR_SETROP2: Emit(META_SETROP2, {W(r.U32())}); break;
      case EMR_SETPOLYFILLMODE: Emit(META_SETPOLYFILLMODE, {W(r.U32())}); break;
      case EMR_SETSTRETCHBLTMODE: Emit(META_SETSTRETCHBLTMODE, {W(r.U32())}); break;
      case EMR_SETTEXTALIGN: Emit(META_SETTEXTALIGN, {W(r.U32())}); break;
      case EMR_SETBKCOLOR:
      case EMR_SETTEXTCOLOR: {
        const DWORD color = r.U32();
        Emit(record->iType == EMR_SETBKCOLOR ? META_SETBKCOLOR : META_SETTEXTCOLOR, {Lo(color), Hi(color)});
        break;
      }
      case EMR_SETWINDOWEXTEX:
      case EMR_SETWINDOWORGEX:
      case EMR_SETVIEWPORTEXTEX:
      case EMR_SETVIEWPORTORGEX: {
        // The metafile's own mapping is folded into the coordinates.
        const POINT pt = r.Point();
        // A zero extent is ignored, since Reference divides by the window extent.
        if (record->iType == EMR_SETWINDOWEXTEX && pt.x != 0 && pt.y != 0) m_emf.windowExt = pt;
        if (record->iType == EMR_SETVIEWPORTEXTEX && pt.x != 0 && pt.y != 0) m_emf.viewportExt = pt;
        if (record->iType == EMR_SETWINDOWORGEX) m_emf.windowOrg = pt;
        if (record->iType == EMR_SETVIEWPORTORGEX) m_emf.viewportOrg = pt;
        break;
      }
      case EMR_SETWORLDTRANSFORM:
      case EMR_MODIFYWORLDTRANSFORM: {
        GdiAffine given;
        given.m11 = r.F32();
        given.m12 = r.F32();
        given.m21 = r.F32();
        given.m22 = r.F32();
        given.dx = r.F32();
        given.dy = r.F32();
        const DWORD mode = record->iType == EMR_SETWORLDTRANSFORM ? MWT_SET : r.U32();
        // MWT_IDENTITY leaves next as constructed. A left multiply puts the given transform before
        // the current one, a right multiply after it. With an unknown mode, a short record or a
        // result that is not finite, the world transform stays as it was.
        GdiAffine next;
        if (mode == MWT_SET) next = given;
        if (mode == MWT_LEFTMULTIPLY) next = given.Then(m_emf.world);
        if (mode == MWT_RIGHTMULTIPLY) next = m_emf.world.Then(given);
        if (r.ok() && next.IsFinite() && mode >= MWT_IDENTITY && mode <= MWT_SET) m_emf.world = next;
        break;
      }
      case EMR_SAVEDC:
        Emit(META_SAVEDC, {});
        // The selected pen and brush and the mapping are tracked outside the DC, so they have to
        // be stacked along with it. m_saved and m_savedMaps must grow and shrink together.
        m_saved.push_back({m_pen, m_brush});
        m_savedMaps.push_back(m_emf);
        break;
      case EMR_RESTOREDC: {
        const LONG saved = r.I32();
        Emit(META_RESTOREDC, {W(static_cast<DWORD>(saved))});
        // A negative number counts back from the newest state, a positive one is the state's
        // number from 1. With three states saved, -1 gives index 2 and 2 gives index 1. That state
        // and the later ones are then dropped; a number out of range leaves the tracked state
        // alone.
        const std::int64_t level = saved < 0 ? static_cast<std::int64_t>(m_saved.size()) + saved : saved - 1;
        if (level >= 0 && level < static_cast<std::int64_t>(m_saved.size())) {
          m_pen = m_saved[static_cast<std::size_t>(level)].first;
          m_brush = m_saved[static_cast<std::size_t>(level)].second;
          m_emf = m_savedMaps[static_cast<std::size_t>(level)];
          m_saved.resize(static_cast<std::size_t>(level));
          m_savedMaps.resize(static_cast<std::size_t>(level));
        }
        break;
      }
      case EMR_CREATEBRUSHINDIRECT: {
        const DWORD index = r.U32();
        const DWORD style = r.U32();
        const DWORD color = r.U32();
        const DWORD hatch = r.U32();
        if (r.ok()) Create(index, META_CREATEBRUSHINDIRECT, {W(style), Lo(color), Hi(color), W(hatch)});
        break;
      }
      case EMR_EXTCREATEPEN: {
        const DWORD index = r.U32();
        // Passes over the offsets and sizes of a pen's bitmap, which the Windows metafile pen has
        // no room for.
        r.Seek(r.pos() + 16);
        const DWORD style = r.U32();
        const DWORD width = r.U32();
        r.U32();
        const DWORD color = r.U32();
        // The zero is the unused y part of the width. Length gets true so that a thin pen scaled
        // below half a unit keeps a width of one.
        if (r.ok()) Create(index, META_CREATEPENINDIRECT, {W(style), Length(width, true), 0, Lo(color), Hi(color)});
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW: Font(r); break;
      case EMR_SELECTOBJECT: Select(r.U32()); break;
      case EMR_DELETEOBJECT: {
        const DWORD index = r.U32();
        // Deleting frees the slot in the output as well, and the next creation may take it. An
        // index that was never created writes nothing.
        auto it = m_map.find(index);
        if (it != m_map.end()) {
          Emit(META_DELETEOBJECT, {it->second});
          m_slots[it->second] = false;
          m_map.erase(it);
        }
        break;
      }
      case EMR_BEGINPATH: m_figures.clear(); m_inPath = true; break;
      case EMR_MOVETOEX: {
        const POINT pt = r.Point();
        // Inside a path a move starts a new figure and nothing is written until the path is drawn.
        // The current point is tracked either way, as a later figure may have to start from it.
        if (m_inPath) m_figures.push_back({{pt}, false});
        else
          Emit(META_MOVETO, {Y(pt), X(pt)});
        m_current = pt;
        break;
      }
      case EMR_LINETO: {
        const POINT pt = r.Point();
        if (m_inPath) Figure().points.push_back(pt);
        else
          Emit(META_LINETO, {Y(pt), X(pt)});
        m_current = pt;
        break;
      }
      case EMR_POLYLINETO:
      case EMR_POLYBEZIERTO:
      case EMR_POLYLINETO16:
      case EMR_POLYBEZIERTO16: {
        const bool small = record->iType == EMR_POLYLINETO16 || record->iType == EMR_POLYBEZIERTO16;
        r.Rect();
        const DWORD count = r.U32();
        // The count is checked against the record before the points are allocated; a point takes 4
        // bytes in the 16-bit forms and 8 in the others.
        if (!r.ok() || !r.Fits(r.pos(), count, small ? 4 : 8)) {
          sound = false;
          break;
        }
        std::vector<POINT> points(count);
        for (POINT& pt : points) pt = small ? r.Point16() : r.Point();
        // The curve's first point is not in the record: it is the last point of the open figure
        // or, outside a path, the current point.
        if (record->iType == EMR_POLYBEZIERTO || record->iType == EMR_POLYBEZIERTO16) points = Flatten(m_inPath ? Figure().points.back() : m_current, points);
        if (m_inPath) {
          auto& figure = Figure();
          figure.points.insert(figure.points.end(), points.begin(), points.end());
        }
        if (!points.empty()) m_current = points.back();
        break;
      }
      case EMR_CLOSEFIGURE:
        if (!m_figures.empty()) {
          m_figures.back().closed = true;
          // After closing, drawing goes on from the closed figure's first point, so a new figure
          // starts there. If nothing is added to it, DrawPath drops it for having a single point.
          m_figures.push_back({{m_figures.back().points.front()}, false});
        }
        break;
      case EMR_ENDPATH: m_inPath = false; break;
      case EMR_FILLPATH:
      case EMR_STROKEPATH:
      case EMR_STROKEANDFILLPATH: DrawPath(record->iType); break;
      case EMR_SETPIXELV: {
        const POINT pt = r.Point();
        const DWORD color = r.U32();
        Emit(META_SETPIXEL, {Lo(color), Hi(color), Y(pt), X(pt)});
        break;
      }
      case EMR_STRETCHDIBITS: StretchDib(r, base); break;
      case EMR_BITBLT: PatBlt(r); break;
      case EMR_CREATEDIBPATTERNBRUSHPT: PatternBrush(r, base); break;
      case EMR_EXTSELECTCLIPRGN: ClipRegion(r); break;
      case EMR_EXTTEXTOUTA:
      case EMR_EXTTEXTOUTW: Text(r, record->iType == EMR_EXTTEXTOUTW); break;
      default: break;
    }
    // A record that ends before its fields do makes the whole conversion fail.
    if (!r.ok()) sound = false;
  }

 private:
  struct FigureData {
    std::vector<POINT> points;
    bool closed;
  };

  static WORD W(DWORD v) { return static_cast<WORD>(v); }
  static WORD Lo(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
  static WORD Hi(DWORD v) { return static_cast<WORD>(v >> 16); }
  // Clamps without a word to fits. Meant for values that coarser units would not change, such as
  // font angles or positions inside a bitmap.
  static WORD Raw(LONG v) {
    return static_cast<WORD>(static_cast<std::int16_t>(std::clamp<LONG>(v, -32768, 32767)));
  }
  WORD Fit(double v) {
    if (std::isfinite(v)) peak = std::max(peak, std::fabs(v));
    // The limits are half a unit out so that values that round into range pass: 32767.4 becomes
    // 32767. Exactly -32768.5 rounds to -32769, which Raw brings back to -32768. The test is
    // negated so that NaN fails it too. The 0 returned is a filler, since a pass that does not fit
    // is thrown away.
    if (!(v >= -32768.5 && v < 32767.5)) {
      fits = false;
      return 0;
    }
    return Raw(static_cast<LONG>(std::lround(v)));
  }

  // The metafile's mapping from its logical units to its device pixels.
  struct EmfMapping {
    int mode = MM_TEXT;
    POINT windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
    GdiAffine world;
  };
  // Reference pixels relative to the frame's corner, of a metafile point.
  std::pair<double, double> Reference(double lx, double ly) const {
    // A point goes through the world transform, then the metafile's mapping mode, then the ratio
    // to the reference device, and last the frame's corner is taken off.
    const double wx = m_emf.world.X(lx, ly), wy = m_emf.world.Y(lx, ly);
    double px = wx, py = wy;
    if (m_emf.mode == MM_ANISOTROPIC || m_emf.mode == MM_ISOTROPIC) {
      // With window origin 10, window extent 100, viewport extent 200 and viewport origin 5, x =
      // 60 gives 50 * 200 / 100 + 5 = 105.
      px = (wx - m_emf.windowOrg.x) * m_emf.viewportExt.x / m_emf.windowExt.x + m_emf.viewportOrg.x;
      py = (wy - m_emf.windowOrg.y) * m_emf.viewportExt.y / m_emf.windowExt.y + m_emf.viewportOrg.y;
    } else if (const double perInch = UnitsPerInch(m_emf.mode); perInch > 0) {
      // 508 units of MM_LOMETRIC, at 254 to the inch and 96 dots per inch, are 192 pixels. y
      // changes sign because these modes count upwards.
      px = wx * m_place.emfDpiX / perInch;
      py = -wy * m_place.emfDpiY / perInch;
    }
    return {px * m_place.emfToRefX - m_place.frameLeft, py * m_place.emfToRefY - m_place.frameTop};
  }
  // Both take the whole point: under a rotation each output coordinate depends on x and y.
  WORD X(POINT p) { return Fit(Reference(p.x, p.y).first * m_place.unitsX); }
  WORD Y(POINT p) { return Fit(Reference(p.x, p.y).second * m_place.unitsY); }
  // Output units per metafile unit along each axis, and overall for
  // lengths that have no direction.
  double ScaleX() const {
    // Measures how far apart (0, 0) and (1, 0) land. Taking the difference cancels the origins,
    // and hypot gives the same length however the axis is rotated.
    return std::hypot(Reference(1, 0).first - Reference(0, 0).first, Reference(1, 0).second - Reference(0, 0).second) *
           std::fabs(m_place.unitsX);
  }
  double ScaleY() const {
    return std::hypot(Reference(0, 1).first - Reference(0, 0).first, Reference(0, 1).second - Reference(0, 0).second) *
           std::fabs(m_place.unitsY);
  }
  // A length (keeping its sign) or, with extent, one that must not round
  // to nothing.
  WORD Length(double v, bool extent = false, bool upright = false) {
    double scaled = v * (upright ? ScaleY() : ScaleX());
    // A pen of width 1 at scale 0.2 would round to 0; it becomes 1, or -1 for a negative length. A
    // length that was 0 stays 0.
    if (extent && v != 0 && std::fabs(scaled) < 0.5) scaled = v > 0 ? 1 : -1;
    return Fit(scaled);
  }
  static double UnitsPerInch(int mode) {
    switch (mode) {
      case MM_LOMETRIC:
        return 254;
      case MM_HIMETRIC:
        return 2540;
      case MM_LOENGLISH:
        return 100;
      case MM_HIENGLISH:
        return 1000;
      case MM_TWIPS:
        return 1440;
      default:
        return 0;
    }
  }

  void Emit(WORD function, std::initializer_list<WORD> params) {
    // The record length counts its own three words of head: a window origin with two parameters
    // has length 5.
    const auto words = static_cast<DWORD>(3 + params.size());
    m_body.U32(words);
    m_body.U16(function);
    for (WORD v : params) m_body.U16(v);
    m_maxRecord = std::max(m_maxRecord, words);
  }
  void EmitWords(WORD function, const std::vector<WORD>& params) {
    const auto words = static_cast<DWORD>(3 + params.size());
    m_body.U32(words);
    m_body.U16(function);
    for (WORD v : params) m_body.U16(v);
    m_maxRecord = std::max(m_maxRecord, words);
  }
  void EmitBytes(WORD function, const std::vector<BYTE>& params) {
    // An odd number of bytes is rounded up and padded: 7 bytes make 3 + 4 words.
    const auto words = static_cast<DWORD>(3 + (params.size() + 1) / 2);
    m_body.U32(words);
    m_body.U16(function);
    m_body.bytes.insert(m_body.bytes.end(), params.begin(), params.end());
    if (params.size() % 2 != 0) m_body.U8(0);
    m_maxRecord = std::max(m_maxRecord, words);
  }

  WORD Slot() {
    // Creation records do not name their slot; the player assigns the lowest free one. This must
    // give the same answer, so call it exactly once per creation record, and clear a slot here
    // whenever its delete record is written.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
      if (!m_slots[i]) {
        m_slots[i] = true;
        return static_cast<WORD>(i);
      }
    }
    m_slots.push_back(true);
    return static_cast<WORD>(m_slots.size() - 1);
  }

  void Create(DWORD index, WORD function, std::initializer_list<WORD> params) {
    // An index created again without a delete replaces the old object. Its delete record comes
    // first, so that the slot is free for the player when the creation record arrives.
    if (auto it = m_map.find(index); it != m_map.end()) {
      Emit(META_DELETEOBJECT, {it->second});
      m_slots[it->second] = false;
    }
    Emit(function, params);
    m_map[index] = Slot();
    m_kind[index] = function;
  }

  void Font(EmfReader& r) {
    const DWORD index = r.U32();
    LONG v[5];
    for (LONG& value : v) value = r.I32();
    BYTE flags[8];
    for (BYTE& b : flags) b = r.U8();
    std::u16string face;
    // Stops at a zero, after LF_FACESIZE characters or at the end of the record, so a shortened
    // name does not count as a fault.
    for (int i = 0; i < LF_FACESIZE && r.Fits(r.pos(), 1, 2); ++i) {
      const char16_t c = r.U16();
      if (c == 0) break;
      face.push_back(c);
    }
    if (!r.ok()) return;
    std::vector<BYTE> params;
    EmfWriter w;
    // The height is scaled along y and the width along x, both keeping their sign. A height must
    // not round to zero, which would ask for a default size. Angles and weight go through
    // unscaled.
    w.U16(Length(v[0], true, true));
    w.U16(Length(v[1], true));
    w.U16(Raw(v[2]));
    w.U16(Raw(v[3]));
    w.U16(Raw(v[4]));
    for (BYTE b : flags) w.U8(b);
    std::string name = Utf16ToCodePage(face, CP_ACP);
    name.resize(std::min<std::size_t>(name.size(), LF_FACESIZE - 1));
    w.bytes.insert(w.bytes.end(), name.begin(), name.end());
    w.U8(0);
    if (auto it = m_map.find(index); it != m_map.end()) {
      Emit(META_DELETEOBJECT, {it->second});
      m_slots[it->second] = false;
    }
    EmitBytes(META_CREATEFONTINDIRECT, w.bytes);
    m_map[index] = Slot();
    m_kind[index] = META_CREATEFONTINDIRECT;
  }

  // Windows metafiles cannot select stock objects; each one used is made
  // once as an object of its own.
  WORD Stock(DWORD stock) {
    if (auto it = m_stock.find(stock); it != m_stock.end()) return it->second;
    switch (stock) {
      case WHITE_BRUSH: Emit(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0xFFFF, 0x00FF, 0}); break;
      case LTGRAY_BRUSH: Emit(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0xC0C0, 0x00C0, 0}); break;
      case GRAY_BRUSH: Emit(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0x8080, 0x0080, 0}); break;
      case DKGRAY_BRUSH: Emit(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0x4040, 0x0040, 0}); break;
      case BLACK_BRUSH: Emit(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0, 0, 0}); break;
      case NULL_BRUSH: Emit(META_CREATEBRUSHINDIRECT, {BS_NULL, 0, 0, 0}); break;
      case WHITE_PEN: Emit(META_CREATEPENINDIRECT, {PS_SOLID, 0, 0, 0xFFFF, 0x00FF}); break;
      case BLACK_PEN: Emit(META_CREATEPENINDIRECT, {PS_SOLID, 0, 0, 0, 0}); break;
      case NULL_PEN: Emit(META_CREATEPENINDIRECT, {PS_NULL, 0, 0, 0, 0}); break;
      // Stock objects without an equivalent here, fonts among them, give 0xFFFF, and Select then
      // writes nothing.
      default: return 0xFFFF;
    }
    // The slot is taken after the creation record above was written and is not given back, so the
    // remembered number stays valid to the end.
    const WORD slot = Slot();
    m_stock[stock] = slot;
    return slot;
  }
  static bool IsPenStock(DWORD stock) { return stock == WHITE_PEN || stock == BLACK_PEN || stock == NULL_PEN; }

  void Select(DWORD index) {
    WORD slot = 0xFFFF;
    bool pen = false, brush = false;
    if ((index & ENHMETA_STOCK_OBJECT) != 0) {
      const DWORD stock = index & ~ENHMETA_STOCK_OBJECT;
      slot = Stock(stock);
      pen = IsPenStock(stock);
      brush = !pen && slot != 0xFFFF;
    } else if (auto it = m_map.find(index); it != m_map.end()) {
      slot = it->second;
      pen = m_kind[index] == META_CREATEPENINDIRECT;
      brush = m_kind[index] == META_CREATEBRUSHINDIRECT;
    }
    // Also reached for an index that was not created; the selection is then left as it was.
    if (slot == 0xFFFF) return;
    Emit(META_SELECTOBJECT, {slot});
    // Remembered so that DrawPath can select them again after borrowing the null pen or null
    // brush.
    if (pen) m_pen = slot;
    if (brush) m_brush = slot;
  }

  FigureData& Figure() {
    // A path may start without a move, and its figure then begins at the current point. A figure
    // thus has at least one point, which callers rely on when they take points.back().
    if (m_figures.empty()) m_figures.push_back({{m_current}, false});
    return m_figures.back();
  }

  static std::vector<POINT> Flatten(POINT start, const std::vector<POINT>& controls);
  void DrawPath(DWORD type);
  void StretchDib(EmfReader& r, const BYTE* base);
  void PatBlt(EmfReader& r);
  void PatternBrush(EmfReader& r, const BYTE* base);
  void ClipRegion(EmfReader& r);
  void Text(EmfReader& r, bool wide);

  WmfPlacement m_place;
  EmfMapping m_emf;
  std::vector<EmfMapping> m_savedMaps;
  EmfWriter m_body;
  DWORD m_maxRecord = 3;
  std::vector<bool> m_slots;
  std::map<DWORD, WORD> m_map;
  std::map<DWORD, WORD> m_kind;
  std::map<DWORD, WORD> m_stock;
  // Empty until something is selected; DrawPath then goes back to the default black pen or white
  // brush.
  std::optional<WORD> m_pen, m_brush;
  std::vector<std::pair<std::optional<WORD>, std::optional<WORD>>> m_saved;
  std::vector<FigureData> m_figures;
  bool m_inPath = false;
  POINT m_current{0, 0};
};

std::vector<POINT> WmfWriter::Flatten(POINT start, const std::vector<POINT>& controls) {
  constexpr int kSteps = 64;
  std::vector<POINT> out;
  POINT p0 = start;
  // Three control points make one curve, and one or two left over at the end are ignored. The
  // start is not put out, as the figure already holds it. At the last step t is 1, so the curve
  // ends exactly on p3, which begins the next one.
  for (std::size_t i = 0; i + 2 < controls.size(); i += 3) {
    const POINT p1 = controls[i], p2 = controls[i + 1], p3 = controls[i + 2];
    for (int step = 1; step <= kSteps; ++step) {
      const double t = static_cast<double>(step) / kSteps, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      out.push_back(POINT{static_cast<LONG>(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                          static_cast<LONG>(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))});
    }
    p0 = p3;
  }
  return out;
}

void WmfWriter::DrawPath(DWORD type) {
  m_inPath = false;
  std::vector<const FigureData*> figures;  // into m_figures, cleared last
  for (const FigureData& figure : m_figures) {
    // A single point draws nothing. Such figures come from a move with no line after it or from
    // closing a figure.
    if (figure.points.size() >= 2) figures.push_back(&figure);
  }
  if (figures.empty()) return;
  // Counts are 16-bit in these records.
  std::size_t total = 0;
  for (const FigureData* figure : figures) total += figure->points.size();
  if (figures.size() > 0xFFFF || total > 0x7FFF) {
    sound = false;
    return;
  }
  // Filling alone needs the null pen and stroking alone the null brush,
  // selected for this drawing only.
  if (type == EMR_FILLPATH) Emit(META_SELECTOBJECT, {Stock(NULL_PEN)});
  // Stock is evaluated before Emit runs, so if the object is needed for the first time its
  // creation record lands ahead of the select record that uses it.
  if (type == EMR_STROKEPATH) Emit(META_SELECTOBJECT, {Stock(NULL_BRUSH)});
  if (type == EMR_STROKEPATH) {
    // Stroked figures are written one by one: a closed one as a polygon, whose last edge closes it
    // and whose fill the null brush holds back, an open one as a polyline.
    for (const FigureData* figure : figures) {
      std::vector<WORD> params{static_cast<WORD>(figure->points.size())};
      for (const POINT& pt : figure->points) {
        // In point arrays x comes before y, unlike the records with a single point.
        params.push_back(X(pt));
        params.push_back(Y(pt));
      }
      EmitWords(figure->closed ? META_POLYGON : META_POLYLINE, params);
    }
  } else {
    // Filled figures go out in one record, counts first and then the points, so that the fill mode
    // applies across them and an inner figure can be a hole.
    std::vector<WORD> params{static_cast<WORD>(figures.size())};
    for (const FigureData* figure : figures) params.push_back(static_cast<WORD>(figure->points.size()));
    for (const FigureData* figure : figures) {
      for (const POINT& pt : figure->points) {
        params.push_back(X(pt));
        params.push_back(Y(pt));
      }
    }
    EmitWords(META_POLYPOLYGON, params);
  }
  if (type == EMR_FILLPATH) Emit(META_SELECTOBJECT, {m_pen ? *m_pen : Stock(BLACK_PEN)});
  // The brush in use goes back after a stroke, as the pen does after a fill. m_pen and m_brush
  // were not changed by the borrowing.
  if (type == EMR_STROKEPATH) Emit(META_SELECTOBJECT, {m_brush ? *m_brush : Stock(WHITE_BRUSH)});
  m_figures.clear();
}

void WmfWriter::StretchDib(EmfReader& r, const BYTE* base) {
  r.Rect();
  const LONG xDest = r.I32(), yDest = r.I32(), xSrc = r.I32(), ySrc = r.I32();
  const LONG cxSrc = r.I32(), cySrc = r.I32();
  const DWORD offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  const DWORD usage = r.U32(), rop = r.U32();
  const LONG cxDest = r.I32(), cyDest = r.I32();
  if (!r.ok() || !r.Fits(offBmi, 1, cbBmi) || !r.Fits(offBits, 1, cbBits)) {
    sound = false;
    return;
  }
  EmfWriter w;
  w.U32(rop);
  w.U16(W(usage));
  // Source values are pixels of the bitmap and are not scaled.
  w.U16(Raw(cySrc));
  w.U16(Raw(cxSrc));
  w.U16(Raw(ySrc));
  w.U16(Raw(xSrc));
  // The far corner is added up in 64 bits and clamped, as position plus size can exceed a LONG.
  const POINT from{xDest, yDest},
      to{static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{xDest} + cxDest, INT_MIN, INT_MAX)),
         static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{yDest} + cyDest, INT_MIN, INT_MAX))};
  // The size is the difference of two mapped corners, so images that share an edge still meet
  // after rounding. Where y runs up the height comes out negative, and the 16-bit subtraction
  // keeps that sign.
  w.U16(static_cast<WORD>(Y(to) - Y(from)));
  w.U16(static_cast<WORD>(X(to) - X(from)));
  w.U16(Y(from));
  w.U16(X(from));
  // Header and color table are followed at once by the pixels, the packed form that
  // WmfPlayer::Blit parses.
  w.bytes.insert(w.bytes.end(), base + offBmi, base + offBmi + cbBmi);
  w.bytes.insert(w.bytes.end(), base + offBits, base + offBits + cbBits);
  EmitBytes(META_STRETCHDIB, w.bytes);
}

// The enumeration's record pointers last only for the callback, so each
// record is kept as a copy in whole words.
void WmfWriter::PatBlt(EmfReader& r) {
  r.Rect();
  const LONG x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  const DWORD rop = r.U32();
  r.Seek(r.pos() + 8 + 24 + 8);
  const DWORD cbBmi = r.U32();
  if (!r.ok()) return;
  // Blits from a bitmap are written as DIB records by our recorder; only
  // the brush-only form comes here.
  const POINT from{x, y}, to{static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{x} + cx, INT_MIN, INT_MAX)),
                             static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{y} + cy, INT_MIN, INT_MAX))};
  if (cbBmi == 0) {
    // Operation, height, width, y, x: the order in which the player reads this record.
    Emit(META_PATBLT,
         {Lo(rop), Hi(rop), static_cast<WORD>(Y(to) - Y(from)), static_cast<WORD>(X(to) - X(from)), Y(from), X(from)});
  }
}

void WmfWriter::PatternBrush(EmfReader& r, const BYTE* base) {
  const DWORD index = r.U32();
  const DWORD usage = r.U32();
  const DWORD offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  if (!r.ok() || !r.Fits(offBmi, 1, cbBmi) || !r.Fits(offBits, 1, cbBits)) {
    sound = false;
    return;
  }
  EmfWriter w;
  w.U16(static_cast<WORD>(BS_DIBPATTERNPT));
  w.U16(W(usage));
  w.bytes.insert(w.bytes.end(), base + offBmi, base + offBmi + cbBmi);
  w.bytes.insert(w.bytes.end(), base + offBits, base + offBits + cbBits);
  if (auto it = m_map.find(index); it != m_map.end()) {
    Emit(META_DELETEOBJECT, {it->second});
    m_slots[it->second] = false;
  }
  EmitBytes(META_DIBCREATEPATTERNBRUSH, w.bytes);
  m_map[index] = Slot();
  // Filed under the plain brush record so that Select takes it for a brush.
  m_kind[index] = META_CREATEBRUSHINDIRECT;
}

void WmfWriter::ClipRegion(EmfReader& r) {
  const DWORD cbRgnData = r.U32();
  const DWORD mode = r.U32();
  // Modes that combine with the current clipping are not converted; the clipping then stays as it
  // was.
  if (!r.ok() || mode != RGN_COPY) return;
  std::vector<RECT> rects;
  if (cbRgnData == 0) {
    // No region: clipping ends, which a region over every coordinate does.
    rects.push_back(RECT{-32768, -32768, 32767, 32767});
  } else {
    r.U32();  // header size
    r.U32();  // kind
    const DWORD count = r.U32();
    r.U32();
    r.Rect();
    // The rectangles must fit both the record and the stated region size: three of them need 32 +
    // 48 = 80 bytes.
    if (!r.ok() || !r.Fits(r.pos(), count, 16) || std::uint64_t{count} * 16 + 32 > cbRgnData) {
      sound = false;
      return;
    }
    for (DWORD i = 0; i < count; ++i) {
      // Clip rectangles are in the metafile's device pixels: they move to
      // the reference device, the frame's corner at its origin.
      const RECT d = r.Rect();
      auto px = [&](LONG v, double scale, double origin) {
        // Pixel 100 at a ratio of 1.5 with the frame's corner at 30 moves to 120. Results are
        // clamped, and so do not clear fits.
        return static_cast<LONG>(std::clamp<double>(std::lround(v * scale - origin), -32768, 32767));
      };
      rects.push_back(
          RECT{px(d.left, m_place.emfToRefX, m_place.frameLeft), px(d.top, m_place.emfToRefY, m_place.frameTop),
               px(d.right, m_place.emfToRefX, m_place.frameLeft), px(d.bottom, m_place.emfToRefY, m_place.frameTop)});
    }
  }
  // Rectangles come banded top to bottom; each band of one height is a scan.
  EmfWriter scans;
  WORD scanCount = 0, maxScan = 0;
  // Starts inside out, so that the first rectangle sets all four sides.
  RECT bounds{32767, 32767, -32768, -32768};
  for (std::size_t i = 0; i < rects.size();) {
    std::size_t j = i;
    while (j < rects.size() && rects[j].top == rects[i].top && rects[j].bottom == rects[i].bottom) ++j;
    const auto pairs = static_cast<WORD>(std::min<std::size_t>(j - i, 8000));
    scans.U16(static_cast<WORD>(pairs * 2));
    scans.U16(Raw(rects[i].top));
    scans.U16(Raw(rects[i].bottom));
    for (std::size_t k = i; k < i + pairs; ++k) {
      scans.U16(Raw(rects[k].left));
      scans.U16(Raw(rects[k].right));
      bounds.left = std::min<LONG>(bounds.left, static_cast<std::int16_t>(Raw(rects[k].left)));
      bounds.right = std::max<LONG>(bounds.right, static_cast<std::int16_t>(Raw(rects[k].right)));
    }
    bounds.top = std::min<LONG>(bounds.top, static_cast<std::int16_t>(Raw(rects[i].top)));
    bounds.bottom = std::max<LONG>(bounds.bottom, static_cast<std::int16_t>(Raw(rects[i].bottom)));
    scans.U16(static_cast<WORD>(pairs * 2));
    maxScan = std::max<WORD>(maxScan, pairs);
    ++scanCount;
    i = j;
    if (scanCount == 0xFFFF) break;
  }
  // Without rectangles the inverted starting bounds must not be written; the region is then empty
  // and clips everything.
  if (scanCount == 0) bounds = RECT{0, 0, 0, 0};
  EmfWriter w;
  w.U16(0);
  w.U16(6);  // region object
  w.U32(0);
  // 22 is the size in bytes of the fields from the first word to the bounds. The total is capped
  // at what a word holds.
  w.U16(static_cast<WORD>(std::min<std::size_t>(22 + scans.bytes.size(), 0xFFFF)));
  w.U16(scanCount);
  w.U16(maxScan);
  w.U16(Raw(bounds.left));
  w.U16(Raw(bounds.top));
  w.U16(Raw(bounds.right));
  w.U16(Raw(bounds.bottom));
  w.bytes.insert(w.bytes.end(), scans.bytes.begin(), scans.bytes.end());
  EmitBytes(META_CREATEREGION, w.bytes);
  // The region is needed only until it is selected, because the DC keeps a copy. Deleting it at
  // once frees the slot, so a picture with many clip changes does not enlarge the object table.
  const WORD slot = Slot();
  Emit(META_SELECTCLIPREGION, {slot});
  Emit(META_DELETEOBJECT, {slot});
  m_slots[slot] = false;
}

void WmfWriter::Text(EmfReader& r, bool wide) {
  r.Rect();
  r.U32();  // graphics mode
  r.F32();
  r.F32();
  const POINT ref = r.Point();
  const DWORD chars = r.U32();
  const DWORD offString = r.U32();
  const DWORD options = r.U32();
  const RECT rect = r.Rect();
  const DWORD offDx = r.U32();
  // The text, and the advances if there are any, must lie inside the record. Offsets count from
  // its first byte.
  if (!r.ok() || chars > 0x7FFF || !r.Fits(offString, chars, wide ? 2 : 1) ||
      (offDx != 0 && chars != 0 && !r.Fits(offDx, chars, 4))) {
    sound = false;
    return;
  }
  std::string text;
  if (wide) {
    std::u16string units(chars, u'\0');
    // A second reader over the same record leaves r where it is.
    EmfReader s(r.At(0), r.size());
    s.Seek(offString);
    for (auto& u : units) u = s.U16();
    text = Utf16ToCodePage(units, CP_ACP);
  } else {
    text.assign(reinterpret_cast<const char*>(r.At(offString)), chars);
  }
  // A character may take several bytes in the ANSI page, so the length is checked again after the
  // conversion. Text that is too long is left out without failing the rest.
  if (text.size() > 0x7FFF) return;
  EmfWriter w;
  w.U16(Y(ref));
  w.U16(X(ref));
  w.U16(static_cast<WORD>(text.size()));
  const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  w.U16(static_cast<WORD>(options & (ETO_OPAQUE | ETO_CLIPPED)));
  if (hasRect) {
    // Corner by corner with x first, the order WmfPlayer::ExtTextOut reads.
    w.U16(X(POINT{rect.left, rect.top}));
    w.U16(Y(POINT{rect.left, rect.top}));
    w.U16(X(POINT{rect.right, rect.bottom}));
    w.U16(Y(POINT{rect.right, rect.bottom}));
  }
  w.bytes.insert(w.bytes.end(), text.begin(), text.end());
  if (text.size() % 2 != 0) w.U8(0);
  // Advances only hold while every character stayed one byte.
  if (offDx != 0 && chars != 0 && text.size() == chars) {
    EmfReader d(r.At(0), r.size());
    d.Seek(offDx);
    // An advance is a distance, so it is scaled without the origin, and it may round to zero.
    for (DWORD i = 0; i < chars; ++i) w.U16(Length(d.I32()));
  }
  EmitBytes(META_EXTTEXTOUT, w.bytes);
}

int CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  // The copy is needed because GetWinMetaFileBits may go through the records several times. DWORDs
  // keep it aligned for use as an ENHMETARECORD, and returning 1 asks for the next record.
  std::vector<DWORD> copy((record->nSize + 3) / 4);
  std::memcpy(copy.data(), record, record->nSize);
  reinterpret_cast<std::vector<std::vector<DWORD>>*>(data)->push_back(std::move(copy));
  return 1;
}

}  // namespace

UINT GetWinMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE buffer, INT mapMode, HDC reference) {
  if (mapMode < MM_TEXT || mapMode > MM_ANISOTROPIC) return 0;
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return 0;
  std::vector<std::vector<DWORD>> records;
  if (!EnumEnhMetaFile(nullptr, metafile, CollectRecord, &records, nullptr)) return 0;
  WmfPlacement place;
  place.mapMode = mapMode;
  const double refX = reference ? GetDeviceCaps(reference, LOGPIXELSX) : ScreenDpi();
  const double refY = reference ? GetDeviceCaps(reference, LOGPIXELSY) : ScreenDpi();
  if (refX <= 0 || refY <= 0) return 0;
  auto dpi = [](LONG device, LONG mm, LONG um) {
    // 1920 pixels over 508000 micrometres give 96 dots per inch. Millimetres serve when
    // micrometres are missing, and 96 when neither helps.
    if (device > 0 && um > 0) return device * 25400.0 / um;
    return device > 0 && mm > 0 ? device * 25.4 / mm : 96.0;
  };
  place.emfDpiX = dpi(header.szlDevice.cx, header.szlMillimeters.cx, header.szlMicrometers.cx);
  place.emfDpiY = dpi(header.szlDevice.cy, header.szlMillimeters.cy, header.szlMicrometers.cy);
  place.emfToRefX = refX / place.emfDpiX;
  place.emfToRefY = refY / place.emfDpiY;
  // The frame is in hundredths of a millimetre, 2540 to the inch, so 1270 at 96 dots per inch is
  // 48 pixels.
  place.frameLeft = header.rclFrame.left * refX / 2540;
  place.frameTop = header.rclFrame.top * refY / 2540;
  place.frameWidth = (double(header.rclFrame.right) - header.rclFrame.left) * refX / 2540;
  place.frameHeight = (double(header.rclFrame.bottom) - header.rclFrame.top) * refY / 2540;
  static const std::pair<int, double> kPerInch[] = {
      {MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
  // MM_TEXT keeps one unit per reference pixel and cannot be coarsened either.
  bool fixed = mapMode == MM_TEXT;
  for (const auto& [mode, perInch] : kPerInch) {
    if (mode == mapMode) {
      // Fixed units, with y running up from the picture's top.
      place.unitsX = perInch / refX;
      place.unitsY = -perInch / refY;
      fixed = true;
    }
  }
  // Scalable pictures start at 1/256 reference pixel and coarsen until every
  // coordinate fits in 16 bits; fixed units either fit or do not.
  // A pass that does not fit tells how far to coarsen, so a picture with
  // large bitmaps is written only a couple of times.
  for (double scale = 1; scale <= (1 << 16);) {
    if (!fixed) place.unitsX = place.unitsY = 256.0 / scale;
    // Each pass starts with a new writer, because slots, mapping and output of a failed pass are
    // of no use to the next.
    WmfWriter writer(place);
    for (const auto& record : records) writer.Record(reinterpret_cast<const ENHMETARECORD*>(record.data()));
    if (!writer.sound) return 0;
    if (!writer.fits && fixed) return 0;
    if (!writer.fits) {
      // Take a picture 1000 pixels wide: at scale 1 the peak is 256000. Scales 2 and 4 would give
      // 128000 and 64000, still too large; 8 gives 32000, so the next pass runs there with 32
      // units per pixel.
      double next = scale * 2;
      while (next <= (1 << 16) && writer.peak * scale / next >= 32767) next *= 2;
      scale = next;
      continue;
    }
    const std::vector<BYTE> bytes = writer.Finish();
    if (bytes.size() > kMaxMetaFileBytes) return 0;
    const auto total = static_cast<UINT>(bytes.size());
    // Asking for the size runs the full conversion, so the call that follows with a buffer and the
    // same arguments needs exactly this many bytes.
    if (buffer == nullptr) return total;
    if (size < total) return 0;
    std::memcpy(buffer, bytes.data(), total);
    return total;
  }
  // Reached when the picture does not fit even at the coarsest scale.
  return 0;
}
