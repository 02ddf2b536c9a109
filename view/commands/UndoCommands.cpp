// Undo and Redo of the map view: a running in-place edit is ended first (its
// typed text committed as a step of its own), then the document replays its
// step.
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/SystemMetrics.h"
#include "view/commands/BranchWizard.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

void CPlexarView::OnEditUndo() {
  // The open Branch Wizard holds topics an undone step would delete.
  if (CBranchWizardPresence::Exists()) {
    ::MessageBeep(static_cast<UINT>(-1));
    return;
  }
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  if (CPlexarDoc* document = GetDocument()) document->Undo();
}

void CPlexarView::OnEditRedo() {
  if (CBranchWizardPresence::Exists()) {
    ::MessageBeep(static_cast<UINT>(-1));
    return;
  }
  if (m_pEditedShape != nullptr) EndTextEdit(FALSE, TRUE);
  if (CPlexarDoc* document = GetDocument()) document->Redo();
}

void CPlexarView::OnUpdateEditUndo(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  const CUndoList* list = document != nullptr ? document->m_Drawing.GetUndoList() : nullptr;
  const bool editorChanged = m_pEditedShape != nullptr && m_pTextEditor != nullptr && m_pTextEditor->GetModify();
  const bool replayable = document != nullptr && document->CanReplaySteps();
  cmdUI->Enable(!CBranchWizardPresence::Exists() &&
                (editorChanged || (replayable && list->GetCurrentStep() != nullptr)));
}

void CPlexarView::OnUpdateEditRedo(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  const CUndoList* list = document != nullptr ? document->m_Drawing.GetUndoList() : nullptr;
  cmdUI->Enable(!CBranchWizardPresence::Exists() && list != nullptr && document->CanReplaySteps() &&
                list->GetPosition() + 1 < list->GetSize());
}
