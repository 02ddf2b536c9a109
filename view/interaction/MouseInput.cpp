// The map view's mouse entry: the button and move handlers, the start of a
// drag with the choice of its pending mode, the right-button selection and
// the forced end of a drag. What a drag does while it moves and when it
// ends lives in the tracking and end files beside this one.
#include <cstdint>

#include "app/controls/CChildFrame.h"
#include "app/controls/CRulerBar.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "view/interaction/CRichEditEx.h"
#include "view/interaction/DragDrawing.h"
#include "view/interaction/PointerInput.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Turns the window's mouse messages into drags and selections. A left press resets the drag state,
// opens an undo step and lets a chain of pickers choose a pending mode; moves feed the tracking
// once the pointer has left the click distance; the release or a forced end hands the drag to
// FinishDrag. The handlers share the view's drag points, hit object and m_Moved, and the page
// context's drag mode, so tracking and ending rely on BeginDrag having set them. The right button
// runs no drag and only rearranges the selection.
constexpr int kMouseInputGuideType = 4;
// How far, in pixels, the pointer must be from the press to start a drag.
constexpr std::int64_t kClickDistanceSquared = 9;
// The band along the client edges that starts the drag auto-scroll.
constexpr int kAutoScrollMargin = 10;

using drag_drawing::WindowDcBinding;

// Takes the drop-target frame a drag left on the window off it: drawing
// it again with XOR leaves the window as it was before the drag.
void TakeTargetFrameOff(CPlexarView& view, CDC* dc) {
  // The current frame is emptied before the draw, so that only the previous frame is left to take
  // off. The previous one may be emptied only afterwards.
  view.m_rcTargetFrame.SetRectEmpty();
  view.DrawDropTargetFrame(dc);
  view.m_rcPrevTargetFrame.SetRectEmpty();
}

// GetKeyState sets the high bit for a key that is down, which makes the short negative. It reports
// the state as of the message being handled.
bool MouseInputIsKeyDown(int key) { return ::GetKeyState(key) < 0; }

// An empty selection answers false, like one holding nothing but objects of the guide type.
bool HasSelectedNonGuide(CPlexarView& view) {
  CSelectionList& selection = *view.GetSelection();
  for (int i = 0; i < selection.GetSize(); ++i)
    if (selection[i]->m_pObject->GetType() != kMouseInputGuideType) return true;
  return false;
}

// Converts a copy, because DeviceToPagePoint works in place and the caller still needs its device
// point.
CDoublePoint ToPage(CPageContext* context, const CDoublePoint& devicePoint) {
  CDoublePoint page = devicePoint;
  context->DeviceToPagePoint(page);
  return page;
}

}  // namespace

