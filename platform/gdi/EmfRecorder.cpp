// The metafile device: shapes become paths, blits become DIB records, text
// stays text, all in device units at 1/256 pixel so that playback onto a
// device of the same size lands on the same pixels.
#include "platform/gdi/EmfRecorder.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/base/CSafeSaveFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"

namespace {

// Records drawing calls as enhanced metafile records instead of painting pixels, then wraps them
// in a header and an end record. CreateEnhMetaFile puts an EmfRecordingBackend behind a device
// context; shapes, blits, pixels and text then arrive there, append records to one writer and
// widen the drawn bounds. The backend remembers which clip, modes, brush, pen and font it last
// wrote, so an unchanged setting adds no record. That works only while changes to these settings
// go through the caching helpers. CloseEnhMetaFile takes the finished bytes, destroys the context,
// makes the metafile handle and, where a file name was given, commits the file.
constexpr double kUnits = 256;  // logical units per device pixel
constexpr DWORD kPenSlot = 1;
constexpr DWORD kBrushSlot = 2;
constexpr DWORD kFontSlot = 3;
constexpr DWORD kSlots = 4;

// Converts device pixels to recorded units, rounding to the nearest: 1.5 pixels become 384. Values
// past about 8388608 pixels stick at the LONG limit instead of wrapping, and the clamp is
// symmetric, so a result can be negated without overflow.
LONG L(double device) {
  const double units = device * kUnits;
  // NaN passes through clamp unchanged, and rounding it to an integer has no defined result, so it
  // is caught first.
  if (!(units == units)) return 0;  // NaN
  return static_cast<LONG>(std::llround(std::clamp(units, -2147483647.0, 2147483647.0)));
}

// The extent between two recorded coordinates, in 64 bits: clamped ends
// can lie further apart than a LONG holds.
LONG Extent(double from, double to) {
  // Both ends are converted before subtracting, so origin plus extent meets the recorded far edge
  // exactly. Scaling the difference itself could round differently. For ends at -10000000 and
  // 10000000 both conversions clamp, and the extent is clamped once more.
  const long long extent = static_cast<long long>(L(to)) - L(from);
  return static_cast<LONG>(std::clamp(extent, -2147483647LL, 2147483647LL));
}

// Identifies the brush now held in the brush slot. A pattern counts as the same when its surface
// address is the same; the pointer serves for comparison only and is not read through.
struct BrushKey {
  GdiPaint::Kind kind;
  COLORREF color;
  int hatch;
  const GdiSurface* pattern;
  COLORREF textColor;
  COLORREF bkColor;
  bool operator==(const BrushKey&) const = default;
};

// Identifies the pen now held in the pen slot. The dash list takes part by value, so two strokes
// with equal dash lengths share one pen record.
struct PenKey {
  bool cosmetic;
  double width;
  DWORD style;
  std::vector<double> dashes;
  COLORREF color;
  bool operator==(const PenKey&) const = default;
};

class EmfRecordingBackend : public GdiBackend {
 public:
  // The mapping mode has to come first, because window and viewport extents are ignored in the
  // fixed mapping modes. Together the three records make 256 logical units equal one device pixel,
  // which is the scale L() assumes in whatever follows.
  EmfRecordingBackend(int w, int h, int dpi) {
    width = w;
    height = h;
    dpiX = dpiY = dpi;
    Single(EMR_SETMAPMODE, MM_ANISOTROPIC);
    Pair(EMR_SETWINDOWEXTEX, POINT{static_cast<LONG>(kUnits), static_cast<LONG>(kUnits)});
    Pair(EMR_SETVIEWPORTEXTEX, POINT{1, 1});
  }

  int DeviceCaps(int index) const override { return index == TECHNOLOGY ? DT_METAFILE : GdiBackend::DeviceCaps(index); }

  // The file the recording is saved to when it is closed; a recording
  // dropped without closing discards it, leaving any old file as it was.
  std::unique_ptr<CSafeSaveFile> target;

  void Shape(const GdiPathData& fill, int fillMode, const GdiPaint* brush, const GdiPathData& outline,
             const GdiStroke* pen, const GdiPaint* penPaint, const CRegionData* clip) override;
  bool Blt(const GdiBlt& blt, const CRegionData* clip) override;
  COLORREF SetPixel(int x, int y, COLORREF color, const CRegionData* clip) override;

  bool Glyphs(const CRealizedFont& font, double x, double y, std::string_view text, const int* deviceAdvances,
              int charExtra, COLORREF color, const CRegionData* clip, const GdiAffine& turn) override;

  std::vector<BYTE> Finish(const RECT* frame, const std::u16string& description);

 private:
  void Single(DWORD type, DWORD value) {
    const std::size_t at = m_out.BeginRecord(type);
    m_out.U32(value);
    End(at);
  }
  void Pair(DWORD type, POINT p) {
    const std::size_t at = m_out.BeginRecord(type);
    m_out.Point(p);
    End(at);
  }
  // For records that consist of nothing but type and size.
  void Bare(DWORD type) { End(m_out.BeginRecord(type)); }
  // Sets the world transform (in the recording's units), or with null
  // returns it to the identity.
  void World(const GdiAffine* map) {
    // MWT_IDENTITY makes the player ignore the matrix, but the record layout still has room for
    // it, so six floats are written regardless.
    if (!map) {
      const std::size_t at = m_out.BeginRecord(EMR_MODIFYWORLDTRANSFORM);
      for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) m_out.F32(f);
      m_out.U32(MWT_IDENTITY);
      End(at);
      return;
    }
    const std::size_t at = m_out.BeginRecord(EMR_SETWORLDTRANSFORM);
    const XFORM x = map->ToXform();
    for (float f : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}) m_out.F32(f);
    End(at);
  }
  void StrokeShaped(const GdiPathData& outline, const GdiStroke& pen, COLORREF color);
  // Closes the record begun at that offset and counts it. The header states the number of records,
  // so anything appended without passing through here must raise the count itself, as Glyphs does
  // for its font.
  void End(std::size_t at) {
    m_out.EndRecord(at);
    ++m_records;
  }
  void Mode(DWORD type, std::optional<DWORD>& cache, DWORD value) {
    // An empty cache compares unequal to any value, so the first use of a mode is written even
    // when the value is zero or the player's default.
    if (cache == value) return;
    cache = value;
    Single(type, value);
  }
  void Include(double left, double top, double right, double bottom);
  void Clip(const CRegionData* clip);
  void Path(const GdiPathData& path);
  void Points(DWORD type, const std::vector<GdiPathData::Point>& points);
  void SelectBrush(const GdiPaint& paint);
  void SelectPen(const GdiStroke& stroke, COLORREF color);
  void SelectNullPen();
  void Dib(const RECT& dst, int w, int h, const std::vector<BYTE>& info, const std::vector<BYTE>& bits, DWORD rop);
  bool SpecialBlt(const GdiBlt& blt);

  EmfWriter m_out;
  DWORD m_records = 0;
  bool m_drawn = false;
  RECT m_bounds{0, 0, 0, 0};
  // Tells "no clip record written yet" apart from "recorded as unclipped"; an empty m_clip alone
  // would mean both.
  bool m_clipKnown = false;
  std::optional<CRegionData> m_clip;
  std::optional<DWORD> m_rop2, m_fillMode, m_bkMode, m_bkColor, m_stretch;
  std::optional<POINT> m_brushOrg;
  std::optional<BrushKey> m_brush;
  std::optional<PenKey> m_pen;  // absent: the null pen or unknown
  bool m_nullPen = false;
  // Nonzero only while Path runs for a stroke. Left set, it would widen the bounds of the next
  // fill.
  double m_reach = 0;  // half the width of the pen drawing the current path
  bool m_bounded = true;                    // path points count towards the drawn bounds
  std::optional<std::vector<BYTE>> m_font;  // the font record last written
  std::optional<DWORD> m_textAlign, m_textColor;
};

