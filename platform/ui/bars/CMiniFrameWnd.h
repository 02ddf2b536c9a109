// Small pop-up frames (floating bars' windows) and the room their edges take.
#pragma once

#include "platform/ui/CWnd.h"

class CMiniFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CMiniFrameWnd)

 public:
  // Grows a client rectangle to the window rectangle for these styles. The
  // small frames here draw no edges or caption of their own, so the
  // rectangle stays as it is.
  static void CalcBorders(LPRECT clientRect, DWORD style = WS_THICKFRAME | WS_CAPTION, DWORD exStyle = 0);
};
