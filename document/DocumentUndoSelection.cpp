// Applying and reversing the map view's records of keyboard nudges and of
// turns of the selection.
#include <memory>

#include "document/SelectionUndoRecords.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"

namespace {

constexpr int kTurn = 11;
constexpr int kTextTurn = 12;
constexpr int kMove = 42;
constexpr int kTextMove = 43;

CTextBlock* UndoSelectionTextBlockOf(CMapObject* object) { return dynamic_cast<CTextBlock*>(object->GetTextBlock(0)); }

}  // namespace

int ApplySelectionEditUndo(CUndoAction& action) {
  auto* record = dynamic_cast<CSelectionEditUndoRecord*>(action.GetRecord());
  CMapObject* target = action.GetTarget();
  if (record == nullptr || target == nullptr) return 0;
  // The objects that moved or turned together; one that is gone no longer
  // takes part, so a line glued to it lets go as it would have.
  CMapObjectArray together;
  record->m_Objects.Resolve(together);
  switch (action.GetCode()) {
    case kTurn: target->RotateWithSet(record->m_Angle, record->m_Point, &together); return 1;
    case kMove: target->MoveWithSet(record->m_Point, &together); return 1;
    case kTextTurn: {
      CTextBlock* block = UndoSelectionTextBlockOf(target);
      if (block == nullptr) return 0;
      block->Rotate(record->m_Angle, record->m_Point);
      return 1;
    }
    case kTextMove: {
      CTextBlock* block = UndoSelectionTextBlockOf(target);
      if (block == nullptr) return 0;
      block->Move(record->m_Point);
      return 1;
    }
    default: return 0;
  }
}

std::unique_ptr<CUndoAction> MakeSelectionEditReverse(const CUndoAction& action) {
  auto* record = dynamic_cast<CSelectionEditUndoRecord*>(action.GetRecord());
  if (record == nullptr) return nullptr;
  auto reverse = std::make_unique<CSelectionEditUndoRecord>(*record);
  switch (action.GetCode()) {
    case kTurn:
    case kTextTurn: reverse->m_Angle = -record->m_Angle; break;
    case kMove:
    case kTextMove: reverse->m_Point = CDoublePoint(-record->m_Point.x, -record->m_Point.y); break;
    default: return nullptr;
  }
  return std::make_unique<CUndoAction>(action.GetCode(), action.GetTarget(), std::move(reverse));
}
