// Reshaping with the handles of selected objects: the first movement picks
// the handle's point, collects the points that move with it and prepares
// their objects; every movement steps them and XORs their outlines (or a
// rubber line, a radius line, the turned selection frame) off and on; the
// release takes the last feedback off, makes the change final and records
// it in the press's undo step.
#include <cmath>
#include <memory>

#include "core/BatchEditScope.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "core/GeometryHelpers.h"
#include "core/IFormulaTextBlock.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "platform/ui/Input.h"
#include "view/interaction/DragDrawing.h"
#include "view/interaction/XorFeedbackPen.h"
#include "view/mapview/CPlexarView.h"

namespace {

using drag_drawing::DeviceOf;
using drag_drawing::DrawPageLine;
using drag_drawing::SetFeedbackMode;

// Feedback modes of the handle drags.
constexpr int kTurn = 0;
// A text block's turn has a mode of its own, apart from kTurn, although DragRotate and
// DragTextRotate share their code below. The mode must be set before PrepareDrag and
// GetRotationSnapOffset are called.
constexpr int kTextTurn = 2;
constexpr int kPoints = 5;
constexpr int kResize = 6;
constexpr int kTextResize = 7;
constexpr int kLineEnd = 14;
// Point kinds of a selection entry.
constexpr int kPointKindResize = 1;
// These kinds are passed to RecordPointOffsets. The kind says which sort of handle the numbers in
// an entry's m_points refer to.
constexpr int kPointKindRotation = 2;
constexpr int kPointKindLineEnd = 3;
constexpr int kPointKindPin = 4;
constexpr int kPointKindTextResize = 5;
constexpr int kPointKindTextRotation = 6;
constexpr int kPointKindConnection = 8;
constexpr int kPointKindControl = 9;
// Half the side of the square that frames a control handle's glue target.
constexpr int kTargetHalfSide = 5;
// In device pixels along each axis. FindControlTarget multiplies it by the page units per pixel,
// so the reach looks the same on the screen at any zoom.
constexpr double kTargetReach = 10.0;
// The element type that FindControlTarget and FinishControlDrag treat like a branch topic although
// IsBranchTopic may say no.
constexpr int kCentralTheme = 1;

// GetKeyState sets the high bit of its short result while the key is down, which makes the value
// negative. The low toggle bit does not affect the sign.
bool IsKeyDown(int key) { return ::GetKeyState(key) < 0; }


// Tells StepHandleDrag that a press on a handle has not become a drag yet. The two modes compared
// by name are accepted whatever PointKindOfPendingMode answers for them.
bool IsPendingHandleMode(int mode) {
  return PointKindOfPendingMode(mode) >= 0 || mode == DragRotateSelectionPending ||
         mode == DragNewConnectionPointPending;
}


// The fixed end of a control handle's rubber line: the row keeps it in the object's own frame, and
// the drawing needs page coordinates.
CDoublePoint ControlAnchor(CMapObject* object, const CControlRow* row) {
  CDoublePoint anchor;
  object->LocalToWorld(&anchor, CDoublePoint(row->XDyn.GetValue(), row->YDyn.GetValue()));
  return anchor;
}

}  // namespace