// Left squared so that callers compare against a squared limit without a root. A distance of 50000
// pixels gives 2,500,000,000, already above the 32-bit maximum of 2,147,483,647.
std::int64_t SquaredPixelDistance(POINT a, POINT b) {
  // Far-apart points at high zoom overflow 32-bit squares.
  const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
  const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// The comparison is strict: an offset of (2, 2) gives 8 and is still a click, while (3, 0) gives 9
// and starts a drag.
bool IsWithinClickDistance(POINT a, POINT b) { return SquaredPixelDistance(a, b) < kClickDistanceSquared; }

// A null document counts as not loading, so the handlers carry on in that case.
bool IsDocumentLoading(CPlexarDoc* document) {
  return document != nullptr && document->m_Drawing.m_pLoadProgress != nullptr;
}

void CPlexarView::OnLButtonDown(UINT flags, CPoint point) {
  // The flag swallows exactly one press: it is cleared here, and the next press is handled
  // normally.
  if (m_IgnoreNextClick != 0) {
    m_IgnoreNextClick = 0;
    return;
  }
  CPlexarDoc* document = GetDocument();
  if (IsDocumentLoading(document)) return;
  // The click only deactivates an item active in place.
  if (CloseInPlaceItem() != 0) return;
  // The edit ends before BeginDrag opens its own undo step and tests what lies under the pointer.
  // UpdateWindow paints the result at once, before the drag draws on the window.
  if (m_pEditedShape != nullptr) {
    EndTextEdit(TRUE, FALSE);
    RefreshPageViews();
    UpdateWindow();
  }
  // Holding Escape starts no drag, but a text edit that was open has already been ended above.
  if (MouseInputIsKeyDown(VK_ESCAPE)) return;
  m_devPoints[0] = point;
  WindowDcBinding binding(*this);
  BeginDrag(flags, CDoublePoint(point.x, point.y));
  // With the capture, moves and the release arrive even from outside the window. OnLButtonUp
  // ignores a release without it unless the mode is DragMove.
  if (GetCapture() != this) SetCapture();
  SetCursorForHit(0, ToPage(m_pPageContext, CDoublePoint(point.x, point.y)), 0);
}

// The points, flags and drag list must be set before the pickers run, because the pickers read
// them. The mode starts as DragNone, so a picker that takes the press without setting a mode
// leaves no drag running.
void CPlexarView::BeginDrag(UINT flags, const CDoublePoint& devicePoint) {
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(m_pPageContext);
  m_pHitObject = nullptr;
  m_ptDragCur = ToPage(m_pPageContext, devicePoint);
  // m_ptSavedStart and m_ptPointer keep the raw press. m_ptDragStart is set again at the end,
  // since a picker or the snap may move m_ptDragCur.
  m_ptPointer = m_ptDragStart = m_ptSavedStart = m_ptDragCur;
  m_nDragFlags = static_cast<int>(flags);
  m_pPageContext->SetDragMode(DragNone);
  m_ptMoveApplied = CDoublePoint();
  GetDocument()->RecalcSelectionBounds();
  CArray<CMapObject*, CMapObject*>& dragList = m_pPageContext->m_DragList;
  dragList.RemoveAll();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    // Only entries whose focus is an object other than the selected one are listed;
    // PickConnectionDrag tries them after the root's own members.
    if (entry->m_pFocus != nullptr && entry->m_pFocus != entry->m_pObject) dragList.Add(entry->m_pFocus);
  }
  // A keyboard nudge still running is ended before the press opens its undo step.
  if (m_nNudgeState != 0) EndKeyboardNudge();
  GetDocument()->BeginUndoStep();
  // The order is the priority: the first picker to answer true stops the chain, so a press on a
  // handle never reaches the connection or object tests.
  const bool picked = CheckSpacePan() != 0 || PickHandleDrag() != 0 || PickConnectionDrag() ||
                      PickSelectedObjectDrag() != 0 || PickDragModeOnHit();
  m_FeedbackUndrawn = 1;
  if (!picked) PickDragModeOnEmpty();
  // Alt inverts the snap setting: with snapping on it suppresses the snap, with snapping off it
  // asks for one. Only a pending creation snaps its start here.
  if (m_pPageContext->GetDragMode() == DragCreatePending && (m_snapOptions[0] != 0) != IsAltKeyDown())
    SnapPoint(m_ptDragCur);
  m_Moved = 0;
  m_ptDragStart = m_ptDragPrev = m_ptDragCur;
  m_ptSavedPrev = m_ptPointer;
  m_nDragCount = 0;
}

