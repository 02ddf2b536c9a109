// A shape's drawing: shadow, fills by path, gradient, printer tiles or
// regions, outline with line ends, and text.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/PatternBrushes.h"
#include "geometry/GeometryOwner.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Region.h"

namespace {

// Draws a shape in layers on the page's output device: shadow first, then fills, then outline with
// line ends, then text. IsVisibleInView runs the sequence, and DrawShadow reuses FillSections and
// DrawOutline under a shifted page offset. FillSections picks a method by output kind and fill
// code: collected polygons for metafiles and printed gradients, a device path for the rest. Scope
// objects put back pens, brushes, colours and offsets, so their place among the local variables
// matters. The device's m_LineStyle is shared by these steps and is set again before section
// outlines are drawn.
constexpr int kOutputPrinter = 2;
constexpr int kOutputMetafile = 3;
constexpr int kOutputPostScript = 5;
constexpr int kFirstGradient = 50;
constexpr int kLastGradient = 53;
// Wider pens than the device's coordinate range draw nothing more.
constexpr double kMaxPenWidth = 32000.0;

bool IsGradient(int code) { return code >= kFirstGradient && code <= kLastGradient; }

COLORREF PaletteColour(const CPageContext* context, int index) {
  const CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  return drawing != nullptr ? drawing->GetPaletteColor(static_cast<BYTE>(index)) : RGB(0, 0, 0);
}

// Without a GDI device the kind is 1, which matches none of the printer, metafile or PostScript
// cases.
int OutputKind(const CGdiOutputDevice* gdi) { return gdi != nullptr ? gdi->m_PrintingMark : 1; }

// LineWeight times the line scale, rounded up, in doubles so that no stored
// weight overflows; a printed hairline is one line scale wide.
int OutlinePenWidth(int pattern, int weight, double lineScale, int outputKind) {
  if (pattern == 0) return 0;
  // Rounding up keeps thin lines from vanishing: weight 3 at scale 1.5 is 4.5 and gives 5. Weight
  // 0 gives 0 except on a printer, where scale 4.2 gives 5. GDI draws a pen of width 0 one pixel
  // wide.
  const double width = weight == 0 && outputKind == kOutputPrinter
                           ? std::ceil(lineScale)
                           : std::ceil(static_cast<double>(weight) * lineScale);
  // Written as a negated test so that NaN gives 0 as well as zero and negative widths.
  if (!(width > 0.0)) return 0;
  // The cap comes before the cast, because converting a double beyond the range of int is
  // undefined.
  return width >= kMaxPenWidth ? static_cast<int>(kMaxPenWidth) : static_cast<int>(width);
}

// Releases what the pen object held before making the new one. A failure is thrown, and
// IsVisibleInView turns it into FALSE.
void MakeOutlinePen(CPen& pen, int pattern, int width, COLORREF colour) {
  pen.DeleteObject();
  if (!pen.CreatePen(pattern == 0 ? PS_NULL : PS_SOLID, width, colour)) throw std::bad_alloc();
}

// The outline pens of a page on the screen are few (a handful of weights
// and colours) and every shape selects one: the pens made lately are kept
// by what they are made of rather than made and deleted shape by shape.
// Printers and metafiles get a pen of their own per shape, as their
// records show. own is the pen made when none is kept.
CPen* OutlinePen(CPen& own, const CGdiOutputDevice* gdi, int pattern, int width, COLORREF colour) {
  // The result is borrowed either way: it is own, or a kept pen that the eighth later miss on the
  // same thread deletes. Callers must not delete it or hold on to it.
  if (gdi == nullptr || !gdi->DrawsOnDisplay()) {
    MakeOutlinePen(own, pattern, width, colour);
    return &own;
  }
  struct Kept {
    bool solid = false;
    int width = 0;
    COLORREF colour = 0;
    CPen* pen = nullptr;
  };
  constexpr std::size_t kKept = 8;
  // Never destroyed: a pen may be asked for while the program ends.
  thread_local auto& kept = *new std::array<Kept, kKept>;
  thread_local std::size_t oldest = 0;
  // Every pattern but 0 makes the same PS_SOLID pen, so patterns 1 and 2 share an entry. Dashes
  // are asked for through m_LineStyle instead.
  const bool solid = pattern != 0;
  for (std::size_t age = 1; age <= kKept; ++age) {
    // Searches from newest to oldest. With oldest at 3, age 1 looks at slot 2 and age 8 at slot 3.
    // Adding kKept first keeps the unsigned subtraction from wrapping.
    const Kept& entry = kept[(oldest + kKept - age) % kKept];
    if (entry.pen != nullptr && entry.solid == solid && entry.width == width && entry.colour == colour) {
      return entry.pen;
    }
  }
  // Made before the ring is touched, so a throw leaves the kept pens and oldest unchanged.
  auto pen = std::make_unique<CPen>();
  MakeOutlinePen(*pen, pattern, width, colour);
  Kept& entry = kept[oldest];
  oldest = (oldest + 1) % kKept;
  // Drops the oldest pen, or nothing while the slot is still empty. GDI cannot delete a pen that
  // is selected, which is why users must put the old one back after drawing.
  delete entry.pen;
  entry = Kept{solid, width, colour, pen.release()};
  return entry.pen;
}

// What a drawing step changed on the device, put back on every way out.
class DeviceStateScope {
 public:
  // Reads the line style at once, so the scope must be built before anyone changes m_LineStyle.
  // The other values are saved when first changed.
  DeviceStateScope(COutputDevice* device, CGdiOutputDevice* gdi) : m_pDevice(device), m_pGdi(gdi) {
    if (m_pGdi != nullptr) m_OldLineStyle = m_pGdi->m_LineStyle;
  }
  DeviceStateScope(const DeviceStateScope&) = delete;
  DeviceStateScope& operator=(const DeviceStateScope&) = delete;
  // Puts back just what was changed through this scope, plus the line style unless KeepLineStyle
  // was called. The device must outlive the scope.
  ~DeviceStateScope() {
    if (m_PenSelected) m_pDevice->SelectObject(m_pOldPen);
    if (m_BrushSelected) m_pDevice->SelectBrush(m_pOldBrush);
    if (m_TextColourSet) m_pDevice->SetTextColor(m_OldTextColour);
    if (m_BkColourSet) m_pDevice->SetBkColor(m_OldBkColour);
    if (m_BkModeSet) m_pDevice->SetBkMode(m_OldBkMode);
    if (m_pGdi != nullptr && m_RestoreLineStyle) m_pGdi->m_LineStyle = m_OldLineStyle;
  }
  void SetBkMode(int mode) {
    const int old = m_pDevice->SetBkMode(mode);
    // The first call alone saves the old value. A second would otherwise record the mode this
    // scope had set itself, and the caller's mode would be lost.
    if (!m_BkModeSet) m_OldBkMode = old;
    m_BkModeSet = true;
  }
  void SetBkColor(COLORREF colour) {
    const COLORREF old = m_pDevice->SetBkColor(colour);
    if (!m_BkColourSet) m_OldBkColour = old;
    m_BkColourSet = true;
  }
  void SetTextColor(COLORREF colour) {
    const COLORREF old = m_pDevice->SetTextColor(colour);
    if (!m_TextColourSet) m_OldTextColour = old;
    m_TextColourSet = true;
  }
  void SelectPen(CPen* pen) {
    CGdiObject* old = m_pGdi != nullptr ? m_pGdi->SelectPen(pen) : m_pDevice->SelectObject(pen);
    if (!m_PenSelected) m_pOldPen = old;
    m_PenSelected = true;
  }
  void SelectBrush(CGdiObject* brush) {
    CGdiObject* old = m_pDevice->SelectBrush(brush);
    if (!m_BrushSelected) m_pOldBrush = old;
    m_BrushSelected = true;
  }
  // Puts the pen back now, before the caller's pen goes.
  void RestorePen() {
    if (m_PenSelected) m_pDevice->SelectObject(m_pOldPen);
    m_PenSelected = false;
  }
  // For steps inside a larger drawing: whatever m_LineStyle they leave behind stays in force after
  // the scope ends.
  void KeepLineStyle() { m_RestoreLineStyle = false; }

