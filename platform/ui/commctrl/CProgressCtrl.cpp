// CProgressCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CProgressCtrl.h"

#include "platform/ui/commctrl/CommCtrl.h"

// Drives a progress bar whose range, position and step are all held by the control. A caller sets
// the range first, then either places the bar with SetPos or chooses a step and advances it with
// StepIt. Nothing is stored in the wrapper, so the getters ask the control afresh.
IMPLEMENT_DYNAMIC(CProgressCtrl, CCommonCtrl)

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(PROGRESS_CLASS, style, rect, parent, id);
}

void CProgressCtrl::SetRange(short lower, short upper) {
  // Both ends share one 32-bit lParam, 16 bits apiece, so a limit such as 70000 needs SetRange32.
  SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
  SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE range{0, 0};
  // Both ends come back in range, so the message's own result is ignored.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  lower = range.iLow;
  upper = range.iHigh;
}
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
int CProgressCtrl::OffsetPos(int delta) {
  return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
COLORREF CProgressCtrl::SetBarColor(COLORREF color) {
  return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(color)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF color) {
  return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}
