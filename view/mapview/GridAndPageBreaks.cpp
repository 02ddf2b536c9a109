// The grid and the page breaks drawn over the page.
#include <algorithm>
#include <cmath>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/IAppOptions.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CrtCompat.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Works out the grid and the sheet borders in device coordinates from zoom, resolution, page
// origin and scroll position, then draws them with pens that are put back at the end. The grid is
// drawn plainly within an area, with solid major lines and, in automatic mode, dashed minor ones.
// The sheet borders are drawn inverting: one call shows them and an identical second call removes
// them, so zoom, scroll and page setup must be the same for both. Both routines give up early when
// there is nothing sensible to draw.
constexpr int kPrinterOutput = 2;
constexpr COLORREF kDefaultGridColour = RGB(192, 192, 192);
// With R2_NOTXORPEN this colour shows as itself on white: 255 xor 235 is 20, and its complement is
// 235. Drawn a second time, 235 xor 235 is 0, whose complement is 255, so white is back.
constexpr COLORREF kPageBreakColour = RGB(235, 235, 235);

// A device that is not a GDI device counts as not printing.
bool Prints(COutputDevice* device) {
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(device);
  return gdi != nullptr && (gdi->m_PrintingMark == kPrinterOutput || gdi->IsPrinting());
}

// The first line of a lattice of step s whose offset from the page origin
// is offset, at or before near (toward the origin when near lies before it).
double FirstLine(double offset, double s, double origin, double near) {
  return offset - std::floor(offset / s) * s + origin + std::trunc((near - origin) / s) * s;
}

// Puts the device's line style back to what it was when the grid drew its
// own dashes over it.
class LineStyleScope {
 public:
  explicit LineStyleScope(COutputDevice* device) : m_pDevice(dynamic_cast<CGdiOutputDevice*>(device)) {
    if (m_pDevice != nullptr) {
      m_style = m_pDevice->m_LineStyle;
      m_pDevice->m_LineStyle = 1;
    }
  }
  ~LineStyleScope() {
    if (m_pDevice != nullptr) m_pDevice->m_LineStyle = m_style;
  }
  // A copy would restore the style a second time, at a moment nobody chose.
  LineStyleScope(const LineStyleScope&) = delete;
  LineStyleScope& operator=(const LineStyleScope&) = delete;

 private:
  CGdiOutputDevice* m_pDevice;
  int m_style = 1;
};

}  // namespace

