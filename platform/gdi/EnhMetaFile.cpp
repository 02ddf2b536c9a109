// Enhanced metafile handles, record walking and playback through the CDC.
#include "platform/gdi/EnhMetaFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/CFile.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"

namespace {

// The bytes of one metafile with its parsed header. After Register it is held as const, so
// playback reads it without g_lock, and several handles may share one block, as CopyEnhMetaFile
// makes them.
struct EmfData {
  std::vector<DWORD> words;  // the bytes, kept word-aligned for the records
  // The exact length, which words rounds up to whole DWORDs: 110 bytes would take 28 words, or 112
  // bytes. Callers are told this number, not the rounded one.
  std::size_t bytes = 0;
  ENHMETAHEADER header{};
  const BYTE* Data() const { return reinterpret_cast<const BYTE*>(words.data()); }
};

// The table and its lock outlive the program's static objects: data the
// toolkit's clipboard still holds at exit deletes its metafiles from the
// toolkit's own exit handlers, after ours have run.
std::mutex& g_lock = *new std::mutex;
// Hold g_lock for as long as the reference or an iterator from it is in use; the map itself has no
// protection of its own.
std::map<HENHMETAFILE, std::shared_ptr<const EmfData>>& Table() {
  static auto* table = new std::map<HENHMETAFILE, std::shared_ptr<const EmfData>>;
  return *table;
}

// Answers shared ownership, so a metafile deleted while it is being played or copied stays in
// memory until that work ends. The handle serves as a key and is not dereferenced, so null or an
// already deleted handle simply finds nothing.
std::shared_ptr<const EmfData> Find(HENHMETAFILE handle) {
  std::lock_guard<std::mutex> hold(g_lock);
  const auto it = Table().find(handle);
  return it == Table().end() ? nullptr : it->second;
}

// The handle is a small heap object whose address is the key. DeleteEnhMetaFile frees it, so each
// handle from here needs one such call, even when two handles share the same data.
HENHMETAFILE Register(std::shared_ptr<const EmfData> data) {
  auto* handle = new HENHMETAFILE__{0};
  std::lock_guard<std::mutex> hold(g_lock);
  Table()[handle] = std::move(data);
  return handle;
}

// Where the metafile's logical units land: its own mapping to the reference
// device, then the frame placed on the caller's rectangle.
struct Mapping {
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0};
  // The extents count only in MM_ISOTROPIC and MM_ANISOTROPIC; the other modes take their scale
  // from AxisScale. Play ignores records that would set an extent to zero.
  SIZE windowExt{1, 1};
  POINT viewportOrg{0, 0};
  SIZE viewportExt{1, 1};
  // The metafile's world transform, applied before the window and viewport mapping.
  GdiAffine world;
};

// What must last from one record to the next during a playback. A Player is made anew for each
// record and keeps nothing, so any new state that a later record depends on belongs here.
struct PlayContext {
  HDC dc = nullptr;
  HANDLETABLE* table = nullptr;
  // The number of table slots, counting slot 0, which Slot refuses; valid indexes run from 1 to
  // objects - 1.
  UINT objects = 0;
  ENHMETAHEADER header{};
  double scaleX = 1, scaleY = 1, originX = 0, originY = 0;  // reference pixels to target
  Mapping map;
  // One mapping for each EMR_SAVEDC still open. It must grow and shrink together with the target
  // DC's own save stack, or a restore would pair the wrong mapping with the DC state.
  std::vector<Mapping> saved;
  // The target's own graphics mode and world transform, which a turning
  // metafile transform is composed with.
  int baseMode = GM_COMPATIBLE;
  GdiAffine baseWorld;
  // EMR_SETMETARGN's region (device units), which every later clip stays in.
  std::optional<CRegionData> metaRegion;
};

// The playbacks running on this thread, innermost last. The pointers refer to locals of
// EnumEnhMetaFile, which pops its entry before returning.
thread_local std::vector<PlayContext*> t_active;

// Both the DC and the table must match, so a callback that plays a record onto another DC does not
// pick up this playback's mapping. Searching from the back prefers the innermost playback when
// they are nested.
PlayContext* ActiveFor(HDC dc, HANDLETABLE* table) {
  for (auto it = t_active.rbegin(); it != t_active.rend(); ++it) {
    if ((*it)->dc == dc && (*it)->table == table) return *it;
  }
  return nullptr;
}

// Reference-device pixels per logical unit for the fixed mapping modes.
double FixedUnitsPerMm(int mode) {
  // The values are logical units in one millimetre: MM_LOMETRIC counts tenths, hence 10, and a
  // twip is 1/1440 of a 25.4 mm inch, about 56.7 to the millimetre. Zero marks a mode with no
  // fixed size, for which AxisScale answers 1.
  switch (mode) {
    case MM_LOMETRIC: return 10.0;
    case MM_HIMETRIC: return 100.0;
    case MM_LOENGLISH: return 100.0 / 25.4;
    case MM_HIENGLISH: return 1000.0 / 25.4;
    case MM_TWIPS: return 1440.0 / 25.4;
    default: return 0;
  }
}

// Turns single records into calls on the target DC. Coordinates pass through the folded world
// transform, then window and viewport, then the frame's scale and origin; the result is in the
// target DC's logical units, which its own mapping and transform still act on.
class Player {
 public:
  explicit Player(PlayContext& c) : m_c(c), m_dc(c.dc) {}

  // A world transform that only scales and moves is folded into the
  // coordinates; one that turns or shears is handed to the target DC.
  bool Turned() const { return m_c.map.world.Turns(); }
  // The identity while the transform turns, because SyncWorld has then given the turning to the DC
  // and applying it here too would count it twice.
  GdiAffine Folded() const { return Turned() ? GdiAffine() : m_c.map.world; }
  // Signed: a negative value means the axis is mirrored. LenX drops that sign, so code that needs
  // a direction must ask here, as EMR_OFFSETCLIPRGN does.
  double ScaleX() const { return Folded().m11 * LogicalScaleX() * m_c.scaleX; }
  double ScaleY() const { return Folded().m22 * LogicalScaleY() * m_c.scaleY; }
  // With MM_ANISOTROPIC, no world transform, window origin 100 and extent 200, viewport origin 10
  // and extent 400, scaleX 0.5 and originX 5, the point 150 becomes (50 * 2 + 10) * 0.5 + 5 = 60.
  double X(double x) const {
    const Mapping& m = m_c.map;
    x = x * Folded().m11 + Folded().dx;
    return m_c.originX + ((x - m.windowOrg.x) * LogicalScaleX() + m.viewportOrg.x) * m_c.scaleX;
  }
  double Y(double y) const {
    const Mapping& m = m_c.map;
    y = y * Folded().m22 + Folded().dy;
    return m_c.originY + ((y - m.windowOrg.y) * LogicalScaleY() + m.viewportOrg.y) * m_c.scaleY;
  }
  // Gives the target DC the world transform that, after the coordinates
  // are mapped as X and Y map them, turns them as the metafile's does.
  void SyncWorld();
  int IX(double x) const { return Round(X(x)); }
  int IY(double y) const { return Round(Y(y)); }
  POINT P(POINT p) const { return POINT{IX(p.x), IY(p.y)}; }
  // Scales a distance: no origin is added and mirroring is ignored, but the sign of v itself is
  // kept.
  int LenX(double v) const { return Round(v * std::fabs(ScaleX())); }
  int LenY(double v) const { return Round(v * std::fabs(ScaleY())); }

  // -1 malformed, 0 not played, 1 played.
  int Play(const ENHMETARECORD* record);

