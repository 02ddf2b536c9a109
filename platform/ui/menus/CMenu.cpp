// The menu object: attachment to handles and the member forms of the
// menu functions.
#include "platform/ui/menus/CMenu.h"

#include <vector>

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/menus/MenuTable.h"

// Wraps menu handles in objects and applies update handlers' answers to popup items. The link
// between a handle and its object lives in the menu table entry: permanent points to the attached
// object, temporary owns one made on demand by FromHandle. Attach and Detach keep that pointer and
// m_hMenu in step, and the create, load and destroy members go through them. The item members pass
// m_hMenu to the global functions of the same name. AfxUpdateMenuPopup walks a popup and lets a
// CMenuCmdUI write each answer back by position.
IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() {
  // Only the attached object destroys the menu. A temporary one fails the permanent test, so its
  // end leaves the handle alone.
  if (ui::menu::Menu* m = ui::menu::Find(m_hMenu); m && m->permanent == this) ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu) {
  ui::menu::Menu* m = ui::menu::Find(menu);
  if (!m) return nullptr;
  if (m->permanent) return m->permanent;
  if (!m->temporary) {
    m->temporary = std::make_unique<CMenu>();
    // The handle is set directly, not through Attach, so permanent stays null and this object
    // never counts as the menu's owner.
    m->temporary->m_hMenu = menu;
  }
  return m->temporary.get();
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  ui::menu::Menu* m = ui::menu::Find(menu);
  return m ? m->permanent : nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
  ui::menu::Menu* m = ui::menu::Find(menu);
  // Refuses a stale handle, an object that still holds a live menu (even this same one), and a
  // menu attached to another object. A stale m_hMenu does not block a new attachment.
  if (!m || ui::menu::Find(m_hMenu) || (m->permanent && m->permanent != this)) return FALSE;
  m->permanent = this;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  const HMENU menu = m_hMenu;
  // The entry is cleared only if it names this object, so detaching a temporary object cannot cut
  // off the attached one.
  if (ui::menu::Menu* m = ui::menu::Find(menu); m && m->permanent == this) m->permanent = nullptr;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::CreateMenu() {
  HMENU menu = ::CreateMenu();
  // Attach fails when this object already has a live menu. The new menu then has no owner and is
  // destroyed here, while the old one stays attached.
  if (Attach(menu)) return TRUE;
  ::DestroyMenu(menu);
  return FALSE;
}

BOOL CMenu::CreatePopupMenu() {
  HMENU menu = ::CreatePopupMenu();
  if (Attach(menu)) return TRUE;
  ::DestroyMenu(menu);
  return FALSE;
}

BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCE(id)); }

BOOL CMenu::LoadMenu(LPCTSTR name) {
  HMENU menu = ::LoadMenu(nullptr, name);
  if (!menu) return FALSE;
  if (Attach(menu)) return TRUE;
  ::DestroyMenu(menu);
  return FALSE;
}

BOOL CMenu::DestroyMenu() {
  // Detaching first leaves m_hMenu null, so the destructor has nothing left to destroy and the
  // object can take another menu.
  const HMENU menu = Detach();
  return ::DestroyMenu(menu);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, LPCTSTR newItem) {
  return ::AppendMenu(m_hMenu, flags, idNewItem, newItem);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idNewItem, LPCTSTR newItem) {
  return ::InsertMenu(m_hMenu, position, flags, idNewItem, newItem);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, LPCTSTR newItem) {
  return ::ModifyMenu(m_hMenu, position, flags, idNewItem, newItem);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
UINT CMenu::CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
UINT CMenu::EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags) {
  return ::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
}
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
int CMenu::GetMenuString(UINT item, LPTSTR buffer, int bufferMax, UINT flags) const {
  return ::GetMenuString(m_hMenu, item, buffer, bufferMax, flags);
}
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // The first call, with a null buffer, only measures. A text of 5 bytes gets a buffer of 6, the
  // last for the terminator; a missing item measures 0 and yields an empty string.
  const int length = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  ::GetMenuString(m_hMenu, item, buffer.data(), length + 1, flags);
  text = buffer.data();
  return text.GetLength();
}
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

namespace {

// Applies an update handler's answer to one item of the popup.
class CMenuCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    // The base class runs first in each of these overrides; the menu item is then changed by
    // position, so items that share a command stay separate.
    CCmdUI::Enable(on);
    ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  }
  void SetRadio(BOOL on) override {
    CCmdUI::SetRadio(on);
    // First, last and check are all this index, so the radio call marks this item and leaves its
    // neighbours' checks alone.
    if (on) {
      ::CheckMenuRadioItem(m_pMenu->m_hMenu, m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
    } else {
      ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
    }
  }
  void SetText(LPCTSTR text) override {
    CCmdUI::SetText(text);
    const UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
    // ModifyMenu replaces the whole item, which would lose owner-draw data or destroy a popup, so
    // such items keep what they have. For plain items the gray, disabled and check bits are passed
    // back in to survive the change.
    if (state == static_cast<UINT>(-1) || (state & (MF_OWNERDRAW | MF_POPUP | MF_SEPARATOR))) return;
    ::ModifyMenu(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                 m_nID, text);
  }
};

}  // namespace

void AfxUpdateMenuPopup(CCmdTarget* target, HMENU popup, BOOL disableIfNoHandler) {
  CMenu* menu = CMenu::FromHandle(popup);
  if (!menu || !target) return;
  CMenuCmdUI state;
  state.m_pMenu = menu;
  const int count = ::GetMenuItemCount(popup);
  state.m_nIndexMax = static_cast<UINT>(count);
  // The count is read again on each pass because a handler may add or remove items, or destroy the
  // menu, which gives -1 and ends the loop.
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
    const UINT id = ::GetMenuItemID(popup, i);
    // Separators and popups have no command of their own.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = id;
    state.m_pSubMenu = nullptr;
    const int before = ::GetMenuItemCount(popup);
    state.DoUpdate(target, disableIfNoHandler);
    // A handler that took its item out of the menu leaves the next item in
    // its place, which must still be updated.
    const int after = ::GetMenuItemCount(popup);
    // With 5 items and i at 2, a handler that deletes its item leaves 4; i drops to 1 and the
    // loop's step returns it to 2, where the next item now sits.
    if (after < before) i -= before - after;
    // Removing several items at once can push i below -1; the clamp makes the next pass start at
    // item 0, not at a negative position.
    if (i < -1) i = -1;
  }
}
