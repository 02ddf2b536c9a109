// The GDI output device: forwards drawing to its device context, clamping
// line coordinates and stepping dash patterns along lines itself.
#include "core/CGdiOutputDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"

CDC* CGdiOutputDevice::NoDC() {
  static CDC none;
  return &none;
}

namespace {

constexpr int kDashStyles = 15;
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

bool IsDashed(int style) { return style >= 2 && style <= 16; }

}  // namespace

double CGdiOutputDevice::DashLength(int index) const {
  if (!IsDashed(m_LineStyle)) return 0.0;
  return kDashPatterns[m_LineStyle - 2][index % kDashEntries] * m_DashScale + m_PenWidth;
}

void CGdiOutputDevice::MoveTo(int x, int y) {
  if (GetDC() == nullptr) return;
  x = ClampX(x);
  y = ClampY(y);
  m_pDC->MoveTo(x, y);
  m_CurrentX = x;
  m_CurrentY = y;
  if (m_LineStyle > 1) m_DashRemaining = DashLength(0);
  m_DashIndex = 0;
}

void CGdiOutputDevice::LineTo(int x, int y) {
  if (GetDC() == nullptr) return;
  x = ClampX(x);
  y = ClampY(y);
  // A style outside the table, or a pattern that cannot advance, is drawn
  // solid rather than looping without end.
  if (!IsDashed(m_LineStyle) || !(DashLength(0) > 0.0) || !std::isfinite(m_DashScale)) {
    m_pDC->LineTo(x, y);
    m_CurrentX = x;
    m_CurrentY = y;
    return;
  }
  double d = std::hypot(x - m_CurrentX, y - m_CurrentY);
  const double back = std::atan2(y - m_CurrentY, x - m_CurrentX) + 3.1415926535;
  while (d > m_DashRemaining) {
    d -= m_DashRemaining;
    const double px = x + std::cos(back) * d;
    const double py = y + std::sin(back) * d;
    const int ix = static_cast<int>(std::floor(px + 0.5));
    const int iy = static_cast<int>(std::floor(py + 0.5));
    if (m_DashIndex % 2 == 0) {
      m_pDC->LineTo(ix, iy);
    } else {
      m_pDC->MoveTo(ix, iy);
    }
    m_CurrentX = px;
    m_CurrentY = py;
    m_DashIndex = (m_DashIndex + 1) % kDashEntries;
    m_DashRemaining = DashLength(m_DashIndex);
    if (!(m_DashRemaining > 0.0)) break;
  }
  if (m_DashIndex % 2 == 0) {
    m_pDC->LineTo(x, y);
  } else {
    m_pDC->MoveTo(x, y);
  }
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

BOOL CGdiOutputDevice::GetClipRgn(CRgn* region) {
  RECT box{};
  m_pDC->GetClipBox(&box);
  return region->CreateRectRgnIndirect(&box);
}

BOOL CGdiOutputDevice::Ellipse(const RECT* rect) { return m_pDC->Ellipse(rect); }
BOOL CGdiOutputDevice::Ellipse(int left, int top, int right, int bottom) {
  return m_pDC->Ellipse(left, top, right, bottom);
}

BOOL CGdiOutputDevice::FrameEllipse(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  const int y = static_cast<int>((static_cast<long long>(rect.top) + rect.bottom) / 2);
  return m_pDC->Arc(rect.left, rect.top, rect.right, rect.bottom, rect.left, y, rect.left, y);
}

BOOL CGdiOutputDevice::BeginPath() { return m_pDC->BeginPath(); }
BOOL CGdiOutputDevice::EndPath() { return m_pDC->EndPath(); }
BOOL CGdiOutputDevice::FillPath() { return m_pDC->FillPath(); }
BOOL CGdiOutputDevice::StrokePath() { return m_pDC->StrokePath(); }
BOOL CGdiOutputDevice::TextOut(int x, int y, const CString& text) { return m_pDC->TextOut(x, y, text); }
BOOL CGdiOutputDevice::FillRgn(CRgn* region, CBrush* brush) { return m_pDC->FillRgn(region, brush); }

void CGdiOutputDevice::FillRect(const RECT* rect, CBrush* brush) { m_pDC->FillRect(rect, brush); }

namespace {

// Steps a two-colour gradient over rect in 65 bands, handing each band and
// its colour to fill; rect holds the last band afterwards.
template <typename Fill>
void StepGradient(RECT* rect, COLORREF first, COLORREF second, int direction, Fill fill) {
  if (direction < 1 || direction > 4) return;
  if (direction == 2 || direction == 4) std::swap(first, second);
  const bool horizontal = direction <= 2;
  const long start = horizontal ? rect->left : rect->top;
  const long extent = horizontal ? rect->right - rect->left : rect->bottom - rect->top;
  auto edge = [&](int i) { return static_cast<LONG>(start + extent * i / 64); };
  auto channel = [](int a, int b, int i) { return static_cast<BYTE>(a + (b - a) * i / 64); };
  LONG bandStart = static_cast<LONG>(start);
  for (int i = 0; i <= 64; ++i) {
    const LONG bandEnd = edge(i == 0 ? 1 : i);
    if (horizontal) {
      rect->left = bandStart;
      rect->right = bandEnd;
    } else {
      rect->top = bandStart;
      rect->bottom = bandEnd;
    }
    fill(*rect, RGB(channel(GetRValue(first), GetRValue(second), i), channel(GetGValue(first), GetGValue(second), i),
                    channel(GetBValue(first), GetBValue(second), i)));
    // The one-pixel overlap hides rounding gaps between bands.
    bandStart = bandEnd - 1;
  }
}

}  // namespace

void CGdiOutputDevice::FillGradientRect(RECT* rect, COLORREF first, COLORREF second, int direction) {
  StepGradient(rect, first, second, direction, [&](const RECT& band, COLORREF colour) {
    CBrush brush(colour);
    FillRect(&band, &brush);
  });
}

void CGdiOutputDevice::FillGradientRgn(CRgn* region, COLORREF first, COLORREF second, int direction) {
  if (GetDC() == nullptr || region == nullptr || region->GetSafeHandle() == nullptr) return;
  RECT box{};
  if (region->GetRgnBox(&box) == NULLREGION) return;
  // Each band is cut to the region rather than clipping the device, so the
  // caller's clip is never touched.
  StepGradient(&box, first, second, direction, [&](const RECT& band, COLORREF colour) {
    CRgn piece;
    if (!piece.CreateRectRgnIndirect(&band)) return;
    if (piece.CombineRgn(&piece, region, RGN_AND) <= NULLREGION) return;
    CBrush brush(colour);
    m_pDC->FillRgn(&piece, &brush);
  });
}

CGdiObject* CGdiOutputDevice::SelectPen(CPen* pen) {
  LOGPEN logPen{};
  if (pen != nullptr && pen->GetLogPen(&logPen) != 0) m_PenWidth = logPen.lopnWidth.x;
  return SelectObject(pen);
}

int CGdiOutputDevice::SetROP2(int mode) { return m_pDC->SetROP2(mode); }
BOOL CGdiOutputDevice::IsPrinting() const { return m_pDC->IsPrinting(); }

BOOL CGdiOutputDevice::TransparentBlt(int x, int y, int width, int height, CGdiOutputDevice* image, int imageX,
                                      int imageY, CGdiOutputDevice* mask, int maskX, int maskY) {
  if (GetDC() == nullptr || image == nullptr || image->GetDC() == nullptr || mask == nullptr ||
      mask->GetDC() == nullptr) {
    return FALSE;
  }
  const BOOL masked = m_pDC->BitBlt(x, y, width, height, mask->GetDC(), maskX, maskY, SRCAND);
  const BOOL painted = m_pDC->BitBlt(x, y, width, height, image->GetDC(), imageX, imageY, SRCPAINT);
  return masked && painted ? TRUE : FALSE;
}

CSize CGdiOutputDevice::GetTextExtent(const CString& text) {
  if (GetDC() == nullptr) return CSize(0, 0);
  return m_pDC->GetTextExtent(text);
}

int CGdiOutputDevice::GetDeviceCaps(int index) const {
  if (GetDC() == nullptr) return 0;
  return m_pDC->GetDeviceCaps(index);
}

BOOL CGdiOutputDevice::GetTextMetrics(TEXTMETRIC* metrics) const {
  if (GetDC() == nullptr || metrics == nullptr) return FALSE;
  return m_pDC->GetTextMetrics(metrics);
}

BOOL CGdiOutputDevice::BitBlt(int x, int y, int width, int height, CGdiOutputDevice* source, int sourceX,
                              int sourceY, DWORD rop) {
  // In 64 bits so that a huge width cannot wrap past the test.
  const long long right = static_cast<long long>(x) + width;
  const long long bottom = static_cast<long long>(y) + height;
  if (!(x > -30000 && right < 30000 && y > -30000 && bottom < 30000)) return FALSE;
  if (GetDC() == nullptr) return FALSE;
  CDC* from = source != nullptr ? source->GetDC() : nullptr;
  return m_pDC->BitBlt(x, y, width, height, from, sourceX, sourceY, rop);
}