 private:
  // Clamping to 2^27 - 1 either way keeps the conversion to int in range, and the difference of
  // two rounded coordinates, such as a blit's width, still fits an int.
  static int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -134217727.0, 134217727.0))); }
  double LogicalScaleX() const { return AxisScale(true); }
  double LogicalScaleY() const { return AxisScale(false); }
  // Reference-device pixels per logical unit along one axis. For a 1920 pixel, 480 mm wide device
  // there are 4 pixels to the millimetre, so MM_LOMETRIC gives 4 / 10 = 0.4 across. The fixed
  // modes count y upwards, hence the minus sign on the vertical scale.
  double AxisScale(bool x) const {
    const Mapping& m = m_c.map;
    if (m.mapMode == MM_ISOTROPIC || m.mapMode == MM_ANISOTROPIC) {
      const double w = x ? m.windowExt.cx : m.windowExt.cy;
      const double v = x ? m.viewportExt.cx : m.viewportExt.cy;
      return w == 0 ? 1.0 : v / w;
    }
    const double perMm = FixedUnitsPerMm(m.mapMode);
    if (perMm == 0) return 1.0;
    const SIZEL dev = m_c.header.szlDevice;
    const SIZEL mm = m_c.header.szlMillimeters;
    // Without a size in millimetres the device is taken as 96 pixels to the inch; this also avoids
    // dividing by zero.
    const double pxPerMm = x ? (mm.cx > 0 ? double(dev.cx) / mm.cx : 96 / 25.4)
                             : (mm.cy > 0 ? double(dev.cy) / mm.cy : 96 / 25.4);
    return x ? pxPerMm / perMm : -pxPerMm / perMm;
  }

  // Null for index 0, for one past the table and when there is no table, so callers must test the
  // pointer before looking at the object. A valid slot may itself hold null.
  HGDIOBJ* Slot(DWORD index) {
    if (index == 0 || index >= m_c.objects || !m_c.table) return nullptr;
    return &m_c.table->objectHandle[index];
  }
  // Takes ownership of object. If the index is bad the object is deleted at once, since nothing
  // else would free it; an object already in the slot is deleted before being replaced. A failed
  // creation passes null and leaves the slot empty.
  void Store(DWORD index, HGDIOBJ object) {
    HGDIOBJ* slot = Slot(index);
    if (!slot) {
      if (object) DeleteObject(object);
      return;
    }
    if (*slot) DeleteObject(*slot);
    *slot = object;
  }

  int Poly(EmfReader& in, DWORD type, bool small);
  int PolyPoly(EmfReader& in, DWORD type, bool small);
  int Text(EmfReader& in, bool wide);
  int Dib(EmfReader& in, DWORD type);
  int ClipRegion(EmfReader& in);
  // A region record's rectangles at in.pos(), each placed by place; null
  // when the data does not check out.
  HRGN ReadRegion(EmfReader& in, DWORD cb, const std::function<RECT(const RECT&)>& place);
  int RegionPaint(EmfReader& in, DWORD type);
  int Palette(EmfReader& in, DWORD type);
  int PolyDraw(EmfReader& in, bool small);
  int TextAt(EmfReader& in, bool wide);
  int PolyText(EmfReader& in, bool wide);
  int Blit(EmfReader& in, DWORD type);
  void KeepMetaRegion();
  int Font(EmfReader& in, DWORD size);
  int ExtPen(EmfReader& in);
  int PatternBrush(EmfReader& in);

  // Held by reference, so the context must outlive the Player, and changes to the mapping are seen
  // by the Player made for the next record.
  PlayContext& m_c;
  cdc::TempDC m_dc;
};

// Must run after a change to the mapping while the transform turns, because the matrix given to
// the DC has the window, viewport and frame scales built into it. It must also run when turning
// ends, to put the target's own transform back.
void Player::SyncWorld() {
  if (!Turned()) {
    XFORM base = m_c.baseWorld.ToXform();
    m_dc.SetWorldTransform(&base);
    // The mode goes back to GM_COMPATIBLE only if the target began there with an identity
    // transform; otherwise its own transform still needs the advanced mode.
    if (m_c.baseMode == GM_COMPATIBLE && m_c.baseWorld.IsIdentity()) m_dc.SetGraphicsMode(GM_COMPATIBLE);
    return;
  }
  // Folded is the identity here, so X and Y apply just this scale plus an offset, and X(0) and
  // Y(0) give that offset. place is therefore the same mapping written as a matrix.
  const double sx = LogicalScaleX() * m_c.scaleX, sy = LogicalScaleY() * m_c.scaleY;
  const GdiAffine place = GdiAffine::Scale(sx, sy, X(0), Y(0));
  const auto back = place.Inverse();
  if (!back) return;
  // Undoes the mapping, turns in logical units, then maps again. For a quarter turn taking (10, 0)
  // to (0, 10) and a plain scale of 2, X and Y give (20, 0); back makes it (10, 0), the turn (0,
  // 10) and place (0, 20). The target's own transform comes last.
  const XFORM turned = back->Then(m_c.map.world).Then(place).Then(m_c.baseWorld).ToXform();
  // GDI accepts a world transform only in the advanced mode, so the mode is set first.
  m_dc.SetGraphicsMode(GM_ADVANCED);
  m_dc.SetWorldTransform(&turned);
}

// Plays the single polygon, polyline and Bezier records. small means 16-bit points of 4 bytes
// instead of 8; Play has by then translated the type to its 32-bit counterpart.
int Player::Poly(EmfReader& in, DWORD type, bool small) {
  in.Rect();
  const DWORD count = in.U32();
  // The count comes from the record, so it is checked against the bytes left before anything is
  // allocated from it.
  if (!in.ok() || !in.Fits(in.pos(), count, small ? 4 : 8)) return -1;
  if (auto d = cdc::Dc(m_dc.m_hDC); d && d->pathOpen && (type == EMR_POLYLINETO || type == EMR_POLYBEZIERTO)) {
    // Inside a path the points keep their fractions.
    if (d->path.Empty()) d->PathAdd(d->ToDeviceX(d->s.currentPos.x), d->ToDeviceY(d->s.currentPos.y), PT_MOVETO);
    // The path takes device coordinates, so X and Y go through ToDeviceX and ToDeviceY without
    // passing IX and IY. The current position is kept in whole logical units and moves at the last
    // point; a count of zero leaves it where it was.
    for (DWORD i = 0; i < count; ++i) {
      const POINT p = small ? in.Point16() : in.Point();
      d->PathAdd(d->ToDeviceX(X(p.x)), d->ToDeviceY(Y(p.y)), type == EMR_POLYLINETO ? PT_LINETO : PT_BEZIERTO);
      if (i + 1 == count) d->s.currentPos = P(p);
    }
    return 1;
  }
  std::vector<POINT> points(count);
  for (auto& p : points) p = P(small ? in.Point16() : in.Point());
  const int n = static_cast<int>(count);
  switch (type) {
    case EMR_POLYGON: return m_dc.Polygon(points.data(), n);
    case EMR_POLYLINE: return m_dc.Polyline(points.data(), n);
    case EMR_POLYBEZIER: return m_dc.PolyBezier(points.data(), n);
    case EMR_POLYBEZIERTO: return m_dc.PolyBezierTo(points.data(), n);
    // Just EMR_POLYLINETO gets here, given the types Play passes in.
    default: return m_dc.PolylineTo(points.data(), n);
  }
}

// The layout is bounds, number of polygons, total points, one count for each polygon, then the
// points of all of them in a row.
int Player::PolyPoly(EmfReader& in, DWORD type, bool small) {
  in.Rect();
  const DWORD polys = in.U32();
  const DWORD total = in.U32();
  if (!in.ok() || !in.Fits(in.pos(), polys, 4)) return -1;
  std::vector<DWORD> counts(polys);
  // A 64-bit sum cannot wrap. The counts must add up to the stated total, 4 and 3 needing 7 for
  // instance, because the drawing call walks the point array by the counts alone and would run
  // past its end.
  std::uint64_t sum = 0;
  for (auto& c : counts) sum += (c = in.U32());
  if (sum != total || !in.Fits(in.pos(), total, small ? 4 : 8)) return -1;
  std::vector<POINT> points(total);
  for (auto& p : points) p = P(small ? in.Point16() : in.Point());
  if (type == EMR_POLYPOLYLINE) return m_dc.PolyPolyline(points.data(), counts.data(), static_cast<int>(polys));
  // PolyPolygon takes its counts as INT where PolyPolyline takes DWORD, hence the copy.
  std::vector<INT> ints(counts.begin(), counts.end());
  return m_dc.PolyPolygon(points.data(), ints.data(), static_cast<int>(polys));
}

// The bounds, graphics mode and two floats are read just to move the reader on to the text block
// that TextAt expects.
int Player::Text(EmfReader& in, bool wide) {
  in.Rect();
  in.U32();  // graphics mode
  in.F32();
  in.F32();
  return TextAt(in, wide);
}

int Player::PolyText(EmfReader& in, bool wide) {
  in.Rect();
  in.U32();  // graphics mode
  in.F32();
  in.F32();
  const DWORD strings = in.U32();
  // An entry is 40 bytes: reference point 8, length, string offset and options 12, rectangle 16,
  // spacing offset 4.
  if (!in.ok() || !in.Fits(in.pos(), strings, 40)) return -1;
  int played = 1;
  for (DWORD i = 0; i < strings; ++i) {
    // Each entry gets its own reader over the whole record, because TextAt resolves string and
    // spacing offsets from the record's start. in stays at the first entry, so entry i begins i *
    // 40 bytes on.
    EmfReader one(in.At(0), in.size());
    one.Seek(in.pos() + std::size_t{i} * 40);
    const int result = TextAt(one, wide);
    if (result < 0) return -1;
    // A string that could not be drawn makes the whole record count as not played, but those after
    // it are still drawn; a malformed one stops the loop.
    played = std::min(played, result);
  }
  return played;
}

