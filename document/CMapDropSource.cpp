// The map view's drop source.
#include "document/CMapDropSource.h"

#include "document/DocumentServices.h"

IMPLEMENT_DYNAMIC(CMapDropSource, COleDropSource)

SCODE CMapDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  IDocumentApplication* application = GetDocumentApplication();
  const CMapDragState* drag = application != nullptr ? application->GetMapDragState() : nullptr;
  // The null test matters: without it, two unset views would compare equal and could cancel the
  // drag.
  if (drag != nullptr && drag->hoverView != nullptr && drag->hoverView == drag->startView &&
      drag->hoverPage == drag->startPage)
    return DRAGDROP_S_CANCEL;
  return COleDropSource::QueryContinueDrag(escapePressed, keyState);
}

SCODE CMapDropSource::GiveFeedback(DROPEFFECT dropEffect) {
  switch (dropEffect) {
    // The whole value is compared, so an effect combined with another bit, such as 16 | 1, takes
    // the default cursors.
    case 16:
    case 32:
    case 64:
    case 128: return S_OK;
    default: return DRAGDROP_S_USEDEFAULTCURSORS;
  }
}
