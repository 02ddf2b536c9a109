// The map view's in-place editor for topic text: the rich-edit control with
// the state the view keeps about it.
#pragma once

#include "platform/ui/richedit/CRichEditCtrl.h"

class CRichEditEx : public CRichEditCtrl {
 public:
  // The state-word bit set while a zoom change hides the editor: the next
  // paint shows it again, and scrolling leaves it where it is meanwhile.
  static constexpr WORD kHiddenByZoom = 4;

  // The selection's format, without the change notifications that would
  // count it as the user's edit.
  BOOL SetSelCharFormatQuiet(CHARFORMAT& format) {
    const DWORD events = SetEventMask(0);
    const BOOL done = SetSelectionCharFormat(format);
    SetEventMask(events);
    return done;
  }

  // Positions in the editor are UTF-16 units, as the control counts them.
  WORD m_wState = 0;
  // The edited text block's top and bottom in device pixels; a vertical
  // scroll shifts both.
  int m_nBlockTop = 0;
  int m_nBlockBottom = 0;
};
