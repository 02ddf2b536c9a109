// The map view's in-place editor for topic text: the rich-edit control with
// the state the view keeps about it.
#pragma once

#include "platform/ui/richedit/CRichEditCtrl.h"

class CRichEditEx : public CRichEditCtrl {
 public:
  // Bit 4: hidden by a zoom, to be shown again by the next paint.
  WORD m_wState = 0;
  // The edited text block's top and bottom in device pixels.
  int m_nBlockTop = 0;
  int m_nBlockBottom = 0;
};
