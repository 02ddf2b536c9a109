// The map commands' operations that the view's own areas call, doing the
// least those callers need until the command code takes them over.
#include <algorithm>

#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

void CPlexarView::NavigateTopics(UINT) {}

void CPlexarView::UnscaleFromDrawing(CMapObject*) {}

void RemoveNestedObjects(CMapObjectArray&) {}

void CPlexarView::ScrollIntoView(CMapObject* object) {
  if (object == nullptr) return;
  const CDoublePoint* a = object->GetBoundsCorner1();
  const CDoublePoint* b = object->GetBoundsCorner2();
  const RECT box = m_pPageContext->PageToDeviceRect(std::min(a->x, b->x), std::max(a->x, b->x),
                                                    std::min(a->y, b->y), std::max(a->y, b->y));
  CRect rect(std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
             std::max(box.top, box.bottom));
  CPoint point = rect.CenterPoint();
  if (CalcScrollToShow(point, &rect)) ScrollTo(point.x, point.y, m_pTextEditor);
}

void CPlexarView::UpdateTextNoteBar(CMapObject* object, int force) {
  IPlexarApplication* application = GetPlexarApplication();
  CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
  if (bar == nullptr || !bar->IsCreated()) return;
  if (force != 0) bar->ShowBar();
  if (CMapObject* topic = GetFirstSelectedTopic()) bar->SetNote(this, topic, topic->m_Description, FALSE);
}

void CPlexarView::CenterObjectsOnPage() {}