 private:
  COutputDevice* m_pDevice;
  CGdiOutputDevice* m_pGdi;
  int m_OldLineStyle = 1;
  bool m_RestoreLineStyle = true;
  int m_OldBkMode = 0;
  bool m_BkModeSet = false;
  COLORREF m_OldBkColour = 0;
  bool m_BkColourSet = false;
  COLORREF m_OldTextColour = 0;
  bool m_TextColourSet = false;
  CGdiObject* m_pOldPen = nullptr;
  bool m_PenSelected = false;
  CGdiObject* m_pOldBrush = nullptr;
  bool m_BrushSelected = false;
};

// The page context's shadow offset, back to what it was on every way out.
class ShadowOffsetScope {
 public:
  // The old offset is read in the initialiser list, before the body replaces it. The context must
  // not be null.
  ShadowOffsetScope(CPageContext* context, double x, double y)
      : m_pContext(context), m_Old(context->GetPageOffset()) {
    context->SetPageOffset(x, y);
  }
  ShadowOffsetScope(const ShadowOffsetScope&) = delete;
  ShadowOffsetScope& operator=(const ShadowOffsetScope&) = delete;
  ~ShadowOffsetScope() { m_pContext->SetPageOffset(m_Old.x, m_Old.y); }

 private:
  CPageContext* m_pContext;
  CDoublePoint m_Old;
};

bool IsFilledAndVisible(const CGeometrySection* section) {
  return section->Filled.GetValue() != 0 && section->Visible.GetValue() != 0;
}

// Needs a section with at least one row; BuildFillPath tests the row count first.
bool LastRowHasPoints(const CGeometrySection* section) {
  const CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  return last != nullptr && last->GetPoints().GetSize() > 0;
}

}  // namespace