// Runs at the first movement after the press. Every case below switches the context to the active
// mode, so the next movement finds no pending mode and goes straight to its step.
void CPlexarView::BeginHandleDrag(int pending) {
  CPageContext* context = m_pPageContext;
  CMapObject* object = m_pDragObjectB;
  const int hitIndex = m_nHitPart3;
  // The drag of a freshly made connection point borrows the point kind of the ordinary connection
  // point drag.
  const int kind =
      PointKindOfPendingMode(pending == DragNewConnectionPointPending ? DragConnectionPointPending : pending);
  // The grabbed point joins the selection before the cases below gather points by kind. A negative
  // kind, as for turning a whole selection, has no single point to select.
  if (object != nullptr && kind >= 0) SelectPointOnDrag(m_nHitPart1, m_nHitPart2, m_nHitPart3, object, kind);
  // A move names its object by selection entry, not by pointer. The lookup is repeated at each use
  // and may give null, so every loop over the moves has to skip that case.
  auto objectOf = [this](const CPointMove& move) {
    const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
    return entry != nullptr ? entry->m_pObject : nullptr;
  };
  // Each moved point's object knows which of its points moves and how.
  auto prepare = [&](int mode) {
    // The hit index and the mode go in before PrepareDrag, which gets no point list here and has
    // only the object's own state to tell it what is dragged. It walks m_pointMoves, so
    // RecordPointOffsets must have run first.
    for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
      CMapObject* moved = objectOf(m_pointMoves[i]);
      if (moved == nullptr) continue;
      moved->m_HitIndex = m_pointMoves[i].point;
      SetFeedbackMode(moved, mode);
      moved->PrepareDrag(nullptr);
    }
  };
  // Worked out once from the pending mode; the cases differ in what they prepare, not in how they
  // find the mode to switch to.
  const int active = ActiveDragMode(pending);
  switch (pending) {
    case DragPointsPending:
      context->SetDragMode(active);
      // Several points of one object can move together here, so the entry's own point list is
      // handed over and m_pointMoves is not used. Entries without selected points stay out of the
      // drag.
      for (int i = 0; i < m_selection.GetSize(); ++i) {
        CSelectionEntry* entry = m_selection[i];
        if (entry->m_pObject == nullptr || entry->m_points.GetSize() == 0) continue;
        SetFeedbackMode(entry->m_pObject, kPoints);
        entry->m_pObject->PrepareDrag(&entry->m_points);
      }
      break;
    case DragResizePending:
      RecordPointOffsets(kPointKindResize);
      prepare(kResize);
      context->SetDragMode(active);
      StartHoverTimer();
      // Taken before the first DragTo, while the objects still have their old size. The release
      // adds no record for a resize, so undo depends on this call.
      RecordMoveUndo();
      break;
    case DragTextResizePending:
      RecordPointOffsets(kPointKindTextResize);
      // The handles' offsets are kept in the shape's own frame; the steps
      // place them by page points.
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        CMapObject* moved = objectOf(m_pointMoves[i]);
        if (moved == nullptr) continue;
        CPointMove& move = m_pointMoves[i];
        // The offset is rebuilt so that start plus offset gives the handle's page point. With the
        // start at (10, 20) and an offset of (2, 3), the local point is (12, 23); if that lies at
        // (50, 60) on the page, the new offset is (40, 40).
        CDoublePoint page;
        moved->LocalToWorld(&page, CDoublePoint(m_ptDragStart.x + move.x, m_ptDragStart.y + move.y));
        move.x = page.x - m_ptDragStart.x;
        move.y = page.y - m_ptDragStart.y;
      }
      prepare(kTextResize);
      context->SetDragMode(active);
      // As with the resize of a shape, the old state is recorded now because FinishHandleDrag
      // records nothing for this mode.
      RecordTextMoveUndo();
      break;
    case DragLineEndPending:
      RecordPointOffsets(kPointKindLineEnd);
      prepare(kLineEnd);
      context->SetDragMode(active);
      break;
    case DragRotatePending:
    case DragTextRotatePending: {
      const bool text = pending == DragTextRotatePending;
      // Both lists are read with the index of m_pointMoves, so what an earlier turn left in them
      // has to go before new offsets are added.
      m_dragPointsA.RemoveAll();
      m_dragPointsB.RemoveAll();
      RecordPointOffsets(text ? kPointKindTextRotation : kPointKindRotation);
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        CPointMove& move = m_pointMoves[i];
        CMapObject* turned = objectOf(move);
        if (turned == nullptr) continue;
        // A text block turns about its pin, which the list keeps in the
        // shape's frame.
        if (text) {
          CDoublePoint page;
          turned->LocalToWorld(&page, CDoublePoint(move.x, move.y));
          move.x = page.x;
          move.y = page.y;
        }
        turned->m_HitIndex = move.point;
        SetFeedbackMode(turned, text ? kTextTurn : kTurn);
        turned->PrepareDrag(nullptr);
        // What the turn needs to land on whole steps, taken while the mode
        // still says which angle turns.
        const double offset = GetRotationSnapOffset(turned, CDoublePoint(move.x, move.y), m_ptDragCur);
        // The two lists start equal and then part: A keeps the starting value, B follows the angle
        // applied last. Their difference is the whole turn so far, which the undo records and
        // Escape both use.
        m_dragPointsA.Add(offset);
        m_dragPointsB.Add(offset);
      }
      context->SetDragMode(active);
      if (!text) StartHoverTimer();
      break;
    }
    case DragRotateSelectionPending: {
      // All objects are gathered before the first is prepared, because each PrepareDrag gets the
      // complete set that turns together.
      CMapObjectArray turned;
      for (int i = 0; i < m_selection.GetSize(); ++i)
        if (m_selection[i]->m_pObject != nullptr) turned.Add(m_selection[i]->m_pObject);
      for (int i = 0; i < turned.GetSize(); ++i) {
        SetFeedbackMode(turned[i], kTurn);
        turned[i]->PrepareDrag(&turned);
      }
      context->SetDragMode(active);
      StartHoverTimer();
      // Holds the total turn of the selection, not an increment. Each movement overwrites it, and
      // the release applies the last value to the objects.
      m_dRotation = 0.0;
      break;
    }
    case DragPinPending:
      // No PrepareDrag and no feedback mode: the movements leave the object alone, and the release
      // needs only the offsets.
      RecordPointOffsets(kPointKindPin);
      context->SetDragMode(active);
      break;
    case DragConnectionPointPending:
      RecordPointOffsets(kPointKindConnection);
      context->SetDragMode(active);
      break;
    case DragNewConnectionPointPending:
      // No offsets are gathered. The release finds the new point through the hit index of
      // m_pDragObjectB and puts it right at the pointer.
      context->SetDragMode(active);
      break;
    case DragControlPending: {
      // Ctrl on a topic's first control handle takes the first handles of
      // the other selected children of its parent along.
      CMapObject* parent = object != nullptr && object->IsBranchTopic() ? object->GetParent() : nullptr;
      // The key is read at the first movement, not at the press, so Ctrl may still be pressed or
      // let go in between.
      if (parent != nullptr && hitIndex == 0 && IsKeyDown(VK_CONTROL)) {
        CMapObjectArray& children = parent->ArrangeChildren(false);
        for (int i = 0; i < children.GetSize(); ++i) {
          CMapObject* sibling = children[i];
          // The grabbed topic gets -1 as if it were not selected, so its own entry, already set up
          // by SelectPointOnDrag, is left alone.
          const int index = sibling != object ? FindInSelection(sibling) : -1;
          if (index < 0 || !sibling->IsBranchTopic()) continue;
          CSelectionEntry* entry = m_selection[index];
          // Whatever points the sibling had selected are replaced by handle 0 alone, with the kind
          // to match, so that RecordPointOffsets below takes it as a control handle.
          entry->m_points.RemoveAll();
          entry->m_nPointKind = kPointKindControl;
          entry->m_points.Add(CSelectedPoint{-1, -1, 0});
        }
      }
      // An empty rectangle means that no target is framed. A frame left from an earlier drag must
      // not count as shown in this one.
      m_rcTargetFrame.SetRectEmpty();
      m_rcPrevTargetFrame.SetRectEmpty();
      RecordPointOffsets(kPointKindControl);
      context->SetDragMode(active);
      break;
    }
    default:
      break;
  }
}