// Grows the drawn bounds, rounding outwards so that a partly covered pixel counts. The right and
// bottom edges are exclusive here, and Finish turns them inclusive. The clip is not considered, so
// the bounds may cover output that playback clips away.
void EmfRecordingBackend::Include(double left, double top, double right, double bottom) {
  const RECT r{static_cast<LONG>(std::floor(std::clamp(left, -kDeviceLimit, kDeviceLimit))),
               static_cast<LONG>(std::floor(std::clamp(top, -kDeviceLimit, kDeviceLimit))),
               static_cast<LONG>(std::ceil(std::clamp(right, -kDeviceLimit, kDeviceLimit))),
               static_cast<LONG>(std::ceil(std::clamp(bottom, -kDeviceLimit, kDeviceLimit)))};
  // The first rectangle replaces the initial zeros; merging with them would pull the bounds to the
  // origin for a drawing that never touches it.
  if (!m_drawn) {
    m_bounds = r;
    m_drawn = true;
    return;
  }
  m_bounds.left = std::min(m_bounds.left, r.left);
  m_bounds.top = std::min(m_bounds.top, r.top);
  m_bounds.right = std::max(m_bounds.right, r.right);
  m_bounds.bottom = std::max(m_bounds.bottom, r.bottom);
}

void EmfRecordingBackend::Clip(const CRegionData* clip) {
  // Regions are compared by content, so a caller may pass a fresh but equal region for each call
  // without adding records.
  if (m_clipKnown && ((!clip && !m_clip) || (clip && m_clip && *clip == *m_clip))) return;
  m_clipKnown = true;
  m_clip = clip ? std::optional<CRegionData>(*clip) : std::nullopt;
  const std::size_t at = m_out.BeginRecord(EMR_EXTSELECTCLIPRGN);
  // A copy with no region data takes clipping off. A region holding no rectangles is a different
  // case: it is written below with its 32-byte header and clips everything away.
  if (!clip) {
    m_out.U32(0);
    m_out.U32(RGN_COPY);
    End(at);
    return;
  }
  const auto& rects = clip->Rects();
  RECT box{0, 0, 0, 0};
  clip->GetRgnBox(&box);
  // The region data is a 32-byte header plus 16 bytes a rectangle, so two rectangles give 64.
  // Rectangles stay in whole pixels, without the factor 256, because clip regions are in device
  // units on playback.
  m_out.U32(static_cast<DWORD>(32 + rects.size() * 16));
  m_out.U32(RGN_COPY);
  m_out.U32(32);
  m_out.U32(RDH_RECTANGLES);
  m_out.U32(static_cast<DWORD>(rects.size()));
  m_out.U32(static_cast<DWORD>(rects.size() * 16));
  m_out.Rect(box);
  for (const RECT& r : rects) m_out.Rect(r);
  End(at);
}

