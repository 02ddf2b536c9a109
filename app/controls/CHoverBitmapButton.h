// A bitmap button that takes the keyboard focus while the pointer rests on
// it, so that its focused picture shows the hover and Enter chooses it.
#pragma once

#include "platform/ui/controls/CBitmapButton.h"

class CHoverBitmapButton : public CBitmapButton {
 public:
  // The pointer's first move over the button takes the focus and the
  // capture; while captured, leaving the button hands the focus to the
  // dialog's Cancel (control 2) or the dialog and lets the capture go. The
  // move never reaches the button's own handling.
  void OnMouseMove(UINT flags, CPoint point);

 protected:
  DECLARE_MESSAGE_MAP()
};