// Feedback is XORed, so a figure disappears only when exactly the same figure is drawn again. Each
// case therefore draws the old state, changes the object and draws the new state; changing the
// object first would leave stray lines on the window.
void CPlexarView::StepHandleDrag(const CDoublePoint& step) {
  CPageContext* context = m_pPageContext;
  if (IsPendingHandleMode(context->GetDragMode())) BeginHandleDrag(context->GetDragMode());
  // Read again, since BeginHandleDrag may just have replaced the pending mode with the active one.
  const int mode = context->GetDragMode();
  auto objectOf = [this](const CPointMove& move) {
    const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
    return entry != nullptr ? entry->m_pObject : nullptr;
  };
  // The outlines are not on the screen yet at the first movement.
  const bool erase = m_FeedbackUndrawn == 0;
  const bool moved = !(m_ptDragPrev == m_ptDragStart);
  CXorFeedbackPen pen(context);
  switch (mode) {
    case DragPoints:
      for (int i = 0; i < m_selection.GetSize(); ++i) {
        CSelectionEntry* entry = m_selection[i];
        CMapObject* object = entry->m_pObject;
        if (object == nullptr || entry->m_points.GetSize() == 0) continue;
        if (erase) drag_drawing::DrawHandleOutline(object, &entry->m_points);
        // Only this case uses the relative step passed in. The other drags work from m_ptDragCur,
        // so they do not depend on the sum of earlier steps.
        object->DragTo(step, 0);
        drag_drawing::DrawHandleOutline(object, &entry->m_points);
      }
      // Cleared after the loop, so that all objects of this movement were treated alike. From now
      // on the next movement, the release and Escape know that there are outlines to take off.
      m_FeedbackUndrawn = 0;
      break;
    case DragResize:
    case DragTextResize:
    case DragLineEnd: {
      // The timer may have stopped since the drag began, so a movement starts it again if none is
      // running.
      if (mode == DragResize && m_nHoverTimer == 0) StartHoverTimer();
      // Shift is passed on for shapes and text blocks but not for line ends. It is looked up at
      // each movement, so pressing it during the drag takes effect at the next one.
      const int shift = mode != DragLineEnd && (m_nDragFlags & MK_SHIFT) != 0 ? 1 : 0;
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        const CPointMove& move = m_pointMoves[i];
        CMapObject* object = objectOf(move);
        if (object == nullptr) continue;
        if (erase) drag_drawing::DrawHandleOutline(object, nullptr);
        // The offset keeps the handle at its distance from the pointer instead of jumping to it: a
        // pointer at (100, 50) with an offset of (3, -2) puts the handle at (103, 48).
        object->DragTo(CDoublePoint(m_ptDragCur.x + move.x, m_ptDragCur.y + move.y), shift);
        drag_drawing::DrawHandleOutline(object, nullptr);
      }
      m_FeedbackUndrawn = 0;
      break;
    }
    case DragRotate:
    case DragTextRotate:
      if (mode == DragRotate && m_nHoverTimer == 0) StartHoverTimer();
      for (int i = 0; i < m_pointMoves.GetSize() && i < m_dragPointsB.GetSize(); ++i) {
        const CPointMove& move = m_pointMoves[i];
        CMapObject* object = objectOf(move);
        if (object == nullptr) continue;
        const CDoublePoint centre(move.x, move.y);
        if (moved) {
          drag_drawing::DrawHandleOutline(object, nullptr);
          // The old radius line ended at the previous pointer position, so it is repeated to that
          // point before the object turns.
          DrawPageLine(context, centre, m_ptDragPrev);
        }
        const double angle = SnapRotationAngle(centre, m_ptDragCur, m_ptDragStart);
        // DragTo takes the change in angle here. With 5 stored and a snapped angle of 20 the
        // object turns by 15 and 20 is stored; if the next movement snaps to 20 again, it turns by
        // 0.
        object->DragTo(CDoublePoint(angle - m_dragPointsB[i], 0.0), 0);
        m_dragPointsB[i] = angle;
        DrawPageLine(context, centre, m_ptDragCur);
        drag_drawing::DrawHandleOutline(object, nullptr);
      }
      break;
    case DragRotateSelection:
      if (m_nHoverTimer == 0) StartHoverTimer();
      m_dRotation = SnapRotationAngle(m_ptRotationCentre, m_ptDragCur, m_ptDragStart);
      // Must come before the four corners are overwritten below, because DrawRotatedFrame draws
      // from the stored ones.
      if (moved) DrawRotatedFrame(m_ptDragPrev);
      {
        CDoublePoint lowest;
        CDoublePoint highest;
        // The frame is built afresh from the bounds and the total angle at each movement, so
        // rounding does not add up over a long drag. The objects themselves stay unturned until
        // the release.
        GetMovedSelectionBounds(lowest, highest);
        // The corners go round the rectangle in order. DrawRotatedFrame joins neighbours, so
        // another order would draw crossing diagonals.
        const CDoublePoint corners[4] = {lowest, CDoublePoint(highest.x, lowest.y), highest,
                                         CDoublePoint(lowest.x, highest.y)};
        CDoublePoint* stored[4] = {&m_ptDragA, &m_ptDragB, &m_ptDragC, &m_ptDragD};
        for (int i = 0; i < 4; ++i) *stored[i] = RotatePointAround(m_ptRotationCentre, corners[i], m_dRotation);
      }
      DrawRotatedFrame(m_ptDragCur);
      break;
    case DragControl:
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        const CPointMove& move = m_pointMoves[i];
        CMapObject* object = objectOf(move);
        if (object == nullptr || object->GetControlRow(move.point) == nullptr) continue;
        // The handle is not moved before the release, so the line worked out for the previous
        // pointer position matches the one drawn then and cancels it.
        if (moved) DrawControlLine(move, m_ptDragPrev);
        // Only the first control handle of a two-dimensional branch topic looks for a target. The
        // search uses the place the handle would settle at, not the raw pointer position.
        if (object->IsBranchTopic() && object->Is2D() != 0 && move.point == 0) {
          const CDoublePoint at(m_ptDragCur.x + move.x, m_ptDragCur.y + move.y);
          FindControlTarget(object, object->ComputeControlTarget(at, move.point));
        }
        DrawControlLine(move, m_ptDragCur);
      }
      break;
    default:
      // Pins and connection points change only at the release.
      break;
  }
}

