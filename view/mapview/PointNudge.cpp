// Arrow keys move the selected handles and points of objects.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/controls/CChildFrame.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "view/mapview/CPlexarView.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

// Angle cells hold radians; this factor turns them into degrees for the whole-degree rounding and
// back again for the turn.
constexpr double kViewPi = 3.1415926535;
// Kept on the page an edge's width inside the window when a nudged point
// would leave it.
constexpr int kScrollMargin = 10;

// Values compared with a selection entry's m_nPointKind. A negative kind marks an entry without a
// point to nudge, and the loops below pass over it.
enum PointKind {
  KindVertex = 0,
  KindResizeHandle = 1,
  KindRotationHandle = 2,
  KindLineEnd = 3,
  KindPin = 4,
  KindTextHandle = 5,
  KindTextRotation = 6,
  KindConnectionPoint = 8,
  KindControlPoint = 9,
};

// The shape's edit modes of its text block's handle drags.
constexpr int kTurnTextBlock = 2;
// Passed to SetGeometryEditMode around a text block drag and set back to -1 afterwards, so that
// the next drag of the object does not take the text block for its target.
constexpr int kResizeTextBlock = 7;

using topic_formulas::IsGuarded;

// Runs body inside a batch edit of the context. The batch is closed on
// every path; a failure of the body wins over one of the close.
template <class Body>
void InBatch(CPageContext* context, Body&& body) {
  context->BeginBatchEdit(nullptr);
  try {
    body();
  } catch (...) {
    // A throw from the close is swallowed here, because letting it out would replace the failure
    // that the body reported.
    try {
      context->EndBatchEdit();
    } catch (...) {
    }
    // The inner handler has ended by now, so this rethrows the body's own exception and not one
    // from the close.
    throw;
  }
  // Outside the try block on purpose: if this close throws, the caller gets the exception and the
  // batch is not closed a second time.
  context->EndBatchEdit();
}

// The page context's glue switch, off for as long as it lives and put back
// however the step ends.
class GlueOffForStep {
 public:
  explicit GlueOffForStep(CPageContext* context) : m_context(context), m_saved(context->m_GlueOn) {
    m_context->m_GlueOn = 0;
  }
  // Puts back the saved value instead of 1, so a switch that was off already stays off and nested
  // scopes unwind correctly.
  ~GlueOffForStep() { m_context->m_GlueOn = m_saved; }
  // A copy would restore the switch at the end of its own life, while the step still runs.
  GlueOffForStep(const GlueOffForStep&) = delete;
  GlueOffForStep& operator=(const GlueOffForStep&) = delete;

 private:
  CPageContext* m_context;
  int m_saved;
};

// For coordinates in the object's own frame: the pin, shape handles, connection points and control
// points. Line ends go through EndOnPage instead.
CDoublePoint LocalToPage(CMapObject* object, double x, double y) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

// A line's end cells live in the owning group's frame.
CDoubleCell& EndX(CMapObject* object, int end) {
  // End 0 is the begin of the line and every other value its end. The cell comes back by
  // reference, since the nudge writes through it as well as reading it.
  return end == 0 ? object->LineEnds().BeginX : object->LineEnds().EndX;
}
CDoubleCell& EndY(CMapObject* object, int end) {
  return end == 0 ? object->LineEnds().BeginY : object->LineEnds().EndY;
}

CDoublePoint EndOnPage(CMapObject* object, int end) {
  const CDoublePoint inGroup(EndX(object, end).GetValue(), EndY(object, end).GetValue());
  return object->m_WorldTransform.MapToEnclosing(inGroup);
}

// Null when the object has no text block of this class; the callers test for that before they use
// it.
CTextBlock* TextBlockOf(CMapObject* object) { return dynamic_cast<CTextBlock*>(object->GetTextBlock(0)); }

