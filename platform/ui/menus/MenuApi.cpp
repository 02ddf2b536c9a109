// Menu functions over the menu table, and window menu bars.
#include "platform/ui/menus/MenuApi.h"

#include <algorithm>
#include <cstring>

#include "platform/shell/Resources.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/menus/MenuTable.h"

namespace {

using ui::menu::Item;
using ui::menu::Menu;

// Implements the menu functions on entries of the menu table, and keeps a window's menu bar as a
// window property. Handles are looked up on each call, so a stale one gives a failure value. New
// items are described by MakeItem and then stored in a menu's item list; calls that address an
// existing item use Locate, which yields the holding menu and an index, and work on that holder.
// Templates are built through the same create and append calls. This mask selects the flag bits an
// item stores, leaving out addressing bits such as MF_BYPOSITION.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_OWNERDRAW |
                            MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP | MF_BITMAP | MF_DEFAULT | MFT_RADIOCHECK;
constexpr char kMenuProp[] = "TessivoMenuBar";

// The item a flags/id/newItem triple describes; false when it names a
// popup that is not a live menu (or the menu itself).
bool MakeItem(HMENU into, UINT flags, UINT_PTR idNewItem, LPCSTR newItem, Item* item) {
  item->flags = flags & kStateBits;
  item->id = static_cast<UINT>(idNewItem);
  if (flags & MF_POPUP) {
    item->popup = reinterpret_cast<HMENU>(idNewItem);
    // The popup must already be live, so nested menus are created before the item that holds them.
    if (!ui::menu::Find(item->popup) || item->popup == into) return false;
    // The id was cut from the popup's handle; zeroing it keeps those bits from passing for a
    // command.
    item->id = 0;
  }
  if (flags & MF_OWNERDRAW) {
    // The pointer is stored as a plain value and the text stays empty, so whatever it points to
    // remains the caller's to keep alive.
    item->data = reinterpret_cast<ULONG_PTR>(newItem);
  } else if (flags & MF_BITMAP) {
    item->data = reinterpret_cast<ULONG_PTR>(newItem);
  } else if (!(flags & MF_SEPARATOR)) {
    item->text = newItem ? newItem : "";
  }
  return true;
}

// Recursively builds a menu from a template: the top one is a bar, nested ones are popups. Depth
// counts from 0, so a menu at depth 33 is returned empty and the recursion stops there. A null
// item list also gives an empty menu.
HMENU BuildMenu(const ResourceMenuItem* items, size_t count, bool popup, int depth) {
  HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
  if (!menu || depth > 32) return menu;
  for (size_t i = 0; i < count && items; ++i) {
    const ResourceMenuItem& r = items[i];
    if (r.flags & MF_POPUP) {
      HMENU sub = BuildMenu(r.items, r.itemCount, true, depth + 1);
      AppendMenu(menu, r.flags, reinterpret_cast<UINT_PTR>(sub), r.text);
    } else {
      AppendMenu(menu, r.flags, r.id, r.text);
    }
  }
  return menu;
}

}  // namespace

