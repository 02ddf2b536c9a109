// The common-control wrappers' base.
#include "platform/ui/commctrl/CCommonCtrl.h"

#include "platform/ui/commctrl/CommCtrl.h"

// Registers the common control classes before a wrapper's window is created, and destroys that
// window when its wrapper goes.
IMPLEMENT_DYNAMIC(CCommonCtrl, CWnd)

CCommonCtrl::~CCommonCtrl() {
  if (IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CCommonCtrl::CreateControl(LPCTSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  InitCommonControls();
  return CWnd::Create(className, nullptr, style, rect, parent, id);
}