// Where the point an entry's nudge follows lies on the page now; false for
// an entry that has none.
bool ReferencePoint(CMapObject* object, const CSelectionEntry& entry, CDoublePoint& out) {
  const CPodArray& points = entry.m_points;
  const int kind = entry.m_nPointKind;
  // Handled ahead of the test for an empty point list, because a pin is found from the object
  // alone and needs no selected point.
  if (kind == KindPin) {
    out = LocalToPage(object, object->GetLocPinX(), object->GetLocPinY());
    return true;
  }
  // With several points selected the first one stands for the entry; the others move by the same
  // displacement and need not land on the grid themselves.
  if (points.GetSize() == 0) return false;
  const CSelectedPoint& first = points[0];
  switch (kind) {
    case KindVertex: {
      auto* shape = dynamic_cast<CShapeObject*>(object);
      if (shape == nullptr) return false;
      out = shape->GetRowHandlePoint(first.Section, first.Row, first.Index);
      return true;
    }
    case KindResizeHandle:
    case KindRotationHandle: {
      // The index comes from the selection and may no longer fit the object's handles, so it is
      // checked before the array is read.
      if (first.Index < 0 || first.Index >= object->m_ShapePoints.GetSize()) return false;
      const CShapePoint handle = object->m_ShapePoints.GetAt(first.Index);
      out = LocalToPage(object, handle.X, handle.Y);
      return true;
    }
    case KindLineEnd: out = EndOnPage(object, first.Index == 0 ? 0 : 1); return true;
    case KindTextHandle:
    case KindTextRotation: {
      CTextBlock* block = TextBlockOf(object);
      if (block == nullptr || first.Index < 0 || first.Index >= block->m_Handles.GetSize()) return false;
      const CShapePoint handle = block->m_Handles.GetAt(first.Index);
      // Text handles lie in the text block's own frame, so they take two conversions: text to
      // object, then object to page.
      CDoublePoint local;
      block->TextToLocal(&local, handle.X, handle.Y);
      out = LocalToPage(object, local.x, local.y);
      return true;
    }
    case KindConnectionPoint: {
      const CConnectionPointRow* row = object->GetConnectionPoint(first.Index);
      if (row == nullptr) return false;
      out = LocalToPage(object, row->X.GetValue(), row->Y.GetValue());
      return true;
    }
    case KindControlPoint: {
      const CControlRow* row = object->GetControlRow(first.Index);
      if (row == nullptr) return false;
      out = LocalToPage(object, row->X.GetValue(), row->Y.GetValue());
      return true;
    }
    default: return false;
  }
}

// The first step brings the reference coordinate onto the grid of steps
// counted from the page origin, and always at least half a page unit on.
double AlignedDisplacement(double coordinate, double step, bool forward) {
  // trunc rounds toward zero, so one direction is already served on each side of zero; only the
  // other needs the quotient moved on by one.
  double quotient = std::trunc(coordinate / step);
  if (forward) {
    if (coordinate >= 0.0) quotient += 1.0;
  } else if (coordinate < 0.0) {
    quotient -= 1.0;
  }
  double target = quotient * step;
  // A coordinate practically on a grid line moves a full step from where it is. From 8 backward
  // with step 4 the target would be 8 itself, so it becomes 4.
  if (std::fabs(target - coordinate) <= 0.01 * step) target = forward ? coordinate + step : coordinate - step;
  double displacement = target - coordinate;
  // A hop too short to notice is lengthened by a step: from 11.7 with step 4 the target 12 is only
  // 0.3 away, so the displacement becomes 4.3 and lands on 16.
  if (forward && displacement <= 0.5) displacement += step;
  if (!forward && displacement >= -0.5) displacement -= step;
  return displacement;
}

// The next whole degree below (down) or above the angle.
double NextWholeDegree(double degrees, bool down) {
  const double whole = std::trunc(degrees);
  if (degrees == whole) return down ? degrees - 1.0 : degrees + 1.0;
  if (down) return degrees >= 0.0 ? whole : whole - 1.0;
  return degrees >= 0.0 ? whole + 1.0 : whole;
}

// Takes over the record and hands it to the document inside an action; the caller must have filled
// it in beforehand, as it no longer owns it afterwards.
void Record(CPlexarDoc* document, int code, CMapObject* target, std::unique_ptr<CUndoRecord> record) {
  document->AddUndoAction(std::make_unique<CUndoAction>(code, target, std::move(record)));
}

// For cells written directly through a reference: both the page context and the owning object are
// told, after the new value is in place.
void AnnounceCell(CPageContext* context, CMapObject* object, CCell& cell) {
  context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}

