// The scroll bar wrapper over the "ScrollBar" window class.
#include "platform/ui/controls/CScrollBar.h"

#include "platform/ui/controls/ControlWindow.h"
#include "platform/ui/controls/ScrollBars.h"

// Forwards scroll bar calls to the Windows scroll functions, with SB_CTL saying that the window is
// itself the bar and not a window with bars on its edges. Create registers the class first.
BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  AfxRegisterControlClasses();
  return CWnd::Create("ScrollBar", nullptr, style, rect, parent, id);
}

int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
  ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
}
void CScrollBar::ShowScrollBar(BOOL show) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
BOOL CScrollBar::EnableScrollBar(UINT arrowFlags) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrowFlags); }
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw) {
  if (!info) return FALSE;
  // The size is filled in here, so callers need not set cbSize.
  info->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
  // The API returns the thumb position, where 0 is a valid value, so it is not used as a success
  // flag.
  return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
  if (!info) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}
int CScrollBar::GetScrollLimit() {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(&info, SIF_RANGE | SIF_PAGE)) return 0;
  // The thumb covers a page, so the last reachable position is lower than nMax: 100 with a page of
  // 10 gives 91. A page of 0 subtracts nothing.
  return info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
}

