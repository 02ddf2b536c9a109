// The pickers the start of a drag asks first: Space for the hand pan, a
// handle of a selected object, and a press on a selected object (or, with
// the Text Box tool, on its text block).
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "core/ToolsAndDragModes.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/Input.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Handles are drawn, and so can be picked, for this many selected objects
// at most, unless points are being edited.
constexpr int kMaxHandleObjects = 25;
constexpr int kDragPickersShapeKind = 2;
constexpr int kDragPickersConnectorKind = 5;

// GetKeyState sets the high bit of its SHORT while the key is held, which makes the value
// negative; the toggle state in the low bit does not affect this test.
bool DragPickersIsKeyDown(int key) { return ::GetKeyState(key) < 0; }

// Takes a point from the object's local coordinates to the page; an index outside the array gives
// back the default-constructed point.
CDoublePoint ShapePointOnPage(CMapObject* object, int index) {
  CDoublePoint page;
  if (index < 0 || index >= object->m_ShapePoints.GetSize()) return page;
  const CShapePoint point = object->m_ShapePoints.GetAt(index);
  object->LocalToWorld(&page, CDoublePoint(point.X, point.Y));
  return page;
}

// A text block's hit tests; the block's owner carries it.
bool TextBlockAccepts(IFormulaTextBlock* block, const CDoublePoint& page) {
  // The cast of a null block is null too, so an object without a text block is simply not hit.
  auto* text = dynamic_cast<CTextBlock*>(block);
  if (text == nullptr) return false;
  return text->HitTestFrame(&page) != 0 || text->HitTestText(&page) != 0;
}

// Whether the text block goes wherever its owner goes: a topic's text is
// laid out by the topic and cannot be dragged apart from it.
bool MovesWithOwner(CMapObject* object) {
  const int type = object->GetElementType();
  return type >= 1 && type <= 17;
}

}  // namespace

// Like the other two pickers, returns 1 once it has set a drag mode, and 0 with the view's drag
// state unchanged.
int CPlexarView::CheckSpacePan() {
  if (!DragPickersIsKeyDown(VK_SPACE)) return 0;
  m_pPageContext->SetDragMode(DragPan);
  return 1;
}

