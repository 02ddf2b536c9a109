// The interaction layer's operations that the view's own areas call, doing
// the least those callers need until the mouse and text-editing code takes
// them over.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/controls/CChildFrame.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/IAppOptions.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

bool HasEditorWindow(const CRichEditEx* editor) { return editor != nullptr && ::IsWindow(editor->GetSafeHwnd()); }

}  // namespace


// ---- The editor's format step (Format Text) ----
// The editor's range is recorded for the step, but with no view handle: a
// step taken back or replayed changes the text and leaves the editor alone.

namespace {

std::unique_ptr<CUndoAction> EditorRangeAction(int code, CMapObject* shape, int start, int end, int pageIndex) {
  auto record = std::make_unique<CEditorRangeUndoRecord>();
  record->m_Start = start;
  record->m_End = end;
  record->m_PageIndex = static_cast<short>(pageIndex);
  return std::make_unique<CUndoAction>(code, shape, std::move(record));
}

}  // namespace

void CPlexarView::BeginEditorFormatChange(int start, int end) {
  m_pPageContext->BeginBatchEdit(nullptr);
  CPlexarDoc* document = GetDocument();
  document->BeginUndoStep();
  if (m_pEditedShape != nullptr)
    document->AddUndoAction(EditorRangeAction(UndoRestoreEditor, m_pEditedShape, start, end, m_nCurPage));
}

void CPlexarView::EndEditorFormatChange(int start, int end) {
  CPlexarDoc* document = GetDocument();
  if (document->m_Drawing.GetUndoList()->GetOpenStep() == nullptr) return;
  if (m_pEditedShape != nullptr)
    document->AddUndoAction(EditorRangeAction(UndoFreezeEditor, m_pEditedShape, start, end, m_nCurPage));
  if (HasEditorWindow(m_pTextEditor)) m_pTextEditor->SetModify(FALSE);
  document->EndUndoStep();
  m_pPageContext->EndBatchEdit();
  PlaceTextEditor();
  RefreshPageViews();
}