// RDW_UPDATENOW paints before the call returns, so the rulers follow the scroll at once. A null
// pointer or a window without a handle is passed over.
void RedrawNow(CWnd* window) {
  if (window != nullptr && window->GetSafeHwnd() != nullptr)
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

// One key step. Directions 0 and 2 move along x, 1 and 3 along y, and 2 and 3 increase the
// coordinate. A nonzero first marks the start of a run of steps: it records the undo state that
// must be read before anything moves, and aligns the displacement. Every entry then moves by the
// same amount, the totals are kept for RecordPointNudgeUndo, and the view scrolls or repaints.
void CPlexarView::NudgeSelectedPoints(int direction, int first) {
  CRect client;
  GetClientRect(&client);
  CPlexarDoc* document = GetDocument();
  document->RecalcSelectionBounds();

  // One degree a step, negative for direction 0. The vertical directions leave it at zero, which
  // makes both rotation kinds skip their turn below.
  double stepAngle = direction == 0 ? -kViewPi / 180.0 : direction == 2 ? kViewPi / 180.0 : 0.0;
  CDrawing* drawing = m_pPageContext->GetDrawing();
  const double scale = drawing != nullptr ? drawing->GetScale() : 1.0;
  // The page distance that covers one device pixel, times the drawing's scale. With scale 1 and
  // zoom times resolution equal to 0.1 a step is 10 page units; doubling the zoom halves it to 5.
  const double stepX = scale / (m_pPageContext->GetZoom() * m_pPageContext->GetResolutionX());
  const double stepY = scale / (m_pPageContext->GetZoom() * m_pPageContext->GetResolutionY());
  const bool horizontal = direction == 0 || direction == 2;
  const bool forward = direction == 2 || direction == 3;

  CDoublePoint reference;
  bool haveReference = false;
  if (first != 0) {
    // Only the first rotating entry decides the angle; the others turn by the same amount, so
    // their angles relative to each other are kept.
    bool angleTaken = false;
    for (int i = 0; i < m_selection.GetSize(); ++i) {
      CSelectionEntry& entry = *m_selection[i];
      if (entry.m_nPointKind < 0) continue;
      CMapObject* object = entry.m_pFocus != nullptr ? entry.m_pFocus : entry.m_pObject;
      object->SetPageContext(m_pPageContext);
      const int kind = entry.m_nPointKind;
      // The first entry that yields a point supplies the reference for the whole selection.
      // Rotation kinds are left out, as they follow an angle and not a coordinate.
      if (!haveReference && kind != KindRotationHandle && kind != KindTextRotation && kind != 7)
        haveReference = ReferencePoint(object, entry, reference);
      switch (kind) {
        case KindResizeHandle: {
          Record(document, UndoTransformValues, object, CaptureResize(object));
          break;
        }
        case KindRotationHandle:
        case KindTextRotation: {
          if (angleTaken || !horizontal) break;
          angleTaken = true;
          CTextBlock* block = kind == KindTextRotation ? TextBlockOf(object) : nullptr;
          if (kind == KindTextRotation && block == nullptr) break;
          const double current =
              block != nullptr ? block->TextAngle.GetValue() : object->GetTransformCells()->Angle.GetValue();
          const double target = NextWholeDegree(current * 180.0 / kViewPi, direction == 0);
          // Replaces the full degree for this step only. From 30.4 degrees in direction 2 the
          // target is 31, so everything turns by 0.6 degrees, and a second object at 10 ends at
          // 10.6.
          stepAngle = target * kViewPi / 180.0 - current;
          break;
        }
        case KindLineEnd: {
          if (entry.m_points.GetSize() == 0) break;
          const int end = entry.m_points[0].Index == 0 ? 0 : 1;
          // Holds the end's cell values in the owning group's frame. They must be taken here,
          // before the move loop clears the formulas and resets the connect type.
          auto record = std::make_unique<CEndPointUndoRecord>();
          record->m_ObjectHandle = object->GetHandle();
          record->m_X = EndX(object, end).GetValue();
          record->m_Y = EndY(object, end).GetValue();
          record->m_End = end;
          record->CaptureEndState(object);
          // A smart connector's route moves with its end; its points come
          // back with it.
          if (auto* connector = dynamic_cast<CConnectorObject*>(object); connector && connector->IsSmartConnector())
            connector->RecordControlPointsUndo();
          Record(document, UndoEndPoint, object, std::move(record));
          break;
        }
        case KindTextHandle: {
          CTextBlock* block = TextBlockOf(object);
          if (block == nullptr) break;
          // Keeps origin, size and offset together, because dragging one text handle can change
          // several of them.
          auto record = std::make_unique<CTextBoxUndoRecord>();
          record->originX = block->TextOriginX.GetValue();
          record->originY = block->TextOriginY.GetValue();
          record->width = block->TextWidth.GetValue();
          record->height = block->TextHeight.GetValue();
          record->offset = block->m_Offset;
          Record(document, UndoTextBox, object, std::move(record));
          break;
        }
        case KindConnectionPoint:
          for (int p = 0; p < entry.m_points.GetSize(); ++p) {
            const int index = entry.m_points[p].Index;
            const CConnectionPointRow* row = object->GetConnectionPoint(index);
            if (row == nullptr) continue;
            // The record keeps the page position, not the row's local values, with the row index
            // beside it. Each selected point gets a record of its own.
            const CDoublePoint page = LocalToPage(object, row->X.GetValue(), row->Y.GetValue());
            Record(document, UndoMoveConnectionPoint, object,
                   std::make_unique<CPointUndoRecord>(page.x, page.y, index));
          }
          break;
        case KindControlPoint:
          for (int p = 0; p < entry.m_points.GetSize(); ++p) {
            const int index = entry.m_points[p].Index;
            const CControlRow* row = object->GetControlRow(index);
            if (row == nullptr) continue;
            const CDoublePoint page = LocalToPage(object, row->X.GetValue(), row->Y.GetValue());
            Record(document, UndoMoveControlHandle, object, std::make_unique<CControlPointUndo>(page, index));
          }
          break;
        // Vertices and pins need nothing yet: RecordPointNudgeUndo works out their starting place
        // from the accumulated offset.
        default: break;
      }
    }
  }

  CDoublePoint displacement;
  if (first != 0) {
    // Without a reference point the page origin stands for it.
    if (horizontal)
      displacement.x = AlignedDisplacement(haveReference ? reference.x : 0.0, stepX, forward);
    else
      displacement.y = AlignedDisplacement(haveReference ? reference.y : 0.0, stepY, forward);
  } else if (horizontal) {
    // Later steps are not aligned again; the first one put the reference on the grid, and whole
    // steps keep it there.
    displacement.x = forward ? stepX : -stepX;
  } else {
    displacement.y = forward ? stepY : -stepY;
  }
  // The same displacement as a plain pair, for the calls that take an array.
  const double delta[2] = {displacement.x, displacement.y};

  CDoublePoint moved;
  bool haveMoved = false;
  {
    // Points moved by the keys never glue to what they pass.
    GlueOffForStep glueOff(m_pPageContext);
    for (int i = 0; i < m_selection.GetSize(); ++i) {
      CSelectionEntry& entry = *m_selection[i];
      if (entry.m_nPointKind < 0) continue;
      CMapObject* object = entry.m_pFocus != nullptr ? entry.m_pFocus : entry.m_pObject;
      const CPodArray& points = entry.m_points;
      // Without a selected point the index is -1, and the cases that need a handle leave early on
      // it.
      const int index = points.GetSize() > 0 ? points[0].Index : -1;
      switch (entry.m_nPointKind) {
        case KindVertex: {
          auto* shape = dynamic_cast<CShapeObject*>(object);
          if (shape == nullptr) break;
          InBatch(m_pPageContext, [&] {
            // Called ahead of the move, while the object still stands in its old place.
            object->InvalidateArea();
            shape->ApplyHandleMove(displacement, &points, nullptr);
            // Dropped while the batch is still open, so that no guide gluing is left pending when
            // it closes. RecordPointNudgeUndo glues to the guides once, at the end of the run.
            object->ClearStateFlags(PendingUpdate::UpdateGuideGlue);
          });
          break;
        }
        case KindResizeHandle:
          if (index < 0) break;
          InBatch(m_pPageContext, [&] {
            object->InvalidateArea();
            // The nudge is played as a mouse drag: choose the part and handle, find the target,
            // prepare, drag, finish. The part and index go back to -1 afterwards so that no later
            // drag inherits them.
            object->SetDragPart(HIT_RESIZE_HANDLE);
            object->m_HitIndex = index;
            const CDoublePoint handle = object->NudgeHandlePosition(delta, index);
            object->PrepareDrag(nullptr);
            object->DragTo(handle, index % 2 == 0 ? 1 : 0);
            object->FinishDrag(nullptr);
            object->m_HitIndex = -1;
            object->SetDragPart(-1);
            object->ClearStateFlags(PendingUpdate::UpdateGuideGlue);
          });
          break;
        case KindRotationHandle:
          if (stepAngle == 0.0) break;
          InBatch(m_pPageContext, [&] {
            // The centre has to be set before the drag starts, since the drag call below carries
            // only an angle.
            m_ptRotationCentre = LocalToPage(object, object->GetLocPinX(), object->GetLocPinY());
            object->SetDragPart(HIT_ROTATE_HANDLE);
            object->PrepareDrag(nullptr);
            // For a turn the point's x is the angle in radians, about 0.01745 for one degree, and
            // y is unused.
            object->DragTo(CDoublePoint(stepAngle, 0.0), 0);
            object->FinishDrag(nullptr);
            object->SetDragPart(-1);
          });
          break;
        case KindLineEnd: {
          if (index < 0) break;
          const int end = index == 0 ? 0 : 1;
          InBatch(m_pPageContext, [&] {
            object->InvalidateArea();
            object->m_HitIndex = end;
            object->SetDragPart(HIT_END_POINT);
            CDoubleCell& x = EndX(object, end);
            CDoubleCell& y = EndY(object, end);
            // The end leaves whatever formula tied it, but not the object
            // it is glued to: the connection stays registered.
            object->ClearCellFormula(&x, 1);
            object->ClearCellFormula(&y, 1);
            // The displacement is in page units but the cells are in the group's frame, so the end
            // goes to the page, moves there and is mapped back. In a turned group a purely
            // horizontal nudge changes both cells.
            CDoublePoint page = EndOnPage(object, end);
            page.x += displacement.x;
            page.y += displacement.y;
            const CDoublePoint inGroup = object->m_WorldTransform.MapFromEnclosing(page);
            // Each cell is tested on its own: with only X guarded, the end still moves in Y.
            if (!IsGuarded(x)) x.SetDouble(inGroup.x);
            if (!IsGuarded(y)) y.SetDouble(inGroup.y);
            (end == 0 ? object->m_ConnectTypeBegin : object->m_ConnectTypeEnd) = 0;
            AnnounceCell(m_pPageContext, object, x);
            AnnounceCell(m_pPageContext, object, y);
            if (CMapObject* glued = end == 0 ? object->m_pGluedBegin : object->m_pGluedEnd)
              m_pPageContext->AddConnection(object, glued);
            // Comes after both cells are written and announced, so the route is laid to the end's
            // new place.
            object->RouteConnector();
            object->ClearStateFlags(PendingUpdate::UpdateGuideGlue | PendingUpdate::UpdateBeginGlue |
                                    PendingUpdate::UpdateEndGlue);
            object->SetDragPart(-1);
          });
          break;
        }
        case KindPin: {
          const CDoublePoint pin = LocalToPage(object, object->GetLocPinX(), object->GetLocPinY());
          object->MovePinTo(CDoublePoint(pin.x + displacement.x, pin.y + displacement.y));
          break;
        }
        case KindTextHandle: {
          CTextBlock* block = TextBlockOf(object);
          if (block == nullptr || index < 0) break;
          InBatch(m_pPageContext, [&] {
            object->InvalidateArea();
            object->SetDragPart(-1);
            // The drag part stays -1 here; the edit mode is what directs the drag to the text
            // block.
            object->SetGeometryEditMode(kResizeTextBlock);
            object->m_HitIndex = index;
            CDoublePoint handle;
            block->NudgeHandlePoint(&handle, displacement, index);
            object->PrepareDrag(nullptr);
            object->DragTo(handle, index % 2 == 0 ? 1 : 0);
            object->FinishDrag(nullptr);
            object->m_HitIndex = -1;
            object->SetGeometryEditMode(-1);
          });
          break;
        }
        case KindTextRotation: {
          CTextBlock* block = TextBlockOf(object);
          if (block == nullptr || stepAngle == 0.0) break;
          InBatch(m_pPageContext, [&] {
            // A text block turns about its own anchor, where a shape turns about its pin.
            block->GetAnchorPoint(&m_ptRotationCentre);
            object->SetDragPart(-1);
            object->SetGeometryEditMode(kTurnTextBlock);
            object->PrepareDrag(nullptr);
            object->DragTo(CDoublePoint(stepAngle, 0.0), 0);
            object->FinishDrag(nullptr);
            object->SetGeometryEditMode(-1);
          });
          break;
        }
        case KindConnectionPoint:
          InBatch(m_pPageContext, [&] {
            object->InvalidateArea();
            for (int p = 0; p < points.GetSize(); ++p) {
              const CConnectionPointRow* row = object->GetConnectionPoint(points[p].Index);
              if (row == nullptr) continue;
              // Read from the row afresh for each point, so every selected point moves by the
              // displacement from its own position.
              const CDoublePoint page = LocalToPage(object, row->X.GetValue(), row->Y.GetValue());
              object->SetConnectionPointAt(CDoublePoint(page.x + displacement.x, page.y + displacement.y),
                                           points[p].Index);
            }
          });
          break;
        case KindControlPoint:
          InBatch(m_pPageContext, [&] {
            object->InvalidateArea();
            for (int p = 0; p < points.GetSize(); ++p) {
              if (object->GetControlRow(points[p].Index) == nullptr) continue;
              const CDoublePoint target = object->NudgeControlPosition(delta, points[p].Index);
              object->MoveControlPointTo(target, points[p].Index, true);
            }
          });
          break;
        default: break;
      }
      // Taken after the move, from the first entry that has a point. Rotation handles count here,
      // unlike in the reference search, because a turn can carry them out of the window.
      if (!haveMoved) haveMoved = ReferencePoint(object, entry, moved);
    }
  }

  // The offset is kept negated, pointing from the present place back to the start: three steps of
  // 4 to the right leave -12. The totals must be zero when a run begins, or its undo records will
  // point to the wrong place.
  m_ptNudgeOffset.x -= displacement.x;
  m_ptNudgeOffset.y -= displacement.y;
  m_dRotation += stepAngle;

  int scrollX = 0;
  int scrollY = 0;
  if (haveMoved) {
    const POINT device = m_pPageContext->PageToDevicePoint(moved);
    // Worked in device pixels, with a point exactly on the edge left alone. In a client 800 wide,
    // a point at 805 scrolls by 15 and one at -3 by -13, leaving it 10 inside the edge.
    if (device.x < client.left) scrollX = device.x - client.left - kScrollMargin;
    else if (device.x > client.right) scrollX = device.x - client.right + kScrollMargin;
    if (device.y < client.top) scrollY = device.y - client.top - kScrollMargin;
    else if (device.y > client.bottom) scrollY = device.y - client.bottom + kScrollMargin;
  }
  if (scrollX != 0 || scrollY != 0) {
    SetScrollPosition(scrollX, scrollY);
    if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
      RedrawNow(frame->GetHorzRuler());
      RedrawNow(frame->GetVertRuler());
    }
    // UpdateFromBackBuffer scrolls by the difference from this origin. The full redraw below
    // already covers the scroll, so the origin is brought up to date to keep it from being applied
    // twice.
    m_ptLastOrigin = m_pPageContext->GetWindowOrigin();
    document->RedrawAllViews(FALSE, FALSE);
  } else {
    // Without a scroll, repainting the changed area is enough.
    RefreshPageViews();
  }
}