// A given rectangle is used as it stands. Without one, the area is the part of the page that shows
// in the client area.
void CPlexarView::DrawGrid(COutputDevice* device, const CRect* rect) {
  if (device == nullptr || m_pPageContext == nullptr) return;
  CPageContext* context = m_pPageContext;
  CDrawing* drawing = context->GetDrawing();
  if (drawing == nullptr) return;
  const double zoom = context->GetZoom();
  const double resolutionX = context->GetResolutionX();
  const double resolutionY = context->GetResolutionY();
  const CDoublePoint pageOrigin = context->GetPageOrigin();
  const CDoublePoint scroll = context->GetWindowOrigin();

  CRect area;
  if (rect != nullptr) {
    area = *rect;
  } else {
    CRect client(context->m_ClientRect);
    // The context may not have a client rectangle yet; the window is asked instead, provided it
    // exists.
    if (client.IsRectEmpty() && m_hWnd != nullptr) GetClientRect(&client);
    const int width = CrtDoubleToInt(GetPageWidth() * zoom * resolutionX);
    const int height = CrtDoubleToInt(GetPageHeight() * zoom * resolutionY);
    CRect page(CrtDoubleToInt(pageOrigin.x), CrtDoubleToInt(pageOrigin.y), CrtDoubleToInt(width + pageOrigin.x),
               CrtDoubleToInt(height + pageOrigin.y));
    page.OffsetRect(CrtDoubleToInt(scroll.x), CrtDoubleToInt(scroll.y));
    // No part of the page is in view, so there is nothing to draw.
    if (!area.IntersectRect(&client, &page)) return;
  }

  // Must come before the spacings are read, so that they fit the current view.
  UpdateGridSpacing();
  const double spacingX = m_gridSpacing[0];
  const double spacingY = m_gridSpacing[1];
  // A spacing of 0 or one that is not finite would never end the loops
  // below.
  if (!std::isfinite(spacingX) || !std::isfinite(spacingY) || spacingX == 0.0 || spacingY == 0.0) return;
  const bool automatic = m_gridSwitches[2] != 0;
  auto majorOf = [automatic](double spacing) {
    if (automatic && spacing > 0.0 && spacing <= 30.0) return 2.0 * spacing;
    if (automatic && spacing < 0.0) return 5.0 * std::fabs(spacing);
    return std::fabs(spacing);
  };
  const double majorX = majorOf(spacingX);
  const double majorY = majorOf(spacingY);

  const COLORREF colour = GetAppOptions() != nullptr
                              ? static_cast<COLORREF>(GetAppOptions()->GetInt("GridColor", kDefaultGridColour))
                              : kDefaultGridColour;
  // On paper a line is a tenth of a millimetre wide.
  const int penWidth = Prints(device) ? CrtDoubleToInt(std::ceil(zoom * resolutionX)) : 0;
  // On screen the width is 0, which GDI draws one pixel wide whatever the mapping.
  CPen pen(PS_SOLID, penWidth, colour);
  CGdiObject* oldPen = device->SelectObject(&pen);
  LineStyleScope solid(device);

  const double scale = drawing->GetScale();
  // Dividing by the drawing scale brings the ruler value to page size, and resolution and zoom
  // bring it to pixels: 500 at scale 10, resolution 0.4 and zoom 2 gives 40.
  const double offsetX = resolutionX * m_rulerValues[2] * zoom / scale;
  const double offsetY = resolutionY * m_rulerValues[3] * zoom / scale;
  const double originX = pageOrigin.x + scroll.x;
  const double originY = pageOrigin.y + scroll.y;
  const double x0 = FirstLine(offsetX, majorX, originX, area.left);
  const double y0 = FirstLine(offsetY, majorY, originY, area.top);

  // The position stays a double and is rounded only for drawing, so errors do not add up. A
  // spacing of 24.4 from 0 gives lines at 0, 24, 49 and 73.
  for (double x = x0; x <= area.right; x += majorX) {
    device->MoveTo(RoundToInt(x), area.top);
    device->LineTo(RoundToInt(x), area.bottom);
  }
  for (double y = y0; y <= area.bottom; y += majorY) {
    device->MoveTo(area.left, RoundToInt(y));
    device->LineTo(area.right, RoundToInt(y));
  }

  if (automatic) {
    // Dashes of 2 pixels with gaps of 2, in phase with the page origin.
    const double dashStartY = std::trunc(std::trunc((area.top - originY) / 4.0) * 4.0 + originY);
    // Counting whole periods of 4 from the origin makes strips drawn separately line up. With
    // area.left 10 and originX 3 the dashes start at 7.
    const double dashStartX = std::trunc(std::trunc((area.left - originX) / 4.0) * 4.0 + originX);
    auto verticalDots = [&](double x) {
      for (double y = dashStartY; y < area.bottom; y += 4.0) {
        device->MoveTo(RoundToInt(x), static_cast<int>(std::trunc(y)));
        // LineTo leaves out its end point, so a one-pixel pen marks exactly two pixels here.
        device->LineTo(RoundToInt(x), static_cast<int>(std::trunc(y + 2.0)));
      }
    };
    auto horizontalDots = [&](double y) {
      for (double x = dashStartX; x < area.right; x += 4.0) {
        device->MoveTo(static_cast<int>(std::trunc(x)), RoundToInt(y));
        device->LineTo(static_cast<int>(std::trunc(x + 2.0)), RoundToInt(y));
      }
    };
    // The minor lines of one axis: every other line at a positive spacing,
    // the four between each fifth at a negative one.
    auto minorLines = [](double spacing, double offset, double origin, double near, double far, double first,
                         const auto& dots) {
      const double m = std::fabs(spacing);
      double at = FirstLine(offset, m, origin, near);
      if (spacing > 0.0 && spacing <= 30.0) {
        // Starting on a major line would put dots over it and miss the gaps. With spacing 12 and a
        // major line at 0, the start moves to 12, and steps of 24 then give 36 and 60.
        if (at == first) at += m;
        for (double p = at; p <= far; p += 2.0 * m) dots(p);
      } else if (spacing < 0.0) {
        // k counts minor steps from the first major line, and multiples of 5 fall on major lines.
        // With spacing -6, first 60 and at 84, k starts at 4: 84 is drawn and 90 is skipped. The
        // small nudge keeps a quotient just short of a whole number from being cut down by one.
        const double quotient = (at - first) / m;
        long long k = static_cast<long long>(std::trunc(quotient + (quotient < 0.0 ? -0.000001 : 0.000001)));
        for (double p = at; p <= far; p += m, ++k) {
          if (k % 5 != 0) dots(p);
        }
      }
    };
    minorLines(spacingX, offsetX, originX, area.left, area.right, x0, verticalDots);
    minorLines(spacingY, offsetY, originY, area.top, area.bottom, y0, horizontalDots);
  }

  // The old pen must be back in the device before the local pen is destroyed.
  if (oldPen != nullptr) device->SelectObject(oldPen);
}

