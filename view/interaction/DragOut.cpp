// Dragging the selection out of the map view: a move drag whose pointer
// leaves the window gives way to a drag of a copy of the selection, which
// other map views, other documents and other programs can take.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/BatchEditScope.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaSrvrItem.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/Input.h"
#include "resources/resource.h"
#include "view/interaction/DragDrawing.h"
#include "view/interaction/MoveTakeBack.h"
#include "view/interaction/XorFeedbackPen.h"
#include "view/mapview/CPlexarView.h"

namespace {

using drag_drawing::WindowDcBinding;

constexpr int kDragOutGuideType = 4;
constexpr int kDragOutCentralTheme = 1;
constexpr int kMostOutlines = 12;
// The program's own effects: map objects copied (Ctrl held) and moved.
constexpr DROPEFFECT kObjectsCopied = 16;
constexpr DROPEFFECT kObjectsMoved = 32;
constexpr DROPEFFECT kDragOutEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | kObjectsCopied | kObjectsMoved;

void DragOutReportOutOfMemory() {
  ShowOutOfMemoryMessage();
}

// The main window's record of the drag, kept for its length: this view
// and page as its source, no target yet. All four go on every way out.
class DragRecord {
 public:
  DragRecord(CView* view, CMapPage* page) {
    IDocumentApplication* application = GetDocumentApplication();
    m_state = application != nullptr ? application->GetMapDragState() : nullptr;
    if (m_state == nullptr) return;
    m_state->startView = view;
    m_state->startPage = page;
    m_state->hoverView = nullptr;
    m_state->hoverPage = nullptr;
  }
  ~DragRecord() {
    if (m_state != nullptr) *m_state = CMapDragState();
  }
  DragRecord(const DragRecord&) = delete;
  DragRecord& operator=(const DragRecord&) = delete;
  // Whether the drag ended over the view and page it started from.
  bool EndedOverItsStart() const {
    return m_state != nullptr && m_state->hoverView == m_state->startView && m_state->hoverPage == m_state->startPage;
  }

 private:
  CMapDragState* m_state = nullptr;
};

// The texts of the selected objects, in selection order, one a line: what
// a program that takes only text makes of the dragged selection.
CString SelectionText(const CSelectionList& selection) {
  CString text;
  for (int i = 0; i < selection.GetSize(); ++i) {
    CMapObject* object = selection[i]->m_pObject;
    auto* block = object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
    if (block == nullptr || block->GetText().IsEmpty()) continue;
    if (!text.IsEmpty()) text += "\r\n";
    text += block->GetText();
  }
  return text;
}

}  // namespace

void CPlexarView::PutMovedObjectsBack() {
  CPageContext* context = m_pPageContext;
  if (CMapPage* page = context->GetCurrentPage()) page->SetSuspended(0);
  {
    WindowDcBinding bound(*this);
    {
      CXorFeedbackPen pen(context);
      if (m_nDragCount > kMostOutlines && m_bMoveFeedbackShown) DrawRubberBand();
      TakeMoveBack(*this);
    }
    // The frame of the topic the objects would have dropped onto.
    m_rcTargetFrame.SetRectEmpty();
    if (bound.GetDC() != nullptr) DrawDropTargetFrame(bound.GetDC());
    m_rcPrevTargetFrame.SetRectEmpty();
  }
  m_bMoveFeedbackShown = false;
  m_ptMoveApplied = CDoublePoint();
  FreeConnectorSnapshots();
}

