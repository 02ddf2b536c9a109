// Protection locks, display flags and resize behaviour set one at a time,
// and the double-click action with its argument and link page.
#include "core/CUndoAction.h"
#include "objects/mapobject/CMapObject.h"

namespace {

template <class Word, class Bit>
void SetBit(Word& word, Bit bit, int on) {
  if (on != 0)
    word |= static_cast<Word>(bit);
  else
    word &= ~static_cast<Word>(bit);
}

}  // namespace

void CMapObject::SetLockWidth(int on) {
  SetBit(m_Protection, LockWidth, on);
  InvalidateArea();
}

void CMapObject::SetLockHeight(int on) {
  SetBit(m_Protection, LockHeight, on);
  InvalidateArea();
}

void CMapObject::SetLockMoveX(int on) {
  SetBit(m_Protection, LockMoveX, on);
  InvalidateArea();
}

void CMapObject::SetLockMoveY(int on) {
  SetBit(m_Protection, LockMoveY, on);
  InvalidateArea();
}

void CMapObject::SetLockRotate(int on) {
  SetBit(m_Protection, LockRotate, on);
  InvalidateArea();
}

void CMapObject::SetLockDelete(int on) {
  SetBit(m_Protection, LockDelete, on);
  InvalidateArea();
}

void CMapObject::SetLockAspect(int on) {
  SetBit(m_Protection, LockAspect, on);
  InvalidateArea();
}

void CMapObject::SetLockBegin(int on) {
  SetBit(m_Protection, LockBegin, on);
  InvalidateArea();
}

void CMapObject::SetLockEnd(int on) {
  SetBit(m_Protection, LockEnd, on);
  InvalidateArea();
}

void CMapObject::SetLockVertex(int on) {
  SetBit(m_Protection, LockVertex, on);
  InvalidateArea();
}

void CMapObject::SetLockCalcWH(int on) {
  SetBit(m_Protection, LockCalcWH, on);
  InvalidateArea();
}

void CMapObject::SetShowShapeHandles(int on) {
  SetBit(m_TypeWord, ShowShapeHandles, on);
  InvalidateArea();
}

void CMapObject::SetShowControlHandles(int on) {
  SetBit(m_TypeWord, ShowControlHandles, on);
  InvalidateArea();
}

void CMapObject::SetShowAlignBox(int on) {
  SetBit(m_TypeWord, ShowAlignBox, on);
  InvalidateArea();
}

void CMapObject::SetNonPrinting(int on) {
  SetBit(m_TypeWord, NonPrinting, on);
  InvalidateArea();
}

void CMapObject::SetResizeBehaviour(int value) {
  m_ResizeBehaviour = value;
  if (value == 1) {
    MarkCellChanged(&m_Cells.Height);
    ClearCellFormula(&m_Cells.Height, 1);
    if (m_Is2D != 0) {
      ClearCellFormula(&m_Cells.Width, 1);
      MarkCellChanged(&m_Cells.Width);
    }
  } else {
    MakeSizeRelativeToGroup();
  }
  InvalidateArea();
}

int CMapObject::ApplyDblClickUndo(CUndoAction* action) {
  if (action == nullptr || action->GetCode() != UndoDblClickAction) return 0;
  const auto* record = dynamic_cast<const CDblClickUndoRecord*>(action->GetRecord());
  if (record == nullptr) return 0;
  m_DblClickAction = record->m_Action;
  m_DblClickArg = record->m_Argument;
  return 1;
}

int CMapObject::GetHyperlinkPage() const { return m_pHyperlink != nullptr ? m_pHyperlink->m_PageId : -1; }

void CMapObject::SetHyperlinkPage(int page) {
  if (m_pHyperlink != nullptr) m_pHyperlink->m_PageId = page;
}
