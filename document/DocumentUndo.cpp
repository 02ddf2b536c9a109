// The document's front of the undo machinery: opening, filling and closing
// steps.
#include <memory>
#include <utility>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"

void CPlexarDoc::CommitPendingTextEdits() {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    IDocMapView* view = AsMapView(GetNextView(pos));
    if (view == nullptr || !view->IsEditingText()) continue;
    if (view->IsTextModified()) {
      view->CommitTextEdit();
      return;
    }
  }
}

CUndoStep* CPlexarDoc::BeginUndoStep() {
  CommitPendingTextEdits();
  return m_Drawing.GetUndoList()->BeginStep();
}

void CPlexarDoc::AddUndoAction(std::unique_ptr<CUndoAction> action) {
  m_Drawing.GetUndoList()->RecordAction(std::move(action));
}

BOOL CPlexarDoc::EndUndoStep() {
  if (m_Drawing.GetUndoList()->CommitStep() == 0) return FALSE;
  UpdateUndoMenuText();
  SetModifiedFlag(TRUE);
  return TRUE;
}

void CPlexarDoc::CancelUndoStep() { m_Drawing.GetUndoList()->DiscardStep(); }

void CPlexarDoc::UpdateUndoMenuText() {}
