// The frame a server shows inside a container's window while it is active
// in place. No container exists here, so it is never activated.
#pragma once

#include "platform/ui/framework/CFrameWnd.h"

class COleIPFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(COleIPFrameWnd)

 public:
  COleIPFrameWnd() = default;

  // Derived frames put their bars into the container's frames here; it is
  // never called, since no container lends its frames.
  virtual BOOL OnCreateControlBars(CFrameWnd* frame, CFrameWnd* docFrame);
  virtual void RepositionFrame(LPCRECT, LPCRECT) {}
  BOOL IsActiveInPlace() const { return FALSE; }

  CFrameWnd* m_pMainFrame = nullptr;
  CFrameWnd* m_pDocFrame = nullptr;
};
