// The behaviour of "Button" windows: push, check, radio, three-state, group and owner-drawn buttons.
#pragma once

#include "platform/ui/controls/ControlWindow.h"

class CButtonControl : public CControlState {
 public:
  explicit CButtonControl(HWND window);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD Kind() const { return Style() & BS_TYPEMASK; }
  bool IsRadio() const;
  bool IsCheckable() const;
  void SetPushed(bool pushed);
  // The click: automatic buttons change their check first, then the parent hears of it.
  void Clicked();
  void UncheckGroupSiblings();
  void Paint(HDC dc) override;

  UINT m_check = BST_UNCHECKED;
  bool m_pushed = false;
  bool m_focus = false;
  bool m_tracking = false;  // the left button went down on the button
  bool m_spaceDown = false;
  HANDLE m_image = nullptr;
  UINT m_imageType = IMAGE_BITMAP;
};