// One EMRTEXT at in.pos(); its offsets count from the record's start.
int Player::TextAt(EmfReader& in, bool wide) {
  const POINT ref = in.Point();
  const DWORD chars = in.U32();
  const DWORD offString = in.U32();
  const DWORD options = in.U32();
  RECT rect = in.Rect();
  const DWORD offDx = in.U32();
  // Checks the string for one or two bytes a character, and the spacing array for four, before
  // either is read. A spacing offset of zero means there is no array.
  if (!in.ok() || !in.Fits(offString, chars, wide ? 2 : 1)) return -1;
  if (offDx != 0 && chars != 0 && !in.Fits(offDx, chars, 4)) return -1;
  std::string text;
  if (wide) {
    std::u16string units(chars, u'\0');
    EmfReader s(in.At(0), in.size());
    s.Seek(offString);
    for (auto& u : units) u = s.U16();
    // The text is drawn through the byte version of ExtTextOut, so UTF-16 strings are first
    // converted to the ANSI code page.
    text = Utf16ToCodePage(units, CP_ACP);
  } else {
    text.assign(reinterpret_cast<const char*>(in.At(offString)), chars);
  }
  std::vector<int> dx;
  // The spacing has one entry for each recorded character, while ExtTextOut wants one for each
  // byte. If conversion changed the length, three units becoming four bytes say, the entries no
  // longer line up and the font's own advances are used.
  if (offDx != 0 && chars != 0 && text.size() == chars) {
    EmfReader d(in.At(0), in.size());
    d.Seek(offDx);
    dx.resize(chars);
    for (auto& v : dx) v = LenX(d.I32());
  }
  RECT mapped{IX(rect.left), IY(rect.top), IX(rect.right), IY(rect.bottom)};
  // Other option bits are not passed on, and the rectangle goes along only when one of these two
  // makes use of it.
  const bool useRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  return m_dc.ExtTextOut(IX(ref.x), IY(ref.y), options & (ETO_OPAQUE | ETO_CLIPPED), useRect ? &mapped : nullptr,
                         text.data(), static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data());
}

// The bitmap blocks of the blit records: header and bits inside the record.
bool DibBlock(EmfReader& in, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage,
              std::vector<DWORD>& info, const BYTE** bits) {
  // On success info is a word-aligned copy of the header and colour table, while bits points into
  // the record and is good only as long as the record's memory is.
  if (!in.Fits(offBmi, cbBmi, 1) || !in.Fits(offBits, cbBits, 1)) return false;
  DibLayout layout;
  if (!ValidateDib(in.At(offBmi), cbBmi, cbBits, &layout, usage)) return false;
  // Slack past the header: readers that size the colour table themselves
  // may look a mask triple further than the record holds.
  info.assign((cbBmi + 3) / 4 + 4, 0);
  // For a 40-byte header info has 10 + 4 = 14 words; the copy fills the first 40 bytes and the
  // remaining 16 stay zero.
  std::memcpy(info.data(), in.At(offBmi), cbBmi);
  *bits = in.At(offBits);
  return true;
}

// The four record types order their fields differently, so each branch reads its own layout in
// file order; moving a read shifts everything behind it. They then share one path through
// StretchDIBits.
int Player::Dib(EmfReader& in, DWORD type) {
  in.Rect();
  const LONG xDest = in.I32(), yDest = in.I32();
  LONG cxDest = 0, cyDest = 0, xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
  DWORD rop = SRCCOPY, usage = DIB_RGB_COLORS, offBmi, cbBmi, offBits, cbBits;
  if (type == EMR_BITBLT || type == EMR_STRETCHBLT) {
    cxDest = in.I32();
    cyDest = in.I32();
    rop = in.U32();
    xSrc = in.I32();
    ySrc = in.I32();
    for (int i = 0; i < 6; ++i) in.F32();  // source transform
    in.U32();                             // source background
    usage = in.U32();
    offBmi = in.U32();
    cbBmi = in.U32();
    offBits = in.U32();
    cbBits = in.U32();
    // EMR_BITBLT has no source size of its own and copies one to one, so the destination's size
    // stands in; EMR_STRETCHBLT overwrites it from its two extra fields.
    cxSrc = cxDest;
    cySrc = cyDest;
    if (type == EMR_STRETCHBLT) {
      cxSrc = in.I32();
      cySrc = in.I32();
    }
  } else {
    xSrc = in.I32();
    ySrc = in.I32();
    cxSrc = in.I32();
    cySrc = in.I32();
    offBmi = in.U32();
    cbBmi = in.U32();
    offBits = in.U32();
    cbBits = in.U32();
    usage = in.U32();
    if (type == EMR_STRETCHDIBITS) {
      rop = in.U32();
      cxDest = in.I32();
      cyDest = in.I32();
    } else {
      in.U32();  // first scan line
      in.U32();  // scan lines
      // This record gives just a source size. Using it as the destination size in logical units
      // makes the image scale with the rest of the picture.
      cxDest = cxSrc;
      cyDest = cySrc;
    }
  }
  if (!in.ok()) return -1;
  const int x = IX(xDest), y = IY(yDest);
  // The far edge is mapped and the near one subtracted, so images that share an edge still meet
  // after rounding. At scale 0.5, a width of 3 starting at 1 runs from 1 to 2 and becomes 1, where
  // scaling the 3 alone would give 2. Adding as double avoids overflow in LONG.
  const int w = IX(double(xDest) + cxDest) - x, h = IY(double(yDest) + cyDest) - y;
  // A blit without a bitmap uses just the brush and the destination, which is what PatBlt does.
  if (cbBmi == 0) return m_dc.PatBlt(x, y, w, h, rop) ? 1 : 0;
  std::vector<DWORD> info;
  const BYTE* bits = nullptr;
  if (!DibBlock(in, offBmi, cbBmi, offBits, cbBits, usage, info, &bits)) return -1;
  return StretchDIBits(m_dc.m_hDC, x, y, w, h, xSrc, ySrc, cxSrc, cySrc, bits,
                       reinterpret_cast<const BITMAPINFO*>(info.data()), usage, rop) != 0;
}

int Player::ClipRegion(EmfReader& in) {
  const DWORD cb = in.U32();
  const int mode = static_cast<int>(in.U32());
  if (!in.ok() || !in.Fits(in.pos(), cb, 1)) return -1;
  // No region data together with RGN_COPY removes the clip. The other modes need a region to
  // combine with, so there an empty block is malformed.
  if (cb == 0) return mode == RGN_COPY ? m_dc.SelectClipRgn(nullptr) != ERROR : -1;
  // The rectangles are in reference-device units: placed, then made device
  // units of the target as clipping wants.
  HRGN region = ReadRegion(in, cb, [this](const RECT& r) {
    // Only the frame's scale and origin apply here; window, viewport and world transform are left
    // out, unlike in RegionPaint.
    POINT corners[2] = {{Round(m_c.originX + r.left * m_c.scaleX), Round(m_c.originY + r.top * m_c.scaleY)},
                        {Round(m_c.originX + r.right * m_c.scaleX), Round(m_c.originY + r.bottom * m_c.scaleY)}};
    m_dc.LPtoDP(corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  });
  if (!region) return -1;
  const int result = ExtSelectClipRgn(m_dc.m_hDC, region, mode);
  // ExtSelectClipRgn works with a copy, so the region is still ours to delete.
  DeleteObject(region);
  return result != ERROR;
}

HRGN Player::ReadRegion(EmfReader& in, DWORD cb, const std::function<RECT(const RECT&)>& place) {
  // The fixed header takes 32 bytes: four DWORDs and a bounding rectangle. The caller owns the
  // region that comes back.
  if (cb < 32 || !in.Fits(in.pos(), cb, 1)) return nullptr;
  const std::size_t start = in.pos();
  in.U32();
  in.U32();
  const DWORD count = in.U32();
  in.U32();
  in.Rect();
  // The rectangles must fit both the record and the size stated for the block: cb = 64 leaves room
  // for two. The product is taken in 64 bits so that a huge count cannot wrap to a small one.
  if (!in.ok() || !in.Fits(start + 32, count, 16) || std::uint64_t{count} * 16 > cb - 32) return nullptr;
  // Built in one go, since a region grown rectangle by rectangle costs the
  // square of their number.
  EmfWriter out;
  out.U32(32);
  out.U32(RDH_RECTANGLES);
  out.U32(count);
  out.U32(count * 16);
  out.Rect(RECT{0, 0, 0, 0});
  for (DWORD i = 0; i < count; ++i) {
    const RECT r = place(in.Rect());
    // place may mirror an axis, which swaps the edges: a top of 10 and bottom of 50 under a scale
    // of -1 become -10 and -50. Sorting them gives -50 and -10 again in order.
    out.Rect(RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                  std::max(r.top, r.bottom)});
  }
  // The writer's bytes are copied into DWORDs so that they can be read as an RGNDATA with proper
  // alignment.
  std::vector<DWORD> aligned((out.bytes.size() + 3) / 4);
  std::memcpy(aligned.data(), out.bytes.data(), out.bytes.size());
  return ExtCreateRegion(nullptr, static_cast<DWORD>(out.bytes.size()),
                         reinterpret_cast<const RGNDATA*>(aligned.data()));
}