// Does the drawing as well as the test. FALSE means not visible, no device, or an exception on the
// way; layers drawn before an exception stay on the device.
BOOL CShapeObject::IsVisibleInView() {
  if (!CMapObject::IsVisibleInView()) return FALSE;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  if (device == nullptr) return FALSE;
  auto* gdi = AsGdiOutputDevice(device);
  try {
    // Declared before the scope so that the scope puts the old pen back
    // before this one is deleted.
    CPen ownPen;
    DeviceStateScope scope(device, gdi);
    scope.SetBkMode(TRANSPARENT);
    const double lineScale = m_pPageContext->GetPixelsPerTenthMmX();
    if (gdi != nullptr) {
      gdi->m_DashScale = lineScale;
      gdi->m_LineStyle = m_LinePattern;
    }
    if (m_ShadowPattern != 0) DrawShadow();
    const CDrawing* drawing = m_pPageContext->GetDrawing();
    // A layer that uses its own colour overrides the shape's line colour, for the line ends as
    // well as the outline.
    const COLORREF colour = drawing != nullptr && drawing->LayerUsesColor(m_LayerIndex)
                                ? drawing->GetLayerColor(m_LayerIndex)
                                : PaletteColour(m_pPageContext, m_LineColor);
    CPen* pen = OutlinePen(ownPen, gdi, m_LinePattern,
                           OutlinePenWidth(m_LinePattern, m_LineWeight, lineScale, OutputKind(gdi)), colour);
    // Fills come before the outline, so the inner half of a thick line is not painted over.
    FillSections(static_cast<int>(FillForegnd.GetValue()), m_FillPatColor, m_FillPattern);
    scope.SelectPen(pen);
    DrawOutline(&colour, 1);
    if (GetShowText() != 0) m_TextBlock->Draw(1, 0);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// Draws the shape's fill and outline again in the shadow colours, shifted by the drawing's shadow
// offset. It comes before the shape itself, which then covers the overlap.
void CShapeObject::DrawShadow() {
  if (m_pPageContext == nullptr || m_pPageContext->GetOutputDevice() == nullptr) return;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  auto* gdi = AsGdiOutputDevice(device);
  const CDrawing* drawing = m_pPageContext->GetDrawing();
  // Declared before the scope, so that the scope is destroyed first and deselects this pen before
  // it is deleted.
  CPen pen;
  DeviceStateScope scope(device, gdi);
  // Only the pen and the offset are this step's to put back; the line
  // style belongs to the drawing around it.
  scope.KeepLineStyle();
  ShadowOffsetScope offset(m_pPageContext, drawing != nullptr ? drawing->ShadowOffsetX : 0.0,
                           drawing != nullptr ? drawing->ShadowOffsetY : 0.0);
  // A shape without a fill of its own casts the shadow of its lines, and of its text, but no
  // filled area.
  if (m_FillPattern != 0) FillSections(m_ShadowColor, m_ShadowPatColor, m_ShadowPattern);
  const COLORREF colour = PaletteColour(m_pPageContext, m_ShadowColor);
  const double lineScale = m_pPageContext->GetPixelsPerTenthMmX();
  MakeOutlinePen(pen, m_LinePattern, OutlinePenWidth(m_LinePattern, m_LineWeight, lineScale, OutputKind(gdi)),
                 colour);
  scope.SelectPen(&pen);
  // With 0, filled sections are left out when the shape has a fill, since the shadow fill already
  // covers them.
  DrawOutline(&colour, 0);
  // Text the shape does not show casts no shadow either.
  if (m_FillPattern == 0 && GetShowText() != 0) m_TextBlock->Draw(0, colour);
}

// The first two arguments are palette indexes. Code 0 draws nothing, codes below 50 are solid or
// patterned, 50 to 53 are gradients, and higher codes draw nothing.
void CShapeObject::FillSections(int foreIndex, int backIndex, int fillCode) {
  if (fillCode == 0 || m_pPageContext == nullptr) return;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  if (device == nullptr) return;
  bool any = false;
  for (int s = 0; s < m_Sections.GetSize() && !any; ++s) any = IsFilledAndVisible(m_Sections[s]);
  if (!any) return;
  auto* gdi = AsGdiOutputDevice(device);
  // Fills are drawn with line style 1, and it stays so on return. DrawOutline sets the shape's
  // pattern again before the section outlines.
  if (gdi != nullptr) gdi->m_LineStyle = 1;
  const int kind = OutputKind(gdi);
  const COLORREF fore = PaletteColour(m_pPageContext, foreIndex);
  const COLORREF back = PaletteColour(m_pPageContext, backIndex);
  CDC* dc = gdi != nullptr ? gdi->GetDC() : nullptr;

  auto anchorBrush = [&](CBrush& brush) {
    if (dc == nullptr) return;
    const POINT origin = ::LocalToDevice(this, CDoublePoint(0, 0));
    // Ties the 8 by 8 pattern to the shape's local origin, so it moves with the shape. A device
    // origin of (19, 34) gives a brush origin of (3, 2). The brush must not be selected yet, since
    // GDI takes up the new origin when it next selects the brush.
    dc->SetBrushOrg(origin.x & 7, origin.y & 7);
    brush.UnrealizeObject();
  };

  // These outputs get whole polygons instead of a path. Each section becomes one figure: sections
  // of 4 and 3 points give counts {4, 3} over 7 points.
  if (kind == kOutputMetafile || (kind == kOutputPrinter && IsGradient(fillCode))) {
    if (dc == nullptr) return;
    std::vector<INT> counts;
    std::vector<POINT> points;
    try {
      for (int s = 0; s < m_Sections.GetSize(); ++s) {
        const CGeometrySection* section = m_Sections[s];
        if (!IsFilledAndVisible(section)) continue;
        const std::size_t before = points.size();
        for (int r = 0; r < section->GetRowCount(); ++r) {
          const CGeometryRowPoints& rowPoints = section->GetRow(r)->GetPoints();
          for (int i = 0; i < rowPoints.GetSize(); ++i) points.push_back(PageToClampedDevice(this, rowPoints[i]));
        }
        // A figure without points cannot go into one polygon call.
        if (points.size() > before) counts.push_back(static_cast<INT>(points.size() - before));
      }
    } catch (const std::bad_alloc&) {
      return;
    }
    if (counts.empty()) return;
    if (fillCode < kFirstGradient) {
      // Declared before the scope, so the old brush is selected again before this one is deleted.
      CBrush brush;
      if (!CreatePatternBrush(brush, fillCode, fore)) return;
      DeviceStateScope scope(device, gdi);
      scope.KeepLineStyle();
      scope.SetBkColor(back);
      scope.SetTextColor(fore);
      anchorBrush(brush);
      // The null pen keeps PolyPolygon from drawing a border; the outline is a separate step.
      scope.SelectPen(CPen::FromHandle(static_cast<HPEN>(::GetStockObject(NULL_PEN))));
      scope.SelectBrush(&brush);
      dc->PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));
      return;
    }
    if (IsGradient(fillCode) && gdi != nullptr) {
      // ALTERNATE fills by the even-odd rule, so a figure lying inside another cuts a hole in it.
      CRgn region;
      if (!region.CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()), ALTERNATE))
        return;
      // Subtracting 49 turns codes 50 to 53 into gradient kinds 1 to 4.
      gdi->FillGradientRgn(&region, PaletteColour(m_pPageContext, static_cast<int>(FillForegnd.GetValue())),
                           PaletteColour(m_pPageContext, m_FillPatColor), fillCode - 49);
    }
    return;
  }

  if (fillCode < kFirstGradient) {
    CBrush brush;
    if (!CreatePatternBrush(brush, fillCode, fore)) return;
    DeviceStateScope scope(device, gdi);
    scope.KeepLineStyle();
    scope.SetBkMode(TRANSPARENT);
    scope.SetBkColor(back);
    scope.SetTextColor(fore);
    BuildFillPath(device);
    anchorBrush(brush);
    scope.SelectBrush(&brush);
    if (kind == kOutputPostScript && gdi != nullptr) gdi->m_FillPattern = fillCode;
    const int magnification = m_pPageContext->GetPatternMagnification();
    // Printed patterns above code 1 are enlarged by copying a bitmap tile, as a brush pattern
    // would keep its size in device pixels and look tiny on paper.
    if (gdi != nullptr && dc != nullptr && gdi->IsPrinting() && fillCode > 1 && magnification > 1) {
      BITMAPINFO info{};
      DWORD* bits = nullptr;
      HBITMAP tile = CreatePatternDib(dc->m_hDC, magnification, fillCode - FirstPatternCode, fore, back, info, bits);
      if (tile == nullptr) return;
      RECT kept{};
      dc->GetClipBox(&kept);
      // Narrows the clip to the fill path, so that square tiles can run over its edges without
      // showing outside.
      dc->SelectClipPath(RGN_AND);
      RECT box{};
      dc->GetClipBox(&box);
      // Magnification 6 gives tiles of 48; a box 100 wide then takes three columns, at offsets 0,
      // 48 and 96.
      const int side = 8 * magnification;
      CDC memory;
      if (memory.CreateCompatibleDC(dc)) {
        CGdiObject* old = memory.SelectObject(CBitmap::FromHandle(tile));
        for (long y = box.top; y < box.bottom; y += side)
          for (long x = box.left; x < box.right; x += side)
            dc->BitBlt(static_cast<int>(x), static_cast<int>(y), side, side, &memory, 0, 0, SRCCOPY);
        // The tile has to leave the memory DC before it is deleted, because GDI does not delete a
        // bitmap that is still selected.
        memory.SelectObject(old);
      }
      ::DeleteObject(tile);
      CRgn keptRegion;
      if (keptRegion.CreateRectRgnIndirect(&kept)) dc->SelectClipRgn(&keptRegion, RGN_OR);
      return;
    }
    // Uses up the path built above and fills it with the selected brush.
    device->FillPath();
    return;
  }

  if (!IsGradient(fillCode)) return;
  BuildFillPath(device);
  CRgn kept;
  const BOOL hadClip = device->GetClipRgn(&kept);
  device->SelectClipPath(RGN_AND);
  // Puts the old clip back when the block is left. A null region with RGN_COPY removes clipping,
  // which is right when there was none. It is declared after kept, so it runs while that region
  // still exists.
  struct ClipRestore {
    COutputDevice* device;
    CRgn* region;
    ~ClipRestore() { device->ExtSelectClipRgn(region, RGN_COPY); }
  } restore{device, hadClip ? &kept : nullptr};
  // The gradient is painted over this whole rectangle, and the clip made from the path cuts it to
  // shape.
  RECT box = GetFilledDeviceBounds();
  device->FillGradientRect(&box, PaletteColour(m_pPageContext, static_cast<int>(FillForegnd.GetValue())),
                           PaletteColour(m_pPageContext, m_FillPatColor), fillCode - 49);
}

