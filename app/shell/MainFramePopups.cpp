// The popups the main frame opens from its tool bars' drop-down buttons:
// the owner-drawn line and fill menus, the colour popups and the
// branch-levels menu.
#include <memory>

#include "app/controls/CLineEndMenu.h"
#include "app/controls/CLineStyleMenu.h"
#include "app/controls/CLineWidthMenu.h"
#include "app/controls/CPopupWnd.h"
#include "app/controls/CSwatchMenu.h"
#include "app/controls/MainFrameView.h"
#include "app/shell/CMainFrame.h"
#include "platform/ui/SystemMetrics.h"
#include "resources/resource.h"

namespace {

template <size_t N>
constexpr int CountOf(const UINT (&)[N]) {
  return static_cast<int>(N);
}

// The colour popups: the button, its items (0 a separator) and the swatch
// command.
struct ColorPopup {
  UINT button;
  const UINT* items;
  int count;
  UINT swatchCommand;
};
const UINT kLineColorItems[] = {32966, 0, 32968, 0, 32967};
const UINT kFillColorItems[] = {32971, 0, 32973, 0, 32972};
const UINT kShadowItems[] = {32974, 0, 32975, 0, 32976};
const UINT kTextColorItems[] = {1199, 0, 32992};
const UINT kTextBackgroundItems[] = {1251, 0, 1250, 0, 32993};
const ColorPopup kColorPopups[] = {
    {32899, kLineColorItems, CountOf(kLineColorItems), 32968},
    {32786, kFillColorItems, CountOf(kFillColorItems), 32973},
    {32854, kShadowItems, CountOf(kShadowItems), 32975},
    {1175, kTextColorItems, CountOf(kTextColorItems), 1199},
    {1249, kTextBackgroundItems, CountOf(kTextBackgroundItems), 1250},
};

constexpr UINT kBranchLevelsButton = 35145;

// The owner-drawn menu of a button, or null for another button.
std::unique_ptr<COwnerDrawMenu> OwnerDrawnMenuOf(UINT button, UINT* resource) {
  switch (button) {
    case 32900: *resource = IDR_LINE_WIDTH_MENU; return std::make_unique<CLineWidthMenu>();
    case 32901: *resource = IDR_LINE_STYLE_MENU; return std::make_unique<CLineStyleMenu>();
    case 32896: *resource = IDR_LINE_END_MENU; return std::make_unique<CLineEndMenu>();
    case 32902: *resource = IDR_PATTERN_MENU; return std::make_unique<CSwatchMenu>();
    default: return nullptr;
  }
}

}  // namespace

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

  UINT resource = 0;
  if (std::unique_ptr<COwnerDrawMenu> menu = OwnerDrawnMenuOf(command, &resource)) {
    if (!menu->LoadMenu(resource)) return -1;
    CMenu* popup = menu->GetSubMenu(0);
    if (popup == nullptr) return -1;
    // Below the button when a menu-bar line per item fits under its top.
    const long reach = static_cast<long>(button.top) +
                       static_cast<long>(GetSystemMetrics(SM_CYMENU)) * static_cast<long>(popup->GetMenuItemCount());
    const int y = reach <= screenHeight ? button.bottom : button.top;
    popup->TrackPopupMenu(0, button.left, y, this);
    return 0;
  }

  for (const ColorPopup& entry : kColorPopups) {
    if (entry.button != command) continue;
    auto* popup = new CPopupWnd;
    if (!popup->Popup(this, button.left, button.top, entry.items, entry.count, entry.swatchCommand)) {
      delete popup;
      return -1;
    }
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
