// The owner-draw painters: line styles, widths and ends, colours and fill
// patterns, each confined to its item rectangle.
#include "app/controls/OwnerDrawPainters.h"

#include <algorithm>

#include "core/CGdiOutputDevice.h"
#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

namespace {

// clang-format off
constexpr LineEndStyle kLineEnds[kLineEndStyleCount] = {
    {0, 0, 0, {}},
    {3, 0, 3, {{0, 0}, {20, 20}, {20, -20}}},
    {1, 20, 3, {{0, 0}, {20, 20}, {20, -20}}},
    {3, 0, 3, {{0, 0}, {40, 20}, {40, -20}}},
    {1, 40, 3, {{0, 0}, {40, 20}, {40, -20}}},
    {1, 35, 4, {{0, 0}, {40, 20}, {35, 0}, {40, -20}}},
    {1, 45, 4, {{0, 0}, {40, 20}, {45, 0}, {40, -20}}},
    {2, 0, 8, {{0, 0}, {20, 7}, {40, 20}, {20, 7}, {0, 0}, {20, -7}, {40, -20}, {20, -7}}},
    {1, 35, 10, {{0, 0}, {13, 5}, {26, 10}, {40, 20}, {35, 10}, {35, 0}, {35, -10}, {40, -20}, {26, -10}, {13, -5}}},
    {3, 15, 3, {{15, 0}, {0, 15}, {30, -15}}},
    {3, 3, 3, {{3, 0}, {3, 16}, {3, -16}}},
    {3, 16, 3, {{16, 0}, {0, -16}, {32, 16}}},
    {4, 30, 1, {{15, 15}}},
    {5, 30, 1, {{15, 15}}},
    {1, 30, 6, {{0, 0}, {0, -15}, {30, -15}, {30, 0}, {30, 15}, {0, 15}}},
    {2, 30, 6, {{0, 0}, {0, -15}, {30, -15}, {30, 0}, {30, 15}, {0, 15}}},
    {3, 0, 3, {{0, 0}, {50, -20}, {50, 20}}},
    {1, 50, 3, {{0, 0}, {50, -20}, {50, 20}}},
    {2, 50, 3, {{0, 0}, {50, -20}, {50, 20}}},
    {2, 20, 3, {{0, 0}, {20, 20}, {20, -20}}},
    {2, 40, 3, {{0, 0}, {40, 20}, {40, -20}}},
    {2, 35, 4, {{0, 0}, {40, 20}, {35, 0}, {40, -20}}},
    {2, 45, 4, {{0, 0}, {40, 20}, {45, 0}, {40, -20}}},
    {2, 35, 10, {{0, 0}, {13, 5}, {26, 10}, {40, 20}, {35, 10}, {35, 0}, {35, -10}, {40, -20}, {26, -10}, {13, -5}}},
    {1, 22, 4, {{0, 0}, {12, 12}, {24, 0}, {12, -12}}},
    {2, 22, 4, {{0, 0}, {12, 12}, {22, 0}, {12, -9}}},
    {1, 60, 4, {{0, 0}, {30, 15}, {60, 0}, {30, -15}}},
    {2, 60, 4, {{0, 0}, {30, 15}, {60, 0}, {30, -15}}},
    {3, 3, 5, {{3, 0}, {3, 18}, {3, -18}, {40, 18}, {40, -18}}},
    {2, 40, 9, {{3, 0}, {3, 18}, {3, 0}, {3, -18}, {3, 0}, {40, 18}, {40, 0}, {40, -18}, {3, 0}}},
    {2, 17, 10, {{0, 0}, {15, 0}, {15, 10}, {0, 10}, {15, 10}, {15, 0}, {15, -10}, {0, -10}, {15, -10}, {15, 0}}},
    {3, 20, 4, {{20, 0}, {40, 15}, {0, -15}, {0, 0}}},
    {3, 20, 4, {{20, 0}, {40, -15}, {0, 15}, {0, 0}}},
    {3, 20, 4, {{20, 0}, {20, 15}, {20, -15}, {0, 0}}},
    {2, 30, 12, {{0, 0}, {20, 0}, {20, 15}, {20, 0}, {30, 0}, {30, 15}, {30, 0}, {30, -15}, {30, 0}, {20, 0},
                 {20, -15}, {20, 0}}},
    {2, 40, 18, {{0, 0}, {20, 0}, {20, 15}, {20, 0}, {30, 0}, {30, 15}, {30, 0}, {40, 0}, {40, 15}, {40, 0},
                 {40, -15}, {40, 0}, {30, 0}, {30, -15}, {30, 0}, {20, 0}, {20, -15}, {20, 0}}},
    {3, 30, 4, {{30, 0}, {0, 15}, {0, -15}, {0, 0}}},
    {3, 30, 6, {{30, 0}, {0, 15}, {0, -15}, {0, 0}, {30, 15}, {30, -15}}},
    {1, 60, 8, {{0, 0}, {30, 15}, {30, 0}, {60, 15}, {60, 0}, {60, -15}, {30, 0}, {30, -15}}},
    {2, 60, 8, {{0, 0}, {30, 15}, {30, 0}, {60, 15}, {60, 0}, {60, -15}, {30, 0}, {30, -15}}},
    {2, 30, 10, {{0, 0}, {30, 15}, {0, 0}, {30, -15}, {0, 0}, {30, 0}, {60, 15}, {30, 0}, {60, -15}, {30, 0}}},
    {2, 40, 11, {{0, 0}, {30, 15}, {0, 0}, {30, -15}, {0, 0}, {40, 0}, {40, 15}, {40, 0}, {40, -15}, {40, 0},
                 {30, 0}}},
    {2, 70, 16, {{0, 0}, {30, 15}, {0, 0}, {30, -15}, {0, 0}, {30, 0}, {60, 15}, {30, 0}, {60, -15}, {30, 0},
                 {70, 0}, {70, 15}, {70, 0}, {70, -15}, {70, 0}, {30, 0}}},
    {1, 0, 3, {{0, 0}, {15, -15}, {30, 0}}},
    {1, 0, 3, {{0, 0}, {15, 15}, {30, 0}}},
    {2, 30, 3, {{0, 0}, {15, -15}, {30, 0}}},
    {2, 30, 3, {{0, 0}, {15, 15}, {30, 0}}},
    {5, 60, 7, {{15, 45}, {0, 0}, {30, 0}, {0, -15}, {30, 0}, {0, 15}, {30, 0}}},
    {4, 60, 7, {{15, 45}, {0, 0}, {30, 0}, {0, -15}, {30, 0}, {0, 15}, {30, 0}}},
    {5, 65, 8, {{15, 50}, {0, 0}, {15, 0}, {15, -10}, {15, 0}, {15, 10}, {15, 0}, {35, 0}}},
    {4, 65, 8, {{15, 50}, {0, 0}, {15, 0}, {15, -10}, {15, 0}, {15, 10}, {15, 0}, {35, 0}}},
    {5, 60, 4, {{15, 15}, {30, 0}, {60, 15}, {60, -15}}},
    {4, 60, 4, {{15, 15}, {30, 0}, {60, 15}, {60, -15}}},
    {5, 45, 7, {{15, 15}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}}},
    {4, 45, 7, {{15, 15}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}}},
    {5, 60, 12, {{15, 15}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}, {60, 0}, {60, -10}, {60, 0},
                 {60, 10}, {60, 0}}},
    {4, 60, 12, {{15, 15}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}, {60, 0}, {60, -10}, {60, 0},
                 {60, 10}, {60, 0}}},
    {5, 75, 17, {{15, 15}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}, {60, 0}, {60, -10}, {60, 0},
                 {60, 10}, {60, 0}, {75, 0}, {75, -10}, {75, 0}, {75, 10}, {75, 0}}},
    {4, 75, 17, {{15, 15}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}, {60, 0}, {60, -10}, {60, 0},
                 {60, 10}, {60, 0}, {75, 0}, {75, -10}, {75, 0}, {75, 10}, {75, 0}}},
    {5, 60, 5, {{15, 15}, {30, 0}, {30, 15}, {60, 0}, {30, -15}}},
    {4, 60, 5, {{15, 15}, {30, 0}, {30, 15}, {60, 0}, {30, -15}}},
};
// clang-format on