// TRUE means the press is taken, even where no drag mode was set, and keeps BeginDrag from trying
// the later pickers. FALSE passes the press on to them.
BOOL CPlexarView::PickConnectionDrag() {
  const int tool = m_pPageContext->m_Tool;
  if (m_pRootGroup == nullptr) return FALSE;
  const int count = m_pRootGroup->GetMemberCount();
  if (IsLineTool(tool)) {
    // A connectionPoint of -1 means the object was hit as a glue target without a particular
    // point; its m_HitIndex is then left as it was.
    auto startAt = [this](CMapObject* object, int connectionPoint) {
      m_pDragObjectB = object;
      if (connectionPoint >= 0) object->m_HitIndex = connectionPoint;
      m_pPageContext->SetDragMode(DragCreatePending);
      return TRUE;
    };
    // The same hit boxes as the glue-target search that framed the point
    // before the press, so that the object framed is the one started from.
    auto tryObject = [&](CMapObject* object) {
      const int index = object->HitConnectionPoint(m_ptDragCur);
      if (index >= 0) return startAt(object, index);
      // The search gets a copy, so m_ptDragCur stays at the press whatever happens to the point
      // inside.
      CDoublePoint glue = m_ptDragCur;
      if (object->FindGlueTarget(glue, 0) != -1) return startAt(object, -1);
      return FALSE;
    };
    for (int i = count - 1; i >= 0; --i) {
      CMapObject* object = m_pRootGroup->GetMember(i);
      if (object != nullptr && object->IsHidden(1) == 0 && tryObject(object)) return TRUE;
    }
    CArray<CMapObject*, CMapObject*>& dragList = m_pPageContext->m_DragList;
    for (int i = 0; i < dragList.GetSize(); ++i)
      if (tryObject(dragList[i])) return TRUE;
    const CDrawing* drawing = m_pPageContext->GetDrawing();
    if (drawing == nullptr || drawing->m_ShowConnectionPoints == 0 || drawing->m_Command33231 == 0) return FALSE;
    // The first pass looks for connection points in every visible member, the second for glue
    // targets. A point on any member therefore beats a glue target on another, whatever their
    // order. Within one member filter 1 is tried before filter 0.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = count - 1; i >= 0; --i) {
        CMapObject* object = m_pRootGroup->GetMember(i);
        if (object == nullptr || object->IsHidden(1) != 0) continue;
        for (int filter : {1, 0}) {
          CMapObject* member = nullptr;
          CDoublePoint at = m_ptDragCur;
          const int index = pass == 0 ? object->HitConnectionPointDeep(at, member, filter)
                                      : object->FindGlueTargetDeep(at, member, 0, filter);
          if (index != -1 && member != nullptr) return startAt(member, pass == 0 ? index : -1);
        }
      }
    }
    return FALSE;
  }
  if (tool == ToolConnectionPoint) {
    CMapObject* target = m_pDragTarget;
    // Without an object under the pointer the other pickers take the press.
    if (target == nullptr) return FALSE;
    // The hover chose the move cursor with this hit box: a press there
    // moves that point rather than adding one beside it.
    const int index = target->HitConnectionPoint(m_ptDragCur);
    // With Ctrl and no point to move there is nothing to add either: the
    // press ends with no drag rather than starting anything else.
    if (index < 0 && (m_nDragFlags & MK_CONTROL) != 0) return TRUE;
    // Clearing the index on all root members leaves no old point marked beside the one chosen
    // below.
    for (int i = 0; i < count; ++i)
      if (CMapObject* object = m_pRootGroup->GetMember(i)) object->m_HitIndex = -1;
    if (FindInSelection(target) < 0) {
      if (m_nDragFlags == 0) ClearSelection(-1);
      AddToSelection(target, 1, 1);
    }
    m_nHitPart1 = m_nHitPart2 = -1;
    m_pDragObjectB = target;
    if (index >= 0) {
      m_pPageContext->SetDragMode(DragConnectionPointPending);
      target->SetDragPart(index);
      target->m_HitIndex = index;
      m_nHitPart3 = index;
      const CConnectionPointRow* row = target->m_ConnectionPoints[index];
      // The press may hit the box beside the point's centre. Moving m_ptDragCur onto the point
      // itself makes BeginDrag take that as the drag's start.
      target->LocalToWorld(&m_ptDragCur, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      return TRUE;
    }
    // Only the copy is snapped, so the new point may land on the snapped place while m_ptDragCur
    // keeps the press.
    CDoublePoint at = m_ptDragCur;
    if ((m_snapOptions[0] != 0) != IsAltKeyDown()) SnapPoint(at);
    // Recorded in the press's undo step, so that Undo takes it away.
    const int added = target->AddConnectionPointAt(at);
    // A negative index means no point was added. The press still counts as taken, with the mode
    // left at DragNone and no object kept for dragging.
    if (added < 0) {
      m_pDragObjectB = nullptr;
      m_nHitPart3 = -1;
      return TRUE;
    }
    target->m_HitIndex = added;
    m_pPageContext->SetDragMode(DragNewConnectionPointPending);
    target->SetDragPart(13);
    m_nHitPart3 = target->GetHitIndex();
    return TRUE;
  }
  if (tool == ToolRelationship) {
    CMapObjectArray children;
    for (int i = 0; i < count; ++i) children.Add(m_pRootGroup->GetMember(i));
    // Without a topic under the press there is nothing to start a relationship from, so the later
    // pickers get their turn.
    m_pDragObjectB = CMapObject::FindChildAt(children, m_ptDragCur, nullptr);
    if (m_pDragObjectB == nullptr) return FALSE;
    m_pPageContext->SetDragMode(DragRelationshipPending);
    return TRUE;
  }
  return FALSE;
}

