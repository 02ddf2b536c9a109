// The undo records the drags of the selection write before they change cells.
#include <memory>
#include <utility>

#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "objects/shape/TextBlockUndo.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kShapeType = 2;
constexpr int kConnectorType = 5;

// Takes ownership of the finished record and hands it to the document inside an action tied to the
// target. The callers fill the record completely first, since they give it up here.
void Record(CPlexarDoc* document, int code, CMapObject* target, std::unique_ptr<CUndoRecord> record) {
  document->AddUndoAction(std::make_unique<CUndoAction>(code, target, std::move(record)));
}

}  // namespace

// Answers 0 only when there are no point moves; a 1 does not promise a record, as moves whose
// entry or object is gone are skipped.
int CPlexarView::RecordMoveUndo() {
  if (m_pointMoves.GetSize() == 0) return 0;
  for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
    // The move holds an index into the selection, so the selection must still be in the order it
    // had when the moves were gathered.
    const CSelectionEntry* entry = m_selection.GetEntry(m_pointMoves[i].entry);
    if (entry == nullptr || entry->m_pObject == nullptr) continue;
    CMapObject* object = entry->m_pObject;
    Record(GetDocument(), UndoTransformValues, object, CaptureResize(object));
  }
  return 1;
}

int CPlexarView::RecordTextMoveUndo() {
  if (m_pointMoves.GetSize() == 0) return 0;
  for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
    const CSelectionEntry* entry = m_selection.GetEntry(m_pointMoves[i].entry);
    if (entry == nullptr || entry->m_pObject == nullptr) continue;
    CMapObject* object = entry->m_pObject;
    const auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
    // An object without a text block is passed over, and the rest of the moves are still recorded.
    if (block == nullptr) continue;
    auto record = std::make_unique<CTextBoxUndoRecord>();
    record->originX = block->TextOriginX.GetValue();
    record->originY = block->TextOriginY.GetValue();
    record->width = block->TextWidth.GetValue();
    record->height = block->TextHeight.GetValue();
    // The offset is kept beside the four cell values because it is a field of the block, not one
    // of those cells.
    record->offset = block->m_Offset;
    Record(GetDocument(), UndoTextBox, object, std::move(record));
  }
  return 1;
}

int CPlexarView::RecordPointDragUndo() {
  if (m_selection.GetSize() == 0) return 0;
  // The offset that takes the points back to where the drag began.
  const double dx = m_ptDragStart.x - m_ptDragCur.x;
  // Start minus current, so the sign is that of the way back: a drag from 100 to 130 gives -30.
  const double dy = m_ptDragStart.y - m_ptDragCur.y;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CSelectionEntry* entry = m_selection[i];
    CMapObject* object = entry->m_pObject;
    // A missing object gets type 0, which matches neither accepted type and so is skipped by the
    // same test.
    const int type = object != nullptr ? object->GetType() : 0;
    if (type != kShapeType && type != kConnectorType) continue;
    auto record = std::make_unique<CFigureEditUndoRecord>();
    record->m_Dx = dx;
    record->m_Dy = dy;
    for (int p = 0; p < entry->m_points.GetSize(); ++p) {
      const CSelectedPoint& point = entry->m_points[p];
      record->m_Points.push_back({point.Section, point.Row, point.Index});
    }
    if (const auto* shape = dynamic_cast<CShapeObject*>(object)) {
      for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
        const CGeometrySection* section = shape->GetSection(s);
        // A missing section still adds a 0, so that position s in the list stays section s.
        record->m_Closed.push_back(section != nullptr ? section->m_Closed : 0);
      }
    }
    Record(GetDocument(), UndoEditFigure, object, std::move(record));
  }
  return 1;
}

int CPlexarView::RecordRowAddUndo() {
  if (m_pHitObject == nullptr) return 0;
  CMapObject* object = m_pHitObject;
  // Only a 2D object has these four cells treated; a line goes straight on to the row count.
  if (object->Is2D() != 0) {
    CShapeCellBlock& cells = *object->GetTransformCells();
    for (CCell* cell : {static_cast<CCell*>(&cells.Width), static_cast<CCell*>(&cells.Height),
                        static_cast<CCell*>(&cells.OriginX), static_cast<CCell*>(&cells.OriginY)})
      object->ClearCellFormula(cell, 1);
  }
  if (const auto* shape = dynamic_cast<CShapeObject*>(object)) {
    const int section = shape->m_CurrentSection;
    // The count must be taken before the row is added. With 4 rows, the new one gets index 4 and 4
    // rows are kept, which is why the same number is passed twice.
    const int rows = shape->GetGeometryRowCount(section);
    // The section, the new row's index and the rows it has now: undoing
    // cuts the section back to those rows, keeping its beginning.
    Record(GetDocument(), UndoTruncateSection, object, std::make_unique<EndTrimRecord>(section, rows, rows));
  }
  return 1;
}
