// The behaviour of "Static" windows: text, frames and rectangles, pictures, metafiles and owner drawing.
#pragma once

#include "platform/ui/controls/ControlWindow.h"

class CStaticControl : public CControlState {
 public:
  explicit CStaticControl(HWND window);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Shows a bitmap that the control took from its dialog template and so
  // frees when it is destroyed.
  void AdoptBitmap(HBITMAP bitmap);

 private:
  DWORD Kind() const { return Style() & SS_TYPEMASK; }
  HANDLE SetImage(UINT type, HANDLE image);
  void Paint(HDC dc) override;

  HANDLE m_image = nullptr;  // bitmap, icon or metafile as the kind says
  HBITMAP m_ownBitmap = nullptr;  // the template's bitmap, the control's to free
};

// Gives a "Static" bitmap window the bitmap its dialog template names: the
// control shows it and frees it with itself. False when the window is no
// bitmap static; the bitmap is then still the caller's.
bool AfxAdoptStaticBitmap(HWND window, HBITMAP bitmap);