// Device coordinates hold 27 bits; beyond them no drawing is meaningful,
// and sums of such coordinates stay far from overflowing an int.
constexpr int kMaxCoordinate = 1 << 27;

constexpr COLORREF kBlack = RGB(0, 0, 0);

// A table length on the screen: 96 pixels per 318 table units.
int TableToPixels(int value) { return value * 96 / 318; }

// Falls back to 96 when the device reports no positive resolution, so that the label column keeps
// a usable width.
int DeviceDpi(CGdiOutputDevice* device) {
  const int dpi = device->GetDeviceCaps(LOGPIXELSX);
  return dpi > 0 ? dpi : 96;
}

// The left edge stops at the item's right edge, so an item narrower than the label column yields
// an empty area and not an inverted one.
RECT PictureArea(const RECT& rect, int labelWidth) {
  RECT area = rect;
  area.left = std::min<LONG>(rect.left + labelWidth, rect.right);
  return area;
}

// The outline around the picture area shrunk by 2, in a solid black
// one-pixel pen at line style 1.
void DrawCommonFrame(CGdiOutputDevice* device, const RECT& area) {
  CPen pen(PS_SOLID, 1, kBlack);
  // The caller's line style is set aside here, because a dashed style left in the device would
  // also dash the frame.
  const int oldStyle = device->m_LineStyle;
  device->m_LineStyle = 1;
  CGdiObject* oldPen = device->SelectPen(&pen);
  const LONG left = area.left + 2;
  const LONG top = area.top + 2;
  const LONG right = area.right - 2;
  const LONG bottom = area.bottom - 2;
  // The outline starts at the top right corner and returns to it: LineTo leaves out its last
  // pixel, and the closing stroke ends on a pixel the first one has already drawn.
  device->MoveTo(right, top);
  device->LineTo(left, top);
  device->LineTo(left, bottom);
  device->LineTo(right, bottom);
  device->LineTo(right, top);
  // The old pen goes back before the local one is destroyed, since GDI does not free a pen
  // properly while a device context still has it selected.
  if (oldPen != nullptr) device->SelectObject(oldPen);
  device->m_LineStyle = oldStyle;
}