void EmfRecordingBackend::Points(DWORD type, const std::vector<GdiPathData::Point>& points) {
  if (points.empty()) return;
  // Points that all fit 16 bits go into the short record, as the system's
  // recorder does; readers that know only the short forms see the outline.
  const bool small = std::all_of(points.begin(), points.end(), [](const GdiPathData::Point& p) {
    const LONG x = L(p.x), y = L(p.y);
    return x >= INT16_MIN && x <= INT16_MAX && y >= INT16_MIN && y <= INT16_MAX;
  });
  // The long and 16-bit record types lie a constant distance apart, so the Bezier difference also
  // turns EMR_POLYLINETO into its short form.
  const std::size_t at = m_out.BeginRecord(small ? type + (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type);
  double l = points[0].x, t = points[0].y, r = l, b = t;
  for (const auto& p : points) {
    l = std::min(l, p.x);
    t = std::min(t, p.y);
    r = std::max(r, p.x);
    b = std::max(b, p.y);
  }
  m_out.Rect(RECT{L(l), L(t), L(r), L(b)});
  m_out.U32(static_cast<DWORD>(points.size()));
  for (const auto& p : points) {
    if (small) {
      m_out.U16(static_cast<WORD>(static_cast<std::int16_t>(L(p.x))));
      m_out.U16(static_cast<WORD>(static_cast<std::int16_t>(L(p.y))));
    } else {
      m_out.Point(POINT{L(p.x), L(p.y)});
    }
  }
  End(at);
  // Path points are pixel centres; a wide pen reaches half its width past them.
  if (m_bounded) Include(l - m_reach, t - m_reach, r + 1 + m_reach, b + 1 + m_reach);
}

// Writes the path bracket, leaving it to the caller to append the fill or stroke record that uses
// it. Consecutive points of one type are collected into a run and written together. The "to"
// records continue from the current point, so a curve after a line starts where the line ended.
void EmfRecordingBackend::Path(const GdiPathData& path) {
  Bare(EMR_BEGINPATH);
  std::vector<GdiPathData::Point> run;
  BYTE runType = 0;
  auto flush = [&] {
    Points(runType == PT_BEZIERTO ? EMR_POLYBEZIERTO : EMR_POLYLINETO, run);
    run.clear();
  };
  for (std::size_t i = 0; i < path.points.size(); ++i) {
    // The close flag shares the byte with the point type and must be masked off before comparing
    // types.
    const BYTE type = path.types[i] & static_cast<BYTE>(~PT_CLOSEFIGURE);
    const auto& p = path.points[i];
    if (type == PT_MOVETO) {
      flush();
      Pair(EMR_MOVETOEX, POINT{L(p.x), L(p.y)});
      // A move is not part of any run, so Points never sees it and the figure's start has to be
      // added to the bounds here.
      if (m_bounded) Include(p.x - m_reach, p.y - m_reach, p.x + 1 + m_reach, p.y + 1 + m_reach);
    } else {
      // The flush has to come before runType changes, since it picks the record type from runType.
      // On an empty run, as at the first point, it writes nothing.
      if (type != runType) flush();
      runType = type;
      run.push_back(p);
    }
    if (path.types[i] & PT_CLOSEFIGURE) {
      // The run includes the closing point itself, so it must be written before the figure is
      // closed.
      flush();
      Bare(EMR_CLOSEFIGURE);
    }
  }
  flush();
  Bare(EMR_ENDPATH);
}

// A 32-bit top-down DIB header for w x h pixels.
std::vector<BYTE> ColourInfo(int w, int h) {
  EmfWriter info;
  info.U32(40);
  info.I32(w);
  // The negative height marks rows as running from the top down, which lets SurfaceBits emit them
  // in its natural order.
  info.I32(-h);
  info.U16(1);
  info.U16(32);
  info.U32(BI_RGB);
  info.U32(static_cast<DWORD>(w) * static_cast<DWORD>(h) * 4);
  for (int i = 0; i < 4; ++i) info.U32(0);
  return info.bytes;
}

// Copies a block of pixels, four bytes each, for a ColourInfo header of the same size. The block
// may reach outside the surface: pixels there come out as 0, or as the zero colour for a
// monochrome surface. The top byte is left clear, and SpecialBlt fills it when the source has
// alpha.
std::vector<BYTE> SurfaceBits(const GdiSurface& surface, RECT src, COLORREF zero, COLORREF one) {
  const int w = src.right - src.left, h = src.bottom - src.top;
  EmfWriter bits;
  bits.bytes.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = src.top; y < src.bottom; ++y) {
    for (int x = src.left; x < src.right; ++x) {
      std::uint32_t p = 0;
      if (x >= 0 && y >= 0 && x < surface.width && y < surface.height) p = surface.Row(y)[x] & 0xFFFFFF;
      // Monochrome sources take the device colours as the device would.
      if (surface.monochrome) p = gdi::ToPixel(p == 0 ? zero : one);
      bits.U32(p);
    }
  }
  return bits.bytes;
}

void EmfRecordingBackend::SelectBrush(const GdiPaint& paint) {
  Mode(EMR_SETROP2, m_rop2, static_cast<DWORD>(paint.rop2));
  // Compared by coordinate, and written the first time even for origin 0,0, because nothing has
  // been recorded until then.
  if (m_brushOrg.has_value() == false || m_brushOrg->x != paint.origin.x || m_brushOrg->y != paint.origin.y) {
    m_brushOrg = paint.origin;
    Pair(EMR_SETBRUSHORGEX, paint.origin);
  }
  // Background mode and colour matter only between the lines of a hatch, so other brushes leave
  // the recorded values alone.
  if (paint.kind == GdiPaint::Kind::Hatch) {
    Mode(EMR_SETBKMODE, m_bkMode, paint.opaqueBackground ? OPAQUE : TRANSPARENT);
    Mode(EMR_SETBKCOLOR, m_bkColor, paint.bkColor);
  }
  // A pattern paint without a surface is handled like a plain colour and ends up as a BS_SOLID
  // brush.
  const bool pattern = paint.kind == GdiPaint::Kind::Pattern && paint.pattern;
  // The text and background colours enter the key only for patterns, where they are baked into the
  // bitmap. For other kinds they are zeroed, so a changed text colour does not create the same
  // solid brush again.
  const BrushKey key{paint.kind, paint.color, paint.hatch, pattern ? paint.pattern.get() : nullptr,
                     pattern ? paint.textColor : 0, pattern ? paint.bkColor : 0};
  if (m_brush == key) return;
  m_brush = key;
  // A selected object must not be deleted, so a stock brush takes its place before the slot is
  // freed for the new one.
  Single(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | NULL_BRUSH);
  Single(EMR_DELETEOBJECT, kBrushSlot);
  if (pattern) {
    const GdiSurface& s = *paint.pattern;
    const RECT all{0, 0, s.width, s.height};
    const auto info = ColourInfo(s.width, s.height);
    const auto bits = SurfaceBits(s, all, paint.textColor, paint.bkColor);
    const std::size_t at = m_out.BeginRecord(EMR_CREATEDIBPATTERNBRUSHPT);
    m_out.U32(kBrushSlot);
    m_out.U32(DIB_RGB_COLORS);
    // The bitmap header starts right after the fixed part: 8 bytes of type and size plus six
    // 4-byte fields make 32. The pixels follow the header, at 72 for its 40 bytes.
    m_out.U32(32);
    m_out.U32(static_cast<DWORD>(info.size()));
    m_out.U32(static_cast<DWORD>(32 + info.size()));
    m_out.U32(static_cast<DWORD>(bits.size()));
    m_out.bytes.insert(m_out.bytes.end(), info.begin(), info.end());
    m_out.bytes.insert(m_out.bytes.end(), bits.begin(), bits.end());
    End(at);
  } else {
    const std::size_t at = m_out.BeginRecord(EMR_CREATEBRUSHINDIRECT);
    m_out.U32(kBrushSlot);
    m_out.U32(paint.kind == GdiPaint::Kind::Hatch ? BS_HATCHED : BS_SOLID);
    m_out.U32(paint.color);
    m_out.U32(static_cast<DWORD>(paint.hatch));
    End(at);
  }
  Single(EMR_SELECTOBJECT, kBrushSlot);
}

