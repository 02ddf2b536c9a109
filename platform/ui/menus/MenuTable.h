// The layer's record of every menu and its items (private to the layer).
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/UiTypes.h"

class CMenu;

namespace ui::menu {

struct Item {
  UINT flags = 0;  // MF_ state and type bits, never MF_BYPOSITION
  UINT id = 0;
  CString text;
  HMENU popup = nullptr;
  ULONG_PTR data = 0;  // owner-draw data or bitmap handle
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
  CMenu* permanent = nullptr;        // the object attached to the handle
  std::unique_ptr<CMenu> temporary;  // handed out by CMenu::FromHandle
};

Menu* Find(HMENU menu);
HMENU Create(bool popup);
// Frees the handle and everything the menu owns.
void Destroy(HMENU menu);

// The menu and index of an item by position or command (submenus are
// searched for commands); false when there is none.
bool Locate(HMENU menu, UINT item, UINT flags, Menu** holder, size_t* index, HMENU* holderHandle = nullptr);

}  // namespace ui::menu
