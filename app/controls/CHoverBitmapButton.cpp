// The hover of the start dialog's picture buttons.
#include "app/controls/CHoverBitmapButton.h"

#include "platform/ui/Input.h"
#include "platform/ui/dialogs/DialogApi.h"

BEGIN_MESSAGE_MAP(CHoverBitmapButton, CBitmapButton)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CHoverBitmapButton::OnMouseMove(UINT, CPoint point) {
  if (GetCapture() != this) {
    if (GetFocus() != this) {
      SetFocus();
      SetCapture();
    }
    return;
  }
  CRect client;
  GetClientRect(&client);
  // The capture keeps moves coming from outside the button, which is how leaving it is noticed.
  // PtInRect leaves out the right and bottom edges: on a button 20 pixels wide, x = 20 is already
  // outside.
  if (client.PtInRect(point)) return;
  if (CWnd* parent = GetParent()) {
    CWnd* cancel = parent->GetDlgItem(IDCANCEL);
    (cancel != nullptr ? cancel : parent)->SetFocus();
  }
  ::ReleaseCapture();
}