int Player::RegionPaint(EmfReader& in, DWORD type) {
  in.Rect();
  const DWORD cb = in.U32();
  // Fill and frame records carry a brush index after the region size; invert and paint have none
  // and go straight to the region data.
  const DWORD brushIndex = (type == EMR_FILLRGN || type == EMR_FRAMERGN) ? in.U32() : 0;
  LONG width = 0, height = 0;
  if (type == EMR_FRAMERGN) {
    width = in.I32();
    height = in.I32();
  }
  if (!in.ok()) return -1;
  // Fill regions are in the metafile's logical units.
  HRGN region = ReadRegion(in, cb, [this](const RECT& r) {
    return RECT{IX(r.left), IY(r.top), IX(r.right), IY(r.bottom)};
  });
  if (!region) return -1;
  cdc::Borrowed<CRgn> rgn(region);
  int result = 0;
  if (type == EMR_INVERTRGN) {
    result = m_dc.InvertRgn(&rgn);
  } else if (type == EMR_PAINTRGN) {
    result = m_dc.PaintRgn(&rgn);
  } else {
    HGDIOBJ brush = nullptr;
    if (brushIndex & ENHMETA_STOCK_OBJECT) {
      brush = GetStockObject(static_cast<int>(brushIndex & ~ENHMETA_STOCK_OBJECT));
    } else if (HGDIOBJ* slot = Slot(brushIndex)) {
      brush = *slot;
    }
    // An empty slot or an object of another kind leaves result at 0: the record counts as not
    // played and playback goes on.
    if (brush && GetObjectType(brush) == OBJ_BRUSH) {
      cdc::Borrowed<CBrush> b(brush);
      // The frame's thickness is scaled without its sign and kept at 1 or more, so a thin frame
      // does not vanish in a reduced picture.
      result = type == EMR_FILLRGN
                   ? m_dc.FillRgn(&rgn, &b)
                   : m_dc.FrameRgn(&rgn, &b, std::max(LenX(std::abs(width)), 1), std::max(LenY(std::abs(height)), 1));
    }
  }
  DeleteObject(region);
  return result ? 1 : 0;
}

// Handles the five palette records. EMR_REALIZEPALETTE has no fields and is dealt with before the
// index is read.
int Player::Palette(EmfReader& in, DWORD type) {
  if (type == EMR_REALIZEPALETTE) {
    RealizePalette(m_dc.m_hDC);
    return 1;
  }
  const DWORD index = in.U32();
  if (!in.ok()) return -1;
  if (type == EMR_SELECTPALETTE) {
    HGDIOBJ palette = nullptr;
    if (index & ENHMETA_STOCK_OBJECT) {
      palette = GetStockObject(static_cast<int>(index & ~ENHMETA_STOCK_OBJECT));
    } else if (HGDIOBJ* slot = Slot(index)) {
      palette = *slot;
    }
    if (!palette || GetObjectType(palette) != OBJ_PAL) return 0;
    return SelectPalette(m_dc.m_hDC, static_cast<HPALETTE>(palette), FALSE) != nullptr;
  }
  if (type == EMR_RESIZEPALETTE) {
    const DWORD entries = in.U32();
    HGDIOBJ* slot = Slot(index);
    if (!in.ok()) return -1;
    // The slot must really hold a palette, and the size must be from 1 to 1024 entries; otherwise
    // the record is passed over without ending playback.
    if (!slot || !*slot || GetObjectType(*slot) != OBJ_PAL || entries == 0 || entries > 1024) return 0;
    return ResizePalette(static_cast<HPALETTE>(*slot), entries) ? 1 : 0;
  }
  if (type == EMR_SETPALETTEENTRIES) {
    const DWORD first = in.U32(), entries = in.U32();
    if (!in.ok() || !in.Fits(in.pos(), entries, 4)) return -1;
    HGDIOBJ* slot = Slot(index);
    if (!slot || !*slot || GetObjectType(*slot) != OBJ_PAL) return 0;
    std::vector<PALETTEENTRY> colours(entries);
    // Braces guarantee that the four reads happen from left to right, so the bytes land in red,
    // green, blue, flags order. Ordinary call arguments would give no such guarantee.
    for (auto& c : colours) c = PALETTEENTRY{in.U8(), in.U8(), in.U8(), in.U8()};
    // Setting fewer entries than asked, as when the range runs past the palette's end, counts as
    // not played.
    return SetPaletteEntries(static_cast<HPALETTE>(*slot), first, entries, colours.data()) == entries ? 1 : 0;
  }
  // EMR_CREATEPALETTE: a LOGPALETTE follows the index.
  const WORD version = in.U16(), entries = in.U16();
  if (!in.ok() || version != kPaletteVersion || entries == 0 || !in.Fits(in.pos(), entries, 4)) return -1;
  std::vector<DWORD> block(1 + entries);
  // Version and count have just been read, so the LOGPALETTE starts 4 bytes back. Two entries make
  // 4 + 8 = 12 bytes, which are the 3 words of block.
  std::memcpy(block.data(), in.At(in.pos() - 4), 4 + std::size_t{entries} * 4);
  Store(index, CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.data())));
  return 1;
}

int Player::PolyDraw(EmfReader& in, bool small) {
  in.Rect();
  const DWORD count = in.U32();
  // All points come first, then one type byte for each, so a point costs 4 + 1 or 8 + 1 bytes.
  if (!in.ok() || count == 0 || !in.Fits(in.pos(), count, small ? 5 : 9)) return -1;
  std::vector<POINT> points(count);
  for (auto& p : points) p = P(small ? in.Point16() : in.Point());
  std::vector<BYTE> types(count);
  for (auto& t : types) t = in.U8();
  if (!in.ok()) return -1;
  return m_dc.PolyDraw(points.data(), types.data(), static_cast<int>(count)) ? 1 : 0;
}

// Narrows the DC's clip to the meta region again. It must follow each record that can widen, move
// or replace the clip, so a new clipping record needs this call too.
void Player::KeepMetaRegion() {
  if (!m_c.metaRegion) return;
  auto d = cdc::Dc(m_dc.m_hDC);
  if (!d) return;
  if (d->s.clip) {
    d->s.clip->Combine(*d->s.clip, *m_c.metaRegion, RGN_AND);
  } else {
    // No clip means unlimited drawing, so the meta region itself becomes the clip.
    d->s.clip = m_c.metaRegion;
  }
}

namespace {

// A record's bitmap as a source DC for the blits that take one.
class DibSource {
 public:
  // The order matters: the old bitmap goes back first, because GDI does not delete a bitmap that
  // is still selected into a DC. Members left unset by a failed Make are skipped.
  ~DibSource() {
    if (m_old) m_dc.SelectObject(CBitmap::FromHandle(static_cast<HBITMAP>(m_old)));
    m_dc.DeleteDC();
    if (m_bitmap) DeleteObject(m_bitmap);
  }
  // Meant for use after Make has answered true; the DC goes away with this object.
  CDC* Dc() { return &m_dc; }
  // False when the block does not check out. With keepAlpha a 32-bit DIB's
  // fourth bytes become the source pixels' alpha.
  bool Make(CDC& target, EmfReader& in, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage,
            bool keepAlpha) {
    std::vector<DWORD> info;
    const BYTE* bits = nullptr;
    if (!DibBlock(in, offBmi, cbBmi, offBits, cbBits, usage, info, &bits)) return false;
    DibLayout layout;
    // DibBlock keeps its layout to itself, so it is worked out again here for the alpha copy
    // below.
    if (!ValidateDib(in.At(offBmi), cbBmi, cbBits, &layout, usage)) return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
    m_bitmap =
        CreateDIBitmap(target.m_hDC, header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(info.data()), usage);
    // Failing to create the bitmap or the DC also answers false, which Blit treats like a bad
    // block.
    if (!m_bitmap || !m_dc.CreateCompatibleDC(&target)) return false;
    m_old = SelectObject(m_dc.m_hDC, m_bitmap);
    auto d = cdc::Dc(m_dc.m_hDC);
    GdiSurface* surface = d ? d->Backend().Surface() : nullptr;
    if (!surface) return false;
    // Only an uncompressed 32-bit DIB has a spare fourth byte in each pixel; other formats keep
    // whatever alpha the bitmap was created with.
    if (keepAlpha && layout.bitCount == 32 && layout.compression == BI_RGB) {
      for (int y = 0; y < layout.height && y < surface->height; ++y) {
        // DIB rows run bottom-up unless marked topDown, while the surface counts from the top: in
        // an image 3 rows high, surface row 0 reads stored row 2.
        const BYTE* row = bits + static_cast<std::size_t>(layout.topDown ? y : layout.height - 1 - y) * layout.stride;
        for (int x = 0; x < layout.width && x < surface->width; ++x) {
          // Keeps the 24 colour bits and puts the DIB pixel's byte 3 into the top eight.
          surface->Row(y)[x] = (surface->Row(y)[x] & 0xFFFFFF) | (std::uint32_t{row[4 * x + 3]} << 24);
        }
      }
    }
    return true;
  }

