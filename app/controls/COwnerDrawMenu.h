// A popup menu whose items it draws itself: the items of the first submenu
// of a menu resource become owner-drawn, their texts kept in records of the
// menu's own, drawn as centred text unless a derived menu draws a picture.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/menus/CMenu.h"

class COwnerDrawMenu;

// The text of one converted item and its command.
struct COwnerDrawText {
  CString m_Text;
  UINT m_CommandId = 0;
};

// One converted item: the menu that draws it and its text.
struct COwnerDrawItem {
  COwnerDrawMenu* m_pMenu = nullptr;
  COwnerDrawText* m_pText = nullptr;
};

// The owner of a popup reaches the menu through the item data of each
// converted item, which is the handle of the menu the object is attached to
// (so that an item outliving its menu finds nothing rather than a freed
// object); the object finds its records by the item's command.
class COwnerDrawMenu : public CMenu {
  DECLARE_DYNAMIC(COwnerDrawMenu)

 public:
  // Empty lists; the item height is the system's menu-bar height plus 2.
  COwnerDrawMenu();
  // Frees the records and destroys the menu.
  ~COwnerDrawMenu() override;

  // Loads the menu resource, attaches it and converts the items of its
  // first submenu; the attach result. The caller shows GetSubMenu(0).
  BOOL LoadMenu(UINT id);
  BOOL LoadMenu(LPCTSTR name);

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  // 100 pixels wide, the item height high.
  void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
  // Called with each new item record while the items are converted.
  virtual void OnAddItem(COwnerDrawItem* item);

  // The record of the converted item with the command; null when none.
  COwnerDrawItem* FindItem(UINT commandId) const;
  int GetItemHeight() const { return m_ItemHeight; }
  int GetItemCount() const { return static_cast<int>(m_Items.size()); }

 protected:
  void ConvertItems();
  // Draws the item as the base does with text in place of its own, then
  // gives the record its own text back.
  void DrawItemAs(LPDRAWITEMSTRUCT drawItem, UINT textId);
  // The text record of the item drawn; null when it is not one of ours.
  COwnerDrawText* TextOf(const DRAWITEMSTRUCT* drawItem) const;

  std::vector<std::unique_ptr<COwnerDrawText>> m_Texts;
  std::vector<std::unique_ptr<COwnerDrawItem>> m_Items;
  int m_ItemHeight = 0;
};
