// Floating bars' pop-up windows.
#include "platform/ui/bars/CMiniDockFrameWnd.h"

#include <vector>

#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/framework/CFrameWnd.h"

// Runs the pop-up window around floating bars: it creates the window with a dock bar inside and
// keeps the window as large as the dock bar's layout asks. RecalcLayout records the size it sets
// in m_LaidOut, and OnSize compares an incoming size with that record to tell a resize from
// outside from its own. The object deletes itself with its window.
IMPLEMENT_DYNAMIC(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
  ON_WM_CLOSE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The bars the window floats, in their dock bar's child order.
std::vector<CControlBar*> FloatedBars(CDockBar& dock) {
  std::vector<CControlBar*> bars;
  for (CWnd* child = dock.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    if (auto* bar = dynamic_cast<CControlBar*>(child)) bars.push_back(bar);
  return bars;
}

}  // namespace

BOOL CMiniDockFrameWnd::Create(CFrameWnd* frame, CPoint screenPoint) {
  if (!frame) return FALSE;
  m_pDockSite = frame;
  // A small title bar to move the window by, with the bar's name and a
  // close button, as a floating bar has.
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, screenPoint.x,
                screenPoint.y, 1, 1, frame->GetSafeHwnd(), nullptr)) {
    return FALSE;
  }
  if (!m_wndDockBar.Create(this, CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT)) {
    // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may be
    // touched after this call.
    DestroyWindow();
    return FALSE;
  }
  m_wndDockBar.m_pDockSite = frame;
  return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout() {
  const CSize size = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
  // At least 1 by 1, so that OnSize can take an m_LaidOut of 0 by 0 to mean that no layout has run
  // yet.
  const int cx = std::max(1, static_cast<int>(size.cx));
  const int cy = std::max(1, static_cast<int>(size.cy));
  // SetWindowPos sends WM_SIZE before it returns; without the flag OnSize could call back into
  // this method.
  m_bLayingOut = true;
  SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_bLayingOut = false;
  m_LaidOut = CSize(cx, cy);
  m_wndDockBar.MoveWindow(0, 0, cx, cy);
  m_wndDockBar.LayoutBars();
  const std::vector<CControlBar*> bars = FloatedBars(m_wndDockBar);
  if (!bars.empty()) {
    CString title;
    bars.front()->GetWindowText(title);
    CString shown;
    GetWindowText(shown);
    if (shown != title) SetWindowText(title);
  }
}

void CMiniDockFrameWnd::OnClose() {
  if (m_pDockSite == nullptr) return;
  for (CControlBar* bar : FloatedBars(m_wndDockBar)) AfxShowControlBar(m_pDockSite, bar, FALSE, FALSE);
}

void CMiniDockFrameWnd::OnSize(UINT type, int cx, int cy) {
  Default();
  if (m_bLayingOut || type != SIZE_RESTORED || (m_LaidOut.cx == 0 && m_LaidOut.cy == 0)) return;
  if (cx == m_LaidOut.cx && cy == m_LaidOut.cy) return;
  const std::vector<CControlBar*> bars = FloatedBars(m_wndDockBar);
  if (bars.size() == 1 && (bars.front()->GetBarStyle() & CBRS_SIZE_DYNAMIC)) {
    CControlBar* bar = bars.front();
    if (cy != m_LaidOut.cy) {
      // Without LM_COMMIT this is a measurement. The width found for the new height replaces cx
      // when the width was left alone; when both changed, the dragged width stands.
      const CSize fit = bar->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY);
      if (cx == m_LaidOut.cx) cx = fit.cx;
    }
    bar->CalcDynamicLayout(cx, LM_HORZ | LM_COMMIT);
  }
  RecalcLayout();
}

// The object must come from new, since it frees itself here.
void CMiniDockFrameWnd::PostNcDestroy() { delete this; }