void EmfRecordingBackend::SelectPen(const GdiStroke& stroke, COLORREF color) {
  PenKey key{stroke.cosmetic, stroke.width, stroke.style, stroke.dashes, color};
  // SelectNullPen leaves m_pen as it was, so a matching key alone does not prove that the pen is
  // selected. After a null pen the pen is deleted and created again even when nothing about it
  // changed.
  if (!m_nullPen && m_pen == key) return;
  m_pen = key;
  m_nullPen = false;
  Single(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | BLACK_PEN);
  Single(EMR_DELETEOBJECT, kPenSlot);
  const bool user = (stroke.style & PS_STYLE_MASK) == PS_USERSTYLE;
  const std::size_t at = m_out.BeginRecord(EMR_EXTCREATEPEN);
  m_out.U32(kPenSlot);
  // Offsets and sizes of a brush bitmap, all zero because the pen is drawn in a solid colour.
  for (int i = 0; i < 4; ++i) m_out.U32(0);
  // The type bits in the style are replaced by what stroke.cosmetic says, so style and width below
  // cannot disagree.
  m_out.U32((stroke.style & ~PS_TYPE_MASK) | (stroke.cosmetic ? PS_COSMETIC : PS_GEOMETRIC));
  // Cosmetic pens must have width 1. A geometric width is in recorded units, so 2.5 pixels become
  // 640.
  m_out.U32(stroke.cosmetic ? 1 : static_cast<DWORD>(L(stroke.width)));
  m_out.U32(BS_SOLID);
  m_out.U32(color);
  m_out.U32(0);
  m_out.U32(user ? static_cast<DWORD>(stroke.dashes.size()) : 0);
  if (user) {
    for (double d : stroke.dashes) m_out.U32(static_cast<DWORD>(L(d)));
  }
  End(at);
  Single(EMR_SELECTOBJECT, kPenSlot);
}

// Selects the stock null pen without touching the pen slot; the pen stored there is replaced at
// the next SelectPen.
void EmfRecordingBackend::SelectNullPen() {
  if (m_nullPen) return;
  m_nullPen = true;
  Single(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | NULL_PEN);
}

// Tells whether fill and outline are the same points in the same order with the same segment
// types, so that one path can serve both. Coordinates must match exactly, and the close flag does
// not count as a difference.
bool ClosedCopyEquals(const GdiPathData& fill, const GdiPathData& outline) {
  if (fill.points.size() != outline.points.size()) return false;
  for (std::size_t i = 0; i < fill.points.size(); ++i) {
    if (fill.points[i].x != outline.points[i].x || fill.points[i].y != outline.points[i].y) return false;
    BYTE type = outline.types[i];
    const bool last = i + 1 == outline.types.size() || (outline.types[i + 1] & ~PT_CLOSEFIGURE) == PT_MOVETO;
    if (last) type |= PT_CLOSEFIGURE;
    if ((fill.types[i] | PT_CLOSEFIGURE) != (type | PT_CLOSEFIGURE)) return false;
  }
  return true;
}

// Clip, modes, brush and pen are recorded before the path that uses them. When fill and outline
// coincide, one path is filled and stroked in a single record; otherwise the fill goes first so
// that the stroke lies on top of it. With nothing to fill or stroke, at most a clip record is
// written.
void EmfRecordingBackend::Shape(const GdiPathData& fill, int fillMode, const GdiPaint* brush,
                                const GdiPathData& outline, const GdiStroke* pen, const GdiPaint* penPaint,
                                const CRegionData* clip) {
  Clip(clip);
  const bool filling = brush && !fill.Empty();
  const bool stroking = pen && penPaint && !outline.Empty();
  if (filling) Mode(EMR_SETPOLYFILLMODE, m_fillMode, static_cast<DWORD>(fillMode));
  // A pen shape without an inverse cannot be undone on the points, so such a pen is stroked like
  // an unshaped one.
  const bool shaped = stroking && !pen->shape.IsIdentity() && pen->shape.Inverse();
  if (filling && stroking && !shaped && ClosedCopyEquals(fill, outline)) {
    SelectBrush(*brush);
    SelectPen(*pen, penPaint->color);
    m_reach = pen->cosmetic ? 0 : pen->width / 2;
    Path(outline);
    m_reach = 0;
    Bare(EMR_STROKEANDFILLPATH);
    return;
  }
  if (filling) {
    SelectBrush(*brush);
    SelectNullPen();
    Path(fill);
    Bare(EMR_FILLPATH);
  }
  if (shaped) {
    Mode(EMR_SETROP2, m_rop2, static_cast<DWORD>(penPaint->rop2));
    StrokeShaped(outline, *pen, penPaint->color);
  } else if (stroking) {
    Mode(EMR_SETROP2, m_rop2, static_cast<DWORD>(penPaint->rop2));
    SelectPen(*pen, penPaint->color);
    // Half the pen width lies outside the path: a pen 6 pixels wide widens the bounds by 3 on each
    // side. Cosmetic pens add nothing.
    m_reach = pen->cosmetic ? 0 : pen->width / 2;
    Path(outline);
    m_reach = 0;
    Bare(EMR_STROKEPATH);
  }
}

// A pen that turns with its figure: the outline is written as it was before
// the world transform, and the transform recorded around the stroke.
void EmfRecordingBackend::StrokeShaped(const GdiPathData& outline, const GdiStroke& pen, COLORREF color) {
  // Shape calls this only after checking that the inverse exists, so the result is dereferenced
  // without a test.
  const GdiAffine unshape = *pen.shape.Inverse();
  GdiPathData before = outline;
  for (auto& p : before.points) {
    // The old x is kept because p.x is overwritten before the new y is worked out from it.
    const double x = p.x;
    p.x = unshape.X(x, p.y);
    p.y = unshape.Y(x, p.y);
  }
  SelectPen(pen, color);
  // Takes the larger of how far the shape stretches half the width across and down. A pen 4 wide
  // under a shape that triples x alone reaches 2 * 3 = 6 pixels, and that is applied on all sides.
  const double reach = pen.width / 2 *
                       std::max(std::fabs(pen.shape.m11) + std::fabs(pen.shape.m21),
                                std::fabs(pen.shape.m12) + std::fabs(pen.shape.m22));
  for (const auto& p : outline.points) Include(p.x - reach, p.y - reach, p.x + 1 + reach, p.y + 1 + reach);
  World(&pen.shape);
  // The path now holds coordinates from before the transform. Counting them would put false places
  // into the bounds, which the loop above has already extended from the real outline.
  m_bounded = false;
  Path(before);
  m_bounded = true;
  Bare(EMR_STROKEPATH);
  // The transform must last through the stroke, as it also shapes the pen, and must be gone before
  // the next record, whose coordinates expect the identity.
  World(nullptr);
}