// Closes a run of nudges. It reads the objects as they stand now and combines them with the totals
// in m_ptNudgeOffset and m_dRotation, so a whole run is undone in one action per entry. Gluing,
// held off during the steps, is caught up here too.
void CPlexarView::RecordPointNudgeUndo() {
  CPlexarDoc* document = GetDocument();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry& entry = *m_selection[i];
    if (entry.m_nPointKind < 0) continue;
    CMapObject* object = entry.m_pFocus != nullptr ? entry.m_pFocus : entry.m_pObject;
    const CPodArray& points = entry.m_points;
    switch (entry.m_nPointKind) {
      case KindVertex: {
        auto* shape = dynamic_cast<CShapeObject*>(object);
        if (shape == nullptr) break;
        auto record = std::make_unique<CFigureEditUndoRecord>();
        record->m_Dx = m_ptNudgeOffset.x;
        record->m_Dy = m_ptNudgeOffset.y;
        for (int p = 0; p < points.GetSize(); ++p)
          record->m_Points.push_back({points[p].Section, points[p].Row, points[p].Index});
        // One flag for each section, with 0 for a missing one, so that positions in the list match
        // the section indexes.
        for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
          const CGeometrySection* section = shape->GetSection(s);
          record->m_Closed.push_back(section != nullptr && section->m_Closed != 0 ? 1 : 0);
        }
        Record(document, UndoEditFigure, object, std::move(record));
        object->GlueToGuides();
        object->InvalidateArea();
        break;
      }
      // The undo record was made at the first step; only the gluing to guides remains.
      case KindResizeHandle:
        object->GlueToGuides();
        object->InvalidateArea();
        break;
      case KindRotationHandle: {
        // The turn is about the pin, which stays where it is.
        const CShapeCellBlock& cells = *object->GetTransformCells();
        auto record = std::make_unique<CRotateUndoRecord>();
        record->m_ObjectHandle = object->GetHandle();
        record->m_OriginX = cells.OriginX.GetValue();
        record->m_OriginY = cells.OriginY.GetValue();
        // A relative turn, the run's total reversed. The text block's record below holds an
        // absolute angle instead.
        record->m_Turn = -m_dRotation;
        Record(document, UndoRotateBy, object, std::move(record));
        object->GlueToGuides();
        object->InvalidateArea();
        break;
      }
      case KindLineEnd:
        if (points.GetSize() == 0) break;
        InBatch(m_pPageContext, [&] {
          object->m_HitIndex = points[0].Index == 0 ? 0 : 1;
          object->SetStateFlags(PendingUpdate::UpdatePinInGroup);
        });
        break;
      case KindPin: {
        const CDoublePoint pin = LocalToPage(object, object->GetLocPinX(), object->GetLocPinY());
        // The present pin plus the negated total gives the start: a pin now at 112 after an offset
        // of -12 is recorded as 100.
        Record(document, UndoSetPin, object,
               std::make_unique<CPointUndoRecord>(pin.x + m_ptNudgeOffset.x, pin.y + m_ptNudgeOffset.y, -1));
        break;
      }
      case KindTextRotation: {
        CTextBlock* block = TextBlockOf(object);
        if (block == nullptr) break;
        auto record = std::make_unique<CPointAngleUndoRecord>();
        block->GetAnchorPoint(&record->point);
        // The angle before the run: 0.5 now, after turns totalling 0.2, is recorded as 0.3.
        record->angle = block->TextAngle.GetValue() - m_dRotation;
        Record(document, UndoTextAngle, object, std::move(record));
        break;
      }
      case KindControlPoint:
        // The switch has its own value again, since GlueOffForStep ended with each step. Smart
        // connectors and a page with gluing off keep their control points as nudged.
        if (object->IsSmartConnector() || m_pPageContext->m_GlueOn == 0) break;
        InBatch(m_pPageContext, [&] {
          for (int p = 0; p < points.GetSize(); ++p) {
            const int index = points[p].Index;
            CControlRow* row = object->GetControlRow(index);
            if (row == nullptr) continue;
            // Old formulas go first, so that the test for a plain value afterwards shows what
            // GlueControlPoint did and not what was there before.
            object->ClearCellFormula(&row->X, 1);
            object->ClearCellFormula(&row->Y, 1);
            object->GlueControlPoint(row);
            // A coordinate still holding a plain value after the gluing gets the usual control
            // formula; one that was given a formula keeps it. The last argument picks the cell, 1
            // for X and 0 for Y.
            if (row->X.HasKind(CellPlainValue)) object->MakeControlFormulas(index, 1);
            if (row->Y.HasKind(CellPlainValue)) object->MakeControlFormulas(index, 0);
            AnnounceCell(m_pPageContext, object, row->X);
            AnnounceCell(m_pPageContext, object, row->Y);
            object->SetStateFlags(PendingUpdate::UpdateControls);
          }
        });
        break;
      // Connection points and text handles were fully recorded at the first step and need nothing
      // more.
      default: break;
    }
  }
}
