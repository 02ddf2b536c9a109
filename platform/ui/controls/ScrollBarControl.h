// The behaviour of "ScrollBar" windows: its model, painting, and the scroll requests its parent gets.
#pragma once

#include "platform/ui/controls/ControlWindow.h"
#include "platform/ui/controls/ScrollBars.h"

class CScrollBarControl : public CControlState {
 public:
  explicit CScrollBarControl(HWND window);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };
  struct Layout {
    int length = 0;  // along the bar
    int arrow = 0;
    int thumbStart = 0;
    int thumbLength = 0;
  };
  bool Vertical() const;
  Layout Measure() const;
  Part HitTest(POINT point) const;
  int Along(POINT point) const;
  int PosFromThumb(int thumbStart) const;
  void Request(UINT code, int pos = 0);
  void Paint(HDC dc) override;
  void OnKey(UINT key);

  ScrollModel m_model;
  Part m_pressed = Part::None;
  int m_dragOffset = 0;
};
