#include "app/controls/CItemDialog.h"

#include "app/controls/CDlgControl.h"
#include "platform/ui/WindowApi.h"

void CItemDialog::MarkChanged(int controlId) {
  // A control that is not there has no text, and an empty text counts as marked.
  HWND control = ::GetDlgItem(m_hWnd, controlId);
  CString text = AfxGetWindowText(control);
  if (AppendChangedMark(text)) ::SetWindowText(control, text);
}

void CItemDialog::EnableItem(int controlId, BOOL enable) {
  if (HWND control = ::GetDlgItem(m_hWnd, controlId)) ::EnableWindow(control, enable);
}
