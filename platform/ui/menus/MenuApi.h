// Menus of the Windows API: handles into the layer's menu table (a
// destroyed menu's handle fails cleanly), items by command or position,
// window menu bars and popup menus.
#pragma once

#include "platform/shell/ResourceTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"

// Item flags beside the resource's (ResourceTypes.h).
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
// WM_MENUSELECT flags
constexpr UINT MF_HILITE = 0x0080;

// TrackPopupMenu flags
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and the popups it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A menu from the compiled menu templates (a numeric name), or null.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);

// newItem is the text (MF_STRING), the item data (MF_OWNERDRAW) or
// ignored; with MF_POPUP idNewItem is the popup's handle.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
// Inserts before the item at position (MF_BYPOSITION; -1 or past the end
// appends) or before the item with that command.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
// Replaces the item; a popup it held is destroyed unless the new item
// holds the same popup.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup item's menu
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps it

// Each returns the item's previous state, or (DWORD)-1 for a missing item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Checks `check` as a radio item and unchecks the other items first..last.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);

int GetMenuItemCount(HMENU menu);  // -1 for a stale handle
// The command of the item at position: 0 for a separator, (UINT)-1 for a
// popup or a missing item.
UINT GetMenuItemID(HMENU menu, int position);
// The item's flags; for a popup, its item count in the high byte.
// (UINT)-1 for a missing item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the text, cut to bufferMax - 1 bytes; the length of the text when
// buffer is null; 0 for a missing item.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
ULONG_PTR GetMenuItemData(HMENU menu, UINT item, UINT flags);

// The menu bar of a top-level window, shown above its client area: a bar
// that comes or goes resizes the client area (WM_NCCALCSIZE, WM_SIZE);
// DrawMenuBar shows the bar's items again after they changed.
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);

// Shows a popup menu at a screen point for the owner window. The owner
// gets WM_INITMENUPOPUP first (so that update handlers run) and owner-drawn
// items are measured and drawn through it. With TPM_RETURNCMD the chosen
// command is returned (0 for none); otherwise WM_COMMAND is posted to the
// owner and the result is TRUE. In tests the driver's scripted answer
// chooses (the owner and the item texts, one a line, are passed to it);
// with no script and no one to choose, nothing is chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