// Draws the radius line and the frame in one go; the caller must have the XOR pen in place. To
// erase, it needs the point of the earlier call and unchanged corners m_ptDragA to m_ptDragD.
void CPlexarView::DrawRotatedFrame(const CDoublePoint& point) {
  DrawPageLine(m_pPageContext, m_ptRotationCentre, point);
  CGdiOutputDevice* device = DeviceOf(m_pPageContext);
  if (device == nullptr || device->GetDC() == nullptr) return;
  // The device outlives this call, so its line style is kept and put back after the frame.
  const int oldStyle = device->m_LineStyle;
  device->m_LineStyle = 1;
  const CDoublePoint corners[5] = {m_ptDragA, m_ptDragB, m_ptDragC, m_ptDragD, m_ptDragA};
  const POINT first = m_pPageContext->PageToDevicePoint(corners[0]);
  device->MoveTo(first.x, first.y);
  for (int i = 1; i < 5; ++i) {
    const POINT p = m_pPageContext->PageToDevicePoint(corners[i]);
    device->LineTo(p.x, p.y);
  }
  device->m_LineStyle = oldStyle;
}

// Draws from the handle's anchor to where the handle would settle for the given pointer position.
// The same call with the same point erases the line, and a move whose object or row is gone draws
// nothing.
void CPlexarView::DrawControlLine(const CPointMove& move, const CDoublePoint& point) {
  const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
  CMapObject* object = entry != nullptr ? entry->m_pObject : nullptr;
  const CControlRow* row = object != nullptr ? object->GetControlRow(move.point) : nullptr;
  if (row == nullptr) return;
  const CDoublePoint target =
      object->ComputeControlTarget(CDoublePoint(point.x + move.x, point.y + move.y), move.point);
  DrawPageLine(m_pPageContext, ControlAnchor(object, row), target);
}