// "n:" on an opaque background, centred in the label column.
void DrawCentredLabel(CGdiOutputDevice* device, const RECT& rect, int labelWidth, long long number) {
  CString label;
  label.Format("%lld:", number);
  RECT column = rect;
  column.right = std::min<LONG>(rect.left + labelWidth, rect.right);
  const int oldMode = device->SetBkMode(OPAQUE);
  device->DrawText(label, &column, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  device->SetBkMode(oldMode);
}

// Shared body of the begin and end painters. With end 0 the tip sits 4 pixels inside the left of
// the picture area, with end 1 the same distance inside the right; the line fills the rest,
// shortened at the tip by the setback.
void DrawLineWithEnd(CGdiOutputDevice* device, const RECT& rect, int style, int end) {
  CItemClip scope(device->GetDC(), rect);
  if (!scope.IsOpen()) return;
  const int labelWidth = LabelColumnWidth(device, 20);
  const RECT area = PictureArea(rect, labelWidth);
  const LONG left = area.left + 4;
  const LONG right = area.right - 4;
  const LONG centre = (area.top + area.bottom + 1) / 2;
  // A style outside the table gives a null row, hence no setback, and DrawArrowHead then finds no
  // points: the item shows a plain line with its frame and label.
  const LineEndStyle* row = GetLineEndStyle(style);
  // The setback uses the same 96 / 318 scale as the figure's points, so line and figure meet. For
  // style 2 the setback 20 becomes 6 pixels, and the base of its triangle, at x = 20, also lies 6
  // pixels from the tip.
  const int setback =
      row != nullptr && ArrowHasSetback(style) ? static_cast<int>(static_cast<float>(row->setback) * 96.0f / 318.0f)
                                               : 0;
  CPen pen(PS_SOLID, 1, kBlack);
  CGdiObject* oldPen = device->SelectPen(&pen);
  if (end == 0) {
    device->MoveTo(left + setback, centre);
    device->LineTo(right, centre);
    DrawArrowHead(device, left, centre, style, 0);
  } else {
    device->MoveTo(left, centre);
    device->LineTo(right - setback, centre);
    DrawArrowHead(device, right, centre, style, 1);
  }
  DrawCommonFrame(device, area);
  DrawCentredLabel(device, rect, labelWidth, style);
  // The clip scope was declared before the pen and so ends after it; the pen must therefore be
  // deselected by hand here and cannot wait for the scope's RestoreDC.
  if (oldPen != nullptr) device->SelectObject(oldPen);
}

}  // namespace

