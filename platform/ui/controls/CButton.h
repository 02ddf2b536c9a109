// The button wrapper: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/controls/ControlTypes.h"

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  UINT GetState() const;
  void SetState(BOOL highlight);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  void Click();

  // BS_OWNERDRAW buttons whose parent leaves WM_DRAWITEM to them.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