void EmfRecordingBackend::Dib(const RECT& dst, int w, int h, const std::vector<BYTE>& info,
                              const std::vector<BYTE>& bits, DWORD rop) {
  const std::size_t at = m_out.BeginRecord(EMR_STRETCHDIBITS);
  m_out.Rect(RECT{dst.left, dst.top, dst.right - 1, dst.bottom - 1});
  m_out.I32(L(dst.left));
  m_out.I32(L(dst.top));
  m_out.I32(0);
  m_out.I32(0);
  m_out.I32(w);
  m_out.I32(h);
  // The fixed part of this record is 80 bytes, so the header follows at 80 and the pixels directly
  // after it, in the order they are appended below.
  m_out.U32(80);
  m_out.U32(static_cast<DWORD>(info.size()));
  m_out.U32(static_cast<DWORD>(80 + info.size()));
  m_out.U32(static_cast<DWORD>(bits.size()));
  m_out.U32(DIB_RGB_COLORS);
  m_out.U32(rop);
  // Extents keep their sign, so a destination whose right edge lies left of its left edge plays
  // back mirrored. The bounds below need ordered edges, hence the min and max.
  m_out.I32(Extent(dst.left, dst.right));
  m_out.I32(Extent(dst.top, dst.bottom));
  m_out.bytes.insert(m_out.bytes.end(), info.begin(), info.end());
  m_out.bytes.insert(m_out.bytes.end(), bits.begin(), bits.end());
  End(at);
  Include(std::min(dst.left, dst.right), std::min(dst.top, dst.bottom), std::max(dst.left, dst.right),
          std::max(dst.top, dst.bottom));
}

// A top-down 1-bit DIB of a mask block: set bits where the mask lets the
// foreground operation through.
void MaskDib(const GdiSurface& mask, POINT origin, int w, int h, std::vector<BYTE>& info, std::vector<BYTE>& bits) {
  EmfWriter header;
  header.U32(40);
  header.I32(w);
  header.I32(-h);
  header.U16(1);
  header.U16(1);
  header.U32(BI_RGB);
  // Rows of a 1-bit bitmap are padded to 4 bytes: 32 pixels take 4 bytes and 33 take 8.
  const std::size_t stride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
  header.U32(static_cast<DWORD>(stride * static_cast<std::size_t>(h)));
  for (int i = 0; i < 4; ++i) header.U32(0);
  // The two palette entries, black for clear bits and white for set bits, belong to the header
  // block, which is therefore 48 bytes long.
  header.U32(0x000000);
  header.U32(0xFFFFFF);
  info = header.bytes;
  bits.assign(stride * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int mx = origin.x + x, my = origin.y + y;
      // Places outside the mask surface leave their bit clear, which selects the background
      // operation there.
      if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height || !(mask.Row(my)[mx] & 0xFFFFFF)) continue;
      // The leftmost pixel is the highest bit: x = 10 falls in byte 1 with value 0x20.
      bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
}

// The blits that carry a mask, a transparent colour or a blend: the source
// block (and mask block) as DIBs in the record.
bool EmfRecordingBackend::SpecialBlt(const GdiBlt& blt) {
  const RECT& d = blt.dst;
  // The destination may be mirrored, so the mask block is sized from absolute extents.
  const int w = std::abs(d.right - d.left), h = std::abs(d.bottom - d.top);
  std::vector<BYTE> srcInfo, srcBits, maskInfo, maskBits;
  int sw = 0, sh = 0;
  if (blt.source) {
    const RECT& src = blt.src;
    sw = src.right - src.left;
    sh = src.bottom - src.top;
    // Sizes are checked before any pixels are copied and before the record is begun, so a refusal
    // never leaves half a record in the stream.
    if (sw <= 0 || sh <= 0 || sw > kMaxPictureSide || sh > kMaxPictureSide || !GdiSurfaceSizeAllowed(sw, sh)) return false;
    srcInfo = ColourInfo(sw, sh);
    srcBits = SurfaceBits(*blt.source, src, blt.textColor, blt.bkColor);
    if (blt.sourceAlpha) {
      // The source's own alpha rides in the fourth byte of each pixel.
      for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
          const int sx = src.left + x, sy = src.top + y;
          if (sx >= 0 && sy >= 0 && sx < blt.source->width && sy < blt.source->height) {
            srcBits[(static_cast<std::size_t>(y) * sw + x) * 4 + 3] = static_cast<BYTE>(blt.source->Row(sy)[sx] >> 24);
          }
        }
      }
    }
  }
  if (blt.mask) {
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide || !GdiSurfaceSizeAllowed(w, h)) return false;
    MaskDib(*blt.mask, blt.maskOrigin, w, h, maskInfo, maskBits);
  }
  // A mask takes precedence over constant alpha, and that over a transparent colour. Blt calls
  // this only when at least one of them is set, which is why the last case may read
  // blt.transparent unchecked.
  const DWORD type = blt.mask ? EMR_MASKBLT : blt.constantAlpha ? EMR_ALPHABLEND : EMR_TRANSPARENTBLT;
  // Offset of the first bitmap block. The records share 100 bytes; the mask form adds 28 for its
  // origin, colour usage, offsets and sizes, the others add 8 for the source extents. Adding a
  // field means changing these numbers.
  const DWORD fixed = type == EMR_MASKBLT ? 128 : 108;
  const std::size_t at = m_out.BeginRecord(type);
  m_out.Rect(RECT{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right) - 1,
                  std::max(d.top, d.bottom) - 1});
  m_out.I32(L(d.left));
  m_out.I32(L(d.top));
  m_out.I32(Extent(d.left, d.right));
  m_out.I32(Extent(d.top, d.bottom));
  if (type == EMR_MASKBLT) {
    m_out.U32(blt.rop);
  } else if (type == EMR_ALPHABLEND) {
    // A blend function packed into one value, with the constant alpha in the third byte and the
    // alpha format in the fourth. Alpha 128 with source alpha gives 0x01800000; the zero low bytes
    // are the source-over operation and its flags.
    m_out.U32(static_cast<DWORD>(*blt.constantAlpha) << 16 | (blt.sourceAlpha ? DWORD{AC_SRC_ALPHA} << 24 : 0));
  } else {
    m_out.U32(*blt.transparent);
  }
  // The source origin is 0,0 because the block holds just the wanted part of the source, not the
  // whole bitmap.
  m_out.I32(0);
  m_out.I32(0);
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) m_out.F32(f);
  m_out.U32(blt.bkColor);
  m_out.U32(DIB_RGB_COLORS);
  const DWORD srcAt = fixed;
  // Offsets assume the block order of the loop below. With a 10 by 10 source, 40 + 400 bytes
  // follow offset 128, so the mask header sits at 568 and its bits at 616. Without a source the
  // mask comes right at 128.
  const DWORD maskAt = static_cast<DWORD>(srcAt + srcInfo.size() + srcBits.size());
  m_out.U32(srcInfo.empty() ? 0 : srcAt);
  m_out.U32(static_cast<DWORD>(srcInfo.size()));
  m_out.U32(srcInfo.empty() ? 0 : static_cast<DWORD>(srcAt + srcInfo.size()));
  m_out.U32(static_cast<DWORD>(srcBits.size()));
  if (type == EMR_MASKBLT) {
    m_out.I32(0);
    m_out.I32(0);
    m_out.U32(DIB_RGB_COLORS);
    m_out.U32(maskAt);
    m_out.U32(static_cast<DWORD>(maskInfo.size()));
    m_out.U32(static_cast<DWORD>(maskAt + maskInfo.size()));
    m_out.U32(static_cast<DWORD>(maskBits.size()));
  } else {
    m_out.I32(sw);
    m_out.I32(sh);
  }
  for (const auto* block : {&srcInfo, &srcBits, &maskInfo, &maskBits}) {
    m_out.bytes.insert(m_out.bytes.end(), block->begin(), block->end());
  }
  End(at);
  Include(std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom));
  return true;
}

