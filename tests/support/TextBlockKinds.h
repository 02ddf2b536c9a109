// A shape stand-in that owns a real text block, forwards the cells it does
// not know to it and runs its pending changes, on a page whose undo list
// can record; and the one place tests apply the text block's undo actions.
#pragma once

#include <memory>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "tests/support/MapObjectKinds.h"

namespace textblock_kinds {

class TextOwner : public mapobject_kinds::TestBox {
 public:
  ~TextOwner() override {
    if (text != nullptr && GetPageContext() != nullptr) {
      std::vector<CCell*> cells;
      text->CollectCells(cells);
      GetPageContext()->UnregisterCells(cells, this, false);
    }
  }
  // Builds the text block now that the page context is known.
  CTextBlock& MakeText(BOOL defaults) {
    text = std::make_unique<CTextBlock>(this, defaults);
    return *text;
  }
  IFormulaTextBlock* GetTextBlock(int) override { return text.get(); }
  int MarkCellChanged(CCell* cell) override {
    if (CMapObject::MarkCellChanged(cell) != 0) return 1;
    return text != nullptr ? text->OnCellChanged(cell) : 0;
  }
  // The shape's pending pass, which a batch runs for each changed object.
  void ApplyPendingUpdates() override {
    ++passes;
    if (text != nullptr) text->ApplyPendingChanges();
    if (CMapPage* page = GetPageContext() != nullptr ? GetPageContext()->GetCurrentPage() : nullptr)
      depthAfterPass = page->GetBatchDepth();
  }
  // Each redraw request and bounds refresh leaves what the text block
  // looked like then: the x of handle 4 and of the offset.
  struct Event {
    char kind;  // 'I' redraw request, 'B' bounds refresh
    double handleX;
    double offsetX;
  };
  void InvalidateArea() override { Note('I'); }
  int ComputeShadowRect() override {
    Note('B');
    return 1;
  }
  void Note(char kind) {
    if (text != nullptr) events.push_back({kind, text->m_Handles.GetAt(4).X, text->m_Offset.x});
  }

  std::unique_ptr<CTextBlock> text;
  std::vector<Event> events;
  int passes = 0;
  int depthAfterPass = -1;  // the page's batch depth when the last pass ended
};

// A 100 x 40 owner on a page of scale 1, its text block built with or
// without the drawing's defaults.
struct TextPage {
  explicit TextPage(BOOL defaults = 1) {
    page.page.highestId = 20;
    owner = page.root.Add<TextOwner>(1);
    owner->m_Cells.Width.SetDouble(100);
    owner->m_Cells.Height.SetDouble(40);
    owner->MakeText(defaults);
  }
  CTextBlock& text() { return *owner->text; }
  CUndoList& undo() { return *page.drawing.GetUndoList(); }

  mapobject_kinds::KindsPage page;
  TextOwner* owner = nullptr;
};

// Applies one recorded text action by the primitive that reverses it, as
// the document will; the primitives record the opposite actions while the
// undo list records.
inline void ApplyTextUndoAction(CTextBlock& block, CUndoAction& action) {
  CUndoRecord* record = action.GetRecord();
  switch (action.GetCode()) {
    case UndoTextCharFormat: {
      auto* r = static_cast<CCharFormatUndoRecord*>(record);
      CTextFormatChange change;
      change.value = r->oldValue;
      change.mask = r->mask;
      change.start = r->start;
      change.end = r->end;
      change.context = r->context;
      block.SetCharFormat(change, true, true);
      break;
    }
    case UndoTextRemoveCharRun: {
      auto* r = static_cast<CCharRunUndoRecord*>(record);
      block.InsertCharRun(std::move(r->run), r->index, r->previousEnd, 1);
      break;
    }
    case UndoTextRemoveParaRun: {
      auto* r = static_cast<CParaRunUndoRecord*>(record);
      block.InsertParagraphRun(std::move(r->run), r->index, r->previousEnd, 1);
      break;
    }
    case UndoTextInsertCharRun: block.RemoveCharRun(action.GetValue()); break;
    case UndoTextInsertParaRun: block.RemoveParagraphRun(action.GetValue()); break;
    case UndoTextCharRunEnd: {
      auto* r = static_cast<CRunEndUndoRecord*>(record);
      block.SetCharRunEnd(r->index, r->end);
      break;
    }
    case UndoTextReplace: block.ReplaceRange(&static_cast<CTextRangeUndoRecord*>(record)->edit, 1); break;
    case UndoTextOrigin: block.Move(static_cast<CPointAngleUndoRecord*>(record)->point); break;
    case UndoTextAngle: {
      auto* r = static_cast<CPointAngleUndoRecord*>(record);
      block.Rotate(r->angle, r->point);
      break;
    }
    case UndoTextBox: {
      auto* r = static_cast<CTextBoxUndoRecord*>(record);
      block.SetBox(r->originX, r->originY, r->width, r->height, r->offset);
      break;
    }
    default:
      if (action.GetCode() >= TextPropHAlign && action.GetCode() <= TextPropHeightValue3) {
        auto* r = static_cast<CParaFormatUndoRecord*>(record);
        CParaFormatChange change;
        change.value = r->oldValue;
        change.start = r->start;
        change.end = r->end;
        change.context = r->context;
        block.SetParagraphFormat(action.GetCode(), change, true, true);
      } else if (action.GetCode() >= TextPropVerticalAlign && action.GetCode() <= TextPropBackground) {
        auto* r = static_cast<CBlockPropertyUndoRecord*>(record);
        CBlockPropertyChange change;
        change.value = r->oldValue;
        change.context = r->context;
        block.SetBlockProperty(action.GetCode(), change);
      } else if (action.GetCode() == UndoCellFormula && action.GetTarget() != nullptr) {
        action.GetTarget()->ApplyCellUndo(static_cast<CCellUndoRecord*>(record));
      }
      break;
  }
}

// Applies a step's actions in the order the step holds them: the last
// recorded first.
inline void ApplyTextUndoStep(CTextBlock& block, CUndoStep& step) {
  for (INT_PTR i = 0; i < step.GetSize(); ++i) ApplyTextUndoAction(block, *step.GetAt(i));
}

}  // namespace textblock_kinds
