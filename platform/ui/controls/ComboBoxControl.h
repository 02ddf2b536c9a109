// The behaviour of "ComboBox" windows: a selection field or edit part over a list that drops down or stays open.
#pragma once

#include "platform/ui/controls/ControlWindow.h"

class CListBoxControl;

class CComboBoxControl : public CControlState {
 public:
  explicit CComboBoxControl(HWND window);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

  static constexpr int kEditId = 1001;

 private:
  DWORD Kind() const { return Style() & 0x3; }
  bool HasEdit() const { return Kind() != CBS_DROPDOWNLIST; }
  int ButtonWidth() const;
  int Selected() const;
  void Layout();
  void ShowList(bool show);
  // Closes the dropped list; ok tells whether the choice stands.
  void CloseList(bool ok);
  void SetEditText(const char* text);
  void ShowSelectedText();
  void SelectByUser(int index);
  void OnChildCommand(HWND child, WORD code);
  void Paint(HDC dc) override;

  HWND m_edit = nullptr;
  HWND m_list = nullptr;
  bool m_dropped = false;
  bool m_focus = false;
  bool m_settingText = false;
  int m_fieldHeight = 0;
  int m_droppedHeight = 0;
  int m_width = 0;
};
