// CDC: lifetime, selection, colours and modes, mapping and conversions.
#include "platform/gdi/CDC.h"

#include <cmath>
#include <cstdarg>
#include <map>
#include <mutex>

#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/GdiFunctions.h"

// Wraps a device context as a CDC that may have separate output and attribute DCs. Most setters go
// through OnBoth, which changes both when they differ, while getters go through Attrib, which
// prefers the attribute DC. Many calls first write a trace line when the output DC is recording.
// Two maps under one mutex lead from a handle to its wrapper: CDCs that attached the handle, and
// wrappers that FromHandle made, which go when their DC goes. The handle-based functions at the
// end run the same methods through a temporary CDC.
IMPLEMENT_DYNCREATE(CDC, CObject)

namespace cdc {

void Trace(GdiDc& dc, const std::string& line) {
  if (dc.Recording()) dc.Backend().Record(line);
}

// Text longer than 511 characters is cut, since vsnprintf stops at the buffer's size and still
// writes the terminator.
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// Prints red first, the reverse of the COLORREF's own digits: 0x00563412 gives #123456.
std::string Color(COLORREF color) {
  return Format("#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
}

std::string PenText(const GdiDc& dc) {
  if (!dc.s.pen) return "pen(none)";
  static const char* const kStyles[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe",
                                        "userstyle", "alternate"};
  const GdiPen& pen = *dc.s.pen;
  const UINT dash = pen.DashStyle();
  // Returned early because width and colour mean nothing for a null pen.
  if (dash == PS_NULL) return "pen(null)";
  // The table names styles 0 to 8; the bound keeps a larger value from indexing past it and prints
  // "?" instead.
  std::string text = std::string("pen(") + (dash < 9 ? kStyles[dash] : "?") + "," + std::to_string(pen.width) + "," +
                     Color(pen.color);
  if (pen.IsGeometric()) text += ",geometric";
  return text + ")";
}

std::string BrushText(const GdiDc& dc, const GdiBrush* brush) {
  if (!brush) return "brush(none)";
  switch (brush->style) {
    case BS_SOLID: return "brush(solid," + Color(brush->color) + ")";
    case BS_NULL: return "brush(null)";
    case BS_HATCHED: return "brush(hatch" + std::to_string(brush->hatch) + "," + Color(brush->color) + ")";
    // Remaining styles are described as pattern brushes, with the size only when the pattern
    // bitmap is there.
    default:
      return brush->pattern ? Format("brush(pattern,%dx%d)", brush->pattern->width, brush->pattern->height)
                            : "brush(pattern)";
  }
}

std::string ModeText(const GdiDc& dc) {
  static const char* const kRops[] = {"",          "BLACK", "NOTMERGEPEN", "MASKNOTPEN", "NOTCOPYPEN", "MASKPENNOT",
                                      "NOT",       "XORPEN", "NOTMASKPEN", "MASKPEN",   "NOTXORPEN",  "NOP",
                                      "MERGENOTPEN", "COPYPEN", "MERGEPENNOT", "MERGEPEN", "WHITE"};
  // kRops begins with an empty entry so that a mode from 1 to 16 indexes it directly. R2_COPYPEN,
  // the usual mode, adds nothing and so keeps trace lines short.
  if (dc.s.rop2 == R2_COPYPEN || dc.s.rop2 < 1 || dc.s.rop2 > 16) return "";
  return std::string(" rop2=") + kRops[dc.s.rop2];
}

// Two points (1,2) and (3,4) give "1,2 3,4"; a count of zero gives an empty string.
std::string Points(const POINT* points, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += std::to_string(points[i].x) + "," + std::to_string(points[i].y);
  }
  return text;
}

}  // namespace cdc