// Looks through the direct members of the root group for a connection point near the given page
// point and leaves its frame, in device coordinates, in m_rcTargetFrame. The rectangle stays empty
// if nothing is near.
void CPlexarView::FindControlTarget(CMapObject* topic, const CDoublePoint& point) {
  CPageContext* context = m_pPageContext;
  m_rcTargetFrame.SetRectEmpty();
  if (m_pRootGroup == nullptr) return;
  // At 0.5 page units per pixel the reach is 5 units. The axes are scaled apart because their
  // scales can differ.
  const double reachX = kTargetReach * context->GetUnitsPerPixelX();
  const double reachY = kTargetReach * context->GetUnitsPerPixelY();
  for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
    CMapObject* object = m_pRootGroup->GetMember(i);
    if (object == nullptr || object == topic) continue;
    for (int c = 0; c < object->GetConnectionPointCount(); ++c) {
      const CConnectionPointRow* row = object->GetConnectionPoint(c);
      CDoublePoint at;
      object->LocalToWorld(&at, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      // The test is a box, not a circle: a point 10 pixels off on both axes still counts.
      if (std::fabs(at.x - point.x) > reachX || std::fabs(at.y - point.y) > reachY) continue;
      // An ordinary object is marked at the connection point itself: a centre at (200, 100) gives
      // the square from (195, 95) to (205, 105). Topics are framed as a whole.
      if (!object->IsBranchTopic() && object->GetElementType() != kCentralTheme) {
        const POINT centre = context->PageToDevicePoint(at);
        m_rcTargetFrame = CRect(centre.x - kTargetHalfSide, centre.y - kTargetHalfSide, centre.x + kTargetHalfSide,
                                centre.y + kTargetHalfSide);
      } else {
        RECT frame;
        object->GetDeviceBounds(&frame);
        m_rcTargetFrame = CRect(frame.left, frame.top, frame.right, frame.bottom);
      }
      // The first match in member order wins, even if a later connection point lies closer.
      return;
    }
  }
}

