// The library bar in the frame's docking: the sizing edge that widens or
// narrows the docked bar in whole cells, and the sizes it reports to the
// dock bar and the floating frame.
#include <algorithm>
#include <cstdlib>

#include "librarybar/CLibraryBar.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// The framework's halftone: every other pixel.
void LibraryBarSizingHalftone(CBrush& brush) {
  // Rows of a one-bit bitmap are padded to 16 bits, so each row of eight pixels takes one WORD.
  // Alternating the two values shifts the dots by one pixel from row to row.
  static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  CBitmap bitmap;
  bitmap.CreateBitmap(8, 8, 1, 1, pattern);
  brush.CreatePatternBrush(&bitmap);
}

// The nearer of the two cell lines around p seen from c; the one nearer c
// on a tie.
int LibraryBarSizingSnap(int p, int c, int cell) {
  // Without a usable cell there is no grid, and the division below would fail on zero; the point
  // comes back unsnapped.
  if (cell <= 0) return p;
  const int k = std::abs(p - c) / cell;
  int first = 0;
  int second = 0;
  if (p > c) {
    first = c + k * cell;
    second = first + cell;
  } else {
    first = c - k * cell;
    second = first - cell;
  }
  return std::abs(p - first) <= std::abs(second - p) ? first : second;
}

}  // namespace

// Works out the sizing strip in window coordinates, with the window's corner at 0,0. Hit testing
// and tracking use the same coordinates, so the strip must be recomputed whenever the window's
// size changes.
LRESULT CLibraryBar::OnNcCalcSize(WPARAM, LPARAM) {
  CRect window;
  GetWindowRect(&window);
  window.OffsetRect(-window.left, -window.top);
  m_SizingEdge = window;
  // The strip lies on the side facing away from the dock. A bar 200 wide docked left with an edge
  // width of 4 gets x from 196 to 200.
  switch (m_DockSide) {
    case AFX_IDW_DOCKBAR_TOP: m_SizingEdge.top = m_SizingEdge.bottom - m_EdgeWidth; break;
    case AFX_IDW_DOCKBAR_LEFT: m_SizingEdge.left = m_SizingEdge.right - m_EdgeWidth; break;
    case AFX_IDW_DOCKBAR_RIGHT: m_SizingEdge.right = m_SizingEdge.left + m_EdgeWidth; break;
    case AFX_IDW_DOCKBAR_BOTTOM: m_SizingEdge.bottom = m_SizingEdge.top + m_EdgeWidth; break;
    // An empty rectangle contains no point, so a bar on no dock side offers nothing to drag.
    default: m_SizingEdge.SetRectEmpty(); break;
  }
  // The client area covers the whole window; the strip overlaps it.
  return 0;
}

LRESULT CLibraryBar::OnNcHitTest(WPARAM wParam, LPARAM lParam) {
  if (IsFloating()) return Default();
  CRect window;
  GetWindowRect(&window);
  // Screen coordinates are negative on a monitor left of or above the primary one. The casts
  // restore the sign: -10 arrives as the word 65526.
  const CPoint point(static_cast<short>(LOWORD(lParam)) - window.left, static_cast<short>(HIWORD(lParam)) - window.top);
  return m_SizingEdge.PtInRect(point) ? HTSIZE : HTCLIENT;
}

BOOL CLibraryBar::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  // During a drag MoveTracker chooses the cursor, so this one keeps out of the way.
  if (hitTest == HTSIZE && !m_Tracking) {
    ::SetCursor(::LoadCursor(nullptr, IsHorzDocked() ? IDC_SIZENS : IDC_SIZEWE));
    return TRUE;
  }
  return static_cast<BOOL>(Default());
}

LRESULT CLibraryBar::OnNcLButtonDown(WPARAM wParam, LPARAM) {
  // A second press during a drag must not start tracking again: that would replace the origin and
  // leave the tracker already drawn on the screen.
  if (m_Tracking) return 0;
  if (wParam == HTSIZE && !IsFloating()) {
    StartTracking();
    return 0;
  }
  return Default();
}