 private:
  CDC m_dc;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
};

// A record's 1-bit mask as a monochrome bitmap: set bits let the
// foreground operation through.
HBITMAP MaskBitmap(EmfReader& in, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage) {
  // The caller owns the bitmap. Null means that the block does not check out, is not an
  // uncompressed 1-bit image, or that the bitmap could not be created. The colour table plays no
  // part; the raw bits are the mask.
  std::vector<DWORD> info;
  const BYTE* bits = nullptr;
  if (!DibBlock(in, offBmi, cbBmi, offBits, cbBits, usage, info, &bits)) return nullptr;
  DibLayout layout;
  if (!ValidateDib(in.At(offBmi), cbBmi, cbBits, &layout, usage) || layout.bitCount != 1 ||
      layout.compression != BI_RGB) {
    return nullptr;
  }
  // CreateBitmap wants rows padded to 2 bytes, whereas DIB rows are padded to 4. A mask 9 pixels
  // wide has 2 bytes a row here and 4 in the record, so the rows are repacked, top row first.
  const std::size_t rowBytes = (static_cast<std::size_t>(layout.width) + 15) / 16 * 2;
  std::vector<BYTE> packed(rowBytes * static_cast<std::size_t>(layout.height));
  for (int y = 0; y < layout.height; ++y) {
    const BYTE* row = bits + static_cast<std::size_t>(layout.topDown ? y : layout.height - 1 - y) * layout.stride;
    // Copies just the bytes that hold pixels, 3 of the 4 for a width of 17; the padding stays
    // zero.
    std::memcpy(packed.data() + static_cast<std::size_t>(y) * rowBytes, row,
                std::min<std::size_t>(rowBytes, (static_cast<std::size_t>(layout.width) + 7) / 8));
  }
  return CreateBitmap(layout.width, layout.height, 1, 1, packed.data());
}

}  // namespace

// Reads the mask, parallelogram, transparent and alpha blits. Their layouts share a middle part
// but differ before and after it, so the reads must stay in this order.
int Player::Blit(EmfReader& in, DWORD type) {
  in.Rect();
  POINT corners[3]{};
  LONG xDest = 0, yDest = 0, cxDest = 0, cyDest = 0;
  DWORD rop = SRCCOPY, extra = 0;
  if (type == EMR_PLGBLT) {
    for (auto& c : corners) c = in.Point();
  } else {
    xDest = in.I32();
    yDest = in.I32();
    cxDest = in.I32();
    cyDest = in.I32();
    extra = in.U32();  // ROP4, BLENDFUNCTION or the transparent colour
    if (type == EMR_MASKBLT) rop = extra;
  }
  // EMR_MASKBLT records no source size and keeps the destination's. A parallelogram reads its size
  // next, while the transparent and alpha blits have theirs at the end of the fixed fields.
  LONG xSrc = in.I32(), ySrc = in.I32(), cxSrc = cxDest, cySrc = cyDest;
  if (type == EMR_PLGBLT) {
    cxSrc = in.I32();
    cySrc = in.I32();
  }
  for (int i = 0; i < 6; ++i) in.F32();  // source transform
  in.U32();                              // source background
  const UINT usage = in.U32();
  const DWORD offBmi = in.U32(), cbBmi = in.U32(), offBits = in.U32(), cbBits = in.U32();
  LONG xMask = 0, yMask = 0;
  UINT maskUsage = 0;
  DWORD offMaskBmi = 0, cbMaskBmi = 0, offMaskBits = 0, cbMaskBits = 0;
  if (type == EMR_MASKBLT || type == EMR_PLGBLT) {
    xMask = in.I32();
    yMask = in.I32();
    maskUsage = in.U32();
    offMaskBmi = in.U32();
    cbMaskBmi = in.U32();
    offMaskBits = in.U32();
    cbMaskBits = in.U32();
  } else {
    cxSrc = in.I32();
    cySrc = in.I32();
  }
  if (!in.ok()) return -1;
  CBitmap mask;
  if (cbMaskBmi != 0) {
    HBITMAP bitmap = MaskBitmap(in, offMaskBmi, cbMaskBmi, offMaskBits, cbMaskBits, maskUsage);
    if (!bitmap) return -1;
    // mask now owns the bitmap and frees it on every return below. With no mask in the record it
    // stays empty and is passed on as such.
    mask.Attach(bitmap);
  }
  const int x = IX(xDest), y = IY(yDest);
  const int w = IX(double(xDest) + cxDest) - x, h = IY(double(yDest) + cyDest) - y;
  // The top byte of a mask blit's rop is the background operation. Shifting by 8 moves it to where
  // a plain raster operation has its code: 0xAACC0020 gives 0x00AA0000, which leaves the
  // destination alone. Both operations must do without a source.
  if (cbBmi == 0) {
    // Only a mask blit may go without a source, when its operations take none.
    if (type != EMR_MASKBLT || gdi::RopUsesSource(rop) || gdi::RopUsesSource((rop >> 8) & 0x00FF0000)) return -1;
    return m_dc.MaskBlt(x, y, w, h, nullptr, 0, 0, mask, xMask, yMask, rop) ? 1 : 0;
  }
  DibSource source;
  if (!source.Make(m_dc, in, offBmi, cbBmi, offBits, cbBits, usage, type == EMR_ALPHABLEND)) return -1;
  switch (type) {
    case EMR_MASKBLT:
      return m_dc.MaskBlt(x, y, w, h, source.Dc(), xSrc, ySrc, mask, xMask, yMask, rop) ? 1 : 0;
    case EMR_TRANSPARENTBLT:
      return m_dc.TransparentBlt(x, y, w, h, source.Dc(), xSrc, ySrc, cxSrc, cySrc, extra) ? 1 : 0;
    case EMR_ALPHABLEND: {
      // The four bytes from the lowest up are operation, flags, constant alpha and alpha format:
      // 0x01FF0000 means constant alpha 255 with per-pixel alpha.
      const BLENDFUNCTION blend{static_cast<BYTE>(extra), static_cast<BYTE>(extra >> 8), static_cast<BYTE>(extra >> 16),
                                static_cast<BYTE>(extra >> 24)};
      return m_dc.AlphaBlend(x, y, w, h, source.Dc(), xSrc, ySrc, cxSrc, cySrc, blend) ? 1 : 0;
    }
    default: {
      // The corners are upper left, upper right and lower left of the parallelogram. Each is
      // mapped on its own, so mirroring and uneven scales carry over.
      const POINT placed[3] = {P(corners[0]), P(corners[1]), P(corners[2])};
      return m_dc.PlgBlt(placed, source.Dc(), xSrc, ySrc, cxSrc, cySrc, mask, xMask, yMask) ? 1 : 0;
    }
  }
}

int Player::Font(EmfReader& in, DWORD size) {
  const DWORD index = in.U32();
  // 8 bytes of record header, 4 of index and 92 of wide LOGFONT; whatever follows the LOGFONT is
  // not used.
  if (size < 8 + 4 + 92) return -1;
  LOGFONT font{};
  font.lfHeight = in.I32();
  font.lfWidth = in.I32();
  font.lfEscapement = in.I32();
  font.lfOrientation = in.I32();
  font.lfWeight = in.I32();
  font.lfItalic = in.U8();
  font.lfUnderline = in.U8();
  font.lfStrikeOut = in.U8();
  font.lfCharSet = in.U8();
  font.lfOutPrecision = in.U8();
  font.lfClipPrecision = in.U8();
  font.lfQuality = in.U8();
  font.lfPitchAndFamily = in.U8();
  std::u16string face;
  for (int i = 0; i < 32; ++i) {
    const char16_t c = in.U16();
    if (c == 0) break;
    face += c;
  }
  if (!in.ok()) return -1;
  const std::string bytes = Utf16ToCodePage(face, CP_ACP);
  // font starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a name that gets cut still
  // ends in a null.
  std::strncpy(font.lfFaceName, bytes.c_str(), LF_FACESIZE - 1);
  // Glyphs far larger than any page only cost time to rasterize.
  constexpr int kMaxFontPixels = 16384;
  const bool negative = font.lfHeight < 0;
  // The sign is put back after scaling because it changes the meaning: negative asks for a
  // character height, positive for a cell height. At scale 0.5, -100 becomes -50.
  font.lfHeight = std::min(LenY(std::fabs(double(font.lfHeight))), kMaxFontPixels) * (negative ? -1 : 1);
  // A width of 0 stays 0, which lets GDI choose the width that suits the height.
  font.lfWidth = std::min(LenX(std::fabs(double(font.lfWidth))), kMaxFontPixels);
  Store(index, CreateFontIndirect(&font));
  return 1;
}

