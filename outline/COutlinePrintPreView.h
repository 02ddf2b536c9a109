// The outline's print preview: the framework's preview, with middle-button
// auto-scrolling, no scrolling for the wheel with Shift or Ctrl, and the
// application's colour around the pages.
#pragma once

#include "platform/ui/framework/CPreviewView.h"

class COutlinePrintPreView : public CPreviewView {
  DECLARE_DYNCREATE(COutlinePrintPreView)

 public:
  COutlinePrintPreView() = default;

  void OnMButtonDown(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  BOOL OnEraseBkgnd(CDC* dc);

 protected:
  DECLARE_MESSAGE_MAP()
};
