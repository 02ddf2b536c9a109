// The work done when a drag ends: vertices inserted, connector points moved,
// guides pulled out of the rulers.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "geometry/CGeometrySection.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "platform/ui/Input.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kShapeType = 2;
constexpr int kConnectorType = 5;
constexpr int kShiftFlag = 4;
constexpr int kCreationPart = 8;

// GetKeyState sets the high bit while the key is down; the low bit is only its toggle state, so
// the mask keeps an earlier press from counting as held.
bool IsControlHeld() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// The line-drawing tools that insert a vertex on a Ctrl+click.
bool IsLineFigureTool(int tool) { return IsSegmentTool(tool) || tool == ToolEllipse; }

}  // namespace

// Returns 1 once a row has been hit, even if InsertVertex then reports 0, and 0 when the click
// does not apply. The hit is tested at m_ptPointer, while the vertex goes to m_ptDragCur.
int CPlexarView::InsertVertexOnClick() {
  const int tool = m_pPageContext->m_Tool;
  const bool control = IsControlHeld();
  if (tool != ToolInsertVertex && !(control && IsLineFigureTool(tool))) return 0;
  if (m_selection.GetSize() == 0) return 0;

  CShapeObject* shape = nullptr;
  for (int i = 0; i < m_selection.GetSize() && shape == nullptr; ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    // The object must answer the hit itself; a result naming another object does not count.
    if (object == nullptr || object->HitTestBounds(&m_ptPointer, 3) != object) continue;
    if (object->GetType() != kShapeType && object->GetType() != kConnectorType) continue;
    // A failed cast leaves shape null, so the search goes on; the first object that passes ends
    // the loop.
    shape = dynamic_cast<CShapeObject*>(object);
  }
  if (shape == nullptr) return 0;

  // Where segments overlap, the row drawn last is the one the user sees.
  int hitSection = -1;
  int hitRow = -1;
  for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
    CGeometrySection* section = shape->GetSection(s);
    for (int r = 0; r < section->GetRowCount(); ++r) {
      // Without a list to fill, a row answers whether its segment passes
      // under the point.
      if (section->GetRow(r)->CollectDevicePoints(nullptr, &m_ptPointer) == 0) continue;
      hitSection = s;
      hitRow = r;
    }
  }
  // Section and row are set together, so testing the row covers both.
  if (hitRow < 0) return 0;

  CPlexarDoc* document = GetDocument();
  // The vertex tool with Ctrl splits the section; the vertex tool alone, or a line tool with Ctrl,
  // inserts a vertex.
  if (control && tool == ToolInsertVertex) {
    shape->SplitSectionAt(hitSection, hitRow, &m_ptDragCur);
  } else if (shape->InsertVertex(hitSection, hitRow, &m_ptDragCur) != 0 && document != nullptr) {
    // The undo record needs only section and row, since undoing deletes the vertex. InsertVertex
    // stands first in the condition, so it runs without a document too.
    document->AddUndoAction(
        std::make_unique<CUndoAction>(UndoDeleteVertex, shape, std::make_unique<RowReference>(hitSection, hitRow)));
  }

  ClearPointSelection();
  if (document != nullptr) document->RedrawAllViews(FALSE, FALSE);
  return 1;
}

void CPlexarView::MoveConnectorPoints(CPointMoveArray& moves, CMapObjectArray& objects) {
  CPlexarDoc* document = GetDocument();
  // Unsuitable moves are skipped with continue, not return, so that the batch opened here is still
  // closed after the loop.
  m_pPageContext->BeginBatchEdit(nullptr);
  for (int i = 0; i < moves.GetSize(); ++i) {
    const CPointMove& move = moves[i];
    // The entry is an index into objects, so one outside the array is passed over before it is
    // used.
    if (move.entry < 0 || move.entry >= objects.GetSize()) continue;
    CMapObject* object = objects[move.entry];
    if (object == nullptr) continue;
    // A line glued to something that stayed behind follows that object,
    // not its recorded shape.
    if (object->m_pGluedBegin != nullptr && FindInSelection(object->m_pGluedBegin) == -1) continue;
    if (object->m_pGluedEnd != nullptr && FindInSelection(object->m_pGluedEnd) == -1) continue;
    CDoublePoint page;
    // The recorded x and y are in the object's own coordinates, but MoveControlPointTo is given a
    // page point; the undo record takes the same page point.
    object->LocalToWorld(&page, CDoublePoint(move.x, move.y));
    object->MoveControlPointTo(page, move.point, true);
    if (document != nullptr)
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoMoveControlHandle, object,
                                                            std::make_unique<CControlPointUndo>(page, move.point)));
  }
  m_pPageContext->EndBatchEdit();
}

// Returns null when guides are hidden or the guide cannot be made. On success the undo step opened
// here is still open, the mouse is captured and the drag mode is DragNewGuide.
CGuideObject* CPlexarView::CreateGuideFromRuler(int x, int y, int orientation) {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || document->m_Drawing.m_ShowGuides == 0) return nullptr;
  document->BeginUndoStep();

  CDoublePoint point(x, y);
  m_pPageContext->DeviceToPagePoint(point);
  m_ptDragCur = point;
  m_ptPointer = point;
  m_ptDragStart = point;
  m_ptSavedStart = point;
  SnapCurrentDragPoint();
  // The start is taken again after snapping, so that the drag is measured from the snapped point
  // and not from the raw pixel position.
  m_ptDragStart = m_ptDragCur;
  m_ptDragPrev = m_ptDragCur;
  m_ptSavedPrev = m_ptPointer;

  // Without its guide the drag cannot start: nothing of it may stay open.
  auto giveUp = [this, document]() -> CGuideObject* {
    document->CancelUndoStep();
    if (CWnd::GetCapture() == this) ReleaseOwnCapture();
    return nullptr;
  };
  if (m_pRootGroup == nullptr) return giveUp();
  std::unique_ptr<CGuideObject> created;
  try {
    created = std::make_unique<CGuideObject>(m_pRootGroup, m_ptDragCur, orientation);
    created->SetDragPart(kCreationPart);
    created->SetLayer(document->m_Drawing.GetCurrentLayer(), false, false);
    m_pRootGroup->AddChild(created.get());
  } catch (...) {
    // The unique_ptr still owns the guide here, so a throw from SetLayer or AddChild deletes it on
    // return; ownership is let go only after AddChild has succeeded.
    return giveUp();
  }
  CGuideObject* guide = created.release();
  m_pHitObject = guide;
  // FinishDrag runs while the creation part is still set; the part is reset only afterwards, and
  // DRAG_MOVE replaces it for the drag that follows.
  guide->FinishDrag(nullptr);
  guide->SetDragPart(-1);
  guide->ComputeShadowRect();
  guide->InvalidateArea();

  SetCapture();
  m_pDragObjectB = guide;
  if (FindInSelection(guide) == -1) {
    // With Shift the earlier selection stays and the guide joins it; otherwise the guide becomes
    // the only choice.
    if ((m_nDragFlags & kShiftFlag) == 0) ClearSelection(-1);
    AddToSelection(guide, 1, 1);
  }

  m_pPageContext->SetDragMode(DragNewGuide);
  StartHoverTimer();
  guide->SetDragPart(DRAG_MOVE);
  guide->PrepareDrag(nullptr);
  return guide;
}
