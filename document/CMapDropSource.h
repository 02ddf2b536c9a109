// CMapDropSource: the drop source of drags out of a map view. A drag that
// stays on the view and page where it started is not an OLE drop: the view
// moves the objects itself.
#pragma once

#include "platform/ui/framework/ole/COleDropSource.h"

class CMapDropSource : public COleDropSource {
  DECLARE_DYNAMIC(CMapDropSource)

 public:
  // DRAGDROP_S_CANCEL while the pointer is over the starting view's
  // starting page (the main window's drag record, reached through the
  // application); otherwise the framework's answer.
  SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  // The program's own effects (16, 32, 64, 128) keep the cursor the view
  // set; every other effect takes the default cursors.
  SCODE GiveFeedback(DROPEFFECT dropEffect) override;
};
