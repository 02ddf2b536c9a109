// The popups the main frame opens from its tool bars' drop-down buttons:
// the owner-drawn line and fill menus, the colour popups and the
// branch-levels menu.
#include <memory>

#include "app/controls/COwnerDrawMenu.h"
#include "app/controls/CPopupWnd.h"
#include "app/controls/MainFrameView.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/ToolBarPopups.h"
#include "platform/ui/SystemMetrics.h"

constexpr UINT kBranchLevelsButton = 35145;

LRESULT CMainFrame::OnPopupToolbar(WPARAM wParam, LPARAM lParam) {
  const UINT command = static_cast<UINT>(wParam);
  const auto* rect = reinterpret_cast<const RECT*>(lParam);
  const LRESULT opened = rect != nullptr ? OpenToolBarPopup(command, *rect) : -1;
  // Nothing opened: the pressed button is released at once.
  if (opened != 0) OnExitMenuLoop(0, 0);
  return opened;
}

LRESULT CMainFrame::OpenToolBarPopup(UINT command, const RECT& button) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

  if (std::unique_ptr<COwnerDrawMenu> menu = LoadButtonMenu(command)) {
    CMenu* popup = menu->GetSubMenu(0);
    // Below the button when a menu-bar line per item fits under its top.
    const long reach = static_cast<long>(button.top) +
                       static_cast<long>(GetSystemMetrics(SM_CYMENU)) * static_cast<long>(popup->GetMenuItemCount());
    const int y = reach <= screenHeight ? button.bottom : button.top;
    popup->TrackPopupMenu(0, button.left, y, this);
    return 0;
  }

  CFrameWnd* child = GetActiveFrame();
  if (CPopupWnd* popup =
          OpenColorPopup(command, this, button.left, button.top, child != nullptr ? child->GetActiveDocument() : nullptr)) {
    CRect placed;
    popup->GetWindowRect(&placed);
    const int top = (button.bottom + placed.Height() > screenHeight || placed.bottom > screenHeight)
                        ? button.top - placed.Height()
                        : button.bottom;
    const int left = placed.right > screenWidth ? button.right - placed.Width() : button.left;
    popup->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    popup->SetCapture();
    AddOpenPopup(popup);
    return 0;
  }

  if (command == kBranchLevelsButton) {
    IMainFrameMapView* view = GetActiveMapView();
    if (view == nullptr) return -1;
    view->BuildLevelMenu(&m_BranchLevelsMenu);
    m_BranchLevelsMenu.TrackPopupMenu(0, button.left, button.top, this);
    return 0;
  }
  return -1;
}
