// Shapes whose text the in-place editing tests edit: a text box that has
// the size of its shape and its pin at the box's centre, as a drawn shape's
// text has.
#pragma once

#include "objects/shape/CTextBlock.h"

namespace text_edit_support {

// The text box of block w by h, centred on its shape's local centre and
// turned by angle (radians) about it.
inline void SizeTextBox(CTextBlock* block, double w, double h, double angle = 0.0) {
  block->TextWidth.SetDouble(w);
  block->TextHeight.SetDouble(h);
  block->TextPinX.SetDouble(w / 2);
  block->TextPinY.SetDouble(h / 2);
  block->TextOriginX.SetDouble(w / 2);
  block->TextOriginY.SetDouble(h / 2);
  block->TextAngle.SetDouble(angle);
  block->EvaluateTransform();
}

}  // namespace text_edit_support
