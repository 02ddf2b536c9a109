// Drawing new objects with the mouse: the first movement of a drawing
// tool's drag decides what is made (a frame, a connector or line, a path,
// a section appended to a selected shape, a path continued from its end
// vertex, a relationship between topics), the made object's last point
// follows the pointer, and the release completes it in the press's undo
// step. Also the dispatch of creation and handle drags.
#include <cmath>
#include <memory>
#include <new>

#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "geometry/CGeometryRow.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/Input.h"
#include "resources/resource.h"
#include "view/interaction/FreehandPath.h"
#include "view/interaction/XorFeedbackPen.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Feedback modes of the objects a creation drag makes.
constexpr int kPathDrawing = 8;
// The same codes as kUnglueBegin and kUnglueEnd in Clipboard.cpp; keep the two pairs equal.
constexpr int kUndoBeginGlued = 115;
constexpr int kUndoEndGlued = 116;
constexpr int kShapeKind = 2;
constexpr int kConnectorKind = 5;

// GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the value
// negative.
bool IsKeyDown(int key) { return ::GetKeyState(key) < 0; }

// The object's drag part and, for the kinds that keep one, its edit mode:
// together they tell its drag steps and its outline what the drag does.
void SetFeedbackMode(CMapObject* object, int mode) {
  object->SetDragPart(mode);
  object->SetGeometryEditMode(mode);
}

// The drag outline of a line end follows the end; a shape draws what its
// edit mode shows (the segment being added, for a path).
void DrawOutline(CMapObject* object) {
  auto* shape = dynamic_cast<CShapeObject*>(object);
  if (shape != nullptr && object->m_DragPart == kPathDrawing)
    shape->DrawDragFeedback(static_cast<const CPodArray*>(nullptr));
  else
    object->DrawDragPartFeedback();
}