namespace {

// A wrapper FromHandle makes lasts as long as its DC. Handles are not used
// again once their DC has gone, so a wrapper kept past that would be kept
// for good: every screen DC taken to measure a text, and every control's
// paint, left one behind, and a long session's heap filled with them.
struct DcWrappers {
  // Guards both maps. It is not recursive, so no CDC may be destroyed or detached while it is
  // held.
  std::mutex mutex;
  // CDCs that took a handle through Attach. The map does not own them; Detach removes the entry.
  std::map<HDC, CDC*> owners;
  // Wrappers made by FromHandle and owned by this map until ForgetLastingWrapper takes them out.
  std::map<HDC, std::unique_ptr<CDC>> lasting;
};

// Declared ahead because Wrappers installs it as the hook, while its body needs Wrappers.
void ForgetLastingWrapper(HDC dc);

// Built on first use and never freed, so a CDC destroyed late in program exit still finds the
// maps. The hook is installed in the same step, and is thus in place before a wrapper can be kept.
DcWrappers& Wrappers() {
  static DcWrappers* wrappers = [] {
    gdi::SetDcGoneHook(ForgetLastingWrapper);
    return new DcWrappers;
  }();
  return *wrappers;
}

void ForgetLastingWrapper(HDC dc) {
  // Declared outside the block so that the wrapper outlives the lock taken there.
  std::unique_ptr<CDC> gone;
  {
    DcWrappers& w = Wrappers();
    std::lock_guard lock(w.mutex);
    auto it = w.lasting.find(dc);
    if (it == w.lasting.end()) return;
    gone = std::move(it->second);
    w.lasting.erase(it);
  }
  // Outside the lock: the wrapper's destructor takes it again.
  gone.reset();
}

// Setters act on both DCs when they differ, as the framework's do.
template <class F>
auto OnBoth(const CDC& dc, F&& f) {
  // When both DCs exist the attribute DC is changed first, and the output DC's old value is the
  // one returned. With neither, the caller gets a default value of f's result type, such as 0 or
  // an empty point.
  auto out = cdc::Dc(dc.m_hDC);
  auto attrib = dc.m_hAttribDC != dc.m_hDC ? cdc::Dc(dc.m_hAttribDC) : nullptr;
  if (attrib) f(*attrib);
  return out ? f(*out) : (attrib ? f(*attrib) : decltype(f(*out))());
}

// Falls back to the output DC when the attribute handle finds nothing. The result is nullptr when
// neither handle is known, so callers have to check it.
GdiDc* Attrib(const CDC& dc) {
  auto d = cdc::Dc(dc.m_hAttribDC);
  return d ? d : cdc::Dc(dc.m_hDC);
}

}  // namespace

CDC::~CDC() {
  // Attach sets m_owned, so an attached DC is deleted with its CDC, while a wrapper that does not
  // own its DC merely lets go of it.
  if (m_owned) {
    DeleteDC();
  } else {
    Detach();
  }
}

CDC* CDC::FromHandle(HDC dc) {
  // Unknown handles are turned away before the maps are touched; otherwise a wrapper could be kept
  // for a DC whose end is never reported.
  if (!cdc::Dc(dc)) return nullptr;
  DcWrappers& w = Wrappers();
  std::lock_guard lock(w.mutex);
  // An attached CDC comes before a kept wrapper, so callers get the object that owns the handle.
  auto owner = w.owners.find(dc);
  if (owner != w.owners.end()) return owner->second;
  // The first call for a handle creates the slot and later ones find it filled, so the same
  // pointer comes back until the DC goes.
  auto& slot = w.lasting[dc];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = slot->m_hAttribDC = dc;
  }
  return slot.get();
}

// Counts FromHandle's wrappers only; attached CDCs are not included.
std::size_t CDC::KeptWrapperCount() {
  DcWrappers& w = Wrappers();
  std::lock_guard lock(w.mutex);
  return w.lasting.size();
}

