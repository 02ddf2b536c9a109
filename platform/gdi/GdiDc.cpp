// Device context state: mapping, selection, saved states and how the
// selected pen and brush become device paint.
#include "platform/gdi/GdiDc.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Turns the current state in s, a set of handles paired with the objects behind them, into calls
// on the one backend a GdiDc owns. Select swaps a handle and its object together; SaveDC and
// RestoreDC push and pop copies of s. A figure arrives in page-mapped device units, passes through
// the world transform in Figure, and FigureOnDevice then either adds it to the open path or
// resolves brush and pen into paint for the backend's Shape. Bitmaps need extra care: their pixels
// are loaded on selection and stored back on release, and the backend's surface has to follow
// s.bitmap. DeviceCaps supplies the default answers of a raster display.
int GdiBackend::DeviceCaps(int index) const {
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres from pixels: 960 pixels at 96 dpi give 254. The max keeps a zero dpi from
    // dividing by zero.
    case HORZSIZE: return static_cast<int>(std::lround(width * 25.4 / std::max(dpiX, 1)));
    case VERTSIZE: return static_cast<int>(std::lround(height * 25.4 / std::max(dpiY, 1)));
    case HORZRES:
    case DESKTOPHORZRES: return width;
    case VERTRES:
    case DESKTOPVERTRES: return height;
    case BITSPIXEL: return bitsPixel;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    // 8 bits per pixel answer 256; deeper devices answer -1, meaning too many to count.
    case NUMCOLORS: return bitsPixel <= 8 ? (1 << bitsPixel) : -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7800;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | RC_FLOODFILL;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case VREFRESH: return 60;
    case BLTALIGNMENT: return 0;
    default: return 0;
  }
}

// Each stock handle is looked up once so that s starts with handle and object in step. Recording()
// is asked of m_backend because the parameter has been moved from by then.
GdiDc::GdiDc(std::unique_ptr<GdiBackend> backend, bool memory)
    : m_backend(std::move(backend)), m_memory(memory), m_recording(m_backend->Recording()) {
  s.hPen = static_cast<HPEN>(gdi::Stock(BLACK_PEN));
  s.pen = gdi::FindAs<GdiPen>(s.hPen, OBJ_PEN);
  s.hBrush = static_cast<HBRUSH>(gdi::Stock(WHITE_BRUSH));
  s.brush = gdi::FindAs<GdiBrush>(s.hBrush, OBJ_BRUSH);
  s.hFont = static_cast<HFONT>(gdi::Stock(SYSTEM_FONT));
  s.font = gdi::FindAs<GdiFont>(s.hFont, OBJ_FONT);
  s.hPalette = static_cast<HPALETTE>(gdi::Stock(DEFAULT_PALETTE));
  // Only a memory DC starts with a bitmap; for other DCs s.bitmap stays null and the backend keeps
  // its own surface.
  if (m_memory) {
    s.hBitmap = static_cast<HBITMAP>(gdi::Stock(gdi::kDefaultBitmapStock));
    s.bitmap = gdi::FindAs<GdiBitmap>(s.hBitmap, OBJ_BITMAP);
    if (s.bitmap) m_backend->SetSurface(s.bitmap->surface);
  }
}

// Releases the selected bitmap: its pixels go back to the DIB bits, and clearing selectedInto lets
// another DC select it. Stock bitmaps carry no owner, so they are left alone.
GdiDc::~GdiDc() {
  if (s.bitmap && !s.bitmap->stock) {
    s.bitmap->StoreToDibBits();
    s.bitmap->selectedInto = nullptr;
  }
}

// Inverse of the page mapping only; the world transform is not undone. With viewport origin 10,
// window origin 100 and scale 2, device 30 becomes 110. A zero scale has no inverse and answers
// the window origin.
double GdiDc::ToLogicalX(double x) const {
  const double scale = ScaleX();
  return ClampDevice(scale == 0 ? s.windowOrg.x : (x - s.viewportOrg.x) / scale + s.windowOrg.x);
}
double GdiDc::ToLogicalY(double y) const {
  const double scale = ScaleY();
  return ClampDevice(scale == 0 ? s.windowOrg.y : (y - s.viewportOrg.y) / scale + s.windowOrg.y);
}