void CLibraryBar::StartTracking() {
  CFrameWnd* frame = GetDockingFrame();
  SetCapture();
  // Pending painting is finished first, because the lock taken next holds back drawing in the
  // frame until the drag ends.
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Only one window can be locked at a time, so the frame is remembered only when the lock was
  // won; StopTracking then releases no lock but its own.
  if (frame != nullptr && ::LockWindowUpdate(frame->m_hWnd)) m_LockedFrame = frame->m_hWnd;
  // Both MoveTracker and StopTracking measure the travel from this centre, so it stays fixed for
  // the whole drag.
  m_TrackOrigin = m_SizingEdge.CenterPoint();
  m_Tracking = TRUE;
  m_TrackerRect = m_SizingEdge;
  // Shortening the tracker moves its vertical centre, which does no harm: a bar docked left or
  // right is measured by x alone.
  if (!IsHorzDocked()) m_TrackerRect.bottom -= 4;
  DrawTracker(m_TrackerRect);
}

void CLibraryBar::StopTracking(BOOL accept) {
  // Drawing the same rectangle again inverts the pixels back, so the tracker disappears. This has
  // to come before the lock is released and the frame repaints.
  DrawTracker(m_TrackerRect);
  // Whatever ends the drag, the frame paints again.
  if (m_LockedFrame != nullptr) {
    ::LockWindowUpdate(nullptr);
    m_LockedFrame = nullptr;
  }
  // Cleared before the capture is released: ReleaseCapture sends the capture change at once, and
  // OnCaptureChanged would otherwise stop the drag a second time.
  m_Tracking = FALSE;
  if (m_hWnd != nullptr && GetCapture() == this) ReleaseCapture();
  if (!accept) return;
  CFrameWnd* frame = GetDockingFrame();
  CRect frameClient;
  if (frame != nullptr) frame->GetClientRect(&frameClient);
  const bool horizontal = IsHorzDocked() != FALSE;
  LONG& extent = horizontal ? m_BarSizes[kHorzDock].cy : m_BarSizes[kVertDock].cx;
  const int upper = extent + (horizontal ? frameClient.Height() : frameClient.Width());
  const int lower = horizontal ? m_MinSize.cy : m_MinSize.cx;
  CPoint centre((m_TrackerRect.left + m_TrackerRect.right) / 2, (m_TrackerRect.top + m_TrackerRect.bottom) / 2);
  if (centre.x < 0) --centre.x;
  if (centre.y < 0) --centre.y;
  int size = extent;
  // The bar grows as the strip moves away from its dock, so right and bottom subtract the other
  // way round. Docked left at 200, a centre moved from 198 to 246 gives 248.
  switch (m_DockSide) {
    case AFX_IDW_DOCKBAR_TOP: size += centre.y - m_TrackOrigin.y; break;
    case AFX_IDW_DOCKBAR_LEFT: size += centre.x - m_TrackOrigin.x; break;
    case AFX_IDW_DOCKBAR_RIGHT: size += m_TrackOrigin.x - centre.x; break;
    case AFX_IDW_DOCKBAR_BOTTOM: size += m_TrackOrigin.y - centre.y; break;
    default: break;
  }
  // The lower limit is applied last and so wins if the two limits ever cross.
  extent = std::max(std::min(size, upper), lower);
  if (frame != nullptr) frame->DelayRecalcLayout();
  SetBarCursor(IDC_RULER_PLAIN);
}