BOOL CDC::Attach(HDC dc) {
  // A CDC that already holds a DC refuses another. Only a TRUE result means that ownership of the
  // handle has passed to this object.
  if (!dc || m_hDC || !cdc::Dc(dc)) return FALSE;
  m_hDC = m_hAttribDC = dc;
  m_owned = true;
  DcWrappers& w = Wrappers();
  std::lock_guard lock(w.mutex);
  w.owners[dc] = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  if (dc) {
    DcWrappers& w = Wrappers();
    std::lock_guard lock(w.mutex);
    auto it = w.owners.find(dc);
    // The entry is erased only if it still names this object; a later Attach of the same handle by
    // another CDC has replaced it, and that entry must stay.
    if (it != w.owners.end() && it->second == this) w.owners.erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  m_owned = false;
  return dc;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach runs first, so owners no longer points here when the handle dies. It has also released
  // the mutex by then, which leaves it free for the hook that drops a kept wrapper.
  return ::DeleteDC(Detach());
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

// Saves both DCs when they differ and returns the output DC's level; the attribute DC's level is
// returned only when there is no output DC.
int CDC::SaveDC() {
  auto attrib = m_hAttribDC != m_hDC ? cdc::Dc(m_hAttribDC) : nullptr;
  auto out = cdc::Dc(m_hDC);
  int result = 0;
  if (attrib) result = attrib->SaveDC();
  if (out) {
    cdc::Trace(*out, [&] { return "SaveDC()"; });
    result = out->SaveDC();
  }
  return result;
}

BOOL CDC::RestoreDC(int saved) {
  auto attrib = m_hAttribDC != m_hDC ? cdc::Dc(m_hAttribDC) : nullptr;
  auto out = cdc::Dc(m_hDC);
  BOOL ok = TRUE;
  // Both DCs are restored even if the first fails, and one failure is enough to make the result
  // FALSE.
  if (attrib) ok = attrib->RestoreDC(saved) ? ok : FALSE;
  if (out) {
    cdc::Trace(*out, [&] { return cdc::Format("RestoreDC(%d)", saved); });
    ok = out->RestoreDC(saved) ? ok : FALSE;
  }
  return (attrib || out) ? ok : FALSE;
}

int CDC::GetDeviceCaps(int index) const {
  auto d = Attrib(*this);
  return d ? d->Backend().DeviceCaps(index) : 0;
}

namespace {

// Selects an object that is not a region, found once by its caller.
HGDIOBJ SelectFound(const CDC& dc, HGDIOBJ object, const std::shared_ptr<GdiObject>& obj) {
  // An object that was not found counts as type 0 and is traced as "?".
  const DWORD type = obj ? obj->type : 0;
  auto out = cdc::Dc(dc.m_hDC);
  // Tested up front so that no description is built when nobody records.
  if (out && cdc::Recording(*out)) {
    std::string what = "?";
    if (type == OBJ_PEN) {
      // PenText describes the pen in the DC's state, so the new pen is put there for the moment
      // and the old one put back. Without that, Select below would find the new pen already in
      // place.
      auto saved = out->s.pen;
      out->s.pen = std::static_pointer_cast<GdiPen>(obj);
      what = cdc::PenText(*out);
      out->s.pen = saved;
    } else if (type == OBJ_BRUSH) {
      what = cdc::BrushText(*out, static_cast<GdiBrush*>(obj.get()));
    } else if (type == OBJ_FONT) {
      const LOGFONT& lf = static_cast<GdiFont&>(*obj).logFont;
      what = cdc::Format("font(%s,%d,%d)", lf.lfFaceName, static_cast<int>(lf.lfHeight), static_cast<int>(lf.lfWeight));
    } else if (type == OBJ_BITMAP) {
      auto& b = static_cast<GdiBitmap&>(*obj);
      what = cdc::Format("bitmap(%dx%d)", b.surface->width, b.surface->height);
    }
    cdc::Trace(*out, [&] { return "SelectObject(" + what + ")"; });
  }
  // The trace line is written before the selection, so it appears ahead of whatever the selection
  // itself may record.
  return OnBoth(dc, [&](GdiDc& d) { return d.Select(object, obj); });
}

}  // namespace

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
  // One look-up serves the kind, the trace and the selection.
  std::shared_ptr<GdiObject> obj = gdi::Find(object);
  // Regions are not selected like other objects; they replace the clipping region.
  if (obj && obj->type == OBJ_REGION) {
    cdc::Borrowed<CRgn> region(object);
    // This is SelectClipRgn's int carried in a handle type, not a previous object, so it must not
    // be selected back later.
    return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(&region)));
  }
  return SelectFound(*this, object, obj);
}

