// The GDI output device: forwards drawing to its device context, clamping
// line coordinates and stepping dash patterns along lines itself.
#include "core/CGdiOutputDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/PatternBrushes.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

// Draws lines, shapes, text and gradients by handing them to the device context in m_pDC, and
// steps dashed lines itself. Null contexts are swapped for a shared empty one, so plain forwarders
// can use m_pDC untested, while methods that build on a real device ask GetDC first. MoveTo starts
// a dash pattern, and each LineTo continues it from the position, index and remaining length the
// previous call stored. Stroking code therefore sets pen width, line style and dash scale before
// MoveTo. The gradient fills cut their area into bands and paint each through FillRect.
CDC* CGdiOutputDevice::NoDC() {
  // One instance serves the whole program, because GetDC recognises a device without a context by
  // comparing m_pDC with this address.
  static CDC none;
  return &none;
}

namespace {

constexpr int kDashStyles = 15;
// The patterns repeat after 2, 4 or 6 entries, all divisors of 12, so the wrap from entry 11 to 0
// is seamless. The count must stay even: dash or gap is told by the parity of the index.
constexpr int kDashEntries = 12;

// Row s - 2 is line style s; dash, gap, dash, gap ...
constexpr int kDashPatterns[kDashStyles][kDashEntries] = {
    {80, 30, 80, 30, 80, 30, 80, 30, 80, 30, 80, 30},
    {40, 30, 10, 30, 40, 30, 10, 30, 40, 30, 10, 30},
    {40, 10, 10, 10, 10, 10, 40, 10, 10, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {40, 10, 40, 10, 10, 10, 40, 10, 40, 10, 10, 10},
    {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
    {5, 20, 5, 20, 5, 20, 5, 20, 5, 20, 5, 20},
    {100, 20, 20, 20, 20, 20, 100, 20, 20, 20, 20, 20},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {30, 20, 30, 20, 30, 20, 30, 20, 30, 20, 30, 20},
    {50, 20, 5, 20, 50, 20, 5, 20, 50, 20, 5, 20},
    {50, 10, 5, 10, 5, 10, 50, 10, 5, 10, 5, 10},
    {100, 10, 100, 10, 100, 10, 100, 10, 100, 10, 100, 10},
    {5, 40, 5, 40, 5, 40, 5, 40, 5, 40, 5, 40},
    {100, 20, 5, 20, 100, 20, 5, 20, 100, 20, 5, 20},
};

// The graphics device takes no more; y has a tighter lower bound.
int ClampX(int x) { return std::clamp(x, -30000, 30000); }
int ClampY(int y) { return std::clamp(y, -20000, 30000); }

// Guards the table lookup: styles 2 to 16 become rows 0 to 14, and any other style would index
// outside it.
bool IsDashed(int style) { return style >= 2 && style <= 16; }

// Rounds half up, as the dash ends are placed on the device.
int DevicePoint(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The band edges of a gradient over [start, start + extent): edge i of 64,
// the division truncating towards zero.
LONG BandEdge(long long start, long long extent, int i) { return static_cast<LONG>(start + extent * i / 64); }

// Both gradients split the colours per channel; the rectangle's rounds
// towards zero, the region's rounds down.
COLORREF TruncatedColour(COLORREF first, COLORREF second, int i) {
  // Works for falling channels too, where b - a is negative: from 255 to 0 at step 1, -255 / 64
  // truncates to -3 and gives 252.
  auto channel = [i](int a, int b) { return static_cast<BYTE>(a + (b - a) * i / 64); };
  return RGB(channel(GetRValue(first), GetRValue(second)), channel(GetGValue(first), GetGValue(second)),
             channel(GetBValue(first), GetBValue(second)));
}

// Integer division truncates, so a negative step is negated, rounded up and negated back. From 255
// to 0 at step 1 this is -((255 + 63) / 64) = -4, giving 251 where TruncatedColour gives 252.
COLORREF FlooredColour(COLORREF first, COLORREF second, int i) {
  auto channel = [i](int a, int b) {
    const int step = (b - a) * i;
    return static_cast<BYTE>(a + (step >= 0 ? step / 64 : -((-step + 63) / 64)));
  };
  return RGB(channel(GetRValue(first), GetRValue(second)), channel(GetGValue(first), GetGValue(second)),
             channel(GetBValue(first), GetBValue(second)));
}

// Directions 1..4: horizontal or vertical, the even ones with the colours
// exchanged. False for any other direction.
bool GradientAxis(int direction, COLORREF* first, COLORREF* second, bool* horizontal) {
  // Rejected before anything is written, so the caller's colours and axis keep their values.
  if (direction < 1 || direction > 4) return false;
  // The swap lands in the callers' own by-value parameters and reverses the gradient without a
  // second loop.
  if (direction == 2 || direction == 4) std::swap(*first, *second);
  *horizontal = direction <= 2;
  return true;
}

// Moves only the two sides along the gradient; the other two keep the full breadth that the caller
// put in the rectangle.
void SetBand(RECT* rect, bool horizontal, LONG from, LONG to) {
  if (horizontal) {
    rect->left = from;
    rect->right = to;
  } else {
    rect->top = from;
    rect->bottom = to;
  }
}

}  // namespace

// The pen width is added to dashes and gaps alike. Style 2 at scale 0.5 with a pen of 3 gives a
// dash of 80 * 0.5 + 3 = 43 and a gap of 30 * 0.5 + 3 = 18.
double CGdiOutputDevice::DashLength(int index) const {
  if (!IsDashed(m_LineStyle)) return 0.0;
  return kDashPatterns[m_LineStyle - 2][index % kDashEntries] * m_DashScale + m_PenWidth;
}

// Decides whether LineTo may step the pattern. One zero, negative or non-finite entry is enough to
// refuse, since the stepping loop ends only if each entry shortens the distance. The period is the
// sum of all 12 entries: style 10 at scale 0.01 with pen width 0 sums to 12 * 0.05 = 0.6 and is
// drawn solid.
bool CGdiOutputDevice::DashesAdvance() const {
  if (!IsDashed(m_LineStyle)) return false;
  double period = 0.0;
  for (int i = 0; i < kDashEntries; ++i) {
    const double length = DashLength(i);
    if (!std::isfinite(length) || !(length > 0.0)) return false;
    period += length;
  }
  // Finer than a device unit the pattern cannot show, and stepping it
  // along a long line would take millions of steps.
  return period >= 1.0;
}

void CGdiOutputDevice::MoveTo(int x, int y) {
  if (GetDC() == nullptr) return;
  x = ClampX(x);
  y = ClampY(y);
  m_pDC->MoveTo(x, y);
  m_CurrentX = x;
  m_CurrentY = y;
  // The first dash is measured here with the style, scale and pen width of this moment; changing
  // them afterwards affects only the entries that LineTo begins later.
  if (m_LineStyle > 1) m_DashRemaining = DashesAdvance() ? DashLength(0) : 0.0;
  m_DashIndex = 0;
}

// Walks the pattern from the stored position to the end point, drawing even entries and moving
// over odd ones. With style 2, scale 1 and pen width 0, a line from (0, 0) to (100, 0) draws to
// 80, then moves through the gap to 100 with 10 of its 30 units left, so the next LineTo skips 10
// more before it draws.
void CGdiOutputDevice::LineTo(int x, int y) {
  if (GetDC() == nullptr) return;
  x = ClampX(x);
  y = ClampY(y);
  // The solid case leaves the dash index and remainder alone, but still records the end point for
  // a later dashed line to measure from.
  if (!DashesAdvance()) {
    m_pDC->LineTo(x, y);
    m_CurrentX = x;
    m_CurrentY = y;
    return;
  }
  // d runs from the end of the current dash or gap to the line's end, so
  // each dash end is placed back from the end point along the line.
  double d = std::hypot(x - m_CurrentX, y - m_CurrentY);
  // Adding pi turns the line's direction around, from the end point towards the start. Measuring
  // every dash end from the fixed end point keeps rounding to device pixels from accumulating.
  const double back = std::atan2(y - m_CurrentY, x - m_CurrentX) + 3.1415926535;
  // Strictly greater: when an entry ends exactly at the line's end, the loop stops with a
  // remainder of 0, and the next line of any length goes on to the following entry at once.
  while (d > m_DashRemaining) {
    d -= m_DashRemaining;
    const double px = x + std::cos(back) * d;
    const double py = y + std::sin(back) * d;
    if (m_DashIndex % 2 == 0) {
      m_pDC->LineTo(DevicePoint(px), DevicePoint(py));
    } else {
      m_pDC->MoveTo(DevicePoint(px), DevicePoint(py));
    }
    m_CurrentX = px;
    m_CurrentY = py;
    m_DashIndex = (m_DashIndex + 1) % kDashEntries;
    m_DashRemaining = DashLength(m_DashIndex);
  }
  // The last, partly used entry is finished at the exact end point; even for a gap the context's
  // position must move there, since the next line starts from it.
  if (m_DashIndex % 2 == 0) {
    m_pDC->LineTo(x, y);
  } else {
    m_pDC->MoveTo(x, y);
  }
  // What is left of the entry carries over the corner into the next LineTo. It cannot go negative,
  // because the loop ended with d no greater than the remainder.
  m_DashRemaining -= d;
  m_CurrentX = x;
  m_CurrentY = y;
}

BOOL CGdiOutputDevice::Polygon(const POINT* points, int count) { return m_pDC->Polygon(points, count); }
int CGdiOutputDevice::SetBkMode(int mode) { return m_pDC->SetBkMode(mode); }
COLORREF CGdiOutputDevice::SetBkColor(COLORREF color) { return m_pDC->SetBkColor(color); }
COLORREF CGdiOutputDevice::SetTextColor(COLORREF color) { return m_pDC->SetTextColor(color); }
CFont* CGdiOutputDevice::SelectFont(CFont* font) { return m_pDC->SelectObject(font); }
CGdiObject* CGdiOutputDevice::SelectBrush(CGdiObject* brush) { return m_pDC->SelectObject(brush); }

CGdiObject* CGdiOutputDevice::SelectObject(CGdiObject* object) {
  if (GetDC() == nullptr) return nullptr;
  return m_pDC->SelectObject(object);
}

int CGdiOutputDevice::ExtSelectClipRgn(CRgn* region, int mode) { return m_pDC->ExtSelectClipRgn(region, mode); }
int CGdiOutputDevice::SelectClipRgn(CRgn* region) { return m_pDC->SelectClipRgn(region); }
BOOL CGdiOutputDevice::SelectClipPath(int mode) { return m_pDC->SelectClipPath(mode); }
int CGdiOutputDevice::GetClipBox(RECT* rect) { return m_pDC->GetClipBox(rect); }

// Answers the clip's bounding box as a new rectangular region, not the clip's exact shape.
BOOL CGdiOutputDevice::GetClipRgn(CRgn* region) {
  // A region object that already holds a region cannot take another; the
  // new one would be lost.
  if (region == nullptr || region->GetSafeHandle() != nullptr) return FALSE;
  RECT box{};
  m_pDC->GetClipBox(&box);
  return region->CreateRectRgnIndirect(&box);
}

BOOL CGdiOutputDevice::Ellipse(const RECT* rect) { return m_pDC->Ellipse(rect); }
BOOL CGdiOutputDevice::Ellipse(int left, int top, int right, int bottom) {
  return m_pDC->Ellipse(left, top, right, bottom);
}

// Draws the outline only, without filling. An arc whose start and end points coincide is a full
// ellipse, so both are set to the middle of the left side.
BOOL CGdiOutputDevice::FrameEllipse(RECT rect) {
  // Ordering the sides first makes rect.left really the left edge, where the arc's start point
  // belongs.
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  // Summed in 64 bits, since two large coordinates could overflow before the halving.
  const int y = static_cast<int>((static_cast<long long>(rect.top) + rect.bottom) / 2);
  return m_pDC->Arc(rect.left, rect.top, rect.right, rect.bottom, rect.left, y, rect.left, y);
}

BOOL CGdiOutputDevice::BeginPath() { return m_pDC->BeginPath(); }
BOOL CGdiOutputDevice::EndPath() { return m_pDC->EndPath(); }
BOOL CGdiOutputDevice::FillPath() { return m_pDC->FillPath(); }
BOOL CGdiOutputDevice::StrokePath() { return m_pDC->StrokePath(); }
BOOL CGdiOutputDevice::TextOut(int x, int y, const CString& text) { return m_pDC->TextOut(x, y, text); }

BOOL CGdiOutputDevice::FillRgn(CRgn* region, CBrush* brush) {
  return ::FillRgn(m_pDC->m_hDC, region != nullptr ? static_cast<HRGN>(region->m_hObject) : nullptr,
                   brush != nullptr ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

// Uses the caller's rectangle as the moving band, so on return it holds the last band rather than
// the full area. Over a width of 640 from 0, the bands run 0 to 10, 9 to 10, 9 to 20 and so on up
// to 629 to 640.
void CGdiOutputDevice::FillGradientRect(RECT* rect, COLORREF first, COLORREF second, int direction) {
  bool horizontal = true;
  if (rect == nullptr || !GradientAxis(direction, &first, &second, &horizontal)) return;
  // Start and extent are taken before the loop, because SetBand overwrites the rectangle they come
  // from.
  const long long start = horizontal ? rect->left : rect->top;
  const long long extent = horizontal ? static_cast<long long>(rect->right) - rect->left
                                      : static_cast<long long>(rect->bottom) - rect->top;
  LONG from = static_cast<LONG>(start);
  for (int i = 0; i <= 64; ++i) {
    // Edge 0 is the start itself, so band 0 borrows edge 1 to have any width; band 1 then ends at
    // the same edge.
    const LONG to = BandEdge(start, extent, i == 0 ? 1 : i);
    SetBand(rect, horizontal, from, to);
    CBrush brush(TruncatedColour(first, second, i));
    FillRect(rect, &brush);
    // The next band starts a pixel early, over this one.
    from = to - 1;
  }
}

// Intersects each band with the region, reads the result back as a list of rectangles and fills
// those. A band that cannot be made, cut or read is skipped, and the others are still painted.
void CGdiOutputDevice::FillGradientRgn(CRgn* region, COLORREF first, COLORREF second, int direction) {
  bool horizontal = true;
  if (GetDC() == nullptr || region == nullptr || region->GetSafeHandle() == nullptr ||
      !GradientAxis(direction, &first, &second, &horizontal)) {
    return;
  }
  RECT box{};
  if (region->GetRgnBox(&box) == NULLREGION) return;
  const long long start = horizontal ? box.left : box.top;
  const long long extent =
      horizontal ? static_cast<long long>(box.right) - box.left : static_cast<long long>(box.bottom) - box.top;
  RECT band = box;
  LONG from = static_cast<LONG>(start);
  std::vector<BYTE> buffer;
  for (int i = 0; i <= 64; ++i) {
    const LONG to = BandEdge(start, extent, i == 0 ? 1 : i);
    SetBand(&band, horizontal, from, to);
    // Advanced before any of the skips below, so a band left out does not widen the next one. Band
    // 1 starts and ends at edge 1, comes out empty and is dropped at the intersection.
    from = to;
    // Each band is cut to the region rather than clipping the device, so
    // the caller's clip is never touched.
    CRgn piece;
    if (!piece.CreateRectRgnIndirect(&band)) continue;
    // The comparison catches both failure (0) and an empty intersection (NULLREGION, 1).
    if (piece.CombineRgn(&piece, region, RGN_AND) <= NULLREGION) continue;
    // The first call only asks for the size in bytes; the second fills the buffer and must report
    // the same size.
    const int needed = piece.GetRegionData(nullptr, 0);
    if (needed < static_cast<int>(sizeof(RGNDATAHEADER))) continue;
    try {
      buffer.assign(static_cast<std::size_t>(needed), 0);
    } catch (const std::bad_alloc&) {
      continue;
    }
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (piece.GetRegionData(data, needed) != needed) continue;
    RGNDATAHEADER header{};
    // Header and rectangles are copied out of the byte buffer rather than read in place, which
    // avoids alignment and aliasing trouble.
    std::memcpy(&header, buffer.data(), sizeof header);
    const std::size_t room = (buffer.size() - sizeof header) / sizeof(RECT);
    // The header's count is capped by the rectangles that fit in the buffer, so the loop never
    // reads past its end.
    const std::size_t count = std::min<std::size_t>(header.nCount, room);
    if (count == 0) continue;
    CBrush brush(FlooredColour(first, second, i));
    for (std::size_t k = 0; k < count; ++k) {
      RECT r{};
      std::memcpy(&r, buffer.data() + sizeof header + k * sizeof(RECT), sizeof r);
      FillRect(&r, &brush);
    }
  }
}

CGdiObject* CGdiOutputDevice::SelectPen(CPen* pen) {
  LOGPEN logPen{};
  // With a null pen, or one whose description cannot be read, the earlier width stays and
  // continues to set the dash lengths.
  if (pen != nullptr && pen->GetLogPen(&logPen) != 0) m_PenWidth = logPen.lopnWidth.x;
  return SelectObject(pen);
}

int CGdiOutputDevice::SetROP2(int mode) { return m_pDC->SetROP2(mode); }
BOOL CGdiOutputDevice::IsPrinting() const { return m_pDC->IsPrinting(); }

BOOL CGdiOutputDevice::BitBlt(int x, int y, int width, int height, CGdiOutputDevice* source, int sourceX,
                              int sourceY, DWORD rop) {
  // In 64 bits so that a huge width cannot wrap past the test.
  const long long right = static_cast<long long>(x) + width;
  const long long bottom = static_cast<long long>(y) + height;
  // The limits are exclusive: at x = 29000 a width of 999 is drawn and 1000 is refused.
  if (!(x > -30000 && right < 30000 && y > -30000 && bottom < 30000)) return FALSE;
  if (GetDC() == nullptr) return FALSE;
  CDC* from = source != nullptr ? source->GetDC() : nullptr;
  return m_pDC->BitBlt(x, y, width, height, from, sourceX, sourceY, rop);
}

BOOL CGdiOutputDevice::TransparentBlt(int x, int y, int width, int height, CGdiOutputDevice* image, int imageX,
                                      int imageY, CGdiOutputDevice* mask, int maskX, int maskY) {
  if (GetDC() == nullptr || image == nullptr || image->GetDC() == nullptr || mask == nullptr ||
      mask->GetDC() == nullptr) {
    return FALSE;
  }
  // The AND must come first: it blacks out the destination where the mask is black, and the OR
  // then puts the image there. Where the mask is white the destination survives, so the image has
  // to be black there to leave it unchanged.
  const BOOL masked = m_pDC->BitBlt(x, y, width, height, mask->GetDC(), maskX, maskY, SRCAND);
  const BOOL painted = m_pDC->BitBlt(x, y, width, height, image->GetDC(), imageX, imageY, SRCPAINT);
  return masked && painted ? TRUE : FALSE;
}

BOOL CGdiOutputDevice::Rectangle(const RECT* rect) { return rect != nullptr ? m_pDC->Rectangle(rect) : FALSE; }

BOOL CGdiOutputDevice::RoundRect(const RECT* rect, int cornerWidth, int cornerHeight) {
  return rect != nullptr ? m_pDC->RoundRect(rect, CPoint(cornerWidth, cornerHeight)) : FALSE;
}

void CGdiOutputDevice::FillSolidRect(const RECT* rect, COLORREF color) {
  if (GetDC() != nullptr) m_pDC->FillSolidRect(rect, color);
}

void CGdiOutputDevice::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  if (GetDC() != nullptr) m_pDC->FillSolidRect(x, y, width, height, color);
}

void CGdiOutputDevice::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
  m_pDC->Draw3dRect(rect, topLeft, bottomRight);
}

int CGdiOutputDevice::FillRect(const RECT* rect, CBrush* brush) {
  return ::FillRect(m_pDC->m_hDC, rect, brush != nullptr ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

int CGdiOutputDevice::GetDeviceCaps(int index) const {
  if (GetDC() == nullptr) return 0;
  return m_pDC->GetDeviceCaps(index);
}

// Asks the output handle directly, since the member GetDeviceCaps answers for the attribute DC,
// which may belong to another device.
bool CGdiOutputDevice::DrawsOnDisplay() const {
  return m_PrintingMark == 1 && GetDC() != nullptr && ::GetDeviceCaps(m_pDC->m_hDC, TECHNOLOGY) == DT_RASDISPLAY;
}

int CGdiOutputDevice::DrawText(const CString& text, RECT* rect, UINT format) {
  return m_pDC->DrawText(text, rect, format);
}

BOOL CGdiOutputDevice::GetTextMetrics(TEXTMETRIC* metrics) const {
  if (GetDC() == nullptr || metrics == nullptr) return FALSE;
  return m_pDC->GetTextMetrics(metrics);
}

CSize CGdiOutputDevice::GetTextExtent(const CString& text) {
  if (GetDC() == nullptr) return CSize(0, 0);
  return m_pDC->GetTextExtent(text);
}

// Paints the face, a black frame, then two edges inside it. LineTo leaves out its end pixel, so
// for a rectangle from 0 to 20 the first edge covers (1, 17) up to (1, 1) and across to (17, 1),
// the second (18, 2) down to (18, 18) and back to (2, 18). The corners (18, 1) and (1, 18) keep
// the face colour.
void CGdiOutputDevice::DrawButtonFace(RECT rect, BOOL pressed) {
  if (GetDC() == nullptr) return;
  ::FillRect(m_pDC->m_hDC, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
  CBrush black(RGB(0, 0, 0));
  m_pDC->FrameRect(&rect, &black);
  ::InflateRect(&rect, -1, -1);
  // The light edge goes top and left of a raised face, the shadow bottom
  // and right; pressed, the two change places.
  CPen grey(PS_SOLID, 1, RGB(128, 128, 128));
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* previous = m_pDC->SelectObject(pressed ? &grey : &white);
  m_pDC->MoveTo(rect.left, rect.bottom - 2);
  m_pDC->LineTo(rect.left, rect.top);
  m_pDC->LineTo(rect.right - 1, rect.top);
  m_pDC->SelectObject(pressed ? &white : &grey);
  m_pDC->MoveTo(rect.right - 1, rect.top + 1);
  m_pDC->LineTo(rect.right - 1, rect.bottom - 1);
  m_pDC->LineTo(rect.left, rect.bottom - 1);
  // The pens are destroyed at the end of this scope and must not still be selected then.
  m_pDC->SelectObject(previous);
}

void CGdiOutputDevice::DrawCheckBox(RECT rect, BOOL checked) {
  if (GetDC() == nullptr) return;
  CBitmap boxes;
  if (!boxes.LoadBitmap(IDB_CHECK_BOXES)) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(m_pDC)) return;
  CBitmap* previous = memory.SelectObject(&boxes);
  // The image is 13 high. In a rectangle 21 high it starts 1 + (21 - 13) / 2 = 5 below the top; in
  // one lower than 13 the maximum holds it at 1 below.
  const int top = rect.top + 1 + std::max(0, (rect.bottom - rect.top - 13) / 2);
  // The two 11-wide images lie side by side in the bitmap, unchecked at 0 and checked at 11.
  m_pDC->BitBlt(rect.left + 1, top, 11, 13, &memory, checked ? 11 : 0, 0, SRCCOPY);
  // Windows does not delete a bitmap that is selected into a context, so it is taken out before
  // both objects are destroyed.
  memory.SelectObject(previous);
}

void CGdiOutputDevice::FillPatternPolygon(const POINT* points, int count, int pattern, COLORREF fore,
                                          COLORREF back) {
  CBrush brush;
  // Brush and pen are both made before the device is touched, so an early return has nothing to
  // put back.
  if (!CreatePatternBrush(brush, pattern, fore)) return;
  CPen pen;
  if (!pen.CreatePen(PS_NULL, 0, fore)) return;
  const COLORREF oldBack = SetBkColor(back);
  // In opaque mode the background colour fills the spaces between a hatched brush's lines.
  const int oldMode = SetBkMode(OPAQUE);
  CGdiObject* oldPen = SelectPen(&pen);
  const COLORREF oldText = SetTextColor(fore);
  CGdiObject* oldBrush = SelectObject(&brush);
  Polygon(points, count);
  SetTextColor(oldText);
  // The local brush has to leave the device before its destructor runs at the end of the function.
  SelectObject(oldBrush);
  SetBkColor(oldBack);
  if (oldPen != nullptr) SelectObject(oldPen);
  SetBkMode(oldMode);
}