void CLibraryBar::DrawTracker(const CRect& rect) {
  CFrameWnd* frame = GetDockingFrame();
  if (frame == nullptr || m_hWnd == nullptr || rect.IsRectEmpty()) return;
  CRect barWindow;
  CRect frameWindow;
  GetWindowRect(&barWindow);
  frame->GetWindowRect(&frameWindow);
  CRect tracker = rect;
  // The rectangle is relative to the bar's window, but the device context below starts at the
  // frame window's corner.
  tracker.OffsetRect(barWindow.left - frameWindow.left, barWindow.top - frameWindow.top);
  tracker.DeflateRect(1, 1);
  // DCX_LOCKWINDOWUPDATE lets the tracker be drawn although StartTracking has locked the frame.
  HDC handle = ::GetDCEx(frame->m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (handle == nullptr) return;
  CDC* dc = CDC::FromHandle(handle);
  CBrush brush;
  LibraryBarSizingHalftone(brush);
  CBrush* old = dc->SelectObject(&brush);
  dc->PatBlt(tracker.left, tracker.top, tracker.Width(), tracker.Height(), PATINVERT);
  // The brush must be out of the device context before its destructor deletes it.
  dc->SelectObject(old);
  ::ReleaseDC(frame->m_hWnd, handle);
}

void CLibraryBar::AdjustTrackPoint(CPoint& point) const {
  point.Offset(2, 2);
  // Bottom and right are the two sides whose strip lies at the top or left of the bar's window.
  if (m_DockSide == AFX_IDW_DOCKBAR_BOTTOM) point.y += m_EdgeWidth;
  if (m_DockSide == AFX_IDW_DOCKBAR_RIGHT) point.x += m_EdgeWidth;
}

void CLibraryBar::MoveTracker(CPoint point) {
  CFrameWnd* frame = GetDockingFrame();
  CRect frameClient;
  if (frame != nullptr) frame->GetClientRect(&frameClient);
  const CPoint c = m_TrackerRect.CenterPoint();
  if (IsHorzDocked()) {
    SetBarCursor(IDC_MAP_SIZE_NS);
    if (point.y == c.y) return;
    // Snapping from the tracker's present centre moves it by whole cells. A point no more than
    // half a cell away snaps back to the centre, and nothing is redrawn.
    point.y = LibraryBarSizingSnap(point.y, c.y, GetCellHeight());
    if (point.y == c.y) return;
    // The height the bar would get if dropped here; the stored size stays unchanged until
    // StopTracking accepts the drag.
    const int height = m_DockSide == AFX_IDW_DOCKBAR_TOP ? m_BarSizes[kHorzDock].cy + (point.y - m_TrackOrigin.y)
                                                         : m_BarSizes[kHorzDock].cy + (m_TrackOrigin.y - point.y);
    // Room for one caption per library and a single row of cells: three libraries with captions of
    // 18 and a cell of 40 give 94, and the height must exceed that.
    const int lower = GetLibraryCount() * m_CaptionHeight + GetCellHeight();
    const int upper = m_BarSizes[kHorzDock].cy + frameClient.Height();
    if (height <= lower || height >= upper) return;
    // Erase, move, draw: the first call must still see the old rectangle, or its inverted pixels
    // would remain.
    DrawTracker(m_TrackerRect);
    m_TrackerRect.OffsetRect(0, point.y - c.y);
    DrawTracker(m_TrackerRect);
    return;
  }
  SetBarCursor(IDC_MAP_SIZE_WE);
  if (point.x == c.x) return;
  // Only the icon mode has columns to snap to; in the text modes the width follows the mouse by
  // the pixel.
  if (m_TextMode == 0) {
    point.x = LibraryBarSizingSnap(point.x, c.x, kIconCell);
    if (point.x == c.x) return;
  }
  const int width = m_DockSide == AFX_IDW_DOCKBAR_LEFT ? m_BarSizes[kVertDock].cx + (point.x - m_TrackOrigin.x)
                                                       : m_BarSizes[kVertDock].cx + (m_TrackOrigin.x - point.x);
  const int scrollBar = ::GetSystemMetrics(SM_CYHSCROLL);
  const int lower = m_TextMode == 1 ? scrollBar + 65 : scrollBar + kIconCell;
  const int upper = m_BarSizes[kVertDock].cx + frameClient.Width();
  if (width <= lower || width >= upper) return;
  DrawTracker(m_TrackerRect);
  m_TrackerRect.OffsetRect(point.x - c.x, 0);
  DrawTracker(m_TrackerRect);
}

void CLibraryBar::OnCaptureChanged(CWnd* window) {
  // Losing the capture to another window cancels the drag and keeps the stored size.
  if (m_Tracking && window != this) StopTracking(FALSE);
  Default();
}

void CLibraryBar::SnapBarSize(CSize& size) const {
  // A text-mode cell is measured over an item area of 100 pixels.
  const int cellHeight = m_TextMode == 0 ? kIconCell : m_TextRowHeight;
  const int chromeWidth = ::GetSystemMetrics(SM_CYHSCROLL) + 19;
  const int chromeHeight = GetLibraryCount() * m_CaptionHeight + 22;
  if (m_TextMode == 0) {
    // Rounds down to whole columns: with a chrome of 36 and a cell of 32, a width of 150 becomes
    // 36 + 3 * 32 = 132. Snapping 132 again gives 132, so repeated layouts do not shrink the bar.
    size.cx = chromeWidth + ((size.cx - chromeWidth) / kIconCell) * kIconCell;
    size.cx = std::max(size.cx, static_cast<LONG>(chromeWidth + kIconCell));
  } else {
    size.cx = std::max(size.cx, static_cast<LONG>(chromeWidth + 46));
  }
  // The cell height is a divisor here, so in text mode the row height must be set before any
  // layout.
  size.cy = chromeHeight + ((size.cy - chromeHeight) / cellHeight) * cellHeight;
  size.cy = std::max(size.cy, static_cast<LONG>(chromeHeight + cellHeight));
}

CSize CLibraryBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CSize horzSize(m_BarSizes[kHorzDock]);
  CSize vertSize(m_BarSizes[kVertDock]);
  SnapBarSize(horzSize);
  SnapBarSize(vertSize);
  // Both docked sizes are stored back snapped, whichever direction was asked for.
  m_BarSizes[kHorzDock] = horzSize;
  m_BarSizes[kVertDock] = vertSize;
  int fullWidth = 32767;
  int fullHeight = 32767;
  if (!stretch && m_pDockSite != nullptr && m_pDockSite->m_hWnd != nullptr) {
    // The layer's dock bars take their length from the bars they hold, so
    // the frame's client area, less the top and bottom dock bars, is the
    // length a docked bar may fill; a dock bar's own length would only
    // feed back what the bar answered before.
    CRect client;
    m_pDockSite->GetClientRect(&client);
    fullWidth = client.Width() + 4;
    int height = client.Height();
    for (UINT side : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM}) {
      CControlBar* dock = m_pDockSite->GetControlBar(side);
      if (dock == nullptr || dock->m_hWnd == nullptr || !dock->IsVisible()) continue;
      CRect rect;
      dock->GetWindowRect(&rect);
      height -= rect.Height();
    }
    // A client height of 300 less dock bars of 40 and 30 leaves 230, answered as 234; bars taller
    // than the client count as no room, not negative room.
    fullHeight = std::max(0, height) + 4;
  }
  CRect window;
  if (m_hWnd != nullptr) GetWindowRect(&window);
  // A bar without a window, or with an empty one, has no present extent to compare with, so the
  // stored size is used alone.
  if (window.IsRectEmpty()) return horz ? CSize(fullWidth, horzSize.cy) : CSize(vertSize.cx, fullHeight);
  if (horz) return CSize(fullWidth, std::min(static_cast<int>(horzSize.cy), window.Height()));
  return CSize(std::min(static_cast<int>(vertSize.cx), window.Width()), fullHeight);
}