CPen* CDC::SelectObject(CPen* pen) {
  // A null pen changes nothing and gives nullptr. Otherwise the old handle is turned back into a
  // wrapper, to be passed to a later SelectObject; the brush, font and bitmap overloads work the
  // same way.
  return pen ? CPen::FromHandle(static_cast<HPEN>(SelectObject(pen->m_hObject))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return brush ? CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(brush->m_hObject))) : nullptr;
}
CFont* CDC::SelectObject(CFont* font) {
  return font ? CFont::FromHandle(static_cast<HFONT>(SelectObject(font->m_hObject))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(bitmap->m_hObject))) : nullptr;
}
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (!object) return nullptr;
  std::shared_ptr<GdiObject> obj = gdi::Find(object->m_hObject);
  if (obj && obj->type == OBJ_REGION) {
    SelectClipRgn(static_cast<CRgn*>(object));
    // There is no previous object to hand back for a region, so nullptr is not a sign of failure
    // here.
    return nullptr;
  }
  return CGdiObject::FromHandle(SelectFound(*this, object->m_hObject, obj));
}
CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ stock = ::GetStockObject(index);
  return stock ? CGdiObject::FromHandle(SelectObject(stock)) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  if (!palette) return nullptr;
  // The attribute DC gets the palette too, but the old palette returned is the output DC's.
  if (m_hAttribDC != m_hDC) ::SelectPalette(m_hAttribDC, static_cast<HPALETTE>(palette->m_hObject), forceBackground);
  return CPalette::FromHandle(::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->m_hObject), forceBackground));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const {
  return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}
CPalette* CDC::GetCurrentPalette() const {
  return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)));
}

// Defines a setter and getter pair over one field of the DC state. The setter traces the new
// value, stores it through OnBoth and returns the old one. The getter reads through Attrib and
// returns the invalid argument when there is no DC.
#define TESSIVO_DC_SETTER(Name, Type, field, invalid, traceFormat)                                    \
  Type CDC::Set##Name(Type value) {                                                                   \
    if (auto out = cdc::Dc(m_hDC)) cdc::Trace(*out, [&] { return cdc::Format(traceFormat, value); }); \
    return OnBoth(*this, [&](GdiDc& d) {                                                              \
      Type old = d.s.field;                                                                           \
      d.s.field = value;                                                                              \
      return old;                                                                                     \
    });                                                                                               \
  }                                                                                                   \
  Type CDC::Get##Name() const {                                                                       \
    auto d = Attrib(*this);                                                                           \
    return d ? d->s.field : (invalid);                                                                \
  }

TESSIVO_DC_SETTER(BkColor, COLORREF, bkColor, CLR_INVALID, "SetBkColor(#%06X)")
TESSIVO_DC_SETTER(TextColor, COLORREF, textColor, CLR_INVALID, "SetTextColor(#%06X)")
TESSIVO_DC_SETTER(TextAlign, UINT, textAlign, GDI_ERROR, "SetTextAlign(%u)")
TESSIVO_DC_SETTER(TextCharacterExtra, int, charExtra, 0x80000000, "SetTextCharacterExtra(%d)")
#undef TESSIVO_DC_SETTER

namespace {

// Shared body of the int mode setters. A value outside lo to hi changes nothing, is not traced and
// gives 0, which cannot be mistaken for an old mode because the valid ones start at 1. field
// returns a reference, so one callable serves for reading the old value and writing the new.
template <class F>
int SetMode(CDC& dc, const char* name, int value, int lo, int hi, F field, const char* label = nullptr) {
  if (value < lo || value > hi) return 0;
  if (auto out = cdc::Dc(dc.m_hDC)) {
    cdc::Trace(*out, [&] { return label ? cdc::Format("%s(%s)", name, label) : cdc::Format("%s(%d)", name, value); });
  }
  return OnBoth(dc, [&](GdiDc& d) {
    int& f = field(d);
    const int old = f;
    f = value;
    return old;
  });
}

}  // namespace