// Asks the selected objects in selection order and keeps the first whose HitTest takes
// m_ptDragCur. The kind of hit then decides the pending mode, the m_nHitPart numbers and, for
// several kinds, a new m_ptDragCur: the handle's own position in place of the press, so that the
// drag is measured from the handle.
int CPlexarView::PickHandleDrag() {
  // With 25 objects selected the handles are still tested; with 26 only while m_bPointEdit is set.
  if (m_selection.GetSize() > kMaxHandleObjects && m_bPointEdit == 0) return 0;
  const int tool = m_pPageContext->m_Tool;
  const bool ctrl = DragPickersIsKeyDown(VK_CONTROL);
  // Ctrl with a segment tool adds a section instead.
  if (ctrl && IsSegmentTool(tool)) return 0;
  CMapObject* object = nullptr;
  CHitInfo hit;
  for (int i = 0; i < m_selection.GetSize() && object == nullptr; ++i) {
    CSelectionEntry* entry = m_selection[i];
    CMapObject* candidate = entry->m_pObject;
    // An entry whose selection focus is another object is passed over, as is a hidden one.
    if (candidate->IsHidden(3) != 0 || GetSelectionFocus(candidate) != candidate) continue;
    if (candidate->HitTest(&m_ptDragCur, &hit, &entry->m_points, TRUE)) {
      object = candidate;
    }
  }
  if (object == nullptr) return 0;
  m_pDragObjectB = object;
  // Not every case below sets all three, so they are cleared first; otherwise indices from an
  // earlier drag would remain.
  m_nHitPart1 = m_nHitPart2 = m_nHitPart3 = -1;
  const int kind = hit.m_Code;
  if (kind != HitPin && kind != HitVertex && kind != HitControlHandle) object->SetDragPart(kind);
  const int mode = PendingModeForHit(kind, ctrl, m_selection.GetSize());
  m_pPageContext->SetDragMode(mode);
  switch (kind) {
    case HitRotationHandle:
      // A selection turns about its common centre, a single object about its own pin, which is
      // held in local coordinates and so is converted to the page.
      if (mode == DragRotateSelectionPending) {
        m_ptRotationCentre = GetRotationCentre(m_selection);
      } else {
        object->LocalToWorld(&m_ptRotationCentre,
                             CDoublePoint(object->m_Cells.LocPinX.GetValue(), object->m_Cells.LocPinY.GetValue()));
      }
      m_nHitPart3 = hit.m_Index;
      break;
    case HitPin: {
      // The pin is held in the coordinates of the owning group and needs that group's conversion;
      // without a group it is already a page position.
      const CDoublePoint pin(object->m_Cells.OriginX.GetValue(), object->m_Cells.OriginY.GetValue());
      CMapObject* group = object->GetOwningGroup();
      if (group != nullptr)
        group->LocalToWorld(&m_ptDragCur, pin);
      else
        m_ptDragCur = pin;
      m_nHitPart3 = 0;
      break;
    }
    case HitTextRotationHandle:
      if (IFormulaTextBlock* block = object->GetTextBlock(0)) block->GetAnchorPoint(&m_ptRotationCentre);
      m_nHitPart3 = hit.m_Index;
      break;
    case HitFrameHandle:
      m_nHitPart3 = object->GetHitIndex();
      m_ptDragCur = ShapePointOnPage(object, m_nHitPart3);
      break;
    case HitTextFrameHandle: {
      m_nHitPart3 = object->GetHitIndex();
      auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
      // When the index fits no handle, m_ptDragCur stays at the press.
      if (block != nullptr && m_nHitPart3 >= 0 && m_nHitPart3 < block->m_Handles.GetSize()) {
        const CShapePoint point = block->m_Handles.GetAt(m_nHitPart3);
        CDoublePoint local;
        // Handles are held in the text block's coordinates, so two conversions are needed: text to
        // object, then object to page.
        block->TextToLocal(&local, point.X, point.Y);
        object->LocalToWorld(&m_ptDragCur, local);
      }
      break;
    }
    case HitVertex: {
      auto* shape = dynamic_cast<CShapeObject*>(object);
      if (shape != nullptr) {
        m_nHitPart1 = shape->m_CurrentSection;
        // The last row of the current section: with 5 rows this is 4.
        m_nHitPart2 = shape->GetGeometryRowCount(shape->m_CurrentSection) - 1;
      }
      m_nHitPart3 = hit.m_Index;
      break;
    }
    case HitLineEnd:
      m_ptDragCur = hit.m_Point;
      m_nHitPart3 = hit.m_Index;
      break;
    case HitControlHandle: {
      m_nHitPart3 = hit.m_Index;
      if (hit.m_Index >= 0 && hit.m_Index < object->m_ControlRows.GetSize()) {
        const CControlRow& row = *object->m_ControlRows[hit.m_Index];
        object->LocalToWorld(&m_ptDragCur, CDoublePoint(row.X.GetValue(), row.Y.GetValue()));
      }
      break;
    }
    default: {
      const int objectKind = object->GetType();
      // Other kinds of object keep -1 in all three parts, and the press as the drag's start.
      if (objectKind != kDragPickersShapeKind && objectKind != kDragPickersConnectorKind) break;
      auto* shape = dynamic_cast<CShapeObject*>(object);
      if (shape != nullptr) {
        m_nHitPart1 = shape->m_CurrentSection;
        m_nHitPart2 = shape->GetGeometryRowCount(shape->m_CurrentSection) - 1;
      }
      m_nHitPart3 = hit.m_Index;
      m_ptDragCur = hit.m_Point;
      // A press on one of the three middle handles drags that one alone.
      if (hit.m_Index >= 1 && hit.m_Index <= 3) {
        // With handle 2 pressed, points 1 and 3 of the same row are deselected if they were
        // selected; a press on index 0 or 4 leaves the point selection as it is.
        for (int other = 1; other <= 3; ++other) {
          if (other == hit.m_Index) continue;
          if (IsPointSelected(m_nHitPart1, m_nHitPart2, other, object, 0) != 0)
            DeselectPoint(m_nHitPart1, m_nHitPart2, other, object, 0);
        }
      }
      break;
    }
  }
  return 1;
}

// Walks the selection from its last entry to its first, and the first hit ends the walk. With the
// Text Box tool an entry's text is tried before its body, yet a body hit on a later entry still
// wins over the text of an earlier one.
int CPlexarView::PickSelectedObjectDrag() {
  const int tool = m_pPageContext->m_Tool;
  CMapObject* textHit = nullptr;
  for (int i = m_selection.GetSize() - 1; i >= 0; --i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (tool == ToolTextBox && TextBlockAccepts(object->GetTextBlock(0), m_ptDragCur)) {
      textHit = object;
      break;
    }
    // The scroll hand and zoom box tools never pick an object here, so with them the result is 0.
    if (tool != ToolScrollHand && tool != ToolZoomBox && HitTestFocus(object, m_ptDragCur) != 0) {
      m_pHitObject = object;
      m_pPageContext->SetDragMode(DragMovePending);
      return 1;
    }
  }
  if (textHit == nullptr) return 0;
  m_pDragObjectB = textHit;
  // Text bound to its owner starts an ordinary object move, which is why m_pHitObject is set here
  // as for a body hit; other text gets its own pending mode and leaves m_pHitObject alone.
  if (MovesWithOwner(textHit)) {
    m_pHitObject = textHit;
    textHit->SetDragPart(3);
    m_pPageContext->SetDragMode(DragMovePending);
  } else {
    textHit->SetDragPart(4);
    m_pPageContext->SetDragMode(DragTextBlockPending);
  }
  return 1;
}