// Walks the members from last to first, so the last one wins where several overlap. m_pHitObject
// receives the root's direct child, even when the hit lies on something inside it.
BOOL CPlexarView::PickDragModeOnHit() {
  if (m_pRootGroup == nullptr) return FALSE;
  int tool = m_pPageContext->m_Tool;
  // Ctrl or Shift makes Edit Text act as Select for this press only; the change stays in the local
  // variable and m_Tool keeps its value.
  if (tool == ToolEditText && (MouseInputIsKeyDown(VK_CONTROL) || MouseInputIsKeyDown(VK_SHIFT))) tool = ToolSelect;
  for (int i = m_pRootGroup->GetMemberCount() - 1; i >= 0; --i) {
    CMapObject* child = m_pRootGroup->GetMember(i);
    if (child == nullptr) continue;
    CMapObject* found = child->HitTestBounds(&m_ptDragCur, 3);
    if (found == nullptr) continue;
    switch (tool) {
      case ToolSelect:
      case ToolRotate:
      case ToolConnectionPoint:
      case ToolInsertVertex:
      case ToolRelationship:
        m_pHitObject = child;
        m_pPageContext->SetDragMode(DragMovePending);
        return TRUE;
      case ToolEditText: {
        // A press on text becomes a text click on that text's object. Elsewhere on the object the
        // mode is a pending creation, with the object found as its target.
        CMapObject* text = found->HitTestText(m_ptDragCur);
        m_pDragObjectB = text != nullptr ? text : found;
        m_pPageContext->SetDragMode(text != nullptr ? DragTextClick : DragCreatePending);
        m_pHitObject = child;
        return TRUE;
      }
      case ToolTextBox:
      case ToolSector:
      case ToolLine:
      case ToolArc:
      case ToolSpline:
      case ToolRectangle:
      case ToolEllipse:
      case ToolConnector:
      case ToolDirectConnector:
        // A frame tool pressed on an object that is already selected moves it; on an unselected
        // object, or with another tool of this group, it starts a creation.
        m_pPageContext->SetDragMode(IsFrameTool(tool) && FindInSelection(child) >= 0 ? DragMovePending
                                                                                     : DragCreatePending);
        m_pHitObject = child;
        return TRUE;
      default:
        // Zoom Box, Scroll Hand and codes no command sets pass over objects.
        break;
    }
  }
  return FALSE;
}

// Reached only when no picker took the press. A tool without a case of its own falls back to the
// rubber band.
void CPlexarView::PickDragModeOnEmpty() {
  const int tool = m_pPageContext->m_Tool;
  int mode = DragRubberBand;
  if (tool == ToolEditText || tool == ToolTextBox || IsSegmentTool(tool) || IsFrameTool(tool) || IsLineTool(tool))
    mode = DragCreatePending;
  else if (tool == ToolScrollHand)
    mode = DragPan;
  m_pPageContext->SetDragMode(mode);
}