int CDC::SetBkMode(int mode) {
  return SetMode(*this, "SetBkMode", mode, TRANSPARENT, OPAQUE, [](GdiDc& d) -> int& { return d.s.bkMode; },
                 mode == TRANSPARENT ? "TRANSPARENT" : "OPAQUE");
}
int CDC::GetBkMode() const {
  auto d = Attrib(*this);
  return d ? d->s.bkMode : 0;
}
int CDC::SetROP2(int mode) {
  static const char* const kNames[] = {"R2_BLACK",   "R2_NOTMERGEPEN", "R2_MASKNOTPEN", "R2_NOTCOPYPEN",
                                       "R2_MASKPENNOT", "R2_NOT",       "R2_XORPEN",     "R2_NOTMASKPEN",
                                       "R2_MASKPEN", "R2_NOTXORPEN",   "R2_NOP",        "R2_MERGENOTPEN",
                                       "R2_COPYPEN", "R2_MERGEPENNOT", "R2_MERGEPEN",   "R2_WHITE"};
  // kNames has no empty first entry, hence mode - 1. The range test is needed here because the
  // label is worked out before SetMode makes its own check.
  return SetMode(*this, "SetROP2", mode, R2_BLACK, R2_WHITE, [](GdiDc& d) -> int& { return d.s.rop2; },
                 mode >= R2_BLACK && mode <= R2_WHITE ? kNames[mode - 1] : nullptr);
}
int CDC::GetROP2() const {
  auto d = Attrib(*this);
  return d ? d->s.rop2 : 0;
}
int CDC::SetPolyFillMode(int mode) {
  return SetMode(*this, "SetPolyFillMode", mode, ALTERNATE, WINDING,
                 [](GdiDc& d) -> int& { return d.s.polyFillMode; });
}
int CDC::GetPolyFillMode() const {
  auto d = Attrib(*this);
  return d ? d->s.polyFillMode : 0;
}
int CDC::SetStretchBltMode(int mode) {
  return SetMode(*this, "SetStretchBltMode", mode, BLACKONWHITE, HALFTONE,
                 [](GdiDc& d) -> int& { return d.s.stretchMode; });
}
int CDC::GetStretchBltMode() const {
  auto d = Attrib(*this);
  return d ? d->s.stretchMode : 0;
}
int CDC::SetArcDirection(int direction) {
  return SetMode(*this, "SetArcDirection", direction, AD_COUNTERCLOCKWISE, AD_CLOCKWISE,
                 [](GdiDc& d) -> int& { return d.s.arcDirection; });
}
int CDC::GetArcDirection() const {
  auto d = Attrib(*this);
  return d ? d->s.arcDirection : 0;
}

CPoint CDC::SetBrushOrg(int x, int y) {
  if (auto out = cdc::Dc(m_hDC)) cdc::Trace(*out, [&] { return cdc::Format("SetBrushOrg(%d,%d)", x, y); });
  return OnBoth(*this, [&](GdiDc& d) {
    const CPoint old(d.s.brushOrg);
    d.s.brushOrg = {x, y};
    return old;
  });
}
CPoint CDC::GetBrushOrg() const {
  auto d = Attrib(*this);
  return d ? CPoint(d->s.brushOrg) : CPoint();
}

COLORREF CDC::GetNearestColor(COLORREF color) const {
  auto d = Attrib(*this);
  return d ? d->Resolve(color) : CLR_INVALID;
}

int CDC::SetMapMode(int mode) {
  // An unknown mode leaves mapping and trace untouched; 0 is no valid mode and so marks the
  // failure.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  if (auto out = cdc::Dc(m_hDC)) cdc::Trace(*out, [&] { return cdc::Format("SetMapMode(%d)", mode); });
  return OnBoth(*this, [&](GdiDc& d) {
    const int old = d.s.mapMode;
    d.s.mapMode = mode;
    const int dpiX = d.Backend().DeviceCaps(LOGPIXELSX);
    const int dpiY = d.Backend().DeviceCaps(LOGPIXELSY);
    // Units per inch of the fixed modes; y grows upwards in all of them.
    int perInch = 0;
    switch (mode) {
      case MM_LOMETRIC: perInch = 254; break;
      case MM_HIMETRIC: perInch = 2540; break;
      case MM_LOENGLISH: perInch = 100; break;
      case MM_HIENGLISH: perInch = 1000; break;
      case MM_TWIPS: perInch = 1440; break;
      default: break;
    }
    // One logical unit is one pixel, with y growing downwards.
    if (mode == MM_TEXT) {
      d.s.windowExt = {1, 1};
      d.s.viewportExt = {1, 1};
    } else if (perInch) {
      // One inch in logical units is set against one inch in pixels. At 96 dpi MM_LOENGLISH gets a
      // window of 100 by 100 and a viewport of 96 by -96, so a y of 100 lies 96 pixels above the
      // origin.
      d.s.windowExt = {perInch, perInch};
      d.s.viewportExt = {dpiX, -dpiY};
    } else if (old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
      // Entering a scalable mode keeps the current scale.
      d.AdjustIsotropic();
    }
    return old;
  });
}

