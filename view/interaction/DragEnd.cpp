// The end dispatcher of the map view's mouse drags: the common prologue and
// epilogue around one branch per drag mode, and the branches that change no
// geometry (clicks and their selection rules, handle clicks, the rubber
// band and Zoom Box, the hand pan and the Edit Text click).
#include <algorithm>
#include <memory>

#include "app/controls/CChildFrame.h"
#include "app/controls/CRulerBar.h"
#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/IAppOptions.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/Input.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Brings a mouse drag to its end in one pass. FinishDrag fixes the final pointer position, reads
// the drag mode and runs the one branch that matches it. Clicks change the selection, its focus or
// the tool, with ClickSelect deciding first what Shift does to the hit object, while moves, line
// ends, relationships and reshapes go to finishers that report whether the map changed. The
// branches read the hit object, the pressed object and the hit parts, so these are reset in the
// shared epilogue and not before. That epilogue also closes an open undo step, and a link that was
// clicked is opened after the reset.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Missing options and an unset key both count as off.
bool SmartSelectionOn() {
  const IAppOptions* options = GetAppOptions();
  return options != nullptr && options->GetInt("SmartSelection", 0) != 0;
}

// Both ends of the range count, so types 1 and 17 pass while 0 and 18 do not. The object must not
// be null.
bool IsTopicOrTheme(const CMapObject* object) {
  const int type = object->GetElementType();
  return type >= 1 && type <= 17;
}

// The member of a group under a page point (a topic answers itself); other
// kinds have no members to pick.
CMapObject* MemberAt(CMapObject* object, const CDoublePoint& page) {
  auto* group = dynamic_cast<CGroupObject*>(object);
  return group != nullptr ? group->HitTestChild(&page) : nullptr;
}

// Whether the object lies wholly inside the band.
bool LiesInBand(CMapObject* object, const CDoubleRect& band) {
  // A hidden object is never taken, even when its bounds fit the band.
  if (object->IsHidden(3) != 0) return false;
  const CDoublePoint* a = object->GetBoundsCorner1();
  const CDoublePoint* b = object->GetBoundsCorner2();
  // The two bounds corners may come in either order, hence the min and max. Edges count as inside:
  // with a band from 10 to 50, an object spanning 10 to 50 fits and one spanning 10 to 51 does
  // not. The band itself must already be sorted.
  return std::min(a->x, b->x) >= band.left && std::max(a->x, b->x) <= band.right && std::min(a->y, b->y) >= band.top &&
         std::max(a->y, b->y) <= band.bottom;
}

bool IsHandleClickMode(int mode) { return PointKindOfPendingMode(mode) >= 0 || mode == DragNewConnectionPointPending; }

// The modes listed here share one finisher. A mode that matches neither this list nor another
// branch goes straight to the epilogue with nothing changed.
bool IsCreationOrReshapeMode(int mode) {
  switch (mode) {
    case DragCreateRectangle:
    case DragCreateTextBox:
    case DragCreateEllipse:
    case DragCreateLine:
    case DragCreatePath:
    case DragAppendSegment:
    case DragNewGuide:
    case DragNewConnectionPoint:
    case DragConnectionPoint:
    case DragRotate:
    case DragRotateSelection:
    case DragTextRotate:
    case DragPoints:
    case DragResize:
    case DragTextResize:
    case DragControl:
    case DragTextBlock:
    case DragPin: return true;
    default: return false;
  }
}