// The comparisons of the edges are strict, so a rectangle of zero width or height is refused too.
// The range check lets the painters add two edges, as they do to find a centre line, within an
// int.
bool IsDrawableItemRect(const RECT& rect) {
  auto inRange = [](LONG v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
  return inRange(rect.left) && inRange(rect.top) && inRange(rect.right) && inRange(rect.bottom) &&
         rect.left < rect.right && rect.top < rect.bottom;
}

CItemClip::CItemClip(CDC* dc, const RECT& rect) : m_dc(dc) {
  // Leaving here keeps m_saved at 0, which is both what IsOpen reports and what tells the
  // destructor that there is nothing to restore.
  if (m_dc == nullptr || !IsDrawableItemRect(rect)) return;
  m_saved = m_dc->SaveDC();
  // Only ERROR counts as failure. An intersection that comes out empty still opens the scope, and
  // the drawing is then simply clipped away. On failure the saved state is popped at once, so the
  // context's save stack stays balanced.
  if (m_saved != 0 && m_dc->IntersectClipRect(&rect) == ERROR) {
    m_dc->RestoreDC(m_saved);
    m_saved = 0;
  }
}

// RestoreDC brings back the selected objects, colours and modes along with the clip, so objects a
// painter selected must still exist or have been deselected by then.
CItemClip::~CItemClip() {
  if (m_saved != 0) m_dc->RestoreDC(m_saved);
}

// The pointer leads into the constant table: it stays valid for the life of the program and is not
// the caller's to free.
const LineEndStyle* GetLineEndStyle(int style) {
  if (style < 0 || style >= kLineEndStyleCount) return nullptr;
  return &kLineEnds[style];
}

// Scales in whole pixels, rounding down: a base of 20 becomes 30 at 144 dots per inch, and 18
// becomes 22 at 120.
int LabelColumnWidth(CGdiOutputDevice* device, int base) {
  const int dpi = DeviceDpi(device);
  return dpi == 96 ? base : base * dpi / 96;
}

void DrawLineStyleItem(CGdiOutputDevice* device, const RECT& rect, int style) {
  if (device == nullptr) return;
  CItemClip scope(device->GetDC(), rect);
  if (!scope.IsOpen()) return;
  const int labelWidth = LabelColumnWidth(device, 20);
  const RECT area = PictureArea(rect, labelWidth);
  // Style 0 gets a null pen, so its item shows only the frame and the label.
  CPen pen(style == 0 ? PS_NULL : PS_SOLID, 1, kBlack);
  CGdiObject* oldPen = device->SelectPen(&pen);
  const double oldScale = device->m_DashScale;
  const int oldStyle = device->m_LineStyle;
  // Screen pixels per tenth of a millimetre at 96 dots per inch, so that
  // the dash pattern shows at its printed size.
  device->m_DashScale = 96.0 / 254.0;
  // The style and dash scale apply to the sample line alone; both are put back before the frame
  // and label are drawn.
  device->m_LineStyle = style;
  const LONG centre = (area.top + area.bottom) / 2;
  // The inset of 4 keeps the sample clear of the frame, which runs 2 pixels inside the area.
  device->MoveTo(area.left + 4, centre);
  device->LineTo(area.right - 4, centre);
  device->m_DashScale = oldScale;
  device->m_LineStyle = oldStyle;
  DrawCommonFrame(device, area);
  DrawCentredLabel(device, rect, labelWidth, style);
  if (oldPen != nullptr) device->SelectObject(oldPen);
}

// The step sets both the label and the pen. Step 10 is labelled 40 and drawn 40 * 96 / 318 = 12
// pixels wide; step 0 is labelled 1 and drawn one pixel wide, the lower bound of the clamp. The
// products are formed in long long, so a huge step cannot overflow before it is clamped.
void DrawLineWidthItem(CGdiOutputDevice* device, const RECT& rect, int step) {
  if (device == nullptr || step < 0) return;
  CItemClip scope(device->GetDC(), rect);
  if (!scope.IsOpen()) return;
  const int labelWidth = LabelColumnWidth(device, 20);
  const RECT area = PictureArea(rect, labelWidth);
  const long long value = step == 0 ? 1 : static_cast<long long>(step) * 4;
  // Wider than the clip could ever show is no different from as wide.
  const int penWidth = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(step) * 4 * 96 / 318, 1, 2LL * kMaxCoordinate));
  // A geometric pen takes its colour from a LOGBRUSH; it is used here because the square end caps
  // and the width apply to geometric pens.
  LOGBRUSH brush{BS_SOLID, kBlack, 0};
  CPen pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, penWidth, &brush);
  CGdiObject* oldPen = device->SelectPen(&pen);
  const LONG centre = (area.top + area.bottom) / 2;
  device->BeginPath();
  // Square caps reach half the pen width past each end point, so the ends are drawn in by that
  // much and 4 more. A 12-pixel pen starts at left + 10, and its cap reaches back to left + 4.
  device->MoveTo(area.left + penWidth / 2 + 4, centre);
  device->LineTo(area.right - penWidth / 2 - 4, centre);
  device->EndPath();
  device->StrokePath();
  DrawCommonFrame(device, area);
  DrawCentredLabel(device, rect, labelWidth, value);
  if (oldPen != nullptr) device->SelectObject(oldPen);
}