int Player::ExtPen(EmfReader& in) {
  const DWORD index = in.U32();
  for (int i = 0; i < 4; ++i) in.U32();  // pattern bitmap, not kept
  const DWORD style = in.U32();
  const DWORD width = in.U32();
  LOGBRUSH brush{};
  brush.lbStyle = in.U32();
  brush.lbColor = in.U32();
  brush.lbHatch = in.U32();
  const DWORD entries = in.U32();
  if (!in.ok() || !in.Fits(in.pos(), entries, 4)) return -1;
  // The pattern bitmap was skipped above, so pattern styles fall back to a solid pen in the
  // recorded colour.
  if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HATCHED && brush.lbStyle != BS_NULL) brush.lbStyle = BS_SOLID;
  std::vector<DWORD> dashes(entries);
  for (auto& d : dashes) d = static_cast<DWORD>(LenX(in.U32()));
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // A geometric pen's width is in logical units and is scaled, but not below 1. A cosmetic width
  // is passed through unchanged.
  const DWORD w = geometric ? static_cast<DWORD>(std::max(LenX(width), 1)) : width;
  Store(index, ExtCreatePen(style, w, &brush, entries, dashes.empty() ? nullptr : dashes.data()));
  return 1;
}

int Player::PatternBrush(EmfReader& in) {
  const DWORD index = in.U32();
  const UINT usage = in.U32();
  const DWORD offBmi = in.U32(), cbBmi = in.U32(), offBits = in.U32(), cbBits = in.U32();
  if (!in.ok()) return -1;
  std::vector<DWORD> info;
  const BYTE* bits = nullptr;
  if (!DibBlock(in, offBmi, cbBmi, offBits, cbBits, usage, info, &bits)) return -1;
  // CreateDIBPatternBrushPt wants a packed DIB, with the bits directly behind the header and
  // colour table, while the record may keep the two blocks apart. Just cbBmi bytes are taken from
  // info, since its slack would push the bits out of place.
  std::vector<BYTE> packed(cbBmi + std::size_t{cbBits});
  std::memcpy(packed.data(), info.data(), cbBmi);
  std::memcpy(packed.data() + cbBmi, bits, cbBits);
  Store(index, CreateDIBPatternBrushPt(packed.data(), usage, packed.size()));
  return 1;
}