int CDC::GetMapMode() const {
  auto d = Attrib(*this);
  return d ? d->s.mapMode : 0;
}

CPoint CDC::SetWindowOrg(int x, int y) {
  if (auto out = cdc::Dc(m_hDC)) cdc::Trace(*out, [&] { return cdc::Format("SetWindowOrg(%d,%d)", x, y); });
  return OnBoth(*this, [&](GdiDc& d) {
    const CPoint old(d.s.windowOrg);
    d.s.windowOrg = {x, y};
    return old;
  });
}
CPoint CDC::GetWindowOrg() const {
  auto d = Attrib(*this);
  return d ? CPoint(d->s.windowOrg) : CPoint();
}
// The offset starts from the origin that GetWindowOrg reads, the attribute DC's when the two
// differ, so afterwards both DCs share one origin.
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  const CPoint old = GetWindowOrg();
  SetWindowOrg(old.x + dx, old.y + dy);
  return old;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  if (auto out = cdc::Dc(m_hDC)) cdc::Trace(*out, [&] { return cdc::Format("SetViewportOrg(%d,%d)", x, y); });
  return OnBoth(*this, [&](GdiDc& d) {
    const CPoint old(d.s.viewportOrg);
    d.s.viewportOrg = {x, y};
    return old;
  });
}
CPoint CDC::GetViewportOrg() const {
  auto d = Attrib(*this);
  return d ? CPoint(d->s.viewportOrg) : CPoint();
}
// As with the window origin, both DCs end up with the same viewport origin, counted from the
// attribute DC's.
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  const CPoint old = GetViewportOrg();
  SetViewportOrg(old.x + dx, old.y + dy);
  return old;
}

// Extents change only in the scalable modes and are never zero.
CSize CDC::SetWindowExt(int cx, int cy) {
  if (auto out = cdc::Dc(m_hDC)) cdc::Trace(*out, [&] { return cdc::Format("SetWindowExt(%d,%d)", cx, cy); });
  return OnBoth(*this, [&](GdiDc& d) {
    const CSize old(d.s.windowExt);
    if ((d.s.mapMode == MM_ISOTROPIC || d.s.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
      d.s.windowExt = {cx, cy};
      d.AdjustIsotropic();
    }
    // The previous extent is returned even when the call was ignored, so the result does not tell
    // whether anything changed.
    return old;
  });
}
CSize CDC::GetWindowExt() const {
  auto d = Attrib(*this);
  return d ? CSize(d->s.windowExt) : CSize();
}
CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) {
  const CSize old = GetWindowExt();
  // A zero denominator skips the call. A scale that rounds either extent to 0 leaves both as they
  // were, because SetWindowExt ignores zeros: an extent of 1 scaled by 1/4 becomes 0.
  if (xDenom && yDenom) SetWindowExt(MulDiv(old.cx, xNum, xDenom), MulDiv(old.cy, yNum, yDenom));
  return old;
}

CSize CDC::SetViewportExt(int cx, int cy) {
  if (auto out = cdc::Dc(m_hDC)) cdc::Trace(*out, [&] { return cdc::Format("SetViewportExt(%d,%d)", cx, cy); });
  return OnBoth(*this, [&](GdiDc& d) {
    const CSize old(d.s.viewportExt);
    if ((d.s.mapMode == MM_ISOTROPIC || d.s.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
      d.s.viewportExt = {cx, cy};
      d.AdjustIsotropic();
    }
    return old;
  });
}
CSize CDC::GetViewportExt() const {
  auto d = Attrib(*this);
  return d ? CSize(d->s.viewportExt) : CSize();
}
CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) {
  const CSize old = GetViewportExt();
  // Rounding to 0 has the same effect here: SetViewportExt then changes neither extent.
  if (xDenom && yDenom) SetViewportExt(MulDiv(old.cx, xNum, xDenom), MulDiv(old.cy, yNum, yDenom));
  return old;
}