// The null test has to come first, because DrawLineWithEnd asks the device for its context before
// anything else.
void DrawLineBeginItem(CGdiOutputDevice* device, const RECT& rect, int style) {
  if (device != nullptr) DrawLineWithEnd(device, rect, style, 0);
}

void DrawLineEndItem(CGdiOutputDevice* device, const RECT& rect, int style) {
  if (device != nullptr) DrawLineWithEnd(device, rect, style, 1);
}

// End 1 negates both offsets, which turns the figure half round and does not merely mirror it.
// Style 43 with its tip at (100, 50) gives (100, 50), (104, 46), (109, 50) for end 0 and (100,
// 50), (96, 54), (91, 50) for end 1, so its peak moves to the other side of the line.
int ArrowHeadPoints(double tipX, double tipY, int style, int end, POINT* points) {
  const LineEndStyle* row = GetLineEndStyle(style);
  if (row == nullptr || row->kind == 0 || points == nullptr) return 0;
  const int d = end == 0 ? 1 : -1;
  // The loop writes count entries without knowing the size of the caller's array; the longest row
  // has 18 points, and a new row must stay within the 20 that DrawArrowHead reserves.
  for (int i = 0; i < row->count; ++i) {
    points[i].x = static_cast<LONG>(tipX + d * TableToPixels(row->points[i].x));
    points[i].y = static_cast<LONG>(tipY + d * TableToPixels(row->points[i].y));
  }
  return row->count;
}

int DrawArrowHead(CGdiOutputDevice* device, double tipX, double tipY, int style, int end) {
  POINT points[20];
  const int count = ArrowHeadPoints(tipX, tipY, style, end, points);
  if (device == nullptr || count == 0) return 1;
  // A non-zero count already proves that style lies in the table, so the row can be indexed
  // directly.
  const LineEndStyle& row = kLineEnds[style];
  const int oldStyle = device->m_LineStyle;
  device->m_LineStyle = 1;
  CPen pen(PS_SOLID, 1, kBlack);
  CBrush brush(kBlack);
  CGdiObject* oldPen = device->SelectPen(&pen);
  CGdiObject* oldBrush = device->SelectBrush(&brush);
  // Draws a closed outline through the points from the given index on. Kind 2 starts at 0; the
  // circle kinds start at 1, because their entry 0 holds a radius and a distance, not a corner.
  auto outline = [device, &points, count](int from) {
    device->MoveTo(points[from].x, points[from].y);
    for (int i = from + 1; i < count; ++i) device->LineTo(points[i].x, points[i].y);
    device->LineTo(points[from].x, points[from].y);
  };
  switch (row.kind) {
    case 1: {
      CRgn region;
      // Filling a region draws no border, so the pen plays no part in this kind; if the region
      // cannot be made, the figure is left out.
      if (region.CreatePolygonRgn(points, count, ALTERNATE)) device->FillRgn(&region, &brush);
      break;
    }
    case 2:
      outline(0);
      break;
    case 3:
      // Draws separate strokes from point 0, so the order of the other points does not matter and
      // the figure stays open: style 1 is two strokes from the tip.
      for (int i = 1; i < count; ++i) {
        device->MoveTo(points[0].x, points[0].y);
        device->LineTo(points[i].x, points[i].y);
      }
      break;
    case 4:
    case 5: {
      // Reads the table row again, because ArrowHeadPoints has converted entry 0 as if it were a
      // corner. The circle is centred on the line itself: style 47 has radius 15 and distance 45,
      // giving 4 and 13 pixels, so the circle spans 9 to 17 pixels from the tip and the line, set
      // back by 60, begins at 18.
      const int d = end == 0 ? 1 : -1;
      const int radius = TableToPixels(row.points[0].x);
      const auto centreX = static_cast<LONG>(tipX + d * TableToPixels(row.points[0].y));
      const auto centreY = static_cast<LONG>(tipY);
      RECT circle{centreX - radius, centreY - radius, centreX + radius, centreY + radius};
      if (row.kind == 4) {
        device->Ellipse(&circle);
      } else {
        device->FrameEllipse(circle);
      }
      // Styles 12 and 13 consist of the circle alone; with a count of 1, outline(1) would read a
      // point that was not filled in.
      if (count >= 2) outline(1);
      break;
    }
    default:
      break;
  }
  if (oldBrush != nullptr) device->SelectBrush(oldBrush);
  if (oldPen != nullptr) device->SelectObject(oldPen);
  device->m_LineStyle = oldStyle;
  return 1;
}

