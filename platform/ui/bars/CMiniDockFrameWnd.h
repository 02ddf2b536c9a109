// The small pop-up window that holds a floating bar.
#pragma once

#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/CMiniFrameWnd.h"

class CFrameWnd;

class CMiniDockFrameWnd : public CMiniFrameWnd {
  DECLARE_DYNAMIC(CMiniDockFrameWnd)

 public:
  CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

  // A pop-up owned by frame, its top-left corner at screenPoint.
  BOOL Create(CFrameWnd* frame, CPoint screenPoint);
  CDockBar& GetDockBar() { return m_wndDockBar; }
  CFrameWnd* GetDockSite() const { return m_pDockSite; }
  // Fits the window around its bar and takes the bar's name as its title.
  void RecalcLayout();
  void PostNcDestroy() override;

 protected:
  // The title bar's close button hides the bars; the window stays theirs.
  void OnClose();
  // A size from outside (the user dragging the window manager's frame): a
  // bar that sizes itself dynamically takes the new width, and the new
  // height too when that changed; the window then fits around what the bar
  // made of it, so other bars only get their own size back.
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CDockBar m_wndDockBar;
  CFrameWnd* m_pDockSite = nullptr;
  // The client size RecalcLayout gave the window, and whether it is giving
  // one now.
  CSize m_LaidOut{0, 0};
  bool m_bLayingOut = false;
};
