// The behaviour of "Static" windows: text, frames and rectangles, pictures, metafiles and owner drawing.
#pragma once

#include "platform/ui/controls/ControlWindow.h"

class CStaticControl : public CControlState {
 public:
  explicit CStaticControl(HWND window);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD Kind() const { return Style() & SS_TYPEMASK; }
  HANDLE SetImage(UINT type, HANDLE image);
  void Paint(HDC dc) override;

  HANDLE m_image = nullptr;  // bitmap, icon or metafile as the kind says
};