void CDC::DPtoLP(LPPOINT points, int count) const {
  auto d = Attrib(*this);
  if (!d || !points) return;
  for (int i = 0; i < count; ++i) points[i] = d->ToLogical(points[i]);
}
void CDC::DPtoLP(LPRECT rect) const {
  if (!rect) return;
  // Reads the RECT as its two corner POINTs. The corners are not put in order afterwards, so top
  // can exceed bottom when y grows upwards.
  DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
}
void CDC::DPtoLP(LPSIZE size) const {
  auto d = Attrib(*this);
  if (!d || !size) return;
  // A size has no position, so only the scale applies and the origins are left out. A scale of 0
  // gives 0 instead of a division by zero.
  const double sx = d->ScaleX(), sy = d->ScaleY();
  size->cx = sx == 0 ? 0 : ClampDeviceInt(size->cx / sx);
  size->cy = sy == 0 ? 0 : ClampDeviceInt(size->cy / sy);
}
void CDC::LPtoDP(LPPOINT points, int count) const {
  auto d = Attrib(*this);
  if (!d || !points) return;
  for (int i = 0; i < count; ++i) points[i] = d->ToDevice(points[i]);
}
void CDC::LPtoDP(LPRECT rect) const {
  if (!rect) return;
  // The corners are mapped one by one and not reordered, so an upward y axis can leave bottom
  // above top.
  LPtoDP(reinterpret_cast<LPPOINT>(rect), 2);
}
void CDC::LPtoDP(LPSIZE size) const {
  auto d = Attrib(*this);
  if (!d || !size) return;
  // The sign of the scale is kept, so cy can turn negative when y grows upwards; LPtoHIMETRIC
  // takes the absolute value for that reason.
  size->cx = ClampDeviceInt(size->cx * d->ScaleX());
  size->cy = ClampDeviceInt(size->cy * d->ScaleY());
}

void CDC::HIMETRICtoLP(LPSIZE size) const {
  if (!size) return;
  // HIMETRIC to device pixels, then through the mapping; sizes stay positive
  // as the framework's do.
  size->cx = MulDiv(size->cx, GetDeviceCaps(LOGPIXELSX), 2540);
  size->cy = MulDiv(size->cy, GetDeviceCaps(LOGPIXELSY), 2540);
  DPtoLP(size);
  // At 96 dpi 2540 HIMETRIC is 96 pixels, which MM_LOENGLISH turns into a cx of 100 and a cy of
  // -100; abs makes both 100.
  size->cx = std::abs(size->cx);
  size->cy = std::abs(size->cy);
}

void CDC::HIMETRICtoDP(LPSIZE size) const {
  if (!size) return;
  // Device pixels need only the resolution, so the mapping mode plays no part. Without a DC the
  // resolution reads as 0 and the size becomes 0.
  size->cx = MulDiv(size->cx, GetDeviceCaps(LOGPIXELSX), 2540);
  size->cy = MulDiv(size->cy, GetDeviceCaps(LOGPIXELSY), 2540);
}

void CDC::LPtoHIMETRIC(LPSIZE size) const {
  if (!size) return;
  LPtoDP(size);
  // GetDeviceCaps gives 0 without a DC; max keeps the divisor at 1 or more, since MulDiv answers a
  // zero denominator with -1. At 96 dpi, 96 pixels give 2540.
  size->cx = std::abs(MulDiv(size->cx, 2540, std::max(1, GetDeviceCaps(LOGPIXELSX))));
  size->cy = std::abs(MulDiv(size->cy, 2540, std::max(1, GetDeviceCaps(LOGPIXELSY))));
}

void CDC::SetAntialiasing(bool on) {
  // Goes to the output DC's backend, not into the DC state that the setters above change; without
  // an output DC nothing happens.
  if (auto out = cdc::Dc(m_hDC)) out->Backend().SetAntialiased(on);
}

// These wrap the handle for a single call, so range checks, trace lines and results are those of
// the CDC methods.
int SetBkMode(HDC dc, int mode) { return cdc::TempDC(dc).SetBkMode(mode); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return cdc::TempDC(dc).SetBkColor(color); }
COLORREF SetTextColor(HDC dc, COLORREF color) { return cdc::TempDC(dc).SetTextColor(color); }
int SetROP2(HDC dc, int mode) { return cdc::TempDC(dc).SetROP2(mode); }
int SetMapMode(HDC dc, int mode) { return cdc::TempDC(dc).SetMapMode(mode); }
