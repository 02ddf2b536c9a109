// The menu bar of top-level windows (private to the layer): its items laid
// out along the bar, drawing, tracking a popup per item, and the keyboard
// (Alt+mnemonic, F10 or a lone Alt to select the bar).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

class CDC;

namespace ui {
struct WndRecord;

// The bar's rectangle in window coordinates; empty without a menu.
// Defined with the rest of the non-client area.
RECT MenuBarRect(const WndRecord& record);

// The bar's items in window coordinates, one per item of the menu.
std::vector<RECT> MenuBarItemRects(const WndRecord& record);
void PaintMenuBar(CDC& dc, const WndRecord& record);
// The menu bar carries the minimise, restore and close buttons of a
// maximised child window (null: none), which has no caption of its own.
void SetMenuBarChildButtons(HWND window, HWND child);
// The item at a point of the window; -1 for none.
int MenuBarItemAt(const WndRecord& record, POINT at);

// Opens the item's popup below it, and the next one as the pointer or the
// arrow keys move along the bar, until a choice or a cancel; the choice is
// posted to the window as WM_COMMAND.
void TrackMenuBar(HWND window, int item);

// Alt with a character: the bar item whose mnemonic it is opens.
bool OpenMenuBarMnemonic(HWND window, char mnemonic);
// F10 or a lone Alt: the bar is selected for the keyboard.
void SelectMenuBar(HWND window);
// While the bar is selected it takes every key of its window; true when it
// took this one. It also notes a lone Alt press and release (LoneAltReleased).
bool MenuBarTakesKey(HWND target, bool press, UINT virtualKey, const std::string& ansiChars);
bool LoneAltReleased();
// A click anywhere ends a keyboard selection of the bar.
void EndMenuBarSelection();
}  // namespace ui

namespace ui::menu {
// Where the bar a popup came from lies, so that the popup can hand over to
// its neighbour; switchTo is the item to open next, -1 for none.
struct BarSwitch {
  std::vector<RECT> items;  // screen coordinates
  int current = -1;
  int switchTo = -1;
};
// A popup's run without the menu-loop notifications: WM_INITMENUPOPUP
// (index is the popup's position in its parent), the scripted or toolkit
// choice, WM_MENUSELECT as items are highlighted. Returns the chosen
// command when it is an enabled command of the menu, else 0.
UINT RunPopup(HMENU menu, UINT flags, int x, int y, HWND owner, UINT index, BarSwitch* bar);
}  // namespace ui::menu
