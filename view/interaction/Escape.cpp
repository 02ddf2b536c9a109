// The Escape command of the map view: cancels the mouse drag in progress.
// The feedback the drag left on the window is drawn once more to take it
// off, what the drag changed in the document goes back, what it made is
// deleted, its undo step is discarded and the view is idle again. Moves go
// back by exactly the offset their steps applied, never by a total computed
// afresh, so that a key pressed or released since changes nothing.
#include <memory>

#include "app/controls/CChildFrame.h"
#include "app/controls/CRulerBar.h"
#include "core/BatchEditScope.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/Input.h"
#include "view/interaction/DragDrawing.h"
#include "view/interaction/MoveTakeBack.h"
#include "view/interaction/XorFeedbackPen.h"
#include "view/mapview/CPlexarView.h"

namespace {

using drag_drawing::DeviceDC;
using drag_drawing::DeviceOf;
using drag_drawing::DrawPageLine;
using drag_drawing::SetFeedbackMode;
using drag_drawing::WindowDcBinding;

// Above this many moved objects one common frame stands for their outlines.
constexpr int kMostOutlines = 12;




// The figure the creation and band drags XOR onto the window between the
// start point and the current one: a closed frame, the ellipse it spans or
// the band rectangle.
void EraseSpannedFigure(CPageContext* context, int mode, const CDoublePoint& start, const CDoublePoint& current) {
  CDC* dc = DeviceDC(context);
  if (dc == nullptr) return;
  const POINT a = context->PageToDevicePoint(start);
  const POINT b = context->PageToDevicePoint(current);
  if (mode == DragRubberBand && a.x == b.x && a.y == b.y) return;
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  if (mode == DragCreateEllipse || mode == DragRubberBand) {
    CRect rect(a.x, a.y, b.x, b.y);
    rect.NormalizeRect();
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    if (mode == DragCreateEllipse)
      dc->Ellipse(rect);
    else
      dc->Rectangle(rect);
    dc->SelectObject(oldBrush);
  } else {
    const POINT points[5] = {a, {a.x, b.y}, b, {b.x, a.y}, a};
    dc->Polyline(points, 5);
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
}

}  // namespace

void CPlexarView::OnEscape() {
  CPageContext* context = m_pPageContext;
  if (context == nullptr) return;
  const int mode = context->GetDragMode();
  if (mode == DragNone) return;

  if (m_bHoverFlag1 != 0) {
    // The preview lets go of the device's DC; Escape draws on with it.
    CGdiOutputDevice* device = DeviceOf(context);
    CDC* kept = device != nullptr ? device->GetDC() : nullptr;
    DrawHoverFeedback(0);
    if (device != nullptr) device->SetDC(kept);
    m_bHoverFlag1 = 0;
  }
  StopHoverTimer();
  StopAutoScrollTimer();
  delete m_pDragPicture;
  m_pDragPicture = nullptr;
  m_bPreviewAllowed = 1;
  if (m_pDragObject != nullptr && m_bOwnDragObject != 0) delete m_pDragObject;
  m_pDragObject = nullptr;
  m_bOwnDragObject = 0;
  if (CMapPage* page = context->GetCurrentPage()) page->SetSuspended(0);
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(context);

  {
    WindowDcBinding binding(*this);
    CancelDragChanges(mode);
    GetDocument()->CancelUndoStep();

    if (m_pDragObjectB != nullptr) SetFeedbackMode(m_pDragObjectB, -1);
    m_pDragObjectB = nullptr;
    m_pHitObject = nullptr;
    m_nHitPart1 = m_nHitPart2 = m_nHitPart3 = -1;
    context->SetDragMode(DragNone);
    m_nDragCount = 0;
    context->m_DragList.RemoveAll();
    m_pointMoves.RemoveAll();
    m_dragPointsA.RemoveAll();
    m_dragPointsB.RemoveAll();
    m_nPolyPoints = 0;
    m_Moved = 0;
    m_DropTarget = nullptr;
    m_nDragSubMode = 0;
    m_ptMoveApplied = CDoublePoint();
    m_bMoveFeedbackShown = false;
    m_rcTargetFrame.SetRectEmpty();
    m_rcPrevTargetFrame.SetRectEmpty();
  }
  if (GetCapture() == this) ReleaseOwnCapture();
  RefreshPageViews();
}

void CPlexarView::ReleaseOwnCapture() {
  ++m_nOwnCaptureRelease;
  ::ReleaseCapture();
  --m_nOwnCaptureRelease;
}

void CPlexarView::OnCaptureChanged(CWnd* window) {
  if (m_nOwnCaptureRelease > 0 || window == this) return;
  if (m_pPageContext == nullptr || m_pPageContext->GetDragMode() == DragNone) return;
  OnEscape();
}

void CPlexarView::CancelDragChanges(int mode) {
  CPageContext* context = m_pPageContext;
  CPlexarDoc* document = GetDocument();
  CMapObject* dragged = m_pDragObjectB;
  auto objectOf = [this](const CPointMove& move) {
    const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
    return entry != nullptr ? entry->m_pObject : nullptr;
  };
  // What the drag recorded in its step (formulas it cleared, rows and
  // points it added, the values a handle drag started from) is put back.
  auto rollBack = [context, document]() {
    CBatchEditScope batch(context);
    document->RollBackOpenStep();
    batch.End();
  };
  // A handle's own point stops being selected with the drag.
  auto releasePoints = [this, dragged]() {
    if (dragged != nullptr && m_nHitPart3 != -1) ClearSelectedPointsOf(dragged);
  };

  switch (mode) {
    case DragVertexPending:
    case DragPointsPending:
    case DragResizePending:
      if (dragged != nullptr) {
        dragged->RefreshGeometry();
        SetFeedbackMode(dragged, -1);
      }
      break;
    case DragNewConnectionPointPending:
    case DragNewConnectionPoint:
      // The press added the point and recorded its removal.
      if (dragged != nullptr) {
        releasePoints();
        SetFeedbackMode(dragged, -1);
        dragged->m_HitIndex = -1;
      }
      rollBack();
      break;
    case DragCreateRectangle:
    case DragCreateTextBox:
    case DragCreateEllipse:
    case DragRubberBand:
      EraseSpannedFigure(context, mode, m_ptDragStart, m_ptDragCur);
      if (mode == DragRubberBand) context->SetDragRect(CDoubleRect());
      break;
    case DragCreateLine:
    case DragCreatePath:
    case DragNewGuide:
      ClearTargetFrame();
      if (dragged != nullptr) {
        CXorFeedbackPen pen(context);
        const bool shown = mode == DragNewGuide ? dragged->IsHidden(3) == 0 && !(m_ptDragCur == m_ptDragStart)
                                                : m_FeedbackUndrawn == 0;
        if (shown) drag_drawing::DrawHandleOutline(dragged, nullptr);
      }
      rollBack();
      if (dragged != nullptr) {
        if (mode == DragCreateLine && dragged->m_pGluedBegin != nullptr)
          context->RemoveConnection(dragged, dragged->m_pGluedBegin, 1);
        DeleteDragCreation(dragged);
        m_pDragObjectB = nullptr;
      }
      break;
    case DragAppendSegment:
      if (dragged != nullptr) {
        if (m_FeedbackUndrawn == 0) {
          CXorFeedbackPen pen(context);
          drag_drawing::DrawHandleOutline(dragged, nullptr);
        }
        SetFeedbackMode(dragged, -1);
      }
      // The step holds what takes the appended section or segment off.
      rollBack();
      break;
    case DragRotate:
    case DragTextRotate: {
      CXorFeedbackPen pen(context);
      CBatchEditScope batch(context);
      for (int i = 0; i < m_pointMoves.GetSize() && i < m_dragPointsB.GetSize(); ++i) {
        const CPointMove& move = m_pointMoves[i];
        CMapObject* object = objectOf(move);
        if (object == nullptr) continue;
        DrawPageLine(context, CDoublePoint(move.x, move.y), m_ptDragCur);
        drag_drawing::DrawHandleOutline(object, nullptr);
        // The turn the steps applied, taken back in one.
        object->DragTo(CDoublePoint(m_dragPointsA[i] - m_dragPointsB[i], 0.0), 0);
        object->FinishDrag(nullptr);
        SetFeedbackMode(object, -1);
      }
      document->RollBackOpenStep();
      batch.End();
      releasePoints();
      break;
    }
    case DragRotateSelection: {
      {
        CXorFeedbackPen pen(context);
        DrawRotatedFrame(m_ptDragCur);
      }
      // The objects never turned; their preparation for the turn is undone.
      CBatchEditScope batch(context);
      for (int i = 0; i < m_selection.GetSize(); ++i) {
        CMapObject* object = m_selection[i]->m_pObject;
        if (object == nullptr) continue;
        object->FinishDrag(nullptr);
        SetFeedbackMode(object, -1);
      }
      document->RollBackOpenStep();
      batch.End();
      break;
    }
    case DragPoints: {
      {
        CXorFeedbackPen pen(context);
        const CDoublePoint back(m_ptDragStart.x - m_ptDragCur.x, m_ptDragStart.y - m_ptDragCur.y);
        for (int i = 0; i < m_selection.GetSize(); ++i) {
          CSelectionEntry* entry = m_selection[i];
          CMapObject* object = entry->m_pObject;
          if (object == nullptr || entry->m_points.GetSize() == 0) continue;
          if (m_FeedbackUndrawn == 0) drag_drawing::DrawHandleOutline(object, &entry->m_points);
          object->DragTo(back, 0);
          SetFeedbackMode(object, -1);
        }
      }
      rollBack();
      releasePoints();
      break;
    }
    case DragResize:
    case DragTextResize:
    case DragLineEnd: {
      if (mode == DragLineEnd) ClearTargetFrame();
      {
        CXorFeedbackPen pen(context);
        for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
          const CPointMove& move = m_pointMoves[i];
          CMapObject* object = objectOf(move);
          if (object == nullptr) continue;
          if (m_FeedbackUndrawn == 0) drag_drawing::DrawHandleOutline(object, nullptr);
          if (mode == DragLineEnd) object->DragTo(CDoublePoint(m_ptDragStart.x + move.x, m_ptDragStart.y + move.y), 0);
          object->m_HitIndex = -1;
          SetFeedbackMode(object, -1);
        }
      }
      rollBack();
      releasePoints();
      break;
    }
    case DragControl: {
      {
        CXorFeedbackPen pen(context);
        for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
          const CPointMove& move = m_pointMoves[i];
          CMapObject* object = objectOf(move);
          if (object != nullptr && object->GetControlRow(move.point) != nullptr) DrawControlLine(move, m_ptDragCur);
        }
      }
      ClearTargetFrame();
      releasePoints();
      break;
    }
    case DragMove: {
      {
        CXorFeedbackPen pen(context);
        if (m_nDragCount > kMostOutlines && m_bMoveFeedbackShown) DrawRubberBand();
        TakeMoveBack(*this);
      }
      m_bMoveFeedbackShown = false;
      ClearTargetFrame();
      FreeConnectorSnapshots();
      break;
    }
    case DragTextBlock:
      if (dragged != nullptr) {
        {
          // Every step of a text-block drag leaves its outline shown.
          CXorFeedbackPen pen(context);
          dragged->DrawDragPartFeedback();
        }
        CBatchEditScope batch(context);
        // The offset kept by the steps is the way back.
        dragged->DragTo(m_ptNudgeOffset, 0);
        dragged->FinishDrag(nullptr);
        SetFeedbackMode(dragged, -1);
        document->RollBackOpenStep();
        batch.End();
      }
      break;
    case DragPan: {
      context->SetPendingLayout(m_pRootGroup);
      CRect client;
      GetClientRect(&client);
      context->SetOutputTargets(context->DeviceToPageRect(client));
      if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
        for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()}) {
          if (ruler == nullptr || !::IsWindow(ruler->GetSafeHwnd())) continue;
          ruler->Invalidate(TRUE);
          ruler->UpdateWindow();
        }
      }
      break;
    }
    case DragRelationship:
      ClearTargetFrame();
      if (dragged != nullptr) {
        if (dragged->m_DragPart == DRAG_NEW_LINE) {
          CXorFeedbackPen pen(context);
          dragged->DrawDragPartFeedback();
        }
        SetFeedbackMode(dragged, -1);
        dragged->m_HitIndex = -1;
        rollBack();
        // Leaves no record behind: the undo list's recording is off while
        // the line goes, and back on however it goes.
        m_pDragObjectB = nullptr;
        DiscardRelationship(dragged);
      }
      break;
    default:
      // The pending modes and the drags that change nothing before the
      // release (pins, connection points) have nothing to put back.
      break;
  }
}

void CPlexarView::DeleteDragCreation(CMapObject* object) {
  std::unique_ptr<CMapObject> owned(object);
  SetFeedbackMode(object, -1);
  RemoveFromSelection(object, 1);
  object->DetachFromPage(false);
  if (m_pRootGroup == nullptr) return;
  for (int i = m_pRootGroup->GetMemberCount() - 1; i >= 0; --i) {
    if (m_pRootGroup->GetMember(i) == object) {
      m_pRootGroup->RemoveMember(i);
      break;
    }
  }
}