POINT GdiDc::ToLogical(POINT p) const { return {ClampDeviceInt(ToLogicalX(p.x)), ClampDeviceInt(ToLogicalY(p.y))}; }

void GdiDc::AdjustIsotropic() {
  if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
  // The viewport extent shrinks along the axis whose scale is larger, so
  // one logical unit is equally long both ways; signs are kept.
  const double sx = std::fabs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
  const double sy = std::fabs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
  // Corrects for pixels that are not square: the scales are compared as physical lengths, not as
  // pixel counts.
  const double aspect = static_cast<double>(Backend().DeviceCaps(LOGPIXELSY)) / std::max(1, Backend().DeviceCaps(LOGPIXELSX));
  // With square pixels, window 100 by 100 and viewport 400 by 200, the scales are 4 and 2, so the
  // x extent becomes 200.
  if (sx * aspect > sy) {
    const double cx = sy / aspect * std::fabs(static_cast<double>(s.windowExt.cx));
    s.viewportExt.cx = static_cast<LONG>(std::lround(s.viewportExt.cx < 0 ? -cx : cx));
  } else if (sy > sx * aspect) {
    const double cy = sx * aspect * std::fabs(static_cast<double>(s.windowExt.cy));
    s.viewportExt.cy = static_cast<LONG>(std::lround(s.viewportExt.cy < 0 ? -cy : cy));
  }
}

// The world transform belongs before the page mapping, but callers hold points already
// page-mapped. The result therefore undoes the page, applies the world and maps the page again: at
// scale 2, a world shift of 10 units moves a point by 20 pixels. A page without an inverse or a
// non-finite product yields a default GdiAffine.
GdiAffine GdiDc::DeviceWorld() const {
  if (!HasWorld()) return {};
  const double sx = ScaleX(), sy = ScaleY();
  const GdiAffine page =
      GdiAffine::Scale(sx, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy);
  const auto back = page.Inverse();
  if (!back) return {};
  const GdiAffine map = back->Then(s.world).Then(page);
  return map.IsFinite() ? map : GdiAffine();
}

void GdiDc::ToWorld(GdiPathData& path) const {
  if (!HasWorld()) return;
  const GdiAffine map = DeviceWorld();
  for (auto& p : path.points) {
    // Y needs the x from before the mapping, so it is kept aside.
    const double x = p.x;
    p.x = ClampDevice(map.X(x, p.y));
    p.y = ClampDevice(map.Y(x, p.y));
  }
}

void GdiDc::PathAdd(double x, double y, BYTE type) {
  if (HasWorld()) {
    const GdiAffine map = DeviceWorld();
    const double mx = map.X(x, y);
    y = map.Y(x, y);
    x = mx;
  }
  path.Add(ClampDevice(x), ClampDevice(y), type);
}

HGDIOBJ GdiDc::Select(HGDIOBJ handle) { return Select(handle, gdi::Find(handle)); }

HGDIOBJ GdiDc::Select(HGDIOBJ handle, std::shared_ptr<GdiObject> object) {
  if (!object) return nullptr;
  switch (object->type) {
    case OBJ_PEN: {
      HGDIOBJ old = s.hPen;
      s.hPen = static_cast<HPEN>(handle);
      s.pen = std::static_pointer_cast<GdiPen>(std::move(object));
      return old;
    }
    case OBJ_BRUSH: {
      HGDIOBJ old = s.hBrush;
      s.hBrush = static_cast<HBRUSH>(handle);
      s.brush = std::static_pointer_cast<GdiBrush>(std::move(object));
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = s.hFont;
      s.hFont = static_cast<HFONT>(handle);
      s.font = std::static_pointer_cast<GdiFont>(std::move(object));
      return old;
    }
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<GdiBitmap>(object);
      if (!m_memory) return nullptr;
      // A bitmap that is not stock belongs to at most one DC at a time; selecting it into a second
      // one fails and changes nothing.
      if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != this) return nullptr;
      HGDIOBJ old = s.hBitmap;
      // The outgoing bitmap is written back and released before s.bitmap is replaced, as
      // afterwards nothing here would refer to it.
      if (s.bitmap && s.bitmap != bitmap && !s.bitmap->stock) {
        s.bitmap->StoreToDibBits();
        s.bitmap->selectedInto = nullptr;
      }
      if (!bitmap->stock) bitmap->selectedInto = this;
      bitmap->LoadFromDibBits();
      s.hBitmap = static_cast<HBITMAP>(handle);
      s.bitmap = bitmap;
      m_backend->SetSurface(bitmap->surface);
      return old;
    }
    case OBJ_REGION: {
      auto region = std::static_pointer_cast<GdiRegion>(object);
      s.clip = region->region;
      // Regions have no previous handle to return; the caller gets the region's kind cast to a
      // handle.
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(s.clip->Kind()));
    }
    default: return nullptr;
  }
}

