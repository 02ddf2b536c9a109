// Undo and Redo of the map view: a running in-place edit is ended first (its
// typed text committed as a step of its own), then the document replays its
// step.
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "platform/ui/CCmdUI.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

void CPlexarView::OnEditUndo() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  if (CPlexarDoc* document = GetDocument()) document->Undo();
}

void CPlexarView::OnEditRedo() {
  if (m_pEditedShape != nullptr) EndTextEdit(FALSE, TRUE);
  if (CPlexarDoc* document = GetDocument()) document->Redo();
}

void CPlexarView::OnUpdateEditUndo(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  const CUndoList* list = document != nullptr ? document->m_Drawing.GetUndoList() : nullptr;
  const bool editorChanged = m_pEditedShape != nullptr && m_pTextEditor != nullptr && m_pTextEditor->GetModify();
  const bool replayable = document != nullptr && document->CanReplaySteps();
  cmdUI->Enable(editorChanged || (replayable && list->GetCurrentStep() != nullptr));
}

void CPlexarView::OnUpdateEditRedo(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  const CUndoList* list = document != nullptr ? document->m_Drawing.GetUndoList() : nullptr;
  cmdUI->Enable(list != nullptr && document->CanReplaySteps() && list->GetPosition() + 1 < list->GetSize());
}