// The listed styles have a setback of 0 in the table as well, so the two must be changed together.
// Style 0 and styles outside the table answer 1 here; DrawLineWithEnd still gets 0 for them from
// the row or its absence.
int ArrowHasSetback(int style) {
  switch (style) {
    case 1:
    case 3:
    case 7:
    case 16:
    case 43:
    case 44:
      return 0;
    default:
      return 1;
  }
}

void DrawColorItem(const DRAWITEMSTRUCT* item, COLORREF color) {
  if (item == nullptr) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CItemClip scope(dc, item->rcItem);
  if (!scope.IsOpen()) return;
  const int oldMapMode = dc->SetMapMode(MM_TEXT);
  COLORREF penColor = kBlack;
  COLORREF swatch = color;
  // A disabled item drops its own colour: the swatch turns to the grey text colour and its outline
  // to the button highlight.
  if (item->itemState & ODS_DISABLED) {
    swatch = ::GetSysColor(COLOR_GRAYTEXT);
    penColor = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  }
  CRect rect(item->rcItem);
  CBrush menuBrush(::GetSysColor(COLOR_MENU));
  dc->FillRect(&rect, &menuBrush);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  // Swapping the two edge colours is what makes the item look pressed: dark at the top left when
  // selected, light there otherwise.
  if (item->itemState & ODS_SELECTED) {
    dc->Draw3dRect(&rect, shadow, highlight);
  } else {
    dc->Draw3dRect(&rect, highlight, shadow);
  }
  // The insets nest the parts: in an item of 30 by 20 the outline takes 24 by 14 and the swatch,
  // after a further 2 on each side, 20 by 10.
  rect.DeflateRect(3, 3);
  CPen pen(PS_SOLID, 1, penColor);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, 1, 0);
  dc->SelectObject(oldPen);
  rect.DeflateRect(2, 2);
  CBrush swatchBrush(swatch);
  dc->FillRect(&rect, &swatchBrush);
  dc->SetMapMode(oldMapMode);
}

void DrawItemFrame(CDC* dc, UINT state, const RECT& rect) {
  CItemClip scope(dc, rect);
  if (!scope.IsOpen()) return;
  const int oldMapMode = dc->SetMapMode(MM_TEXT);
  // The edit field of a combo box gets no blue frame even when it is selected; it is drawn in the
  // window colour like an unselected item.
  const bool framed = (state & ODS_SELECTED) && !(state & ODS_COMBOBOXEDIT);
  CPen pen(PS_SOLID, 1, framed ? RGB(0, 0, 255) : ::GetSysColor(COLOR_WINDOW));
  CPen* oldPen = dc->SelectObject(&pen);
  // Both states follow the same path, so drawing in the window colour covers exactly the pixels of
  // an earlier blue frame. The right edge is taken at right - 1 because a rectangle's right side
  // lies outside it.
  dc->MoveTo(rect.right - 1, rect.top);
  dc->LineTo(rect.left, rect.top);
  dc->LineTo(rect.left, rect.bottom);
  dc->LineTo(rect.right - 1, rect.bottom);
  dc->LineTo(rect.right - 1, rect.top);
  dc->SelectObject(oldPen);
  dc->SetMapMode(oldMapMode);
}