void CPlexarView::OnMouseMove(UINT flags, CPoint point) {
  if (IsDocumentLoading(GetDocument())) return;
  CRect client;
  GetClientRect(&client);
  bool tracked = GetCapture() == this;
  if (tracked) {
    m_bTrackMouseLeave = 1;
  } else if (m_bTrackMouseLeave == 0) {
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof(request);
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = GetSafeHwnd();
    // A refused request is made again at the next move.
    if (::TrackMouseEvent(&request)) m_bTrackMouseLeave = 1;
  }
  // Being within two pixels of the client area stops the scroll timer first; the edge test at the
  // end starts it again if it is still wanted.
  CRect grown = client;
  grown.InflateRect(2, 2);
  if (grown.PtInRect(point)) StopAutoScrollTimer();
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParent())) {
    // Only the active view moves the ruler marks, as the frame's rulers are shared.
    if (frame->GetActiveView() == this) {
      CPoint screen = point;
      ClientToScreen(&screen);
      for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()})
        if (ruler != nullptr && ::IsWindow(ruler->GetSafeHwnd())) ruler->TrackCursor(screen);
    }
  }
  const int mode = m_pPageContext->GetDragMode();
  // The capture goes to a drag out of the view; its moves still count.
  if (mode == DragMove) tracked = true;
  // Until the drag has moved, small jitter is dropped. The distance is taken from the raw press
  // and not from m_ptDragStart, which a snap may have put more than three pixels away.
  if (tracked && m_Moved == 0 &&
      IsWithinClickDistance(m_pPageContext->PageToDevicePoint(m_ptSavedStart), point))
    return;
  {
    WindowDcBinding binding(*this);
    // The former points are saved before TrackDrag gets the new position; afterwards they could be
    // lost.
    m_ptDragPrev = m_ptDragCur;
    m_ptSavedPrev = m_ptPointer;
    m_devPoints[1] = m_devPoints[0];
    m_devPoints[0] = point;
    m_pPageContext->m_ClientRect = client;
    TrackDrag(flags, CDoublePoint(point.x, point.y), tracked ? TRUE : FALSE);
    SetCursorForHit(0, m_ptDragCur, 0);
    if (!tracked) ShowHoverTip(m_ptDragCur);
    DrawToolFeedback();
    DrawTargetFrame(binding.GetDC());
  }
  if (!tracked || m_pPageContext->m_Tool == ToolScrollHand) return;
  const bool inside = client.PtInRect(point) != FALSE;
  // In a client area 800 pixels wide, x values 0 to 9 and 791 to 799 count as near an edge; 10 and
  // 790 do not.
  const bool nearEdge = inside && (point.x - client.left < kAutoScrollMargin || point.y - client.top < kAutoScrollMargin ||
                                   client.right - point.x < kAutoScrollMargin ||
                                   client.bottom - point.y < kAutoScrollMargin);
  // Outside the client area scrolling goes on, except when a move carries something other than
  // guides: that drag leaves the view through OnMouseLeave instead.
  if (nearEdge || (!inside && !(m_pPageContext->GetDragMode() == DragMove && HasSelectedNonGuide(*this)))) {
    if (HasScrollBarCtrl()) {
      m_nAutoScrollX = point.x;
      m_nAutoScrollY = point.y;
      StartAutoScrollTimer();
    }
  }
}

LRESULT CPlexarView::OnMouseLeave() {
  // A leave request is used up when the message arrives, so the flag is cleared and the next move
  // asks again.
  m_bTrackMouseLeave = 0;
  m_tipWnd.Hide();
  if (m_pPageContext->GetDragMode() != DragMove || !HasSelectedNonGuide(*this)) return 1;
  StopAutoScrollTimer();
  POINT cursor{};
  if (::GetCursorPos(&cursor)) {
    POINT client = cursor;
    ScreenToClient(&client);
    CRect rect;
    GetClientRect(&rect);
    POINT push{0, 0};
    // Only one side is chosen, with left tested first, so a corner pushes along one axis. A
    // pointer at client x = 0 moves two pixels left, clearly out of the view.
    if (client.x <= rect.left)
      push.x = -2;
    else if (client.y <= rect.top)
      push.y = -2;
    else if (client.x >= rect.right)
      push.x = 2;
    else if (client.y >= rect.bottom)
      push.y = 2;
    if (push.x != 0 || push.y != 0) ::SetCursorPos(cursor.x + push.x, cursor.y + push.y);
  }
  DragSelectionOut();
  return 1;
}

void CPlexarView::OnLButtonUp(UINT flags, CPoint point) {
  if (IsDocumentLoading(GetDocument())) return;
  // A DragMove counts without the capture, since that drag may have given it up on its way out of
  // the view.
  if (GetCapture() != this && m_pPageContext->GetDragMode() != DragMove) return;
  int redraw = 0;
  BOOL changed = FALSE;
  {
    WindowDcBinding binding(*this);
    CDoublePoint release(point.x, point.y);
    const POINT anchor = m_pPageContext->PageToDevicePoint(m_ptDragStart);
    // A press that never moved is finished exactly at its start, snapped or not, so a jitter of a
    // pixel or two cannot shift anything.
    if (m_Moved == 0 && IsWithinClickDistance(anchor, point)) release = CDoublePoint(anchor.x, anchor.y);
    if (GetCapture() == this) ReleaseOwnCapture();
    changed = FinishDrag(flags, release, &redraw);
    TakeTargetFrameOff(*this, binding.GetDC());
    SetCursorForHit(0, ToPage(m_pPageContext, release), 0);
    m_rcTargetFrame.SetRectEmpty();
    m_rcPrevTargetFrame.SetRectEmpty();
    binding.Unbind();
    // An unchanged document needs only its selection drawn again. A change redraws all views
    // below, after the window DC has been unbound.
    if (!changed && binding.GetDC() != nullptr) DrawSelection(binding.GetDC(), 1);
  }
  // A drag can re-parent or reorder topics, and the numbers follow the tree.
  if (changed) GetDocument()->RedrawAllViews(redraw, TRUE);
}

