// Scrolling views: sizes in device units, bars, scrolling and the wheel.
#include "platform/ui/framework/CScrollView.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/CDC.h"
#include "platform/ui/controls/ScrollBars.h"

// Turns scroll input into movement of a view larger than its window. SetScrollSizes stores the
// sizes in logical units and in device pixels, and UpdateBars derives the bars from the pixels.
// The position has no member of its own: the window's scroll bars hold it. Bar messages, the wheel
// and ScrollToPosition end in OnScrollBy, which clamps the move, sets the bars and shifts the
// window's contents, and OnPrepareDC applies the same position when painting.
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {
constexpr int kWheelDelta = 120;
constexpr int kWheelLines = 3;
}  // namespace

CSize CScrollView::LogicalToDevice(SIZE size) const {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SetMapMode(m_nMapMode);
  dc.LPtoDP(&size);
  // Modes such as MM_LOMETRIC have y pointing up, so a positive height converts to a negative
  // device value; the sign is dropped to leave a size.
  return CSize(std::abs(size.cx), std::abs(size.cy));
}

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  m_nMapMode = mapMode;
  m_totalLog = CSize(std::max<LONG>(0, total.cx), std::max<LONG>(0, total.cy));
  m_totalDev = LogicalToDevice(m_totalLog);
  m_pageDev = LogicalToDevice(page);
  m_lineDev = LogicalToDevice(line);
  // Defaults are taken per axis, and the page must come first because the line derives from it: a
  // total of 1000 pixels gives a page of 100 and a line of 10.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  // Sizes may be set before the window exists; the bars then wait for an UpdateBars call once
  // there is one.
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const {
  mapMode = m_nMapMode;
  total = m_totalDev;
  page = m_pageDev;
  line = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const {
  CPoint position = GetDeviceScrollPosition();
  // In MM_TEXT a logical unit is a pixel, and 0 means that SetScrollSizes has not set a mode;
  // neither needs converting.
  if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.DPtoLP(&position);
  }
  return position;
}

void CScrollView::ScrollToPosition(POINT logical) {
  CPoint device = logical;
  if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.LPtoDP(&device);
  }
  const CPoint old = GetDeviceScrollPosition();
  // Passed on as a distance from the present position, so OnScrollBy does the clamping.
  OnScrollBy(CSize(device.x - old.x, device.y - old.y), TRUE);
}

void CScrollView::UpdateBars() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const CPoint position = GetDeviceScrollPosition();
  struct Axis {
    int bar;
    LONG total;
    int client;
    LONG pos;
  };
  for (const Axis& axis : {Axis{SB_HORZ, m_totalDev.cx, client.Width(), position.x},
                           Axis{SB_VERT, m_totalDev.cy, client.Height(), position.y}}) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const bool needed = axis.total > axis.client;
    info.nMin = 0;
    // The range's end is inclusive. A total of 1000 in a 300-pixel client gives nMax 999 and nPage
    // 300, so the bar stops at 700, exactly total minus client.
    info.nMax = needed ? static_cast<int>(axis.total) - 1 : 0;
    info.nPage = needed ? static_cast<UINT>(std::max(0, axis.client)) : 0;
    // A window that has grown may leave the old position past the new end, so it is pulled back.
    info.nPos = needed ? static_cast<int>(std::min<LONG>(axis.pos, axis.total - axis.client)) : 0;
    ::SetScrollInfo(m_hWnd, axis.bar, &info, TRUE);
    ::ShowScrollBar(m_hWnd, axis.bar, needed ? TRUE : FALSE);
  }
}

void CScrollView::OnSize(UINT, int, int) { UpdateBars(); }

BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
  CRect client;
  GetClientRect(&client);
  const CPoint old = GetDeviceScrollPosition();
  const LONG maxX = std::max<LONG>(0, m_totalDev.cx - client.Width());
  const LONG maxY = std::max<LONG>(0, m_totalDev.cy - client.Height());
  const LONG x = std::clamp<LONG>(old.x + size.cx, 0, maxX);
  const LONG y = std::clamp<LONG>(old.y + size.cy, 0, maxY);
  // FALSE tells the caller that the view is already at the limit. With doScroll FALSE the result
  // tests for possible movement without making it.
  if (x == old.x && y == old.y) return FALSE;
  if (doScroll) {
    if (x != old.x) ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    if (y != old.y) ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    // The contents move against the position: going from 100 to 130 shifts them by -30.
    ScrollWindow(old.x - x, old.y - y);
  }
  return TRUE;
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT position, BOOL doScroll) {
  CRect client;
  GetClientRect(&client);
  // Turns a scroll code into a signed distance from the current position. Overshooting is fine,
  // since OnScrollBy clamps the result.
  auto amount = [&](UINT code, int bar, LONG page, LONG line, LONG current, LONG total, int clientSize) -> LONG {
    switch (code) {
      case SB_TOP: return -current;
      case SB_BOTTOM: return total - clientSize - current;
      case SB_LINEUP: return -line;
      case SB_LINEDOWN: return line;
      case SB_PAGEUP: return -page;
      case SB_PAGEDOWN: return page;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // The 16-bit position of the message cannot hold a long range.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        const LONG track = ::GetScrollInfo(m_hWnd, bar, &info) ? info.nTrackPos : static_cast<LONG>(position);
        return track - current;
      }
      default: return 0;
    }
  };
  const CPoint current = GetDeviceScrollPosition();
  // Both axes are worked out at once; the 0xFF that OnHScroll and OnVScroll put in for the other
  // axis falls to the default case and moves nothing.
  CSize by(amount(LOBYTE(scrollCode), SB_HORZ, m_pageDev.cx, m_lineDev.cx, current.x, m_totalDev.cx, client.Width()),
           amount(HIBYTE(scrollCode), SB_VERT, m_pageDev.cy, m_lineDev.cy, current.y, m_totalDev.cy,
                  client.Height()));
  return OnScrollBy(by, doScroll);
}

void CScrollView::OnHScroll(UINT code, UINT position, CWnd*) {
  OnScroll(MAKEWORD(static_cast<BYTE>(code), 0xFF), position);
}

void CScrollView::OnVScroll(UINT code, UINT position, CWnd*) {
  OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(code)), position);
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  CRect client;
  GetClientRect(&client);
  // The sign is turned because a positive delta means scrolling up: one notch of 120 gives -3
  // lines.
  const LONG lines = -static_cast<LONG>(delta) * kWheelLines / kWheelDelta;
  // Without a vertical range to scroll, the wheel moves sideways.
  if (m_totalDev.cy > client.Height()) return OnScrollBy(CSize(0, lines * std::max<LONG>(1, m_lineDev.cy)));
  if (m_totalDev.cx > client.Width()) return OnScrollBy(CSize(lines * std::max<LONG>(1, m_lineDev.cx), 0));
  return FALSE;
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  if (dc && m_nMapMode != 0) {
    dc->SetMapMode(m_nMapMode);
    // The scroll position belongs to the screen, so a printing DC gets the mapping mode but keeps
    // its origin.
    if (!dc->IsPrinting()) {
      const CPoint position = GetDeviceScrollPosition();
      dc->SetViewportOrg(-position.x, -position.y);
    }
  }
  CView::OnPrepareDC(dc, info);
}