// Narrows a blit to the source pixels that exist: the raster draws nothing
// where the source block runs past its bitmap, so neither does the record,
// which then holds no more than the bitmap. False when nothing is left.
// Mirrored blits are kept whole.
bool ReadablePart(const GdiSurface& source, RECT& src, RECT& dst) {
  // Widths are taken in 64 bits because the difference of two LONG edges can overflow a LONG.
  const std::int64_t sw = std::int64_t{src.right} - src.left, sh = std::int64_t{src.bottom} - src.top;
  const std::int64_t dw = std::int64_t{dst.right} - dst.left, dh = std::int64_t{dst.bottom} - dst.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return true;
  const RECT in{std::max<LONG>(src.left, 0), std::max<LONG>(src.top, 0), std::min<LONG>(src.right, source.width),
                std::min<LONG>(src.bottom, source.height)};
  if (in.right <= in.left || in.bottom <= in.top) return false;
  // Destination pixel d reads source pixel s0 + floor((d - d0) * sw / dw).
  auto first = [](std::int64_t s, std::int64_t s0, std::int64_t sExt, std::int64_t d0, std::int64_t dExt) {
    const std::int64_t n = (s - s0) * dExt;
    return static_cast<LONG>(d0 + (n + sExt - 1) / sExt);
  };
  dst = RECT{first(in.left, src.left, sw, dst.left, dw), first(in.top, src.top, sh, dst.top, dh),
             first(in.right, src.left, sw, dst.left, dw), first(in.bottom, src.top, sh, dst.top, dh)};
  // Must follow the destination, which is computed from the original source edges.
  src = in;
  // When shrinking, the remaining source pixels may be ones that no destination pixel reads, and
  // then nothing is left to draw.
  return dst.right > dst.left && dst.bottom > dst.top;
}

bool EmfRecordingBackend::Blt(const GdiBlt& blt, const CRegionData* clip) {
  if (blt.mask || blt.transparent || blt.constantAlpha) {
    // A mask can work with a pattern alone, but transparency and blending need a source; without
    // one the call is refused before anything is recorded.
    if (!blt.mask && !blt.source) return false;
    Clip(clip);
    if (blt.pattern) SelectBrush(*blt.pattern);
    if (blt.transparent || blt.constantAlpha)
      Mode(EMR_SETSTRETCHBLTMODE, m_stretch, static_cast<DWORD>(blt.stretchMode));
    return SpecialBlt(blt);
  }
  Clip(clip);
  if (blt.pattern) SelectBrush(*blt.pattern);
  // A blit without a source, such as a pattern fill, needs no bitmap; the zeros at the end of the
  // record stand for the absent source.
  if (!blt.source) {
    const RECT& d = blt.dst;
    const std::size_t at = m_out.BeginRecord(EMR_BITBLT);
    m_out.Rect(d);
    m_out.I32(L(d.left));
    m_out.I32(L(d.top));
    m_out.I32(Extent(d.left, d.right));
    m_out.I32(Extent(d.top, d.bottom));
    m_out.U32(blt.rop);
    for (int i = 0; i < 2; ++i) m_out.I32(0);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    for (float f : identity) m_out.F32(f);
    for (int i = 0; i < 6; ++i) m_out.U32(0);
    End(at);
    Include(d.left, d.top, d.right, d.bottom);
    return true;
  }
  RECT src = blt.src, dst = blt.dst;
  // Nothing readable means nothing to draw, which counts as success rather than as a refusal.
  if (!ReadablePart(*blt.source, src, dst)) return true;
  const std::int64_t w = std::int64_t{src.right} - src.left, h = std::int64_t{src.bottom} - src.top;
  // ReadablePart passes a mirrored or empty source through unchanged, and it is refused here. The
  // limits are tested in 64 bits before the narrowing to int.
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide || !GdiSurfaceSizeAllowed(int(w), int(h))) return false;
  Mode(EMR_SETSTRETCHBLTMODE, m_stretch, static_cast<DWORD>(blt.stretchMode));
  Dib(dst, int(w), int(h), ColourInfo(int(w), int(h)), SurfaceBits(*blt.source, src, blt.textColor, blt.bkColor),
      blt.rop);
  return true;
}