CSize CLibraryBar::CalcDynamicLayout(int length, DWORD mode) {
  if ((mode & (LM_HORZDOCK | LM_VERTDOCK)) != 0) {
    if (length == -1 && m_pDockSite != nullptr) m_pDockSite->DelayRecalcLayout();
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
  }
  CSize floating(m_BarSizes[kFloating]);
  if ((mode & LM_MRUWIDTH) != 0) {
    SnapBarSize(floating);
    m_BarSizes[kFloating] = floating;
    return floating;
  }
  if ((mode & LM_COMMIT) != 0) {
    // Here the length is the final floating width, and it is kept for the next LM_MRUWIDTH
    // request.
    floating.cx = length;
    SnapBarSize(floating);
    m_BarSizes[kFloating] = floating;
    return floating;
  }
  if ((mode & LM_LENGTHY) != 0) {
    // With LM_LENGTHY the length is a height instead of a width.
    floating.cy = std::max(length, static_cast<int>(m_MinSize.cy));
    SnapBarSize(floating);
    m_BarSizes[kFloating] = floating;
    return floating;
  }
  // A trial width is answered from a local copy, so the stored floating size does not change.
  CSize size(std::max(length, static_cast<int>(m_MinSize.cx)), floating.cy);
  SnapBarSize(size);
  return size;
}
