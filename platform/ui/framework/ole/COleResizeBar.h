// The frame with size handles that a server puts around its item while it
// is active in place. No container lends a window here, so it only holds
// its place among the frame's bars and never lays itself out.
#pragma once

#include "platform/ui/bars/CControlBar.h"

// The child-window id of the resize frame.
constexpr UINT AFX_IDW_RESIZE_BAR = 0xE803;

class COleResizeBar : public CControlBar {
  DECLARE_DYNAMIC(COleResizeBar)

 public:
  COleResizeBar() = default;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_RESIZE_BAR);
};