// Answers TRUE when the mode was handled here, even if its object is missing, and FALSE for other
// modes, DragLineEnd among them. shownCorner is the pointer position of the last feedback drawn
// and can differ from the release point in m_ptDragCur. redraw may be null and is only ever raised
// to 1, so the caller has to set its starting value.
BOOL CPlexarView::FinishHandleDrag(int mode, const CDoublePoint& shownCorner, int* redraw) {
  CPageContext* context = m_pPageContext;
  CPlexarDoc* document = GetDocument();
  auto objectOf = [this](const CPointMove& move) {
    const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
    return entry != nullptr ? entry->m_pObject : nullptr;
  };
  // A handle's own point stops being selected when the drag ends.
  auto finishPoints = [this]() {
    if (m_pDragObjectB != nullptr && m_nHitPart3 != -1) ClearSelectedPointsOf(m_pDragObjectB);
  };
  switch (mode) {
    case DragRotate:
    case DragTextRotate:
      FinishRotateDrag(mode == DragTextRotate, shownCorner);
      finishPoints();
      return TRUE;
    case DragRotateSelection:
      FinishRotateSelectionDrag(shownCorner);
      return TRUE;
    case DragPoints: {
      context->SetPendingLayout(m_pRootGroup);
      {
        CXorFeedbackPen pen(context);
        // The outlines come off in a pass of their own, before FinishDrag can change the objects
        // they are drawn from.
        for (int i = 0; i < m_selection.GetSize(); ++i) {
          CSelectionEntry* entry = m_selection[i];
          if (entry->m_pObject != nullptr && entry->m_points.GetSize() > 0 && m_FeedbackUndrawn == 0)
            drag_drawing::DrawHandleOutline(entry->m_pObject, &entry->m_points);
        }
      }
      // The points stand where the last movement put them: the record
      // takes them back from there.
      const CDoublePoint release = m_ptDragCur;
      // The last shown position is lent to m_ptDragCur for the length of the record call, and the
      // release point is put back right after.
      m_ptDragCur = shownCorner;
      RecordPointDragUndo();
      m_ptDragCur = release;
      CBatchEditScope batch(context);
      for (int i = 0; i < m_selection.GetSize(); ++i) {
        CSelectionEntry* entry = m_selection[i];
        CMapObject* object = entry->m_pObject;
        if (object == nullptr || entry->m_points.GetSize() == 0) continue;
        // The mode is set again so that FinishDrag runs as the end of a point drag; -1 afterwards
        // ends the feedback mode.
        SetFeedbackMode(object, kPoints);
        object->FinishDrag(&entry->m_points);
        SetFeedbackMode(object, -1);
        if (object->GetElementType() != 0 && redraw != nullptr) *redraw = 1;
      }
      batch.End();
      finishPoints();
      return TRUE;
    }
    case DragResize:
    case DragTextResize: {
      context->SetPendingLayout(m_pRootGroup);
      const int shift = (m_nDragFlags & MK_SHIFT) != 0 ? 1 : 0;
      {
        CXorFeedbackPen pen(context);
        CBatchEditScope batch(context);
        for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
          const CPointMove& move = m_pointMoves[i];
          CMapObject* object = objectOf(move);
          if (object == nullptr) continue;
          if (m_FeedbackUndrawn == 0) drag_drawing::DrawHandleOutline(object, nullptr);
          // One more step to the release point, since the last movement may have stopped short of
          // it. The outline had to come off first, while the object still had the shape it was
          // drawn with.
          object->DragTo(CDoublePoint(m_ptDragCur.x + move.x, m_ptDragCur.y + move.y), shift);
          object->FinishDrag(nullptr);
          SetFeedbackMode(object, -1);
          if (object->GetElementType() != 0 && redraw != nullptr) *redraw = 1;
        }
        batch.End();
      }
      m_pointMoves.RemoveAll();
      finishPoints();
      return TRUE;
    }
    case DragControl:
      FinishControlDrag(shownCorner);
      if (redraw != nullptr) *redraw = 1;
      finishPoints();
      return TRUE;
    case DragConnectionPoint: {
      context->SetPendingLayout(m_pRootGroup);
      CBatchEditScope batch(context);
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        const CPointMove& move = m_pointMoves[i];
        CMapObject* object = objectOf(move);
        if (object == nullptr) continue;
        // Start plus offset is where the point stood before the drag. With the start at (10, 10),
        // an offset of (2, 0) and a release at (40, 10), the record keeps (12, 10) and the point
        // goes to (42, 10).
        const CDoublePoint former(m_ptDragStart.x + move.x, m_ptDragStart.y + move.y);
        document->AddUndoAction(std::make_unique<CUndoAction>(
            UndoMoveConnectionPoint, object, std::make_unique<CPointUndoRecord>(former.x, former.y, move.point)));
        object->SetConnectionPointAt(CDoublePoint(m_ptDragCur.x + move.x, m_ptDragCur.y + move.y), move.point);
        SetFeedbackMode(object, -1);
      }
      finishPoints();
      batch.End();
      return TRUE;
    }
    case DragNewConnectionPoint: {
      CMapObject* object = m_pDragObjectB;
      context->SetPendingLayout(m_pRootGroup);
      if (object == nullptr) return TRUE;
      // The index comes from the object's hit index, as no move was recorded for this drag. The
      // old place is read from the row in page coordinates before SetConnectionPointAt changes it.
      const int index = object->GetHitIndex();
      const CConnectionPointRow* row = object->GetConnectionPoint(index);
      if (row == nullptr) return TRUE;
      CDoublePoint former;
      object->LocalToWorld(&former, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      document->AddUndoAction(std::make_unique<CUndoAction>(
          UndoMoveConnectionPoint, object, std::make_unique<CPointUndoRecord>(former.x, former.y, index)));
      CBatchEditScope batch(context);
      object->SetConnectionPointAt(m_ptDragCur, index);
      batch.End();
      return TRUE;
    }
    case DragTextBlock: {
      CMapObject* object = m_pDragObjectB;
      context->SetPendingLayout(m_pRootGroup);
      if (object == nullptr) return TRUE;
      {
        // The outline as the tracking drew it last: every movement leaves
        // it shown, back on the start point too.
        CXorFeedbackPen pen(context);
        object->DrawDragPartFeedback();
      }
      // The move back is the whole offset the tracking applied.
      auto record = std::make_unique<CPointAngleUndoRecord>();
      record->point = m_ptNudgeOffset;
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoTextOrigin, object, std::move(record)));
      CBatchEditScope batch(context);
      // Comes after the outline was drawn off and the offset was recorded. No DragTo is needed,
      // because the movements have already put the text block in its place.
      object->FinishDrag(nullptr);
      object->SetGeometryEditMode(-1);
      batch.End();
      return TRUE;
    }
    case DragPin: {
      CBatchEditScope batch(context);
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        const CPointMove& move = m_pointMoves[i];
        CMapObject* object = objectOf(move);
        if (object == nullptr) continue;
        CDoublePoint former;
        // The pin's old page position has to be read before MovePinTo. The record carries -1
        // because a pin has no point index. There is no outline to remove, since the movements
        // drew none.
        object->LocalToWorld(&former, CDoublePoint(object->GetLocPinX(), object->GetLocPinY()));
        auto record = std::make_unique<CPointUndoRecord>(former.x, former.y, -1);
        document->AddUndoAction(std::make_unique<CUndoAction>(UndoSetPin, object, std::move(record)));
        object->MovePinTo(CDoublePoint(m_ptDragCur.x + move.x, m_ptDragCur.y + move.y));
      }
      batch.End();
      finishPoints();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The objects already stand at the angle of the last movement, so nothing is turned here. The
