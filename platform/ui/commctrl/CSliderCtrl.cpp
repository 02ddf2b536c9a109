// CSliderCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CSliderCtrl.h"

#include "platform/ui/commctrl/CommCtrl.h"

// Moves and measures a track bar through TBM_ messages. The control keeps the range, thumb
// position, tics and selection, and positions are values within the range, not pixels. Calls that
// take a redraw flag pass it on in wParam, and those that change two ends hold back the redraw
// until the second.
IMPLEMENT_DYNAMIC(CSliderCtrl, CCommonCtrl)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(TRACKBAR_CLASS, style, rect, parent, id);
}

int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
// TRUE has the thumb redrawn at its new place as well as the position stored.
void CSliderCtrl::SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
  // Two messages here too, as in SetRange, so both limits come back as full integers.
  minimum = GetRangeMin();
  maximum = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
// Each end in a message of its own, so that ranges beyond 16 bits survive.
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
  // The lower end is set without a redraw, so the control is not painted with one new limit and
  // one old.
  SetRangeMin(minimum, FALSE);
  SetRangeMax(maximum, redraw);
}
void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, minimum); }
void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, maximum); }
// Spaces the automatic tics, so it matters for a control with the TBS_AUTOTICKS style; SetTic
// places single ones.
void CSliderCtrl::SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
BOOL CSliderCtrl::SetTic(int position) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, position)); }
int CSliderCtrl::GetTic(int index) const { return static_cast<int>(SendMessage(TBM_GETTIC, static_cast<WPARAM>(index))); }
void CSliderCtrl::ClearTics(BOOL redraw) { SendMessage(TBM_CLEARTICS, redraw); }
UINT CSliderCtrl::GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
// The page is how far Page Up, Page Down or a click in the channel moves the thumb; the line size
// below serves the arrow keys.
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
int CSliderCtrl::GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
void CSliderCtrl::SetSelection(int start, int end) {
  // FALSE, then TRUE: the selection is painted once, when both ends are in place.
  SendMessage(TBM_SETSELSTART, FALSE, start);
  SendMessage(TBM_SETSELEND, TRUE, end);
}
void CSliderCtrl::GetSelection(int& start, int& end) const {
  start = static_cast<int>(SendMessage(TBM_GETSELSTART));
  end = static_cast<int>(SendMessage(TBM_GETSELEND));
}
void CSliderCtrl::ClearSel(BOOL redraw) { SendMessage(TBM_CLEARSEL, redraw); }
void CSliderCtrl::GetThumbRect(LPRECT rect) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
void CSliderCtrl::GetChannelRect(LPRECT rect) const {
  SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect));
}
