// The behaviour of "ListBox" windows (and of the list of a combo box): items, selection, owner drawing, input.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlWindow.h"

// What the list of a combo box tells the combo: a click chose an item, or
// the list was dismissed (a click outside it, or capture taken away).
constexpr WORD kComboListChosen = 0x7F01;
constexpr WORD kComboListDismissed = 0x7F02;

class CListBoxControl : public CControlState {
 public:
  explicit CListBoxControl(HWND window);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The next list box made on this thread becomes the list of this combo
  // box: notifications go to the combo, and owner drawing names the combo.
  static void PrepareComboList(HWND combo, DWORD comboStyle);
  HWND Identity() const override { return m_combo ? m_combo : m_hwnd; }
  int Count() const { return static_cast<int>(m_items.size()); }
  const std::string& ItemText(int index) const { return m_items[static_cast<size_t>(index)].text; }
  int ItemHeight() const { return m_itemHeight; }
  // The height all items take, for sizing a dropped list.
  int ItemsHeight() const;

 private:
  struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;
  };
  DWORD ListStyle() const;
  bool Multiple() const { return (ListStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool OwnerDraw() const { return (ListStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  bool HasStrings() const { return !OwnerDraw() || (ListStyle() & LBS_HASSTRINGS); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  UINT CtlType() const { return m_combo ? ODT_COMBOBOX : ODT_LISTBOX; }
  UINT CtlId() const { return static_cast<UINT>(GetDlgCtrlID(Identity())); }
  void NotifyOwner(WORD code) const;

  int Insert(int index, LPARAM value, bool sorted);
  int SortedPosition(const Item& item, LPARAM value);
  void DeleteAt(int index);
  int Find(int startAfter, const char* text, bool exact) const;
  int ItemTop(int index) const;
  RECT ItemRect(int index) const;
  int ItemAt(POINT point, bool* outside) const;
  int VisibleCount() const;
  // The last top index that leaves no empty room below the last item.
  int LastTop() const;
  void EnsureVisible(int index);
  void SelectOnly(int index);
  std::vector<bool> Selection() const;
  // Mouse or key choice of an item; reports a changed selection.
  void Choose(int index, bool extend, bool toggle);
  void Paint(HDC dc) override;

  std::vector<Item> m_items;
  int m_current = -1;  // single selection
  int m_caret = 0;
  int m_anchor = 0;
  int m_top = 0;
  int m_itemHeight = 0;
  int m_columnWidth = 0;
  bool m_focus = false;
  bool m_tracking = false;
  HWND m_combo = nullptr;
  DWORD m_comboStyle = 0;
};