// A failed clone and a lack of memory both come back as null, so the caller can treat them like a
// missing template.
CMapObject* CloneOrNull(const CMapObject* source) {
  try {
    return source->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// Without a group the page point is returned unchanged.
CDoublePoint InGroup(CMapObject* group, const CDoublePoint& page) {
  CDoublePoint local = page;
  if (group != nullptr) group->WorldToLocal(&local, page);
  return local;
}

// The frame the drawing tools' tracking XORs between two device corners.
void DrawCreationFrame(CDC* dc, int mode, POINT a, POINT b) {
  // The corners come in the order of the drag, so one drawn up or to the left needs normalizing.
  // The null brush leaves the inside alone; a filled ellipse would be XORed over its whole area.
  if (mode == DragCreateEllipse) {
    CRect rect(a.x, a.y, b.x, b.y);
    rect.NormalizeRect();
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(rect);
    dc->SelectObject(oldBrush);
    return;
  }
  // The fifth point repeats the first to close the outline. Corners (10, 10) and (30, 20) give
  // (10, 10), (10, 20), (30, 20), (30, 10), (10, 10).
  const POINT points[5] = {a, {a.x, b.y}, b, {b.x, a.y}, a};
  dc->Polyline(points, 5);
}

}  // namespace

// Tells whether the collected points bend too far from the straight line between the first point
// and the pointer. The sine of the angle between a point and that line, times the point's distance
// in pixels, is its distance from the line. At 100 pixels per unit, with the first point (0, 0),
// the pointer at (2, 0) and a point at (1, 0.1), this gives about 10 pixels, which is compared
// with kFreehandBend.
bool FreehandNeedsKnot(const CDoublePoint* points, int count, const CDoublePoint& current, double pixelsPerUnitX,
                       double pixelsPerUnitY) {
  if (count <= 0) return false;
  // A full list asks for a knot whatever its shape, which lets CollectFreehandPoint start the list
  // again before it would run past its end.
  if (count >= kFreehandMostPoints) return true;
  const CDoublePoint p0 = points[0];
  const double chord = std::atan2(current.y - p0.y, current.x - p0.x);
  for (int i = 1; i < count; ++i) {
    const double dx = points[i].x - p0.x;
    const double dy = points[i].y - p0.y;
    const double angle = std::atan2(dy, dx);
    const double length = std::hypot(dx * pixelsPerUnitX, dy * pixelsPerUnitY);
    if (std::fabs(std::sin(angle - chord)) * length >= kFreehandBend) return true;
  }
  return false;
}

// Adds the pointer to the list, or returns true with a knot when the stroke has bent enough. The
// knot is the last collected point, and the list restarts at the pointer: with P0, P1, P2
// collected and P3 causing the bend, the knot is P2 and the list holds P3 alone.
bool CollectFreehandPoint(CDoublePoint* points, int& count, const CDoublePoint& current, double pixelsPerUnitX,
                          double pixelsPerUnitY, CDoublePoint* knot) {
  // A pointer that has not moved adds nothing, so repeated mouse messages do not fill the list.
  if (count > 0 && points[count - 1] == current) return false;
  if (!FreehandNeedsKnot(points, count, current, pixelsPerUnitX, pixelsPerUnitY)) {
    if (count < kFreehandMostPoints) points[count++] = current;
    return false;
  }
  *knot = points[count - 1];
  points[0] = current;
  count = 1;
  return true;
}

// Runs once for each mouse movement of a drag. The pending modes last until the first movement,
// when a Begin method creates or picks the object, sets the lasting mode and, where there is
// something to follow the pointer, the first step is taken at once.
void CPlexarView::TrackCreationOrHandleDrag(const CDoublePoint& step) {
  switch (m_pPageContext->GetDragMode()) {
    case DragCreatePending:
      BeginCreationDrag();
      break;
    case DragVertexPending:
      BeginVertexContinuation();
      StepPathDrag();
      break;
    case DragRelationshipPending:
      // No step is taken when the relationship could not be made, as the drag has then already
      // been ended.
      if (BeginRelationshipDrag()) StepLineDrag();
      break;
    case DragCreatePath:
    case DragAppendSegment:
      StepPathDrag();
      break;
    case DragCreateLine:
    case DragRelationship:
      StepLineDrag();
      break;
    case DragCreateRectangle:
    case DragCreateEllipse:
    case DragCreateTextBox:
      // The mouse-move handler draws the frame.
      break;
    default:
      StepHandleDrag(step);
      break;
  }
}

// Frame tools just change the mode here; their shape is made on release by FinishFrameDrag. Line
// and path tools create their object now, because it is what gets drawn while the pointer moves.
void CPlexarView::BeginCreationDrag() {
  const int tool = m_pPageContext->m_Tool;
  switch (tool) {
    case ToolEditText:
    case ToolTextBox:
      m_pPageContext->SetDragMode(DragCreateTextBox);
      return;
    case ToolRectangle:
      m_pPageContext->SetDragMode(DragCreateRectangle);
      return;
    case ToolEllipse:
      m_pPageContext->SetDragMode(DragCreateEllipse);
      return;
    case ToolConnector:
    case ToolDirectConnector:
      BeginLineDrag();
      StepLineDrag();
      return;
    default:
      break;
  }
  // With any other tool the mode stays as it was, so a pending drag still makes nothing.
  if (!IsSegmentTool(tool)) return;
  BeginPathDrag(IsKeyDown(VK_CONTROL));
  StepPathDrag();
}

// Adds the first segment for the current tool. Callers pass the two points in different orders: a
// new path gives the start and then the pointer, while an appended segment gives the pointer and
// then the previous point.
void CPlexarView::AppendToolSegment(CShapeObject* shape, const CDoublePoint& anchor, const CDoublePoint& second) {
  switch (m_pPageContext->m_Tool) {
    case ToolLine:
      shape->AddRowAtPoint(&anchor, RowLineTo, nullptr);
      break;
    case ToolSector:
      // The sector's bow points at the pointer.
      shape->AddRowAtPoint(&anchor, RowArcTo, &m_ptDragCur);
      break;
    case ToolArc:
      shape->AddRowAtPoint(&anchor, RowEllipseTo, nullptr);
      break;
    case ToolSpline:
      shape->AddRowAtPoint(&anchor, RowSplineStart, nullptr);
      shape->AddRowAtPoint(&second, RowSplineKnot, nullptr);
      // The freehand list starts with the segment's fixed end.
      m_pPolyPoints[0] = anchor == m_ptDragCur ? second : anchor;
      m_pPolyPoints[1] = m_ptDragCur;
      // A count above 0 is what makes StepPathDrag collect freehand points; the other tools leave
      // it at 0.
      m_nPolyPoints = 2;
      break;
    default:
      break;
  }
}

// Starts a new path shape or, when appendSection is set and a shape or connector is selected, a
// new section of the first such object. With appendSection set but nothing suitable selected, a
// new path is made.
void CPlexarView::BeginPathDrag(bool appendSection) {
  CPageContext* context = m_pPageContext;
  m_nPolyPoints = 0;
  CShapeObject* target = nullptr;
  if (appendSection) {
    for (int i = 0; i < m_selection.GetSize() && target == nullptr; ++i) {
      CMapObject* object = m_selection[i]->m_pObject;
      const int kind = object != nullptr ? object->GetType() : 0;
      if (kind == kShapeKind || kind == kConnectorKind) target = dynamic_cast<CShapeObject*>(object);
    }
  }
  if (target != nullptr) {
    // A new section of the selected shape, taken away again by undo 27.
    m_pDragObjectB = target;
    SetFeedbackMode(target, kPathDrawing);
    context->SetDragMode(DragAppendSegment);
    // A connector with two ends is made direct before it receives a section drawn by hand.
    if (auto* connector = dynamic_cast<CConnectorObject*>(target); connector != nullptr && connector->m_Is2D == 0)
      connector->MakeDirect();
    const int section = target->BeginSection(m_ptDragStart);
    GetDocument()->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveSection, target, section));
    AppendToolSegment(target, m_ptDragCur, m_ptDragPrev);
    SetFeedbackMode(target, kPathDrawing);
    target->PrepareDrag(nullptr);
    return;
  }
  // Holding Shift keeps the earlier selection, and the new shape is added to it.
  if ((m_nDragFlags & MK_SHIFT) == 0) ClearSelection(-1);
  context->SetDragMode(DragCreatePath);
  auto* shape = new CShapeObject(m_pRootGroup, m_ptDragStart);
  SetFeedbackMode(shape, kPathDrawing);
  AppendToolSegment(shape, m_ptDragStart, m_ptDragCur);
  if (const CDrawing* drawing = context->GetDrawing()) shape->SetLayer(drawing->GetCurrentLayer(), false, false);
  // The shape joins the root group now so that it can be dragged as a normal member. Its undo
  // record follows on release, in FinishCreationOrHandleDrag.
  m_pRootGroup->AddChild(shape);
  AddToSelection(shape, 1, 1);
  m_pDragObjectB = shape;
  shape->PrepareDrag(nullptr);
}