void CPlexarView::ForceEndDrag() {
  if (m_pPageContext == nullptr || m_pPageContext->GetDragMode() == DragNone) return;
  // A drag that nobody released ends at its start: a move puts the objects
  // back where they were (outside undo, its step goes) and drops them onto
  // no topic, so the move's end has nothing left to place.
  const POINT anchor = m_pPageContext->PageToDevicePoint(m_ptDragStart);
  if (GetCapture() == this) ReleaseOwnCapture();
  if (m_pPageContext->GetDragMode() == DragMove) {
    GetDocument()->CancelUndoStep();
    PutMovedObjectsBack();
    m_DropTarget = nullptr;
  }
  int redraw = 0;
  BOOL changed = FALSE;
  {
    WindowDcBinding binding(*this);
    // The release is placed at the start with no key flags, so the end sees no distance covered.
    changed = FinishDrag(0, CDoublePoint(anchor.x, anchor.y), &redraw);
    TakeTargetFrameOff(*this, binding.GetDC());
  }
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
  if (changed) RefreshPageViews();
}

void CPlexarView::OnRButtonDown(UINT flags, CPoint point) {
  // A right press during a captured left drag is ignored, which keeps the drag's points and
  // selection intact.
  if (GetCapture() == this) return;
  if (m_pEditedShape != nullptr) {
    EndTextEdit(TRUE, TRUE);
    RefreshPageViews();
    UpdateWindow();
  }
  WindowDcBinding binding(*this);
  Default();
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(m_pPageContext);
  SelectOnRightClick(flags, CDoublePoint(point.x, point.y));
}

// Leaves the object under the pointer first in the selection, or clears the selection when nothing
// is hit. Ctrl and Shift decide how an existing selection is treated.
void CPlexarView::SelectOnRightClick(UINT flags, const CDoublePoint& devicePoint) {
  m_ptDragCur = ToPage(m_pPageContext, devicePoint);
  m_nDragFlags = static_cast<int>(flags);
  CMapObject* taken = nullptr;
  if (m_pRootGroup != nullptr) {
    for (int i = m_pRootGroup->GetMemberCount() - 1; i >= 0 && taken == nullptr; --i) {
      CMapObject* child = m_pRootGroup->GetMember(i);
      if (child == nullptr || child->IsHidden(3) != 0) continue;
      if (HitTestFocus(child, m_ptDragCur) == 0 && child->HitTestBounds(&m_ptDragCur, 3) == nullptr) continue;
      taken = child;
    }
  }
  if (taken != nullptr) {
    const int index = FindInSelection(taken);
    if (index >= 0) {
      if ((flags & MK_CONTROL) != 0) m_selection.SetObjects(m_selection[index], taken, taken);
      CSelectionEntry* entry = m_selection[index];
      // The same entry is taken out and put back at index 0, so its focus and other state survive
      // the reordering.
      m_selection.RemoveAt(index);
      m_selection.InsertAt(0, entry);
    } else if ((flags & MK_SHIFT) == 0) {
      ClearSelection(-1);
      AddToSelection(taken, 1, 1);
    } else {
      AddToSelection(taken, 1, 1);
      const int added = FindInSelection(taken);
      // Index 0 needs no move, and a negative index means the object did not get into the
      // selection.
      if (added > 0) {
        CSelectionEntry* entry = m_selection[added];
        m_selection.RemoveAt(added);
        m_selection.InsertAt(0, entry);
      }
    }
    taken->SetDragPart(-1);
    taken->RefreshGeometry();
  } else {
    ClearSelection(-1);
  }
  CGdiOutputDevice* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  if (device != nullptr && device->GetDC() != nullptr) DrawSelection(device->GetDC(), 1);
  m_ptDragPrev = m_ptDragCur;
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
}

void CPlexarView::OnLButtonDblClk(UINT, CPoint point) {
  if (IsDocumentLoading(GetDocument())) return;
  Default();
  WindowDcBinding binding(*this);
  // The double-click action takes its place from m_ptDragCur, so that must be set first.
  m_ptDragCur = ToPage(m_pPageContext, CDoublePoint(point.x, point.y));
  RunDoubleClickAction();
}