// Records the filled, visible sections as figures of one path and returns the result of EndPath.
// The path is left on the device for the caller to fill or turn into a clip.
int CShapeObject::BuildFillPath(COutputDevice* device) {
  if (device == nullptr) return 0;
  device->BeginPath();
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    const CGeometrySection* section = m_Sections[s];
    // Sections whose last row has no points are skipped, because GetLastPoint is needed below.
    if (!IsFilledAndVisible(section) || section->GetRowCount() == 0 || !LastRowHasPoints(section)) continue;
    const int count = section->GetRowCount();
    for (int r = 0; r < count; ++r) section->GetRow(r)->DrawPath(nullptr, -1, nullptr, -1);
    const CGeometryRowPoints& first = section->GetRow(0)->GetPoints();
    if (first.GetSize() == 0) continue;
    const POINT a = PageToClampedDevice(this, first[0]);
    const POINT b = PageToClampedDevice(this, section->GetRow(count - 1)->GetLastPoint());
    // Closes the figure with a line unless both ends already fall on the same device point.
    // Comparing after conversion leaves out closing lines shorter than a pixel.
    if (a.x != b.x || a.y != b.y) device->LineTo(a.x, a.y);
  }
  return device->EndPath();
}

RECT CShapeObject::GetFilledDeviceBounds() {
  bool found = false;
  CDoublePoint low;
  CDoublePoint high;
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    const CGeometrySection* section = m_Sections[s];
    if (section->Filled.GetValue() == 0) continue;
    for (int r = 0; r < section->GetRowCount(); ++r) {
      const CGeometryRowPoints& points = section->GetRow(r)->GetPoints();
      for (int i = 0; i < points.GetSize(); ++i) {
        const CDoublePoint& p = points[i];
        // The first point sets both corners, so the box does not start from the origin.
        if (!found) {
          low = high = p;
          found = true;
          continue;
        }
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
      }
    }
  }
  const POINT a = PageToClampedDevice(this, low);
  const POINT b = PageToClampedDevice(this, high);
  // Sorted again after conversion, because an axis may run the other way on the device: page y
  // from 2 to 9 can come out as 90 down to 20.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Pattern 0 draws neither lines nor line ends. The caller selects the pen beforehand; colour goes
// to the line ends.
void CShapeObject::DrawOutline(const COLORREF* colour, int includeFilledSections) {
  if (m_LinePattern == 0 || m_pPageContext == nullptr) return;
  DrawLineEnds(colour);
  if (auto* gdi = AsGdiOutputDevice(m_pPageContext->GetOutputDevice())) gdi->m_LineStyle = m_LinePattern;
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    if (section->Visible.GetValue() == 0) continue;
    // A filled section is skipped just when the caller passed 0 and the shape has a fill pattern.
    // With pattern 0 its outline is drawn, as no fill stands in for it.
    if (includeFilledSections == 0 && section->Filled.GetValue() != 0 && m_FillPattern != 0) continue;
    section->DrawOutline();
  }
}