COLORREF EmfRecordingBackend::SetPixel(int x, int y, COLORREF color, const CRegionData* clip) {
  Clip(clip);
  const std::size_t at = m_out.BeginRecord(EMR_SETPIXELV);
  m_out.Point(POINT{L(x), L(y)});
  m_out.U32(color);
  End(at);
  Include(x, y, x + 1, y + 1);
  // A recording has no pixels to read back, so the requested colour is returned.
  return color;
}

// Text stays text: the font in device units at the recording's scale, the
// baseline start and every advance, so that playback lays out the same
// glyphs.
bool EmfRecordingBackend::Glyphs(const CRealizedFont& font, double x, double y, std::string_view text,
                                 const int* deviceAdvances, int charExtra, COLORREF color, const CRegionData* clip,
                                 const GdiAffine& turn) {
  // Empty text and runs of more than 1048576 bytes are reported as handled with nothing recorded.
  if (text.empty() || text.size() > 0x100000) return true;
  Clip(clip);
  const LOGFONT& lf = font.GetLogFont();
  const FontDevice& device = font.GetDevice();
  // The font record is built apart from the stream so that its complete bytes can be compared with
  // the last one written. Any difference in size, style or face shows up there without a separate
  // key type.
  EmfWriter record;
  record.U32(EMR_EXTCREATEFONTINDIRECTW);
  record.U32(0);
  record.U32(kFontSlot);
  // The sign of lfHeight survives the scaling, so the distinction between character height and
  // cell height is kept: -12 at scale 1 becomes -3072.
  record.I32(L(lf.lfHeight * device.scaleY));
  record.I32(L(lf.lfWidth * device.scaleX));
  record.I32(lf.lfEscapement);
  record.I32(lf.lfOrientation);
  record.I32(lf.lfWeight);
  for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                 lf.lfQuality, lf.lfPitchAndFamily}) {
    record.U8(b);
  }
  // The length is bounded by LF_FACESIZE, so a face name that fills its array without a terminator
  // is not read past its end.
  std::u16string face = CodePageToUtf16(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)), CP_ACP);
  face.resize(32, u'\0');
  for (char16_t c : face) record.U16(c);
  // The size field was written as 0 and is filled in now that the record is complete.
  record.PatchU32(4, static_cast<DWORD>(record.bytes.size()));
  if (m_font != record.bytes) {
    m_font = record.bytes;
    Single(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | SYSTEM_FONT);
    Single(EMR_DELETEOBJECT, kFontSlot);
    m_out.bytes.insert(m_out.bytes.end(), record.bytes.begin(), record.bytes.end());
    // The finished bytes went in without BeginRecord and End, so the count is raised by hand.
    ++m_records;
    Single(EMR_SELECTOBJECT, kFontSlot);
  }
  Mode(EMR_SETTEXTALIGN, m_textAlign, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  Mode(EMR_SETBKMODE, m_bkMode, TRANSPARENT);
  Mode(EMR_SETTEXTCOLOR, m_textColor, color);
  std::vector<int> advances(text.size());
  if (deviceAdvances) {
    // Advances supplied by the caller must hold one entry for each byte of text.
    std::copy(deviceAdvances, deviceAdvances + text.size(), advances.begin());
  } else {
    std::vector<int> ends(text.size());
    SIZE size{};
    font.GetTextExtentExPoint(text, INT_MAX, nullptr, ends.data(), &size, charExtra);
    // The font reports running end positions, and the record wants single steps: ends of 7, 12 and
    // 20 become 7, 5 and 8.
    for (std::size_t i = 0; i < ends.size(); ++i) advances[i] = ends[i] - (i ? ends[i - 1] : 0);
  }
  const CSize extent = font.GetTextExtent(text, charExtra);
  // A turned run is written about the origin, with the turn as the world
  // transform that takes it to its place.
  const bool turned = !turn.IsIdentity();
  if (turned) {
    GdiAffine place = turn;
    // The transform maps recorded units to recorded units, so the shift is scaled by 256 while the
    // matrix part is used as it is.
    place.dx = L(x);
    place.dy = L(y);
    World(&place);
  }
  const double ox = turned ? 0 : x, oy = turned ? 0 : y;
  const std::size_t at = m_out.BeginRecord(EMR_EXTTEXTOUTA);
  // The text starts on the baseline, so one full text height is allowed above and below it, which
  // covers ascent and descent without looking them up.
  m_out.Rect(RECT{LONG(std::floor(x)), LONG(std::floor(y)) - extent.cy, LONG(std::ceil(x)) + extent.cx,
                  LONG(std::ceil(y)) + extent.cy});
  m_out.U32(turned ? GM_ADVANCED : GM_COMPATIBLE);
  m_out.F32(0);
  m_out.F32(0);
  m_out.Point(POINT{L(ox), L(oy)});
  m_out.U32(static_cast<DWORD>(text.size()));
  // The fixed part of the text record is 76 bytes. The advances start after the text rounded up to
  // 4 bytes, so 5 characters put them at 84; the padding written below has to agree with this.
  const DWORD offString = 76;
  const DWORD offDx = offString + static_cast<DWORD>((text.size() + 3) / 4 * 4);
  m_out.U32(offString);
  m_out.U32(0);
  m_out.Rect(RECT{0, 0, -1, -1});
  m_out.U32(offDx);
  for (char c : text) m_out.U8(static_cast<BYTE>(c));
  m_out.Pad4();
  for (int a : advances) m_out.I32(L(a));
  End(at);
  if (!turned) {
    Include(std::floor(x), std::floor(y) - extent.cy, std::ceil(x) + extent.cx, std::ceil(y) + extent.cy);
    return true;
  }
  // Back to the identity before anything else is recorded.
  World(nullptr);
  for (double cx : {0.0, double(extent.cx)}) {
    for (double cy : {-double(extent.cy), double(extent.cy)}) {
      // The box around the text is turned corner by corner. The extremes of the four corners bound
      // the whole turned box, so adding them as points is enough.
      const double px = x + turn.X(cx, cy), py = y + turn.Y(cx, cy);
      Include(std::floor(px), std::floor(py), std::ceil(px), std::ceil(py));
    }
  }
  return true;
}