// first loop takes the feedback off and finishes the objects, the second records the turn from the
// two angle lists.
void CPlexarView::FinishRotateDrag(bool text, const CDoublePoint& shownCorner) {
  CPageContext* context = m_pPageContext;
  CPlexarDoc* document = GetDocument();
  context->SetPendingLayout(m_pRootGroup);
  {
    CXorFeedbackPen pen(context);
    CBatchEditScope batch(context);
    for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
      const CPointMove& move = m_pointMoves[i];
      const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
      CMapObject* object = entry != nullptr ? entry->m_pObject : nullptr;
      if (object == nullptr) continue;
      // Every movement left the radius line and the outline on the screen.
      DrawPageLine(context, CDoublePoint(move.x, move.y), shownCorner);
      drag_drawing::DrawHandleOutline(object, nullptr);
      object->FinishDrag(nullptr);
      object->SetGeometryEditMode(-1);
    }
    batch.End();
  }
  for (int i = 0; i < m_pointMoves.GetSize() && i < m_dragPointsB.GetSize(); ++i) {
    const CPointMove& move = m_pointMoves[i];
    const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
    CMapObject* object = entry != nullptr ? entry->m_pObject : nullptr;
    if (object == nullptr) continue;
    // With 5 in A and 30 in B the object was turned by 25. A shape's record then holds -25, and a
    // text block that now stands at 40 gets 15 as its former angle.
    const double turned = m_dragPointsB[i] - m_dragPointsA[i];
    if (!text) {
      auto record = std::make_unique<CRotateUndoRecord>();
      record->m_ObjectHandle = object->GetHandle();
      // Read after FinishDrag, so the record pairs the object's finished origin with the turn that
      // leads back.
      record->m_OriginX = object->m_Cells.OriginX.GetValue();
      record->m_OriginY = object->m_Cells.OriginY.GetValue();
      record->m_Turn = -turned;
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoRotateBy, object, std::move(record)));
      continue;
    }
    auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
    // An object whose text block is missing or of another class gets no record.
    if (block == nullptr) continue;
    auto record = std::make_unique<CPointAngleUndoRecord>();
    block->GetAnchorPoint(&record->point);
    // The record holds the angle the text had before the drag.
    record->angle = block->TextAngle.GetValue() - turned;
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoTextAngle, object, std::move(record)));
  }
  // Emptied only now, because the loop above still needed both angles of each move.
  m_dragPointsA.RemoveAll();
  m_dragPointsB.RemoveAll();
}