void CPlexarView::BeginVertexContinuation() {
  CPageContext* context = m_pPageContext;
  auto* shape = dynamic_cast<CShapeObject*>(m_pDragObjectB);
  // The mode is set before the check, so the drag leaves its pending state even when the object is
  // not a shape. StepPathDrag then ignores it.
  context->SetDragMode(DragAppendSegment);
  if (shape == nullptr) return;
  m_nPolyPoints = 0;
  SetFeedbackMode(shape, kPathDrawing);
  ClearPointSelection();
  if (auto* connector = dynamic_cast<CConnectorObject*>(shape); connector != nullptr && connector->m_Is2D == 0)
    connector->MakeDirect();
  // The row recorder works on the object being built.
  m_pHitObject = shape;
  // The undo is recorded before the segment is added, so it refers to the shape without the new
  // rows.
  RecordRowAddUndo();
  AppendToolSegment(shape, m_ptDragCur, m_ptDragPrev);
  SetFeedbackMode(shape, kPathDrawing);
  shape->PrepareDrag(nullptr);
}

// The connector tool makes a routed connector, the direct one a plain shape with two points.
// Either way the line is created at the press point and its end is then moved by StepLineDrag.
void CPlexarView::BeginLineDrag() {
  CPageContext* context = m_pPageContext;
  context->SetDragMode(DragCreateLine);
  CMapObject* line = nullptr;
  if (context->m_Tool == ToolConnector) {
    line = new CConnectorObject(m_pRootGroup, m_ptDragStart);
  } else {
    // A plain line of two points, no routing of its own.
    line = new CShapeObject(m_pRootGroup, m_ptDragStart, m_ptDragCur);
  }
  SetFeedbackMode(line, DRAG_NEW_LINE);
  if (const CDrawing* drawing = context->GetDrawing()) line->SetLayer(drawing->GetCurrentLayer(), false, false);
  m_pRootGroup->AddChild(line);
  if ((m_nDragFlags & MK_SHIFT) == 0) ClearSelection(-1);
  AddToSelection(line, 1, 1);
  // The object held so far loses its hit index before the pointer to it is replaced by the new
  // line.
  if (m_pDragObjectB != nullptr) m_pDragObjectB->m_HitIndex = -1;
  m_pDragObjectB = line;
  line->PrepareDrag(nullptr);
}