void CPlexarView::DrawPageBreaks(COutputDevice* device) {
  if (device == nullptr || m_pPageContext == nullptr) return;
  // The borders appear only for a root group whose object id is 0, and not on paper.
  if (m_pRootGroup == nullptr || m_pRootGroup->GetObjectId() != 0 || Prints(device)) return;
  CPageContext* context = m_pPageContext;
  CDrawing* drawing = context->GetDrawing();
  CPlexarDoc* document = GetDocument();
  if (drawing == nullptr || document == nullptr) return;
  const double zoom = context->GetZoom();
  const double resolutionX = context->GetResolutionX();
  const double resolutionY = context->GetResolutionY();
  const double scale = drawing->GetScale();
  // Sheets measured against a scale that is not positive have no size.
  if (!(scale > 0.0) || !std::isfinite(scale)) return;

  bool fit = drawing->PrintSize == 1;
  const double metricsScale = drawing->PrintSize == 2 ? zoom : 1.0;
  if (!(metricsScale > 0.0) || !std::isfinite(metricsScale)) return;
  CRect margins;
  CSize paper;
  int gap = 0;
  document->GetPageMetrics(&margins, &paper, nullptr, &gap, TRUE, metricsScale);
  if (paper.cx <= 0 || paper.cy <= 0) return;

  CMapPage* page = context->GetCurrentPage();
  double f = fit && page != nullptr ? page->GetFitScale() : 1.0;
  const CDoublePoint corner1 = *m_pRootGroup->GetBoundsCorner1();
  const CDoublePoint corner2 = *m_pRootGroup->GetBoundsCorner2();
  // The two corners may come in either order, so they are sorted first.
  double minX = std::min(corner1.x, corner2.x);
  double maxX = std::max(corner1.x, corner2.x);
  double minY = std::min(corner1.y, corner2.y);
  double maxY = std::max(corner1.y, corner2.y);
  if (fit) {
    // A page with next to nothing on it has nothing to fit.
    if (maxX - minX <= 0.01 * scale || maxY - minY <= 0.01 * scale) {
      // From here on the page is treated as unfitted, so the sheets are counted from the page
      // size.
      fit = false;
      f = 1.0;
    } else {
      minX -= 2.0 * scale;
      minY -= 2.0 * scale;
      maxX += 2.0 * scale;
      maxY += 2.0 * scale;
    }
  }
  const double grow = gap * f * scale;
  // These bounds are used only for placing a fitted layout further down.
  const RECT bounds = context->PageToDeviceRect(minX - grow, maxX + grow, minY - grow, maxY + grow);

  const int minimumMargin = CrtDoubleToInt(document->GetMinimumPrintMargin() / metricsScale);
  margins.left = std::max<LONG>(margins.left, minimumMargin);
  margins.top = std::max<LONG>(margins.top, minimumMargin);
  margins.right = std::max<LONG>(margins.right, minimumMargin);
  margins.bottom = std::max<LONG>(margins.bottom, minimumMargin);
  // Neighbouring sheets advance by the printable size only, while the outer margins count once. A
  // row of n sheets therefore spans (n - 1) * printable + paper.
  const double printableWidth = static_cast<double>(paper.cx) - margins.left - margins.right;
  const double printableHeight = static_cast<double>(paper.cy) - margins.top - margins.bottom;
  if (printableWidth <= 0.0 || printableHeight <= 0.0) return;

  int across = 1;
  int down = 1;
  if (fit) {
    document->GetTileCounts(across, down);
  } else {
    const double pageWidth = drawing->GetPageWidth();
    const double pageHeight = drawing->GetPageHeight();
    // With a page 5000 wide, paper 2100 and printable width 1900, 2900 / 1900 rounds up to 2, plus
    // 1 makes 3 sheets.
    across = CrtDoubleToInt(std::ceil((pageWidth - paper.cx) / printableWidth) + 1.0);
    down = CrtDoubleToInt(std::ceil((pageHeight - paper.cy) / printableHeight) + 1.0);
    // Drops a last sheet that would be needed for 2 units or less. Along an axis with paper 2100
    // and printable 1900, a page of 4001 first gives 3 sheets, but two already span 4000, so 2
    // remain.
    if (down > 1 && std::fabs((down - 2) * printableHeight + paper.cy - pageHeight) <= 2.0) --down;
    if (across > 1 && std::fabs((across - 2) * printableWidth + paper.cx - pageWidth) <= 2.0) --across;
  }
  // A page always takes a sheet, however narrow it is beside the margins.
  across = std::max(across, 1);
  down = std::max(down, 1);

  const double pixelsX = resolutionX * zoom * f;
  const double pixelsY = resolutionY * zoom * f;
  const int widthA = CrtDoubleToInt(gap * pixelsX);
  const int widthB = CrtDoubleToInt(4.0 * zoom * f);

  // The outline runs half a gap inside the sheet edge. Its pen is one gap wide and centred on the
  // path, so the band reaches from the edge to one gap inside.
  int left = CrtDoubleToInt(0.5 * gap * pixelsX);
  int top = CrtDoubleToInt(0.5 * gap * pixelsY);
  int right = CrtDoubleToInt(((across - 1) * printableWidth + paper.cx - 0.5 * gap) * pixelsX);
  int bottom = CrtDoubleToInt(((down - 1) * printableHeight + paper.cy - 0.5 * gap) * pixelsY);
  int dx = 0;
  int dy = 0;
  const int placement = document->m_PrintSettings.justification;
  if (fit) {
    dx = bounds.left;
    dy = bounds.top;
    // The outline is measured between pen centres, so a full pen width is taken off as well to get
    // the space left over. Placement 2 uses half of it, placement 3 all of it.
    const int spareX = (bounds.right - bounds.left) - widthA - (right - left);
    const int spareY = (bounds.bottom - bounds.top) - widthA - (bottom - top);
    if (placement == 2) {
      dx += spareX / 2;
      dy += spareY / 2;
    } else if (placement == 3) {
      dx += spareX;
      dy += spareY;
    }
  } else {
    const CDoublePoint origin = context->GetPageOrigin();
    const CDoublePoint scroll = context->GetWindowOrigin();
    dx = CrtDoubleToInt(origin.x + scroll.x);
    dy = CrtDoubleToInt(origin.y + scroll.y);
    // Only a single sheet is shifted; several sheets start at the page origin. For a page of 2500
    // and paper of 2100, placement 2 moves it by 200 units and placement 3 by 400, before
    // conversion to pixels.
    if (across == 1 && down == 1 && (placement == 2 || placement == 3)) {
      const double halve = placement == 2 ? 2.0 : 1.0;
      dx += CrtDoubleToInt((context->GetPageWidth() - paper.cx) / halve * resolutionX * zoom);
      dy += CrtDoubleToInt((context->GetPageHeight() - paper.cy) / halve * resolutionY * zoom);
    }
  }
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;

  LOGBRUSH solid{BS_SOLID, kPageBreakColour, 0};
  CPen penA(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER, widthA, &solid);
  CPen penB(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER, widthB, &solid);
  CGdiObject* oldBrush = device->SelectBrush(CGdiObject::FromHandle(::GetStockObject(HOLLOW_BRUSH)));
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(device);
  // Drawn inverting, so that drawing the breaks again takes them away.
  const int oldRop = gdi != nullptr ? gdi->SetROP2(R2_NOTXORPEN) : 0;
  CGdiObject* oldPen = device->SelectObject(&penA);

  device->BeginPath();
  device->MoveTo(right, top);
  device->LineTo(right, bottom);
  device->LineTo(left, bottom);
  device->LineTo(left, top);
  device->LineTo(right, top);
  device->EndPath();
  device->StrokePath();

  device->SelectObject(&penB);
  const int halfB = widthB / 2;
  // The square cap reaches half a pen width beyond the end of a line. Starting that much further
  // in makes the cap stop where the outline's band ends; overlapping it would invert those pixels
  // back.
  const int y1 = CrtDoubleToInt(gap * pixelsY + halfB) + dy;
  const int y2 = CrtDoubleToInt(((down - 1) * printableHeight + paper.cy - gap) * pixelsY - halfB) + dy;
  const int x1 = CrtDoubleToInt(gap * pixelsX + halfB) + dx;
  const int x2 = CrtDoubleToInt(((across - 1) * printableWidth + paper.cx - gap) * pixelsX - halfB) + dx;
  // All dividing lines go into one path that is stroked once, so their crossings are inverted only
  // once and do not vanish.
  device->BeginPath();
  for (int i = 1; i < across; ++i) {
    // Divides the outline evenly, with the step cut to whole pixels: a width of 590 for 3 sheets
    // gives steps of 196, so lines at 196 and 392 from the left.
    const int x = left + ((right - left) / across) * i;
    device->MoveTo(x, y1);
    device->LineTo(x, y2);
  }
  for (int j = 1; j < down; ++j) {
    const int y = top + ((bottom - top) / down) * j;
    device->MoveTo(x1, y);
    device->LineTo(x2, y);
  }
  device->EndPath();
  device->StrokePath();

  if (oldPen != nullptr) device->SelectObject(oldPen);
  // SetROP2 returns 0 on failure, and there is then no earlier mode to put back.
  if (gdi != nullptr && oldRop != 0) gdi->SetROP2(oldRop);
  if (oldBrush != nullptr) device->SelectBrush(oldBrush);
}
