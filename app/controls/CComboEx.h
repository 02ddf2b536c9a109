// The combo box of the tool bars and dialogs: it keeps the editing keys for
// itself so that the frame's accelerators never see them, tells its parent
// of Enter, opens its list with Up and Down, and skips separator items
// (item data 0) when the user selects one.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/controls/CComboBox.h"

class CComboEx : public CComboBox {
  DECLARE_DYNCREATE(CComboEx)

 public:
  // Always a window of the system class "COMBOBOX", whatever class is asked.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  using CComboBox::Create;

  // Backspace, Delete, Left and Right edit the text; Enter sends the parent
  // NM_RETURN naming the parent itself as sender; Up and Down open the list
  // unless Alt or Ctrl is held or it is open already. Each of these counts
  // as handled.
  BOOL PreTranslateMessage(MSG* msg) override;

  // Every item as wide as the combo; the selection field 15 pixels high.
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  // Separator items (data 0) in grey on the window colour, disabled ones in
  // grey on the menu colour, the selected one highlighted.
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  // The selected item's text, or the edit field's when none is selected.
  void GetCurText(CString& text) const;
  // Selects the first item whose text is text (exact) or starts with it,
  // ignoring case; when there is none, clears the selection and shows text
  // in the edit field.
  void SelectText(LPCTSTR text, BOOL exact);

  static constexpr int kSelectionFieldHeight = 15;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The reflected selection change: a separator chosen gives way to the
  // first item that is not one.
  virtual void OnSelChange();
};