COLORREF GdiDc::Resolve(COLORREF color) const {
  COLORREF rgb = color & 0x00FFFFFF;
  // A top byte of 1 marks a palette index in the low 16 bits: 0x01000005 is entry 5 of the
  // selected palette. An entry that cannot be read becomes black. Other top bytes are simply
  // dropped.
  if ((color >> 24) == 0x01) {
    auto palette = gdi::FindAs<GdiPaletteObject>(s.hPalette, OBJ_PAL);
    PALETTEENTRY entry{0, 0, 0, 0};
    if (palette && palette->palette.GetEntries(color & 0xFFFF, 1, &entry) == 1) {
      rgb = RGB(entry.peRed, entry.peGreen, entry.peBlue);
    } else {
      rgb = 0;
    }
  }
  const GdiSurface* surface = const_cast<GdiBackend&>(*m_backend).Surface();
  if (surface && surface->monochrome) {
    // A monochrome device shows each colour as the nearer of black and white.
    const int sum = GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb);
    // The threshold is a mean of 128 per channel: grey 128 sums to 384 and turns white, grey 127
    // sums to 381 and turns black.
    rgb = sum >= 3 * 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
  return rgb;
}

GdiPaint GdiDc::BrushPaint(const GdiBrush& brush) const {
  GdiPaint paint;
  paint.rop2 = s.rop2;
  paint.origin = s.brushOrg;
  paint.textColor = Resolve(s.textColor);
  paint.bkColor = Resolve(s.bkColor);
  paint.opaqueBackground = s.bkMode == OPAQUE;
  COLORREF color = brush.color;
  // The DC_BRUSH stock object takes its colour from the DC, so the brush's own colour is ignored
  // for it.
  if (brush.stock && s.hBrush == static_cast<HBRUSH>(gdi::Stock(DC_BRUSH))) color = s.dcBrushColor;
  paint.color = Resolve(color);
  switch (brush.style) {
    case BS_HATCHED:
      paint.kind = GdiPaint::Kind::Hatch;
      paint.hatch = brush.hatch;
      break;
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8:
      // A pattern brush without usable pixels stays Solid in the brush's colour.
      if (brush.pattern && brush.pattern->width > 0 && brush.pattern->height > 0) {
        paint.kind = GdiPaint::Kind::Pattern;
        paint.pattern = brush.pattern;
      }
      break;
    default: break;
  }
  return paint;
}

// Answers nothing for a missing or PS_NULL pen, so a caller holding a stroke may rely on s.pen.
// Width and cosmetic must be settled before the dashes, which depend on both.
std::optional<GdiStroke> GdiDc::PenStroke() const {
  if (!s.pen || s.pen->DashStyle() == PS_NULL) return std::nullopt;
  const GdiPen& pen = *s.pen;
  GdiStroke stroke;
  stroke.style = pen.style;
  const double width = std::fabs(pen.width * ScaleX());
  stroke.width = std::max(1.0, width);
  // A simple pen up to 1.5 device units wide is drawn as a single pixel line.
  stroke.cosmetic = !pen.IsGeometric() && width <= 1.5;
  if (HasWorld()) {
    // A pen of width zero stays one pixel whatever the transform; others
    // are as wide as the transform makes them.
    const GdiAffine map = DeviceWorld();
    // The root of the determinant is the mean enlargement: a world scaling 2 by 8 gives 4, so a
    // pen 3 wide shows as 12.
    const double shown = width * std::sqrt(std::fabs(map.Determinant()));
    stroke.cosmetic = pen.width == 0 || (!pen.IsGeometric() && shown <= 1.5);
    if (!stroke.cosmetic) {
      // The width stays untransformed because shape enlarges it later. Raising it to a whole pixel
      // here would make a 0.1 pen under a scale of 20 come out 20 wide instead of 2.
      stroke.width = std::max(width, 1e-3);
      stroke.shape = map.Linear();
    }
  }
  if (stroke.cosmetic) stroke.width = 1;
  std::vector<double> units;
  switch (pen.DashStyle()) {
    case PS_DASH: units = {18, 6}; break;
    case PS_DOT: units = {3, 3}; break;
    case PS_DASHDOT: units = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: units = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: units = {1, 1}; break;
    case PS_USERSTYLE:
      // User entries of a geometric pen are logical lengths and scale with the page; otherwise
      // they are taken as device units.
      for (DWORD entry : pen.userStyle) units.push_back(entry * (pen.IsGeometric() ? std::fabs(ScaleX()) : 1.0));
      break;
    default: break;
  }
  if (!units.empty() && pen.IsGeometric() && pen.DashStyle() != PS_USERSTYLE) {
    // Geometric dashes scale with the pen; GDI uses three widths per dash.
    for (double& u : units) u = (u >= 9 ? 3 : 1) * stroke.width;
  } else if (!units.empty() && !stroke.cosmetic && !pen.IsGeometric()) {
    units.clear();  // wide cosmetic-style pens are drawn solid
  }
  stroke.dashes = std::move(units);
  return stroke;
}