void DrawFillPatternItem(CGdiOutputDevice* device, const RECT& rect, int index, COLORREF foreground,
                         COLORREF background, const BYTE* patterns, int count) {
  if (device == nullptr) return;
  CItemClip scope(device->GetDC(), rect);
  if (!scope.IsOpen()) return;
  // The entries after the bitmap patterns stand for the gradients 50..53.
  const long long mapped =
      static_cast<long long>(index) >= static_cast<long long>(count) + 2 ? static_cast<long long>(index) + 48 - count
                                                                           : index;
  // The label shows the mapped number, not the list index. With 40 patterns, indexes 0 to 41 keep
  // their number, while 42 becomes 42 + 48 - 40 = 50 and 45 becomes 53.
  CString label;
  label.Format("%lld:", mapped);
  RECT labelRect = rect;
  // Entry 0 has no sample, so its label keeps the full item width; the other entries confine
  // theirs to the label column.
  if (index == 0) {
    CString none;
    none.LoadString(IDS_FILL_PATTERN_NONE);
    label += none;
  } else {
    const int labelWidth = LabelColumnWidth(device, 18);
    labelRect.right = std::min<LONG>(rect.left + labelWidth, rect.right);
    RECT area = PictureArea(rect, labelWidth);
    if (mapped > 49) {
      // Only the types 1..4 exist; the device refuses any other.
      const int type = mapped - 49 <= 4 ? static_cast<int>(mapped - 49) : 0;
      device->FillGradientRect(&area, foreground, background, type);
    } else {
      // A one-bit pattern brush has no colours of its own: clear bits paint in the text colour and
      // set bits in the background colour, so both must be set before the rectangle is drawn.
      const COLORREF oldText = device->SetTextColor(foreground);
      const COLORREF oldBack = device->SetBkColor(background);
      CBrush brush;
      // When no brush can be made the sample stays blank, but the colours are still put back and
      // the label is still drawn.
      if (CreateFillPatternBrush(index, foreground, &brush, patterns, count)) {
        CPen pen(PS_SOLID, 1, kBlack);
        CGdiObject* oldPen = device->SelectPen(&pen);
        CGdiObject* oldBrush = device->SelectBrush(&brush);
        area.left += 1;
        area.top += 1;
        area.right -= 1;
        area.bottom -= 1;
        device->Rectangle(&area);
        if (oldBrush != nullptr) device->SelectBrush(oldBrush);
        if (oldPen != nullptr) device->SelectObject(oldPen);
      }
      device->SetTextColor(oldText);
      device->SetBkColor(oldBack);
    }
  }
  // Drawn last, once the sample's colours have been undone, so the label appears in the device's
  // own text colour.
  device->DrawText(label, &labelRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

BOOL CreateFillPatternBrush(int index, COLORREF color, CBrush* brush, const BYTE* patterns, int count) {
  if (brush == nullptr || index < 0) return FALSE;
  // Frees whatever brush the object held, so a caller may reuse one object for several indexes;
  // after a failure it is left empty.
  brush->DeleteObject();
  if (index == 0) {
    // The null brush is a stock object shared by the system, so attaching it creates nothing that
    // has to be freed.
    HGDIOBJ nullBrush = ::GetStockObject(NULL_BRUSH);
    return nullBrush != nullptr && brush->Attach(nullBrush);
  }
  if (index == 1) return brush->CreateSolidBrush(color);
  // Table entries start at index 2: with 40 patterns, index 41 reads entry 39, the last, and 42 is
  // refused.
  if (patterns == nullptr || count <= 0 || index - 2 >= count) return FALSE;
  // Sixteen bytes a pattern: eight word-aligned rows, as a one-bit bitmap
  // takes them.
  CBitmap bitmap;
  // Index 5 reads from byte (5 - 2) * 16 = 48. The offset is formed in size_t, so a large index
  // does not overflow an int.
  if (!bitmap.CreateBitmap(8, 8, 1, 1, patterns + static_cast<size_t>(index - 2) * 16)) return FALSE;
  // The brush does not depend on the bitmap once it is made, so the local bitmap may go when the
  // function returns.
  return brush->CreatePatternBrush(&bitmap);
}