HMENU CreateMenu() { return ui::menu::Create(false); }
HMENU CreatePopupMenu() { return ui::menu::Create(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!ui::menu::Find(menu)) return FALSE;
  ui::menu::Destroy(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return ui::menu::Find(menu) ? TRUE : FALSE; }

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  // Only numeric names made with MAKEINTRESOURCE are looked up; a name that is a real string gives
  // null, and the instance is ignored.
  if (!IS_INTRESOURCE(name)) return nullptr;
  const ResourceMenu* resource = AfxFindResourceMenu(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  if (!resource) return nullptr;
  return BuildMenu(resource->items, resource->itemCount, false, 0);
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  Menu* m = ui::menu::Find(menu);
  Item item;
  if (!m || !MakeItem(menu, flags, idNewItem, newItem, &item)) return FALSE;
  m->items.push_back(item);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  Item item;
  if (!ui::menu::Find(menu) || !MakeItem(menu, flags, idNewItem, newItem, &item)) return FALSE;
  Menu* holder = nullptr;
  size_t index = 0;
  if (!ui::menu::Locate(menu, position, flags, &holder, &index)) {
    // Past the end by position appends; an unknown command fails.
    if (!(flags & MF_BYPOSITION)) return FALSE;
    // Position 9 in a menu of 3 items, or -1 as the largest UINT, ends up as index 3, the end of
    // the list.
    holder = ui::menu::Find(menu);
    index = holder->items.size();
  }
  holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(index), item);
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  Menu* holder = nullptr;
  size_t index = 0;
  Item item;
  if (!ui::menu::Locate(menu, position, flags, &holder, &index) || !MakeItem(menu, flags, idNewItem, newItem, &item)) {
    return FALSE;
  }
  // The old popup is noted before the item is overwritten and destroyed only after, so the item
  // never refers to a destroyed menu. Passing the same popup again keeps it alive.
  const HMENU old = holder->items[index].popup;
  holder->items[index] = item;
  if (old && old != item.popup) ui::menu::Destroy(old);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Menu* holder = nullptr;
  size_t index = 0;
  if (!ui::menu::Locate(menu, position, flags, &holder, &index)) return FALSE;
  // A popup the item held stays live, and its handle is then the caller's to reuse or destroy.
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* holder = nullptr;
  size_t index = 0;
  if (!ui::menu::Locate(menu, position, flags, &holder, &index)) return FALSE;
  // The handle must be read before erase removes the item that holds it.
  const HMENU popup = holder->items[index].popup;
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (popup) ui::menu::Destroy(popup);
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Menu* holder = nullptr;
  size_t index = 0;
  // The check argument carries both the addressing flag for Locate and the new state. The -1 for a
  // missing item cannot be confused with a previous state, which is 0 or MF_CHECKED.
  if (!ui::menu::Locate(menu, item, check, &holder, &index)) return static_cast<DWORD>(-1);
  UINT& flags = holder->items[index].flags;
  const DWORD previous = flags & MF_CHECKED;
  flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Menu* holder = nullptr;
  size_t index = 0;
  if (!ui::menu::Locate(menu, item, enable, &holder, &index)) return static_cast<UINT>(-1);
  UINT& flags = holder->items[index].flags;
  const UINT previous = flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together. MF_ENABLED is 0, so enabling a grayed, checked item clears
  // the gray, keeps the check and returns MF_GRAYED.
  flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Menu* holder = nullptr;
  size_t index = 0;
  if (!ui::menu::Locate(menu, check, flags, &holder, &index)) return FALSE;
  for (size_t i = 0; i < holder->items.size(); ++i) {
    Item& item = holder->items[i];
    const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : item.id;
    // The range is compared with positions or commands, depending on flags, and only within the
    // menu that holds the checked item. With commands 10 to 12 and check 11, items 10 and 12 lose
    // their checks and an item 20 is untouched. Popups are skipped, as their id is 0.
    if (item.popup || key < first || key > last) continue;
    if (i == index) {
      item.flags |= MF_CHECKED | MFT_RADIOCHECK;
    } else {
      item.flags &= ~MF_CHECKED;
    }
  }
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  const Menu* m = ui::menu::Find(menu);
  // An empty menu gives 0, which keeps it distinct from a stale handle's -1.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  const Menu* m = ui::menu::Find(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& item = m->items[static_cast<size_t>(position)];
  if (item.popup) return static_cast<UINT>(-1);
  // A separator reports 0 whatever id it was given, which lets callers skip it.
  return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu* holder = nullptr;
  size_t index = 0;
  if (!ui::menu::Locate(menu, item, flags, &holder, &index)) return static_cast<UINT>(-1);
  const Item& found = holder->items[index];
  if (const Menu* sub = ui::menu::Find(found.popup)) {
    // Only the low byte of the flags fits beside the count: a popup with 3 items and low byte 0x10
    // gives 0x310. The count stops at 255 so that it stays within its byte.
    return (static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) << 8) | (found.flags & 0xFF);
  }
  return found.flags;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags) {
  Menu* holder = nullptr;
  size_t index = 0;
  if (!ui::menu::Locate(menu, item, flags, &holder, &index)) return 0;
  const CString& text = holder->items[index].text;
  if (!buffer) return text.GetLength();
  if (bufferMax <= 0) return 0;
  // One byte is kept for the terminator: "Paste" into a buffer of 4 copies "Pas" and returns 3.
  const int length = std::min(text.GetLength(), bufferMax - 1);
  std::memcpy(buffer, text.c_str(), static_cast<size_t>(length));
  buffer[length] = '\0';
  return length;
}

HMENU GetSubMenu(HMENU menu, int position) {
  const Menu* m = ui::menu::Find(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const HMENU popup = m->items[static_cast<size_t>(position)].popup;
  // The popup may have been destroyed on its own while the item still names it, so the handle is
  // checked before it is returned.
  return ui::menu::Find(popup) ? popup : nullptr;
}

ULONG_PTR GetMenuItemData(HMENU menu, UINT item, UINT flags) {
  Menu* holder = nullptr;
  size_t index = 0;
  // A result of 0 means either a missing item or an item whose data is 0.
  return ui::menu::Locate(menu, item, flags, &holder, &index) ? holder->items[index].data : 0;
}

BOOL SetMenu(HWND window, HMENU menu) {
  if (!IsWindow(window) || (menu && !IsMenu(menu))) return FALSE;
  // Child windows are refused, since a bar belongs to top-level windows.
  if (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD) return FALSE;
  // Read before the property changes. GetMenu ignores destroyed menus, so putting a live bar in
  // place of a dead one counts as a bar that comes.
  const bool had = GetMenu(window) != nullptr;
  if (menu) {
    ::SetProp(window, kMenuProp, reinterpret_cast<HANDLE>(menu));
  } else {
    ::RemoveProp(window, kMenuProp);
  }
  // A bar that comes or goes changes the client area (WM_NCCALCSIZE, WM_SIZE).
  if (had != (menu != nullptr)) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // Swapping one bar for another, or setting none where none was, skips the frame change and
    // only repaints the non-client area.
    ui::InvalidateNonClient(window);
  }
  return TRUE;
}

HMENU GetMenu(HWND window) {
  auto menu = reinterpret_cast<HMENU>(::GetProp(window, kMenuProp));
  // The property can outlive its menu; the check makes a destroyed bar read as no bar.
  return IsMenu(menu) ? menu : nullptr;
}

BOOL DrawMenuBar(HWND window) {
  if (!IsWindow(window) || !GetMenu(window)) return FALSE;
  ui::InvalidateNonClient(window);
  return TRUE;
}
