// A view larger than its window: total, page and line sizes in a mapping
// mode, scroll bars, the wheel, and the DC's origin at the scroll position.
#pragma once

#include "platform/ui/framework/CView.h"

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)

 public:
  CScrollView() = default;

  // A page or line of (0, 0) takes the defaults: a tenth of the total, a
  // tenth of the page. Sizes are in the mapping mode's logical units.
  static const SIZE sizeDefault;
  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
  int GetMapMode() const { return m_nMapMode; }
  CSize GetTotalSize() const { return m_totalLog; }
  // Device sizes as the view keeps them.
  void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;

  CPoint GetScrollPosition() const;  // logical units
  CPoint GetDeviceScrollPosition() const;
  void ScrollToPosition(POINT logical);

  // scrollCode holds the horizontal code in the low byte and the vertical
  // in the high byte (0xFF for none).
  virtual BOOL OnScroll(UINT scrollCode, UINT position, BOOL doScroll = TRUE);
  virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

 protected:
  void UpdateBars();
  CSize LogicalToDevice(SIZE size) const;
  void OnSize(UINT type, int cx, int cy);
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnVScroll(UINT code, UINT position, CWnd* scrollBar);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

  int m_nMapMode = 0;
  CSize m_totalLog;
  CSize m_totalDev;
  CSize m_pageDev;
  CSize m_lineDev;

  DECLARE_MESSAGE_MAP()
};