// Relies on nSize bytes being readable at record. EnumEnhMetaFile makes sure of that before its
// callback; a direct caller of PlayEnhMetaFileRecord must do so itself.
int Player::Play(const ENHMETARECORD* record) {
  const DWORD size = record->nSize;
  if (size < 8 || size % 4 != 0) return -1;
  EmfReader in(reinterpret_cast<const BYTE*>(record), size);
  const DWORD type = in.U32();
  in.U32();
  // Simple records check their length here before reading any field; the helpers with variable
  // data check in.ok() and Fits instead.
  auto need = [&](DWORD bytes) { return size >= bytes; };
  switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
      return 1;
    case EMR_SETMAPMODE:
      if (!need(12)) return -1;
      m_c.map.mapMode = static_cast<int>(in.U32());
      // Without turning, X and Y read the new mode at the next point, so the DC needs no update.
      if (Turned()) SyncWorld();
      return 1;
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX: {
      if (!need(16)) return -1;
      const POINT p = in.Point();
      Mapping& m = m_c.map;
      // An extent with a zero in either direction is ignored as a whole: as a window extent it
      // could not be divided by, as a viewport extent it would collapse the picture.
      if (type == EMR_SETWINDOWEXTEX && p.x != 0 && p.y != 0) m.windowExt = SIZE{p.x, p.y};
      if (type == EMR_SETVIEWPORTEXTEX && p.x != 0 && p.y != 0) m.viewportExt = SIZE{p.x, p.y};
      if (type == EMR_SETWINDOWORGEX) m.windowOrg = p;
      if (type == EMR_SETVIEWPORTORGEX) m.viewportOrg = p;
      if (Turned()) SyncWorld();
      return 1;
    }
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
      if (!need(24)) return -1;
      const double xNum = in.I32(), xDenom = in.I32(), yNum = in.I32(), yDenom = in.I32();
      if (xDenom == 0 || yDenom == 0) return 0;
      SIZE& ext = type == EMR_SCALEVIEWPORTEXTEX ? m_c.map.viewportExt : m_c.map.windowExt;
      const double cx = ext.cx * xNum / xDenom, cy = ext.cy * yNum / yDenom;
      // Computed as double, so the product cannot overflow. A result that would be cut to zero or
      // leave the range of LONG is refused and the old extent stays: 300 * 1 / 2 gives 150, but 1
      // * 1 / 2 is dropped.
      if (std::fabs(cx) < 1 || std::fabs(cy) < 1 || std::fabs(cx) > INT_MAX || std::fabs(cy) > INT_MAX) return 0;
      ext = SIZE{static_cast<LONG>(cx), static_cast<LONG>(cy)};
      if (Turned()) SyncWorld();
      return 1;
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
      if (!need(type == EMR_SETWORLDTRANSFORM ? 32 : 36)) return -1;
      GdiAffine given;
      given.m11 = in.F32();
      given.m12 = in.F32();
      given.m21 = in.F32();
      given.m22 = in.F32();
      given.dx = in.F32();
      given.dy = in.F32();
      const DWORD mode = type == EMR_SETWORLDTRANSFORM ? MWT_SET : in.U32();
      // In identity mode the six numbers carry no meaning, so they are not checked.
      if (mode != MWT_IDENTITY) {
        for (double v : {given.m11, given.m12, given.m21, given.m22, given.dx, given.dy}) {
          if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
        }
      }
      GdiAffine& world = m_c.map.world;
      GdiAffine next;
      switch (mode) {
        case MWT_IDENTITY:
          break;
        case MWT_LEFTMULTIPLY:
          // Left multiplication applies the new transform to points before the existing one, right
          // multiplication after it. The order matters once either of them scales or turns.
          next = given.Then(world);
          break;
        case MWT_RIGHTMULTIPLY:
          next = world.Then(given);
          break;
        case MWT_SET:
          next = given;
          break;
        default: return 0;
      }
      // A transform that flattens the picture onto a line draws nothing sound.
      if (!next.IsFinite() || next.Determinant() == 0) return 0;
      const bool wasTurned = Turned();
      world = next;
      // wasTurned matters because leaving a turn must also reach the DC, which would otherwise
      // keep turning coordinates that X and Y now fully map.
      if (wasTurned || Turned()) SyncWorld();
      return 1;
    }
    case EMR_SELECTCLIPPATH: {
      if (!need(12)) return -1;
      const int result = m_dc.SelectClipPath(static_cast<int>(in.U32()));
      KeepMetaRegion();
      return result;
    }
    case EMR_SETBRUSHORGEX:
      if (!need(16)) return -1;
      m_dc.SetBrushOrg(in.Point());
      return 1;
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_SETARCDIRECTION: {
      if (!need(12)) return -1;
      const DWORD v = in.U32();
      const int i = static_cast<int>(v);
      if (type == EMR_SETBKMODE) m_dc.SetBkMode(i);
      if (type == EMR_SETPOLYFILLMODE) m_dc.SetPolyFillMode(i);
      if (type == EMR_SETROP2) m_dc.SetROP2(i);
      if (type == EMR_SETSTRETCHBLTMODE) m_dc.SetStretchBltMode(i);
      if (type == EMR_SETTEXTALIGN) m_dc.SetTextAlign(v);
      if (type == EMR_SETTEXTCOLOR) m_dc.SetTextColor(v);
      if (type == EMR_SETBKCOLOR) m_dc.SetBkColor(v);
      if (type == EMR_SETARCDIRECTION) m_dc.SetArcDirection(i);
      return 1;
    }
    case EMR_MOVETOEX:
    case EMR_LINETO:
    case EMR_SETPIXELV: {
      if (!need(type == EMR_SETPIXELV ? 20 : 16)) return -1;
      const POINT raw = in.Point();
      const POINT p = P(raw);
      if (auto d = cdc::Dc(m_dc.m_hDC); d && d->pathOpen && type != EMR_SETPIXELV) {
        // Inside a path the points keep their fractions.
        const double x = d->ToDeviceX(X(raw.x)), y = d->ToDeviceY(Y(raw.y));
        if (type == EMR_MOVETOEX) d->PathAdd(x, y, PT_MOVETO);
        if (type == EMR_LINETO) {
          // A line needs a start: an empty path is first given the DC's current position, just as
          // in Poly.
          if (d->path.Empty()) d->PathAdd(d->ToDeviceX(d->s.currentPos.x), d->ToDeviceY(d->s.currentPos.y), PT_MOVETO);
          d->PathAdd(x, y, PT_LINETO);
        }
        d->s.currentPos = p;
        return 1;
      }
      if (type == EMR_MOVETOEX) m_dc.MoveTo(p);
      if (type == EMR_LINETO) return m_dc.LineTo(p);
      if (type == EMR_SETPIXELV) m_dc.SetPixel(p, in.U32());
      return 1;
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
      const bool corner = type == EMR_ROUNDRECT;
      const bool arc = !corner && type != EMR_RECTANGLE && type != EMR_ELLIPSE;
      // Record header and bounding box take 24 bytes, the rounded corner's size 8 more, and the
      // two end points of an arc 16.
      if (!need(24 + (corner ? 8 : 0) + (arc ? 16 : 0))) return -1;
      const RECT r = in.Rect();
      const int l = IX(r.left), t = IY(r.top), rt = IX(r.right), b = IY(r.bottom);
      if (type == EMR_RECTANGLE) return m_dc.Rectangle(l, t, rt, b);
      if (type == EMR_ELLIPSE) return m_dc.Ellipse(l, t, rt, b);
      if (corner) {
        const POINT c = in.Point();
        return m_dc.RoundRect(l, t, rt, b, LenX(c.x), LenY(c.y));
      }
      const POINT s = P(in.Point()), e = P(in.Point());
      if (type == EMR_ARC) return m_dc.Arc(l, t, rt, b, s.x, s.y, e.x, e.y);
      if (type == EMR_ARCTO) return m_dc.ArcTo(l, t, rt, b, s.x, s.y, e.x, e.y);
      if (type == EMR_CHORD) return m_dc.Chord(l, t, rt, b, s.x, s.y, e.x, e.y);
      return m_dc.Pie(l, t, rt, b, s.x, s.y, e.x, e.y);
    }
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
      return Poly(in, type, false);
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
      // The 16-bit types follow one another in the same order as the 32-bit ones, so one constant
      // difference maps each to its counterpart and Poly needs to know just one set.
      return Poly(in, type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER), true);
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
      return PolyPoly(in, type, false);
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
      return PolyPoly(in, type - (EMR_POLYPOLYLINE16 - EMR_POLYPOLYLINE), true);
    case EMR_SAVEDC:
      m_c.saved.push_back(m_c.map);
      m_dc.SaveDC();
      return 1;
    case EMR_RESTOREDC: {
      if (!need(12)) return -1;
      const LONG which = in.I32();
      // Only relative levels are taken, and none deeper than this metafile's own saves, so a
      // record cannot pop the state EnumEnhMetaFile saved. Widening before negating keeps the
      // lowest LONG value from overflowing.
      if (which >= 0 || static_cast<std::size_t>(-static_cast<std::int64_t>(which)) > m_c.saved.size()) return 0;
      // Leaves the wanted mapping on top: with three saved and which = -2 the size becomes 2, the
      // second is taken, and one remains after the pop.
      m_c.saved.resize(m_c.saved.size() + static_cast<std::size_t>(which) + 1);
      m_c.map = m_c.saved.back();
      m_c.saved.pop_back();
      const BOOL restored = m_dc.RestoreDC(which);
      // The meta region is not part of the saved state, so it still applies after a restore.
      KeepMetaRegion();
      return restored;
    }
    case EMR_SELECTOBJECT: {
      if (!need(12)) return -1;
      const DWORD index = in.U32();
      HGDIOBJ object = nullptr;
      if (index & ENHMETA_STOCK_OBJECT) {
        object = GetStockObject(static_cast<int>(index & ~ENHMETA_STOCK_OBJECT));
      } else if (HGDIOBJ* slot = Slot(index)) {
        object = *slot;
      }
      if (!object) return 0;
      return SelectObject(m_dc.m_hDC, object) != nullptr;
    }
    case EMR_DELETEOBJECT: {
      if (!need(12)) return -1;
      HGDIOBJ* slot = Slot(in.U32());
      if (!slot || !*slot) return 0;
      // Clearing the slot afterwards keeps the cleanup in EnumEnhMetaFile from deleting the object
      // a second time and frees the index for reuse.
      DeleteObject(*slot);
      *slot = nullptr;
      return 1;
    }
    case EMR_CREATEPEN: {
      if (!need(28)) return -1;
      const DWORD index = in.U32();
      const UINT style = in.U32();
      const LONG width = in.I32();
      // The width is recorded as a POINT, of which the x part counts; y is read to get past it.
      in.I32();
      const COLORREF color = in.U32();
      // A recorded width of 0 stays 0, GDI's one-pixel pen at any scale. A positive width is kept
      // at 1 or more: 3 at scale 0.1 rounds to 0 and becomes 1.
      Store(index, CreatePen(static_cast<int>(style), width > 0 ? std::max(LenX(width), 1) : 0, color));
      return 1;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      if (!need(24)) return -1;
      const DWORD index = in.U32();
      LOGBRUSH brush{};
      brush.lbStyle = in.U32();
      brush.lbColor = in.U32();
      brush.lbHatch = in.U32();
      if (brush.lbStyle != BS_HATCHED && brush.lbStyle != BS_NULL) brush.lbStyle = BS_SOLID;
      Store(index, CreateBrushIndirect(&brush));
      return 1;
    }
    case EMR_EXTCREATEPEN:
      return ExtPen(in);
    case EMR_CREATEDIBPATTERNBRUSHPT:
      return PatternBrush(in);
    case EMR_EXTCREATEFONTINDIRECTW:
      return Font(in, size);
    case EMR_BEGINPATH: return m_dc.BeginPath();
    case EMR_ENDPATH: return m_dc.EndPath();
    case EMR_CLOSEFIGURE: return m_dc.CloseFigure();
    case EMR_FILLPATH: return m_dc.FillPath();
    case EMR_STROKEPATH: return m_dc.StrokePath();
    case EMR_STROKEANDFILLPATH: return m_dc.StrokeAndFillPath();
    case EMR_FLATTENPATH: return m_dc.FlattenPath();
    case EMR_ABORTPATH: return m_dc.AbortPath();
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
      if (!need(24)) return -1;
      const RECT r = in.Rect();
      const int l = IX(r.left), t = IY(r.top), rt = IX(r.right), b = IY(r.bottom);
      const int result = type == EMR_INTERSECTCLIPRECT ? m_dc.IntersectClipRect(l, t, rt, b)
                                                       : m_dc.ExcludeClipRect(l, t, rt, b);
      KeepMetaRegion();
      return result != ERROR;
    }
    case EMR_OFFSETCLIPRGN: {
      if (!need(16)) return -1;
      const POINT p = in.Point();
      // An offset is a distance, so no origin is added, but it must follow mirroring: 10 at a
      // scale of -2 gives LenX 20 and then -20.
      const int result = m_dc.OffsetClipRgn(LenX(p.x) * (ScaleX() < 0 ? -1 : 1), LenY(p.y) * (ScaleY() < 0 ? -1 : 1));
      KeepMetaRegion();
      return result != ERROR;
    }
    case EMR_EXTSELECTCLIPRGN: {
      const int result = ClipRegion(in);
      KeepMetaRegion();
      return result;
    }
    case EMR_SETMETARGN: {
      // The clip so far becomes the meta region, and the clip starts anew
      // inside it.
      auto d = cdc::Dc(m_dc.m_hDC);
      if (!d) return 0;
      // Later clips have been cut to the meta region already, so a further record of this kind can
      // narrow it but not widen it. With no clip set, it stays as it was.
      if (d->s.clip) m_c.metaRegion = d->s.clip;
      KeepMetaRegion();
      return 1;
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN:
      // Bounds and region size end at byte 28. A brush index adds 4, the frame's size 8, and each
      // minimum includes one DWORD of region data.
      if (!need(type == EMR_FRAMERGN ? 44 : type == EMR_FILLRGN ? 36 : 32)) return -1;
      return RegionPaint(in, type);
    case EMR_CREATEPALETTE:
    case EMR_SELECTPALETTE:
    case EMR_SETPALETTEENTRIES:
    case EMR_RESIZEPALETTE:
    case EMR_REALIZEPALETTE:
      return Palette(in, type);
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16:
      return PolyDraw(in, type == EMR_POLYDRAW16);
    case EMR_EXTFLOODFILL: {
      if (!need(24)) return -1;
      const POINT start = P(in.Point());
      const COLORREF color = in.U32();
      const UINT mode = in.U32();
      return m_dc.ExtFloodFill(start.x, start.y, color, mode) ? 1 : 0;
    }
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW:
      return PolyText(in, type == EMR_POLYTEXTOUTW);
    case EMR_MASKBLT:
    case EMR_PLGBLT:
    case EMR_TRANSPARENTBLT:
    case EMR_ALPHABLEND:
      return Blit(in, type);
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
      return Text(in, type == EMR_EXTTEXTOUTW);
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE:
      return Dib(in, type);
    default:
      // An unknown record is skipped rather than taken for malformed, so PlayProc carries on after
      // it.
      return 0;
  }
}