// Clones the relationship template, brings the clone into this page and drawing, and sets its ends
// to the press point and the pointer. On entry m_pDragObjectB is the topic pressed on; on success
// it is the new line. False means that the drag is over and must not be stepped.
bool CPlexarView::BeginRelationshipDrag() {
  CPageContext* context = m_pPageContext;
  context->SetDragMode(DragRelationship);
  CMapObject* master = FindBranchTemplate("Relationship");
  CMapObject* line = master != nullptr ? CloneOrNull(master) : nullptr;
  if (line == nullptr) {
    // Nothing was made: the drag ends here, its empty step with it, and
    // the user learns why no line follows the pointer.
    context->SetDragMode(DragNone);
    const POINT anchor = context->PageToDevicePoint(m_ptDragStart);
    FinishDrag(static_cast<UINT>(m_nDragFlags), CDoublePoint(anchor.x, anchor.y), nullptr);
    // The mouse is released before the message box opens, and only if this view holds the capture.
    if (GetCapture() == this) ReleaseOwnCapture();
    ShowPrompt(LoadText(IDS_RELATIONSHIP_MASTER_MISSING), CString(), MB_ICONEXCLAMATION);
    return false;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing* drawing = context->GetDrawing();
  context->BeginCopyTable();
  m_pRootGroup->AddChild(line);
  line->SetGroup(m_pRootGroup);
  line->SetPageContext(context);
  line->AssignObjectId();
  if (drawing != nullptr) line->SetLayer(drawing->GetCurrentLayer(), false, true);
  const CPointTransform frame = m_pRootGroup->GetLocalFrame();
  line->SetWorldTransform(&frame);
  CMapObjectArray placed;
  placed.Add(line);
  line->BindToPage(context, &placed);
  // The template is brought to the drawing's scale when that is not 1. The batch is closed
  // explicitly before the fonts are merged.
  if (drawing != nullptr && drawing->GetScale() != 1.0) {
    CBatchEditScope batch(context);
    line->ApplyDrawingScale();
    context->CellChanged(drawing->GetScaleCell(), line);
    batch.End();
  }
  document->MergeFonts(placed, GetBranchesLibraryFonts());
  context->EndCopyTable();

  SetFeedbackMode(line, DRAG_NEW_LINE);
  const CDoublePoint begin = InGroup(m_pRootGroup, m_ptDragStart);
  const CDoublePoint end = InGroup(m_pRootGroup, m_ptDragCur);
  // The formulas copied from the template go before the values are written, so that the ends hold
  // plain coordinates. The dependents are told after all four values are set, so none is worked
  // out from a half-changed line.
  line->ClearCellFormula(&line->LineEnds().BeginX, 0);
  line->ClearCellFormula(&line->LineEnds().BeginY, 0);
  line->ClearCellFormula(&line->LineEnds().EndX, 0);
  line->ClearCellFormula(&line->LineEnds().EndY, 0);
  line->LineEnds().BeginX.SetDouble(begin.x);
  line->LineEnds().BeginY.SetDouble(begin.y);
  line->LineEnds().EndX.SetDouble(end.x);
  line->LineEnds().EndY.SetDouble(end.y);
  for (CCell* cell :
       {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX, &line->LineEnds().EndY})
    context->CellChanged(cell, line);
  // Links and glue copied from the template are dropped as well. They have to be gone before
  // PrepareDrag, which ties the begin to the pressed topic.
  line->LineEnds().ConnectBegin.SetLinkedCell(nullptr);
  line->LineEnds().ConnectBeginY.SetLinkedCell(nullptr);
  line->LineEnds().ConnectEnd.SetLinkedCell(nullptr);
  line->LineEnds().ConnectEndY.SetLinkedCell(nullptr);
  line->m_pGluedBegin = nullptr;
  line->m_pGluedEnd = nullptr;
  line->m_GlueIndexBegin = -1;
  line->m_GlueIndexEnd = -1;

  CMapObject* topic = m_pDragObjectB;
  if (topic != nullptr) topic->m_HitIndex = -1;
  // The begin ties itself to the topic pressed on.
  line->PrepareDrag(topic);
  m_pDragObjectB = line;
  return true;
}

// The outline is drawn in XOR, so drawing it again takes it off. Each step removes the old
// outline, moves the shape's last point, and draws the new one. A nonzero m_FeedbackUndrawn means
// that no outline is on the screen, and the removal is then skipped once.
void CPlexarView::StepPathDrag() {
  CMapObject* object = m_pDragObjectB;
  auto* shape = dynamic_cast<CShapeObject*>(object);
  if (shape == nullptr) return;
  CDoublePoint knot;
  if (m_pPageContext->m_Tool == ToolSpline && m_nPolyPoints > 0 &&
      CollectFreehandPoint(m_pPolyPoints, m_nPolyPoints, m_ptDragCur, m_pPageContext->GetPixelsPerUnitX(),
                           m_pPageContext->GetPixelsPerUnitY(), &knot)) {
    // The outline on the screen is the one before the knot: it goes first,
    // and the next outline has nothing to take off.
    if (m_FeedbackUndrawn == 0) {
      // This pen lives in its own block so that it is gone before the one for the rest of the step
      // is created.
      CXorFeedbackPen pen(m_pPageContext);
      DrawOutline(shape);
      m_FeedbackUndrawn = 1;
    }
    shape->AddRowAtPoint(&knot, RowSplineKnot, nullptr);
  }
  CXorFeedbackPen pen(m_pPageContext);
  if (m_FeedbackUndrawn != 0)
    m_FeedbackUndrawn = 0;
  else
    DrawOutline(shape);
  shape->DragTo(m_ptDragCur, (m_nDragFlags & MK_SHIFT) != 0 ? 1 : 0);
  DrawOutline(shape);
}

void CPlexarView::StepLineDrag() {
  CMapObject* line = m_pDragObjectB;
  if (line == nullptr) return;
  CXorFeedbackPen pen(m_pPageContext);
  if (m_FeedbackUndrawn != 0)
    m_FeedbackUndrawn = 0;
  else
    DrawOutline(line);
  // Unlike a path step, this passes 0 whatever the Shift key does.
  line->DragTo(m_ptDragCur, 0);
  DrawOutline(line);
}

// Completes the drag on release. Frames and new paths come back as made and are recorded here;
// lines and guides record themselves, and an appended segment was recorded when it began.
// DragRelationship has no case of its own and goes to FinishHandleDrag.
BOOL CPlexarView::FinishCreationOrHandleDrag(int mode, const CDoublePoint& shownCorner, int* redraw) {
  CMapObject* made = nullptr;
  switch (mode) {
    case DragCreateRectangle:
    case DragCreateEllipse:
    case DragCreateTextBox:
      made = FinishFrameDrag(mode, shownCorner);
      break;
    case DragCreateLine:
      FinishLineDrag();
      return TRUE;
    case DragCreatePath:
      FinishPathDrag();
      made = m_pDragObjectB;
      break;
    case DragAppendSegment:
      FinishPathDrag();
      return TRUE;
    case DragNewGuide:
      FinishGuideDrag(shownCorner);
      return TRUE;
    default:
      return FinishHandleDrag(mode, shownCorner, redraw);
  }
  if (made != nullptr) {
    // The creation is recorded before the text edit opens, so that the new text box exists in the
    // undo list before its text is edited.
    RecordObjectCreated(made);
    if (mode == DragCreateTextBox) BeginTextEdit(dynamic_cast<CShapeObject*>(made), nullptr, 0, 1);
  }
  return TRUE;
}

CMapObject* CPlexarView::FinishFrameDrag(int mode, const CDoublePoint& shownCorner) {
  CPageContext* context = m_pPageContext;
  auto* device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
  if (CDC* dc = device != nullptr ? device->GetDC() : nullptr) {
    // The frame as the tracking drew it last, drawn again to take it off.
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* oldPen = dc->SelectObject(&pen);
    // White in XOR mode inverts the pixels, so a second pass over the same corners restores them.
    // The pen and the drawing mode are put back before the local pen is destroyed.
    const int oldRop = dc->SetROP2(R2_XORPEN);
    DrawCreationFrame(dc, mode, context->PageToDevicePoint(m_ptDragStart), context->PageToDevicePoint(shownCorner));
    dc->SetROP2(oldRop);
    dc->SelectObject(oldPen);
  }
  CShapeObject* shape = nullptr;
  if (mode == DragCreateRectangle)
    shape = CreateRectangleFromDrag();
  else if (mode == DragCreateEllipse)
    shape = CreateEllipseFromDrag();
  else
    shape = CreateTextFrameFromDrag();
  // The makers use the drag mode for their own steps.
  context->SetDragMode(mode);
  m_pDragObjectB = shape;
  context->SetPendingLayout(m_pRootGroup);
  return shape;
}

void CPlexarView::FinishLineDrag() {
  CPageContext* context = m_pPageContext;
  CMapObject* line = m_pDragObjectB;
  context->SetPendingLayout(m_pRootGroup);
  if (line == nullptr) return;
  {
    // StepLineDrag leaves an outline on the screen, and this draws it once more to remove it
    // before the line is completed.
    CXorFeedbackPen pen(context);
    DrawOutline(line);
  }
  {
    CBatchEditScope batch(context);
    line->FinishDrag(nullptr);
    line->SetGeometryEditMode(-1);
    line->m_GlueIndexEnd = -1;
    batch.End();
  }
  ClearTargetFrame();
  RecordObjectCreated(line);
  CPlexarDoc* document = GetDocument();
  // Whether the ends are glued is known once FinishDrag has run. These actions come after the
  // creation record, so undo, which works backwards, unglues the line before removing it.
  if (line->m_pGluedBegin != nullptr) document->AddUndoAction(std::make_unique<CUndoAction>(kUndoBeginGlued, line));
  if (line->m_pGluedEnd != nullptr) document->AddUndoAction(std::make_unique<CUndoAction>(kUndoEndGlued, line));
}

void CPlexarView::FinishPathDrag() {
  CPageContext* context = m_pPageContext;
  CMapObject* shape = m_pDragObjectB;
  context->SetPendingLayout(m_pRootGroup);
  m_nPolyPoints = 0;
  if (shape == nullptr) return;
  {
    CXorFeedbackPen pen(context);
    if (m_FeedbackUndrawn == 0) DrawOutline(shape);
  }
  CBatchEditScope batch(context);
  // The last point is moved to the release position first, in case no movement was handled there.
  shape->DragTo(m_ptDragCur, (m_nDragFlags & MK_SHIFT) != 0 ? 1 : 0);
  shape->FinishDrag(nullptr);
  shape->SetGeometryEditMode(-1);
  batch.End();
}

void CPlexarView::FinishGuideDrag(const CDoublePoint& shownCorner) {
  CMapObject* guide = m_pDragObjectB;
  if (guide == nullptr) return;
  // A corner equal to the start means that tracking has shown no outline yet; drawing one now
  // would leave it on the screen. A hidden guide has none to remove either.
  if (guide->IsHidden(3) == 0 && !(shownCorner == m_ptDragStart)) {
    // The guide's outline where the tracking showed it last.
    CXorFeedbackPen pen(m_pPageContext);
    guide->DrawDragPartFeedback();
  }
  CBatchEditScope batch(m_pPageContext);
  guide->FinishDrag(nullptr);
  batch.End();
  RecordObjectCreated(guide);
}

// The undo action removes the object from its group, which is noted by handle, with 0 when there
// is no owning group. The object has to be in its group before this is called.
void CPlexarView::RecordObjectCreated(CMapObject* object) {
  auto record = std::make_unique<CGroupUndoRecord>();
  CMapObject* group = object->GetOwningGroup();
  record->m_GroupHandle = group != nullptr ? group->GetHandle() : 0;
  GetDocument()->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, object, std::move(record)));
}