// The end of a drag after a press ended a zoomed text edit: a click on
// the press point (or on a point handle) returns to the zoom before the
// edit; a drag keeps working at the editing zoom.
void RestoreZoomAfterEditClick(CPlexarView& view, int mode) {
  CRichEditEx* editor = view.m_pTextEditor;
  if (editor == nullptr || (editor->m_wState & CRichEditEx::kZoomRestorePending) == 0) return;
  // The flag is dropped before the click test, so a drag uses up the pending restore as well and a
  // later click does not jump back to the old zoom.
  editor->m_wState &= static_cast<WORD>(~CRichEditEx::kZoomRestorePending);
  const bool click = view.m_ptPointer == view.m_ptSavedStart || mode == DragPointsPending;
  if (!click || editor->m_fSavedZoom <= 0.0f) return;
  // The value is copied before the field is zeroed, and zero then stands for no saved zoom, which
  // the test above rejects.
  const double saved = editor->m_fSavedZoom;
  editor->m_fSavedZoom = 0.0f;
  // The saved position belongs to the saved zoom, so it is put back only when the zoom was really
  // set.
  if (view.SetZoom(saved) != 0) {
    view.RestoreViewPosition(view.m_savedViewPosition);
    view.SyncZoomMode(1);
  }
}

}  // namespace