void CPlexarView::DragSelectionOut() {
  CPageContext* context = m_pPageContext;
  if (context == nullptr || context->GetDragMode() != DragMove) return;
  CPlexarDoc* document = GetDocument();
  if (GetCapture() == this) ReleaseOwnCapture();
  StopHoverTimer();
  StopAutoScrollTimer();
  // The move's step goes; the objects go back outside undo.
  document->CancelUndoStep();
  PutMovedObjectsBack();
  m_DropTarget = nullptr;
  CMapObject* hit = m_pHitObject;
  m_pHitObject = nullptr;
  context->SetDragMode(DragNone);

  // A copy at drawing scale 1 with its top-left corner at the origin.
  std::unique_ptr<CGroupObject> group;
  try {
    group.reset(CopySelectionToGroup(nullptr, 0));
  } catch (const std::bad_alloc&) {
  } catch (const CMemoryException&) {
  }
  if (group == nullptr) {
    document->RedrawAllViews(0, 0);
    DragOutReportOutOfMemory();
    return;
  }
  CVexaSrvrItem* item = nullptr;
  try {
    item = new CVexaSrvrItem(document, group.get(), TRUE, SelectionText(m_selection), CString());
  } catch (const std::bad_alloc&) {
  } catch (const CException&) {
  }
  if (item == nullptr) {
    document->RedrawAllViews(0, 0);
    DragOutReportOutOfMemory();
    return;
  }
  // The item owns the copy from here on.
  CGroupObject* copy = group.release();
  item->DelayNativeData();

  const double scale = [context] {
    CDrawing* drawing = context->GetDrawing();
    const double value = drawing != nullptr && drawing->GetScaleCell() != nullptr ? drawing->GetScaleCell()->GetValue()
                                                                                   : 1.0;
    return value > 0.0 && std::isfinite(value) ? value : 1.0;
  }();
  const CDoublePoint* a = copy->GetBoundsCorner1();
  const CDoublePoint* b = copy->GetBoundsCorner2();
  RECT device = context->PageToDeviceRect(std::min(a->x, b->x) * scale, std::max(a->x, b->x) * scale,
                                          std::min(a->y, b->y) * scale, std::max(a->y, b->y) * scale);
  CRect dragRect(std::min(device.left, device.right), std::min(device.top, device.bottom),
                 std::max(device.left, device.right), std::max(device.top, device.bottom));
  const CPoint pickOffset(dragRect.Width() / 2, dragRect.Height() / 2);

  CMapPage* page = context->GetCurrentPage();
  DROPEFFECT effect = DROPEFFECT_NONE;
  int refused = 0;
  bool resumed = false;
  {
    DragRecord record(this, page);
    document->BeginUndoStep();
    bool dragged = true;
    try {
      // The item may go with its data source inside: it is not touched
      // after.
      effect = item->DoDrag(&dragRect, pickOffset, TRUE, kDragOutEffects);
    } catch (const std::bad_alloc&) {
      dragged = false;
    } catch (const CException&) {
      dragged = false;
    }
    item = nullptr;
    if (!dragged) effect = DROPEFFECT_NONE;
    if ((effect & DROPEFFECT_MOVE) != 0 || effect == kObjectsMoved) {
      for (INT_PTR i = m_selection.GetSize() - 1; i >= 0; --i) {
        if (i >= m_selection.GetSize()) continue;
        CMapObject* object = m_selection[i]->m_pObject;
        if (object == nullptr || object->GetType() == kDragOutGuideType || object->GetElementType() == kDragOutCentralTheme)
          continue;
        refused |= DeleteObject(object, 1);
      }
    }
    document->EndUndoStep();
    if (!dragged) DragOutReportOutOfMemory();
    if (dragged && effect == DROPEFFECT_NONE && record.EndedOverItsStart()) {
      // Cancelled over its own page: the move goes on from its start.
      resumed = true;
      context->SetDragMode(DragMovePending);
      document->BeginUndoStep();
      m_pHitObject = hit;
      m_ptDragPrev = m_ptDragStart;
      SetCapture();
    }
  }
  if (!resumed) document->RedrawAllViews(0, 0);
  if (refused != 0) {
    // Both refusals are named when both occurred.
    ShowDeleteMessage(refused);
  } else if (m_pRootGroup != nullptr) {
    context->SetPendingLayout(m_pRootGroup);
    if (page != nullptr) page->ApplyPendingUpdates();
  }
}
