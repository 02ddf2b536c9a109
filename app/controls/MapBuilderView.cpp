// Finding a document's map view among its views.
#include "app/controls/MapBuilderView.h"

#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CView.h"

// Tries the views in list order by run-time type, passing over other kinds; a null document gives
// null.
IMapBuilderView* GetMapBuilderView(CDocument* document) {
  if (document == nullptr) return nullptr;
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr) {
    // GetNextView also advances position, to null after the last view, which ends the loop.
    if (auto* view = dynamic_cast<IMapBuilderView*>(document->GetNextView(position))) return view;
  }
  return nullptr;
}