// Returns whether the map or view changed. The redraw result may be null; it receives a nonzero
// value only if the move or the reshape finisher sets one.
BOOL CPlexarView::FinishDrag(UINT flags, const CDoublePoint& devicePoint, int* redraw) {
  int redrawAll = 0;
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(m_pPageContext);
  CMapObject* link = nullptr;
  // While the view was auto-scrolling, one more tracking step runs at the release point before the
  // timers stop. The previous positions are moved up first, so that the step starts from the last
  // point.
  if (m_nAutoScrollTimer != 0) {
    m_ptDragPrev = m_ptDragCur;
    m_ptSavedPrev = m_ptPointer;
    TrackDrag(flags, devicePoint, TRUE);
    DrawToolFeedback();
  }
  StopHoverTimer();
  StopAutoScrollTimer();
  // Where the feedback was last drawn: a forced end or a release away from
  // the last move ends elsewhere, and the band must come off where it is.
  const CDoublePoint shownCorner = m_ptDragCur;
  // The device point is converted in place, so from here on m_ptPointer is in page units. It stays
  // the raw pointer for hit tests, while m_ptDragCur may still be snapped and constrained.
  m_ptPointer = devicePoint;
  m_pPageContext->DeviceToPagePoint(m_ptPointer);
  m_ptDragCur = m_ptPointer;
  // Kept in a local because the epilogue needs the mode as well.
  const int mode = m_pPageContext->GetDragMode();
  const bool waitCursor = mode != DragPan;
  if (waitCursor) BeginWaitCursor();
  // The temporary drag object is deleted only if the view owns it. Pointer and ownership flag are
  // cleared together, so it cannot be deleted twice.
  if (m_pDragObject != nullptr && m_bOwnDragObject != 0) delete m_pDragObject;
  m_pDragObject = nullptr;
  m_bOwnDragObject = 0;
  m_bHoverFlag1 = 0;
  m_nDragFlags = static_cast<int>(flags);
  ::GetKeyboardState(m_KeyState);
  // Alt reverses the snap option: with the option on, the point snaps unless Alt is down; with it
  // off, it snaps only while Alt is down.
  if ((m_snapOptions[0] != 0) != IsAltKeyDown()) SnapPoint(m_ptDragCur);
  CMapPage* page = m_pPageContext->GetCurrentPage();
  if (page != nullptr) page->SetSuspended(0);
  // The Shift rule of the mode applies to the current point; the move's own
  // step is the offset its tracking applied.
  ConstrainDrag();
  const bool shift = (m_nDragFlags & MK_SHIFT) != 0;

  BOOL changed = FALSE;
  const int tool = m_pPageContext->m_Tool;
  if (IsHandleClickMode(mode)) {
    if (mode == DragNewConnectionPointPending) changed = TRUE;
    if (m_pDragObjectB != nullptr) {
      if (mode != DragControlPending && mode != DragPinPending) m_pDragObjectB->RefreshGeometry();
      // A new connection point is looked up under the mode of an existing one, so both get the
      // same kind.
      const int kind = PointKindOfPendingMode(mode == DragNewConnectionPointPending ? DragConnectionPointPending : mode);
      // Vertices and connection points gather with Shift; every other
      // handle is held alone.
      if (kind == 0 || kind == 8)
        ClickPoint(m_nHitPart1, m_nHitPart2, m_nHitPart3, m_pDragObjectB, kind);
      else
        SelectPointOnDrag(m_nHitPart1, m_nHitPart2, m_nHitPart3, m_pDragObjectB, kind);
    }
  } else if (mode == DragMovePending || mode == DragCreatePending || mode == DragRelationshipPending ||
             mode == DragTextBlockPending) {
    if (mode == DragTextBlockPending && m_pDragObjectB != nullptr) m_pDragObjectB->RefreshGeometry();
    // With a line or relationship tool the pressed object takes the place of the hit object, and
    // the target frames are emptied.
    if ((IsLineTool(tool) || tool == ToolRelationship) && m_pDragObjectB != nullptr) {
      m_rcTargetFrame.SetRectEmpty();
      m_rcPrevTargetFrame.SetRectEmpty();
      m_pHitObject = m_pDragObjectB;
    }
    // Inserting a vertex comes first, and when it succeeds the click leaves the selection alone.
    if (InsertVertexOnClick() != 0) {
      changed = TRUE;
    } else if (m_pHitObject == nullptr) {
      if (!shift) ClearSelection(-1);
    } else {
      CMapObject* hit = m_pHitObject;
      // False means that Shift has just removed the object from the selection. The steps below are
      // then skipped, or they would select it again.
      if (!ClickSelect(hit)) {
        if (!shift) ClearSelection(-1);
      } else {
        const bool selected = FindInSelection(hit) >= 0;
        // Three cases: an unselected object is selected, a click on the focus of a selected one
        // switches between selecting and rotating, and a click elsewhere on it moves the focus.
        if (!selected || HitTestFocus(hit, m_ptPointer) != 0) {
          if (!selected)
            SmartSelect(hit);
          else
            SwitchSelectRotateTool();
        } else if (CMapObject* focus = GetSelectionFocus(hit)) {
          CMapObject* member = MemberAt(focus, m_ptPointer);
          CMapObject* newFocus = nullptr;
          if (member == focus) {
            SetSelectionFocus(hit, focus);
            MakePrimarySelection(hit);
            newFocus = focus;
          } else if (member != nullptr) {
            SetSelectionFocus(hit, member);
            newFocus = member;
          } else {
            // The walk ends with the hit object itself: a click on a sibling
            // of the focus is found by their common group.
            for (CMapObject* group = focus->GetOwningGroup(); group != nullptr; group = group->GetOwningGroup()) {
              // The innermost group is searched first, and the first one with a member under the
              // pointer wins.
              if (CMapObject* found = MemberAt(group, m_ptPointer)) {
                SetSelectionFocus(hit, found);
                newFocus = found;
                break;
              }
              // Tested after the search, so that the hit object's own members are tried before the
              // walk stops.
              if (group == hit) break;
            }
          }
          if (newFocus != nullptr) {
            focus->RefreshGeometry();
            newFocus->RefreshGeometry();
            InvalidateHandles(hit);
          }
        }
        // The subject's markers, tested where the button came up.
        CDoublePoint marker = m_ptPointer;
        if (hit->HitTestNoteIcon(marker, false) != nullptr) {
          MakePrimarySelection(hit);
          UpdateTextNoteBar(1);
        }
        // Loaded afresh, so the second test does not depend on what the first left in the point.
        marker = m_ptPointer;
        if (hit->HitTestLinkIcon(marker, false) != nullptr) {
          MakePrimarySelection(hit);
          // Only remembered here; the link is opened once the drag state is reset.
          link = hit;
        }
      }
      // Editing starts only if no shape is being edited, neither Ctrl nor Shift is held, and the
      // hit object ended up selected.
      if (tool == ToolEditText && m_pEditedShape == nullptr && (m_nDragFlags & (MK_CONTROL | MK_SHIFT)) == 0 &&
          FindInSelection(hit) >= 0) {
        auto* shape = dynamic_cast<CShapeObject*>(GetSelectionFocus(hit));
        BeginTextEdit(shape, nullptr, 0, 1);
      }
    }
  } else if (mode == DragRubberBand) {
    const POINT a = m_pPageContext->PageToDevicePoint(m_ptDragStart);
    const POINT b = m_pPageContext->PageToDevicePoint(shownCorner);
    // Sorted, as the drag may go in any direction: from (80, 20) to (30, 60) gives left 30, right
    // 80, top 20 and bottom 60. It uses the final point, not the corner last drawn.
    const CDoubleRect band(std::min(m_ptDragStart.x, m_ptDragCur.x), std::max(m_ptDragStart.x, m_ptDragCur.x),
                           std::min(m_ptDragStart.y, m_ptDragCur.y), std::max(m_ptDragStart.y, m_ptDragCur.y));
    // Read before the selection is cleared below, because this object is taken first afterwards.
    CMapObject* first = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
    CDoublePoint marker = m_ptPointer;
    if (first != nullptr && first->HitTestLinkIcon(marker, false) != nullptr) {
      MakePrimarySelection(first);
      link = first;
    }
    if (!shift && tool != ToolZoomBox) ClearSelection(-1);
    auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
    CDC* dc = device != nullptr ? device->GetDC() : nullptr;
    if ((a.x != b.x || a.y != b.y) && dc != nullptr) {
      // The band as tracking drew it, drawn again to take it off.
      CPen pen(PS_SOLID, 1, kWhite);
      CPen* oldPen = dc->SelectObject(&pen);
      // Drawing the same outline twice with XOR restores the pixels, and the null brush leaves the
      // inside untouched.
      const int oldRop = dc->SetROP2(R2_XORPEN);
      CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
      CRect rect(a.x, a.y, b.x, b.y);
      rect.NormalizeRect();
      dc->Rectangle(rect);
      dc->SelectObject(oldBrush);
      dc->SetROP2(oldRop);
      // The old pen must be back in the DC before the local pen is destroyed, since GDI does not
      // delete a selected pen.
      dc->SelectObject(oldPen);
    }
    m_pPageContext->SetDragRect(band);
    // Empty means no width and no height; a band that is flat in one direction still selects.
    const bool empty = band.right == band.left && band.bottom == band.top;
    if (tool == ToolZoomBox) {
      ZoomByClick();
    } else if (!empty && m_pRootGroup != nullptr) {
      // Shift toggles: a selected object inside the band is removed and an unselected one added.
      // Without Shift, objects are only added.
      auto take = [&](CMapObject* object) {
        if (!LiesInBand(object, band)) return;
        if (shift && FindInSelection(object) >= 0)
          RemoveFromSelection(object, 1);
        else if (FindInSelection(object) < 0)
          AddToSelection(object, 1, 1);
      };
      // The loop below skips this object, because taking it twice with Shift would undo the first
      // toggle.
      if (first != nullptr) take(first);
      for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
        CMapObject* object = m_pRootGroup->GetMember(i);
        if (object != nullptr && object != first) take(object);
      }
      if (SmartSelectionOn() && m_selection.GetSize() > 1) {
        m_tempObjects.RemoveAll();
        for (int i = 0; i < m_selection.GetSize(); ++i) m_tempObjects.Add(m_selection[i]->m_pObject);
      }
    }
    m_pPageContext->SetDragRect(CDoubleRect());
  } else if (mode == DragPan) {
    m_pPageContext->SetPendingLayout(m_pRootGroup);
    CRect client;
    GetClientRect(&client);
    m_pPageContext->SetOutputTargets(m_pPageContext->DeviceToPageRect(client));
    if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
      for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()}) {
        if (ruler == nullptr || !::IsWindow(ruler->GetSafeHwnd())) continue;
        ruler->Invalidate(TRUE);
        ruler->UpdateWindow();
      }
    }
    changed = TRUE;
  } else if (mode == DragTextClick) {
    auto* shape = dynamic_cast<CShapeObject*>(m_pDragObjectB);
    auto* block = shape != nullptr ? dynamic_cast<CTextBlock*>(shape->GetTextBlock(0)) : nullptr;
    if (block != nullptr) {
      CDoublePoint text;
      block->PageToText(&text, m_ptPointer);
      const int position = block->CharPositionAt(text);
      // Equal ends make a caret without a selected range: position 5 gives (5, 5).
      const CPoint caret(position, position);
      BeginTextEdit(shape, &caret, 0, 1);
    }
  } else if (mode == DragMove) {
    // The offset the tracking really gave the objects: a move ended early
    // places topics and glue by the same amount the objects moved.
    changed = FinishMoveDrag(m_ptMoveApplied, &redrawAll);
  } else if (mode == DragLineEnd) {
    changed = FinishLineEndDrag();
  } else if (mode == DragRelationship) {
    changed = FinishRelationshipDrag();
  } else if (IsCreationOrReshapeMode(mode)) {
    changed = FinishCreationOrHandleDrag(mode, shownCorner, &redrawAll);
  }

  if (m_pDragObjectB != nullptr) m_pDragObjectB->SetDragPart(-1);
  CPlexarDoc* document = GetDocument();
  CUndoList* undo = document->m_Drawing.GetUndoList();
  // A plain click may have opened no step, so only a recording list with an open step is closed.
  if (undo != nullptr && undo->IsRecording() && undo->GetOpenStep() != nullptr) document->EndUndoStep();
  RestoreZoomAfterEditClick(*this, mode);
  m_pDragObjectB = nullptr;
  m_pHitObject = nullptr;
  m_nHitPart1 = m_nHitPart2 = m_nHitPart3 = -1;
  m_pPageContext->SetDragMode(DragNone);
  m_nDragCount = 0;
  m_pPageContext->m_DragList.RemoveAll();
  if (waitCursor) EndWaitCursor();
  if (changed) {
    if (page != nullptr) page->ApplyPendingUpdates();
    document->UpdateAllScrollBars();
  }
  m_DropTarget = nullptr;
  m_nDragSubMode = 0;
  IPlexarApplication* application = GetPlexarApplication();
  CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
  if (bar != nullptr && bar->IsCreated()) {
    bool topicSelected = false;
    for (int i = 0; i < m_selection.GetSize() && !topicSelected; ++i)
      topicSelected = IsTopicOrTheme(m_selection[i]->m_pObject);
    if (!topicSelected) bar->ClearNote();
  }
  // Opened last, so that following the link finds no drag in progress.
  if (link != nullptr) OpenHyperlink(link);
  if (redraw != nullptr) *redraw = redrawAll;
  return changed;
}

// Returns TRUE when the click should go on to select the object or move its focus, FALSE when
// Shift took it out of the selection.
BOOL CPlexarView::ClickSelect(CMapObject* object) {
  const bool selected = FindInSelection(object) >= 0;
  if ((m_nDragFlags & MK_SHIFT) != 0) {
    if (!selected) return TRUE;
    RemoveFromSelection(object, 1);
    if (SmartSelectionOn() && m_selection.GetSize() > 1) {
      m_tempObjects.RemoveAll();
      for (int i = 0; i < m_selection.GetSize(); ++i) m_tempObjects.Add(m_selection[i]->m_pObject);
    }
    return FALSE;
  }
  // A plain click on a selected object keeps the whole selection, so the caller can still move the
  // focus inside it.
  if (!selected) ClearSelection(-1);
  return TRUE;
}
