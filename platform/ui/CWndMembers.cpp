// CWnd's members over the scroll-bar, dialog-item, subclassing, message-box and menu functions.
#include "platform/ui/CWnd.h"

#include "platform/ui/WindowTable.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/controls/ControlWindow.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/menus/MenuApi.h"

namespace {

// The object a window gets back when its wrapper lets go of it, so that
// its messages still find default processing; it goes with the window.
class CReleasedWindow : public CWnd {
 public:
  // The object deletes itself once its window is gone, so it must come from new, as it does in
  // Detach. SubclassWindow deletes it earlier when another object takes the window over.
  void PostNcDestroy() override { delete this; }
};

// The menu holding a command, searched depth first; null when none does.
HMENU MenuHolding(HMENU menu, UINT id, int depth = 0) {
  // A count of zero or less covers both an empty menu and the -1 that GetMenuItemCount gives for a
  // bad handle, such as the null menu of a window without a menu bar.
  const int count = GetMenuItemCount(menu);
  // Menus nest only a few levels; a cycle must not recurse forever.
  if (count <= 0 || depth > 16) return nullptr;
  for (int i = 0; i < count; ++i) {
    // An item that opens a submenu is searched through and its own id is not compared. Items are
    // tried in order, so when an id occurs twice the first one found decides which menu is
    // returned.
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (HMENU found = MenuHolding(sub, id, depth + 1)) return found;
    } else if (GetMenuItemID(menu, i) == id) {
      return menu;
    }
  }
  return nullptr;
}

}  // namespace

// Null makes TargetOf fall back to the window's own bar.
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

namespace {

// Where a window's scroll bar lives: a control GetScrollBarCtrl names, or
// the window's own bar.
struct ScrollTarget {
  HWND window;
  // SB_CTL when the window above is itself a scroll-bar control, otherwise the bar the caller
  // asked for.
  int bar;
};

// Only SB_HORZ and SB_VERT can be redirected to a control. Other values, such as SB_CTL or
// SB_BOTH, go unchanged to the window itself.
ScrollTarget TargetOf(const CWnd* window, int bar) {
  if (bar == SB_HORZ || bar == SB_VERT) {
    if (CScrollBar* control = window->GetScrollBarCtrl(bar)) {
      return ScrollTarget{control->GetSafeHwnd(), SB_CTL};
    }
  }
  return ScrollTarget{window->GetSafeHwnd(), bar};
}

}  // namespace

int CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
  // The size is filled in here, so callers need to set only the mask and the fields it names.
  if (info) info->cbSize = sizeof(SCROLLINFO);
  const ScrollTarget target = TargetOf(this, bar);
  return ::SetScrollInfo(target.window, target.bar, info, redraw);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
  if (!info) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  // The mask argument replaces whatever fMask the caller left in the structure.
  info->fMask = mask;
  const ScrollTarget target = TargetOf(this, bar);
  return ::GetScrollInfo(target.window, target.bar, info);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
  const ScrollTarget target = TargetOf(this, bar);
  return ::SetScrollPos(target.window, target.bar, pos, redraw);
}

int CWnd::GetScrollPos(int bar) const {
  const ScrollTarget target = TargetOf(this, bar);
  return ::GetScrollPos(target.window, target.bar);
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  const ScrollTarget target = TargetOf(this, bar);
  ::SetScrollRange(target.window, target.bar, minPos, maxPos, redraw);
}

void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const {
  const ScrollTarget target = TargetOf(this, bar);
  ::GetScrollRange(target.window, target.bar, minPos, maxPos);
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) {
  const ScrollTarget target = TargetOf(this, static_cast<int>(bar));
  ::ShowScrollBar(target.window, target.bar, show);
}

BOOL CWnd::EnableScrollBar(int bar, UINT arrows) {
  const ScrollTarget target = TargetOf(this, bar);
  return ::EnableScrollBar(target.window, static_cast<UINT>(target.bar), arrows);
}

int CWnd::GetScrollLimit(int bar) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  const ScrollTarget target = TargetOf(this, bar);
  // A bar that cannot be read reports a limit of 0, the same answer as a bar whose limit really is
  // 0.
  if (!::GetScrollInfo(target.window, target.bar, &info)) return 0;
  ScrollModel model;
  model.min = info.nMin;
  model.max = info.nMax;
  model.page = info.nPage;
  return model.Limit();
}

BOOL CWnd::SubclassWindow(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  // Looked at before subclassing, which may delete an object the window owned.
  auto* released = r ? dynamic_cast<CReleasedWindow*>(r->wnd) : nullptr;
  if (!AfxSubclassWindow(*this, window)) return FALSE;
  // The stand-in a released window got is no longer needed.
  if (released) {
    released->m_hWnd = nullptr;
    delete released;
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::Attach(HWND window) { return SubclassWindow(window); }

HWND CWnd::Detach() {
  const HWND window = m_hWnd;
  ui::WndRecord* r = ui::Find(window);
  m_hWnd = nullptr;
  // If another object has taken the record over, it keeps it; this object merely forgets the
  // handle.
  if (r && r->wnd == this) {
    auto* released = new CReleasedWindow;
    released->m_hWnd = window;
    r->wnd = released;
  }
  return window;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  // Without a caption the box carries the application's name.
  const CString appName = AfxGetAppName();
  // Only a null caption is replaced; an empty one is passed on as it is. The name is kept in a
  // local so that its characters stay valid while the box is open.
  return ::MessageBox(m_hWnd, text, caption ? caption : appName.c_str(), type);
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemText(m_hWnd, id, text); }

int CWnd::GetDlgItemText(int id, LPTSTR buffer, int bufferMax) const {
  return static_cast<int>(::GetDlgItemText(m_hWnd, id, buffer, bufferMax));
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  // A missing item clears the text and gives length 0, which the caller cannot tell from an item
  // that is empty.
  text = item ? AfxGetWindowText(item) : CString();
  return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  // A result of 0 may be a real zero or text that is not a number; only the translated flag tells
  // them apart.
  return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
void CWnd::CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
}

// A null menu takes the menu bar off the window.
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }

CMenu* CWnd::GetMenu() const {
  HMENU menu = ::GetMenu(m_hWnd);
  return menu ? CMenu::FromHandle(menu) : nullptr;
}

void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT* item) {
  if (item && item->CtlType == ODT_MENU) {
    // MEASUREITEMSTRUCT carries the command id but no menu handle, so the owning menu has to be
    // searched for from the window's menu bar. If it has no CMenu object, the item keeps the size
    // already in the structure.
    if (HMENU holder = MenuHolding(::GetMenu(m_hWnd), item->itemID)) {
      if (CMenu* menu = CMenu::FromHandlePermanent(holder)) menu->MeasureItem(item);
    }
    return;
  }
  Default();
}

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* item) {
  if (item && item->CtlType == ODT_MENU) {
    // For menu items hwndItem holds the menu handle instead of a window, so no search is needed
    // here, unlike in OnMeasureItem.
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem))) menu->DrawItem(item);
    return;
  }
  Default();
}