// Only the frame followed the pointer during the drag, so the objects get their whole turn here,
// in one step.
void CPlexarView::FinishRotateSelectionDrag(const CDoublePoint& shownCorner) {
  CPageContext* context = m_pPageContext;
  {
    CXorFeedbackPen pen(context);
    DrawRotatedFrame(shownCorner);
  }
  context->SetPendingLayout(m_pRootGroup);
  const CDoublePoint centre = m_ptRotationCentre;
  CMapObjectArray turned;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    // Objects hidden in this sense are left out. The same array serves the turn, the finish and
    // the undo record, so undo covers exactly the objects that were turned.
    if (object != nullptr && object->IsHidden(1) == 0) turned.Add(object);
  }
  RotateSelection(m_dRotation, centre, &turned);
  {
    CBatchEditScope batch(context);
    for (int i = 0; i < turned.GetSize(); ++i) {
      turned[i]->FinishDrag(nullptr);
      turned[i]->SetGeometryEditMode(-1);
    }
    batch.End();
  }
  // Uses the same angle and the same copied centre as the turn itself, so that the record matches
  // what was applied.
  RecordRotateUndo(m_dRotation, centre, &turned);
}

void CPlexarView::FinishControlDrag(const CDoublePoint& shownCorner) {
  CPageContext* context = m_pPageContext;
  context->SetPendingLayout(m_pRootGroup);
  // Remembers the last handle's object that was really moved. After a Ctrl drag of several
  // siblings, only this one goes on to the adaptation below.
  CMapObject* last = nullptr;
  {
    CXorFeedbackPen pen(context);
    CBatchEditScope batch(context);
    for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
      const CPointMove& move = m_pointMoves[i];
      const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
      CMapObject* object = entry != nullptr ? entry->m_pObject : nullptr;
      if (object == nullptr || object->GetControlRow(move.point) == nullptr) continue;
      const CDoublePoint target =
          object->ComputeControlTarget(CDoublePoint(m_ptDragCur.x + move.x, m_ptDragCur.y + move.y), move.point);
      // Must come before MoveControlPointTo: the line is worked out from the object's control row,
      // and once the handle has moved it could no longer match the one on the screen.
      DrawControlLine(move, shownCorner);
      // Records where the handle stood (112) and settles it at the target.
      object->MoveControlPointTo(target, move.point, false);
      last = object;
    }
    batch.End();
  }
  // The adaptation needs a branch topic whose parent is a branch topic or the element type above.
  // For any other object the drag ends with the moved handle.
  CMapObject* parent = last != nullptr && last->IsBranchTopic() ? last->GetParent() : nullptr;
  if (parent != nullptr && (parent->IsBranchTopic() || parent->GetElementType() == kCentralTheme) &&
      m_pMapOperations != nullptr) {
    m_pMapOperations->SetPageContext(context);
    m_pMapOperations->AdaptBranchFormToParent(last, parent);
  }
  ClearTargetFrame();
}