std::vector<BYTE> EmfRecordingBackend::Finish(const RECT* frame, const std::u16string& description) {
  ENHMETAHEADER h{};
  // Header bounds are inclusive, hence the 1 taken off; with nothing drawn they are written as an
  // empty rectangle.
  h.rclBounds = m_drawn ? RECT{m_bounds.left, m_bounds.top, m_bounds.right - 1, m_bounds.bottom - 1}
                        : RECT{0, 0, -1, -1};
  // Micrometres per pixel, guarded against a resolution of zero. At 96 dots per inch it is about
  // 264.58.
  const double um = 25400.0 / std::max(dpiX, 1);
  if (frame) {
    h.rclFrame = *frame;
  } else {
    const RECT b = m_drawn ? m_bounds : RECT{0, 0, 0, 0};
    // The frame is in hundredths of a millimetre, so 96 pixels at 96 dots per inch become 2540. It
    // uses the exclusive edges and so spans the full width of the last pixel.
    h.rclFrame = RECT{static_cast<LONG>(std::lround(b.left * um / 10)), static_cast<LONG>(std::lround(b.top * um / 10)),
                      static_cast<LONG>(std::lround(b.right * um / 10)),
                      static_cast<LONG>(std::lround(b.bottom * um / 10))};
  }
  // Slot 0 is reserved for the metafile itself, so three objects need a table of four.
  h.nHandles = kSlots;
  // The two extra records are the header and the end record, which are written here and not
  // counted by End.
  h.nRecords = m_records + 2;
  h.szlDevice = SIZE{width, height};
  h.szlMillimeters = SIZE{static_cast<LONG>(std::lround(width * um / 1000)), static_cast<LONG>(std::lround(height * um / 1000))};
  h.szlMicrometers = SIZE{static_cast<LONG>(std::lround(width * um)), static_cast<LONG>(std::lround(height * um))};
  EmfWriter out;
  WriteEmfHeader(out, h, description);
  const std::size_t headerSize = out.bytes.size();
  out.bytes.insert(out.bytes.end(), m_out.bytes.begin(), m_out.bytes.end());
  const std::size_t eof = out.BeginRecord(EMR_EOF);
  out.U32(0);
  out.U32(16);
  // The end record repeats its own size as its last field, which lets a reader find its start from
  // the end of the file.
  out.U32(20);
  out.EndRecord(eof);
  // The total byte count sits at offset 48 of the header and is known only once the end record is
  // in place.
  out.PatchU32(48, static_cast<DWORD>(out.bytes.size()));
  (void)headerSize;
  return out.bytes;
}

// What creation was told but only closing can use. hasFrame is needed because an all-zero
// rectangle cannot stand for "no frame given".
struct Pending {
  RECT frame;
  bool hasFrame;
  std::u16string description;
};

std::map<HDC, Pending>& PendingTable() {
  static std::map<HDC, Pending> table;
  return table;
}

}  // namespace

HDC CreateEnhMetaFile(HDC reference, LPCSTR fileName, const RECT* frame, LPCSTR description) {
  std::unique_ptr<CSafeSaveFile> target;
  if (fileName) {
    // The new file is begun now, so that a path that cannot be written
    // fails here; an old file there stays until the recording is closed.
    try {
      target = std::make_unique<CSafeSaveFile>();
      if (!target->Open(fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return nullptr;
    } catch (const CException&) {
      return nullptr;
    }
  }
  int w = 1024, h = 768, dpi = ScreenDpi();
  if (reference) {
    auto ref = gdi::FindDc(reference);
    if (!ref) return nullptr;
    w = ref->Backend().width;
    h = ref->Backend().height;
    dpi = ref->Backend().dpiX;
  }
  if (dpi <= 0) dpi = 96;
  if (frame) {
    // The device must hold the whole frame.
    const double px = dpi / 2540.0;
    w = std::max<double>(w, std::ceil(std::max(frame->left, frame->right) * px));
    h = std::max<double>(h, std::ceil(std::max(frame->top, frame->bottom) * px));
    if (!GdiSurfaceSizeAllowed(w, h)) return nullptr;
  }
  std::u16string text;
  if (description) {
    // "application\0title\0\0"
    std::size_t n = 0;
    while (n < 4096 && (description[n] || description[n + 1])) ++n;
    text = CodePageToUtf16(std::string_view(description, n + 1), CP_ACP);
    text.push_back(u'\0');
    text.push_back(u'\0');
  }
  auto backend = std::make_unique<EmfRecordingBackend>(w, h, dpi);
  // The backend owns the file from here on, so the file shares the recording's lifetime until
  // closing takes it back.
  backend->target = std::move(target);
  HDC dc = gdi::InsertDc(std::make_shared<GdiDc>(std::move(backend)));
  if (dc) PendingTable()[dc] = Pending{frame ? *frame : RECT{}, frame != nullptr, std::move(text)};
  return dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  auto d = gdi::FindDc(dc);
  const auto it = PendingTable().find(dc);
  // A handle that is not an open recording fails here with nothing changed. That includes a second
  // close, as the first one removed the entry.
  if (!d || it == PendingTable().end()) return nullptr;
  auto* backend = dynamic_cast<EmfRecordingBackend*>(&d->Backend());
  if (!backend) return nullptr;
  // Copied, because erasing the entry on the next line would leave a reference dangling.
  const Pending pending = it->second;
  PendingTable().erase(it);
  const auto bytes = backend->Finish(pending.hasFrame ? &pending.frame : nullptr, pending.description);
  // The file is taken out before DeleteDC, as the context owns the backend and the backend owns
  // the file. The local reference is dropped as well, so that it does not keep the context alive.
  const std::unique_ptr<CSafeSaveFile> target = std::move(backend->target);
  d.reset();
  DeleteDC(dc);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  // The file is written only once the bytes have been accepted as a metafile; otherwise it is
  // dropped without a commit and an old file stays.
  if (metafile && target) {
    bool written = false;
    try {
      target->Write(bytes.data(), static_cast<UINT>(bytes.size()));
      written = target->Commit(nullptr) != FALSE;
    } catch (const CException&) {
    }
    // A failed save also gives up the metafile, so a caller who named a file never receives a
    // handle whose file was not written.
    if (!written) {
      DeleteEnhMetaFile(metafile);
      return nullptr;
    }
  }
  return metafile;
}
