// The base of the common-control wrappers: a window whose default
// procedure is its control class's.
#pragma once

#include "platform/ui/CWnd.h"

class CCommonCtrl : public CWnd {
  DECLARE_DYNAMIC(CCommonCtrl)

 public:
  CCommonCtrl() = default;
  // Destroys the window while the object still routes to the control.
  ~CCommonCtrl() override;


 protected:
  BOOL CreateControl(LPCTSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};
