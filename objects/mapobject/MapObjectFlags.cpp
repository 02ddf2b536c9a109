// Protection locks, display flags and resize behaviour set one at a time,
// and the double-click action with its argument and link page.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CMapObject.h"

namespace {

// Changes one mask in place and leaves the other bits of the word alone. The bit is cast to the
// word's own type before it is inverted, and a nonzero value of any size counts as on: word 5 with
// bit 4 and on 0 becomes 1.
template <class Word, class Bit>
void SetBit(Word& word, Bit bit, int on) {
  if (on != 0)
    word |= static_cast<Word>(bit);
  else
    word &= ~static_cast<Word>(bit);
}

}  // namespace

// Like the other lock setters, this changes the bit and repaints but records no undo. A change the
// user can take back has to come through ChangeFlagWithUndo, which saves the old value before it
// calls a setter.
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

// The display flags live in m_TypeWord, not in m_Protection, so their rows in kFlagSetters carry
// typeWord true; otherwise GetFlagUndoValue would test the bit in the wrong word.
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

// A whole number rather than a bit, which is why GetFlagUndoValue and ApplyFlagUndo handle it
// ahead of the table. Value 1 clears size formulas; every other value hands the size to
// MakeSizeRelativeToGroup.
void CMapObject::SetResizeBehaviour(int value) {
  m_ResizeBehaviour = value;
  if (value == 1) {
    MarkCellChanged(&m_Cells.Height);
    ClearCellFormula(&m_Cells.Height, 1);
    // Only a 2D object gives up its width formula too; otherwise the width cell is left as it is.
    if (m_Is2D != 0) {
      ClearCellFormula(&m_Cells.Width, 1);
      MarkCellChanged(&m_Cells.Width);
    }
  } else {
    MakeSizeRelativeToGroup();
  }
  InvalidateArea();
}

namespace {

// One row ties an undo code to the bit it is read from and the setter it is written through. Both
// must mean the same flag, or an undo would restore a different one from the one recorded.
struct FlagSetter {
  int code;
  bool typeWord;  // a display flag of the type word, else a protection lock
  int bit;
  void (CMapObject::*set)(int);
};

// Rows are found by code, so their order is free. A flag without a row here reads as -1 and cannot
// be changed through ChangeFlagWithUndo.
constexpr FlagSetter kFlagSetters[] = {
    {UndoLockBegin, false, LockBegin, &CMapObject::SetLockBegin},
    {UndoLockDelete, false, LockDelete, &CMapObject::SetLockDelete},
    {UndoLockEnd, false, LockEnd, &CMapObject::SetLockEnd},
    {UndoLockHeight, false, LockHeight, &CMapObject::SetLockHeight},
    {UndoLockAspect, false, LockAspect, &CMapObject::SetLockAspect},
    {UndoLockRotate, false, LockRotate, &CMapObject::SetLockRotate},
    {UndoLockWidth, false, LockWidth, &CMapObject::SetLockWidth},
    {UndoLockMoveX, false, LockMoveX, &CMapObject::SetLockMoveX},
    {UndoLockMoveY, false, LockMoveY, &CMapObject::SetLockMoveY},
    {UndoLockVertex, false, LockVertex, &CMapObject::SetLockVertex},
    {UndoShowAlignBox, true, static_cast<int>(ShowAlignBox), &CMapObject::SetShowAlignBox},
    {UndoShowControlHandles, true, static_cast<int>(ShowControlHandles), &CMapObject::SetShowControlHandles},
    {UndoShowShapeHandles, true, static_cast<int>(ShowShapeHandles), &CMapObject::SetShowShapeHandles},
    {UndoNonPrinting, true, static_cast<int>(NonPrinting), &CMapObject::SetNonPrinting},
    {UndoLockCalcWH, false, LockCalcWH, &CMapObject::SetLockCalcWH},
};

// Null means the code is not in the table. The pointer refers to static data and stays valid.
const FlagSetter* FlagSetterOf(int code) {
  for (const FlagSetter& setter : kFlagSetters)
    if (setter.code == code) return &setter;
  return nullptr;
}

}  // namespace

// A flag gives 1 or 0, whatever the position of its bit; a code that is not known here gives -1.
int CMapObject::GetFlagUndoValue(int code) const {
  if (code == UndoResizeBehaviour) return m_ResizeBehaviour;
  const FlagSetter* setter = FlagSetterOf(code);
  if (setter == nullptr) return -1;
  const UINT word = setter->typeWord ? m_TypeWord : static_cast<UINT>(m_Protection);
  return (word & static_cast<UINT>(setter->bit)) != 0 ? 1 : 0;
}

// Records nothing itself, so it serves both a new change and the undo of one. False means the code
// is unknown and the object was not touched.
bool CMapObject::ApplyFlagUndo(int code, int value) {
  if (code == UndoResizeBehaviour) {
    SetResizeBehaviour(value);
    return true;
  }
  const FlagSetter* setter = FlagSetterOf(code);
  if (setter == nullptr) return false;
  (this->*(setter->set))(value);
  return true;
}

// The old value has to be read before ApplyFlagUndo overwrites it: locking a free width records 0,
// then sets the bit.
void CMapObject::ChangeFlagWithUndo(int code, int value) {
  const int old = GetFlagUndoValue(code);
  if (old == -1) return;
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  // Without a drawing, or while the list is not recording, the change still goes through, only
  // without an undo action.
  if (drawing != nullptr && drawing->GetUndoList()->IsRecording())
    drawing->GetUndoList()->RecordAction(std::make_unique<CUndoAction>(code, this, old));
  ApplyFlagUndo(code, value);
}

// Returns 1 only when both the action and its argument were put back. A wrong code or a record of
// another type returns 0 before either is written.
int CMapObject::ApplyDblClickUndo(CUndoAction* action) {
  if (action == nullptr || action->GetCode() != UndoDblClickAction) return 0;
  const auto* record = dynamic_cast<const CDblClickUndoRecord*>(action->GetRecord());
  if (record == nullptr) return 0;
  m_DblClickAction = record->m_Action;
  SetExtra(&CMapObjectExtras::m_DblClickArg, record->m_Argument);
  return 1;
}

int CMapObject::GetHyperlinkPage() const { return m_pHyperlink != nullptr ? m_pHyperlink->m_PageId : -1; }

// Does not create a hyperlink: without one the page is dropped, and GetHyperlinkPage goes on
// returning -1.
void CMapObject::SetHyperlinkPage(int page) {
  if (m_pHyperlink != nullptr) m_pHyperlink->m_PageId = page;
}