// Places the frame (0.01 mm, inclusive) on rect through the reference
// device's pixels per millimetre.
void Place(PlayContext& c, const RECT& rect) {
  // Fills in the scale and origin that X, Y and ClipRegion use. A rectangle whose right lies left
  // of its left gives a negative scale and so a mirrored picture.
  const ENHMETAHEADER& h = c.header;
  // Micrometres, when the header has them, place the frame more exactly.
  auto perFrameUnit = [](LONG device, LONG mm, LONG um) {
    // A frame unit is 10 micrometres: 1920 pixels over 480000 micrometres give 0.04 pixels a unit,
    // the same as 4 pixels to the millimetre divided by 100.
    if (um > 0) return double(device) * 10 / um;
    return mm > 0 ? double(device) / mm / 100 : 96 / 2540.0;
  };
  const double pxX = perFrameUnit(h.szlDevice.cx, h.szlMillimeters.cx, h.szlMicrometers.cx);
  const double pxY = perFrameUnit(h.szlDevice.cy, h.szlMillimeters.cy, h.szlMicrometers.cy);
  const double left = h.rclFrame.left * pxX, top = h.rclFrame.top * pxY;
  // Frame corners far apart would overflow a LONG difference.
  const double width = (double(h.rclFrame.right) - h.rclFrame.left) * pxX;
  const double height = (double(h.rclFrame.bottom) - h.rclFrame.top) * pxY;
  // A frame from 0 to 5000 at 0.04 pixels a unit is 200 pixels wide, so a rectangle 100 wide gives
  // 0.5. An empty or reversed frame cannot be divided by and falls back to 1.
  c.scaleX = width > 0 ? (rect.right - rect.left) / width : 1;
  c.scaleY = height > 0 ? (rect.bottom - rect.top) / height : 1;
  // Chosen so that the frame's left edge lands on rect.left: an edge at 40 pixels, scale 0.5 and
  // rect.left 20 give an origin of 0, and 40 * 0.5 + 0 is 20 again.
  c.originX = rect.left - left * c.scaleX;
  c.originY = rect.top - top * c.scaleY;
}

}  // namespace

// Copies the data, so the caller keeps its buffer. Null means that the header did not parse, and
// nothing has been registered then.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  ENHMETAHEADER header;
  if (!ParseEmfHeader(data, size, &header)) return nullptr;
  auto emf = std::make_shared<EmfData>();
  emf->words.assign((std::size_t{size} + 3) / 4, 0);
  std::memcpy(emf->words.data(), data, size);
  emf->bytes = size;
  emf->header = header;
  return Register(std::move(emf));
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer) {
  const auto emf = Find(metafile);
  if (!emf) return 0;
  // A null buffer asks for the size. A buffer that is too small gets nothing and the answer is 0,
  // not a partial copy.
  if (!buffer) return static_cast<UINT>(emf->bytes);
  if (size < emf->bytes) return 0;
  std::memcpy(buffer, emf->Data(), emf->bytes);
  return static_cast<UINT>(emf->bytes);
}

// The new handle shares the same bytes, yet each handle must be deleted separately. A file is
// written and committed before registering, so a failed write leaves no handle behind.
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE metafile, LPCSTR fileName) {
  const auto emf = Find(metafile);
  if (!emf) return nullptr;
  if (fileName) {
    try {
      CSafeSaveFile file;
      if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return nullptr;
      file.Write(emf->Data(), static_cast<UINT>(emf->bytes));
      if (!file.Commit(nullptr)) return nullptr;
    } catch (const CException&) {
      return nullptr;
    }
  }
  return Register(emf);
}

HENHMETAFILE GetEnhMetaFile(LPCSTR fileName) {
  if (!fileName) return nullptr;
  std::vector<BYTE> bytes;
  try {
    CFile file;
    CFileException error;
    if (!file.Open(fileName, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) return nullptr;
    const DWORD length = file.GetLength();
    // The limit is tested before the buffer is sized from the file's length.
    if (length > kMaxEnhMetaFileBytes) return nullptr;
    bytes.resize(length);
    if (file.Read(bytes.data(), length) != length) return nullptr;
  } catch (const CException&) {
    return nullptr;
  }
  return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
}

// Removes the handle; the bytes go once no other handle and no running playback holds them. An
// unknown handle answers FALSE and is not dereferenced.
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  std::lock_guard<std::mutex> hold(g_lock);
  const auto it = Table().find(metafile);
  if (it == Table().end()) return FALSE;
  Table().erase(it);
  delete metafile;
  return TRUE;
}

// Counts handles, not distinct data: a metafile and its copy count as two.
int CountLiveEnhMetaFiles() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<int>(Table().size());
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
  const auto emf = Find(metafile);
  if (!emf) return 0;
  if (!header) return sizeof(ENHMETAHEADER);
  // A smaller size gets just the first part of the header, and the return value says how many
  // bytes were written.
  const UINT n = std::min<UINT>(size, sizeof(ENHMETAHEADER));
  std::memcpy(header, &emf->header, n);
  return n;
}

BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, LPVOID data, const RECT* rect) {
  const auto emf = Find(metafile);
  // Without a DC the records are merely walked for the callback, and then no rectangle is needed.
  if (!emf || !proc || (dc && !rect)) return FALSE;
  PlayContext context;
  context.dc = dc;
  context.header = emf->header;
  context.objects = emf->header.nHandles;
  // One slot for each handle the header announces, all empty. The vector's storage serves as the
  // HANDLETABLE, so it must not be resized during the walk.
  std::vector<HGDIOBJ> handles(context.objects, nullptr);
  context.table = reinterpret_cast<HANDLETABLE*>(handles.data());
  if (dc) {
    Place(context, *rect);
    // Read before the first record plays, because SyncWorld later composes with the target's
    // original state and returns to it.
    context.baseMode = GetGraphicsMode(dc);
    XFORM base{};
    if (GetWorldTransform(dc, &base)) context.baseWorld = GdiAffine::FromXform(base);
  }
  const int saved = dc ? SaveDC(dc) : 0;
  // From here on, PlayEnhMetaFileRecord called from the callback finds this context by its DC and
  // table and shares its mapping.
  t_active.push_back(&context);
  const BYTE* base = emf->Data();
  const std::size_t end = emf->header.nBytes;
  std::size_t offset = 0;
  bool complete = false;
  while (offset + 8 <= end) {
    EmfReader in(base + offset, end - offset);
    const DWORD type = in.U32();
    const DWORD size = in.U32();
    // The size must hold type and size, keep the next record word-aligned and stay inside the
    // metafile. The minimum of 8 also guarantees that the walk moves forward.
    if (size < 8 || size % 4 != 0 || size > end - offset) break;
    // A header must come first and may not appear again later.
    if ((offset == 0) != (type == EMR_HEADER)) break;
    const auto* record = reinterpret_cast<const ENHMETARECORD*>(base + offset);
    if (!proc(dc, context.table, record, static_cast<int>(context.objects), reinterpret_cast<LPARAM>(data))) break;
    offset += size;
    // Only reaching this record makes the result TRUE. Running out of data, a malformed record or
    // a callback answering 0 ends in FALSE, though what was drawn before stays drawn.
    if (type == EMR_EOF) {
      complete = true;
      break;
    }
  }
  t_active.pop_back();
  // Restoring first selects the DC's earlier objects again, so the metafile's own are no longer in
  // use when the loop below deletes them. Slot 0 is left out, as Store cannot fill it.
  if (dc) RestoreDC(dc, saved);
  for (std::size_t i = 1; i < handles.size(); ++i) {
    if (handles[i]) DeleteObject(handles[i]);
  }
  return complete;
}

namespace {

int PlayProc(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects, LPARAM) {
  PlayContext* context = ActiveFor(dc, table);
  if (!context) return 0;
  (void)objects;
  // Just a malformed record, -1, stops the playback; one that was not played, 0, is passed over.
  return Player(*context).Play(record) >= 0;
}

}  // namespace

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect) {
  if (!dc || !rect) return FALSE;
  return EnumEnhMetaFile(dc, metafile, PlayProc, nullptr, rect);
}

BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, UINT objects) {
  if (!dc || !record) return FALSE;
  // Stricter than PlayProc: a record that was recognised but not played answers FALSE here.
  if (PlayContext* context = ActiveFor(dc, table)) return Player(*context).Play(record) > 0;
  // Outside a playback the record runs with a default mapping, so units go to the DC unscaled.
  // That mapping ends with the call: an EMR_SETMAPMODE played this way does not affect the next
  // record. Objects stored in the table remain there for the caller to delete.
  PlayContext loose;
  loose.dc = dc;
  loose.table = table;
  loose.objects = table ? objects : 0;
  return Player(loose).Play(record) > 0;
}
