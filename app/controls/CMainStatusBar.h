// The main window's status bar: owner-drawn panes in a small font, the
// OVR, NUM and CAP indicators dimmed while their mode is off, and a double
// click on OVR or CAP pressing that key for the user.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/bars/CStatusBar.h"

class CMainStatusBar : public CStatusBar {
 public:
  // Panes as the frame lays them out.
  static constexpr int kSelectionPane = 1;
  static constexpr int kPointerPane = 2;
  static constexpr int kOverwritePane = 3;
  static constexpr int kNumLockPane = 4;
  static constexpr int kCapsLockPane = 5;
  static constexpr COLORREF kDimmed = RGB(128, 128, 128);

  // Panes 1 and 2: the selection and the pointer.
  void SetPositionTexts(LPCTSTR selection, LPCTSTR pointer);
  // One blank in each, not an empty text.
  void ClearPositionTexts();
  // The first pane whose rectangle holds the client point, or -1.
  int HitTestPane(CPoint point) const;

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  // The colour a pane's text is drawn in now.
  COLORREF PaneTextColor(int pane) const;

  void OnLButtonDblClk(UINT flags, CPoint point);

 protected:
  DECLARE_MESSAGE_MAP()
};