// Returns the 1-based level that RestoreDC accepts. The copy shares ownership of the selected
// objects, keeping them alive while saved.
int GdiDc::SaveDC() {
  saved.push_back(s);
  return static_cast<int>(saved.size());
}

bool GdiDc::RestoreDC(int which) {
  const int count = static_cast<int>(saved.size());
  // Negative values count back from the newest: with three states saved, -1 is level 3 and -3 is
  // level 1.
  int target = which < 0 ? count + which + 1 : which;
  if (target < 1 || target > count) return false;
  // Copied out first, because the resize discards the target level along with all levels above it.
  GdiDcState state = saved[target - 1];
  saved.resize(target - 1);
  // The bitmap exchange must come before s is overwritten, while s.bitmap still names the one to
  // write back.
  if (state.bitmap != s.bitmap) {
    if (s.bitmap && !s.bitmap->stock) {
      s.bitmap->StoreToDibBits();
      s.bitmap->selectedInto = nullptr;
    }
    if (state.bitmap && !state.bitmap->stock) {
      state.bitmap->selectedInto = this;
      state.bitmap->LoadFromDibBits();
    }
    m_backend->SetSurface(state.bitmap ? state.bitmap->surface : nullptr);
  }
  s = std::move(state);
  return true;
}

void GdiDc::Figure(const GdiPathData& fill, const GdiPathData& outline, bool filled) {
  if (HasWorld()) {
    // The inputs are const and may be used again by the caller, so copies are transformed.
    GdiPathData turnedFill = fill, turnedOutline = outline;
    ToWorld(turnedFill);
    ToWorld(turnedOutline);
    return FigureOnDevice(turnedFill, turnedOutline, filled);
  }
  FigureOnDevice(fill, outline, filled);
}

void GdiDc::FigureOnDevice(const GdiPathData& fill, const GdiPathData& outline, bool filled) {
  // While a path is open nothing is painted; only the outline is collected, already in transformed
  // device coordinates, and the fill is ignored.
  if (pathOpen) {
    path.Append(outline);
    return;
  }
  std::optional<GdiPaint> brushPaint;
  if (filled && s.brush && s.brush->style != BS_NULL) brushPaint = BrushPaint(*s.brush);
  auto stroke = PenStroke();
  std::optional<GdiPaint> penPaint;
  if (stroke) {
    penPaint.emplace();
    penPaint->rop2 = s.rop2;
    COLORREF color = s.pen->color;
    if (s.pen->stock && s.hPen == static_cast<HPEN>(gdi::Stock(DC_PEN))) color = s.dcPenColor;
    penPaint->color = Resolve(color);
  }
  // Null pointers tell the backend that brush or pen is absent. The paints are locals, so the
  // pointers hold only for this call.
  m_backend->Shape(fill, s.polyFillMode, brushPaint ? &*brushPaint : nullptr, outline, stroke ? &*stroke : nullptr,
                   penPaint ? &*penPaint : nullptr, Clip());
}
