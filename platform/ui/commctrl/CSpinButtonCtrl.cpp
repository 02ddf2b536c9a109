// CSpinButtonCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CSpinButtonCtrl.h"

// Runs an up-down control and the buddy window that shows its value. Position and range each come
// in a 16-bit and a 32-bit form, and the 16-bit ones pack their values into words of lParam. The
// control keeps all the state.
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CCommonCtrl)

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(UPDOWN_CLASS, style, rect, parent, id);
}

BOOL CSpinButtonCtrl::SetAccel(int count, const UDACCEL* accels) {
  // Each UDACCEL pairs a holding time in seconds with a step, and the array runs in order of
  // rising time.
  return static_cast<BOOL>(SendMessage(UDM_SETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accels)));
}
UINT CSpinButtonCtrl::GetAccel(int count, UDACCEL* accels) const {
  return static_cast<UINT>(SendMessage(UDM_GETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accels)));
}
int CSpinButtonCtrl::SetBase(int base) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base))); }
UINT CSpinButtonCtrl::GetBase() const { return static_cast<UINT>(SendMessage(UDM_GETBASE)); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  // The message deals in window handles, so a null buddy is sent as a null handle and the previous
  // buddy's handle is turned back into a CWnd.
  return CWnd::FromHandle(reinterpret_cast<HWND>(
      SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
int CSpinButtonCtrl::SetPos(int pos) {
  return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0)));
}
int CSpinButtonCtrl::GetPos32(BOOL* error) const {
  return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
}
int CSpinButtonCtrl::SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
void CSpinButtonCtrl::SetRange(short lower, short upper) {
  // The upper limit goes in the low word, the reverse of the progress bar's message. SetRange(0,
  // 100) sends 0x00000064; swapped words would make the arrows count the other way.
  SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
}
void CSpinButtonCtrl::SetRange32(int lower, int upper) {
  SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  // Uses the 32-bit message whichever setter was called, and the control writes straight into the
  // caller's two integers.
  SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
