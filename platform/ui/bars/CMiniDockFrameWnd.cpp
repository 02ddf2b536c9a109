// Floating bars' pop-up windows.
#include "platform/ui/bars/CMiniDockFrameWnd.h"

#include "platform/ui/framework/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CMiniDockFrameWnd, CMiniFrameWnd)

BOOL CMiniDockFrameWnd::Create(CFrameWnd* frame, CPoint screenPoint) {
  if (!frame) return FALSE;
  m_pDockSite = frame;
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, screenPoint.x, screenPoint.y, 1, 1,
                      frame->GetSafeHwnd(), nullptr)) {
    return FALSE;
  }
  if (!m_wndDockBar.Create(this, CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT)) {
    DestroyWindow();
    return FALSE;
  }
  m_wndDockBar.m_pDockSite = frame;
  return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout() {
  const CSize size = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
  const int cx = std::max(1, static_cast<int>(size.cx));
  const int cy = std::max(1, static_cast<int>(size.cy));
  SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_wndDockBar.MoveWindow(0, 0, cx, cy);
  m_wndDockBar.LayoutBars();
}

void CMiniDockFrameWnd::PostNcDestroy() { delete this; }
