// CSliderCtrl: the track bar's wrapper.
#pragma once

#include "platform/ui/commctrl/CCommonCtrl.h"

// Wraps a track bar window: Create makes it, the range gives the thumb its limits, and tics and a
// selection can be marked along it. Setters with a redraw argument default to no repaint.
class CSliderCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetPos() const;
  void SetPos(int pos);
  void GetRange(int& minimum, int& maximum) const;
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  void SetRangeMin(int minimum, BOOL redraw = FALSE);
  void SetRangeMax(int maximum, BOOL redraw = FALSE);
  void SetTicFreq(int frequency);
  // position is a value in the slider's range.
  BOOL SetTic(int position);
  int GetTic(int index) const;
  void ClearTics(BOOL redraw = FALSE);
  UINT GetNumTics() const;
  int SetPageSize(int size);  // the previous size
  int GetPageSize() const;
  int SetLineSize(int size);  // the previous size
  int GetLineSize() const;
  void SetSelection(int start, int end);
  void GetSelection(int& start, int& end) const;
  void ClearSel(BOOL redraw = FALSE);
  // Both rectangles are in the slider's client coordinates.
  void GetThumbRect(LPRECT rect) const;
  void GetChannelRect(LPRECT rect) const;
};
