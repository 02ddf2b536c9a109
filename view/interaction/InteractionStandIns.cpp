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

BOOL CPlexarView::EndTextEdit(BOOL commit, BOOL flag) {
  if (m_pEditedShape == nullptr) return FALSE;
  // Nothing is written back yet: the text goes back to its shape with the
  // editing code, so no change is reported.
  m_pEditedShape = nullptr;
  if (HasEditorWindow(m_pTextEditor)) {
    m_pTextEditor->ShowWindow(SW_HIDE);
    m_pTextEditor->SetModify(FALSE);
  }
  m_pTextEditor->m_wState = 0;
  return FALSE;
}

BOOL CPlexarView::BeginTextEdit(CShapeObject* shape, const CPoint* position, int selectAll, int focus) {
  if (m_pEditedShape != nullptr || !HasEditorWindow(m_pTextEditor)) return FALSE;
  if (shape == nullptr) {
    if (CSelectionEntry* entry = m_selection.GetEntry(0))
      shape = dynamic_cast<CShapeObject*>(entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject);
  }
  if (shape == nullptr) return FALSE;
  m_pEditedShape = shape;
  // Loading the text must not count as the user's edit.
  const int editFlag = GetTextEditFlag();
  SetTextEditFlag(0);
  m_pTextEditor->SetWindowText(shape->GetText());
  SetTextEditFlag(editFlag);
  m_pTextEditor->SetModify(FALSE);
  PlaceTextEditor();
  if (position != nullptr)
    m_pTextEditor->SetSel(position->x, position->y);
  else if (selectAll != 0)
    m_pTextEditor->SetSel(0, -1);
  m_pTextEditor->ShowWindow(SW_SHOW);
  if (focus != 0) m_pTextEditor->SetFocus();
  return TRUE;
}

void CPlexarView::CommitTextEdit() {}

void CPlexarView::PlaceTextEditor() {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  const CDoublePoint* a = m_pEditedShape->GetBoundsCorner1();
  const CDoublePoint* b = m_pEditedShape->GetBoundsCorner2();
  const RECT box = m_pPageContext->PageToDeviceRect(std::min(a->x, b->x), std::max(a->x, b->x),
                                                    std::min(a->y, b->y), std::max(a->y, b->y));
  CRect rect(std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
             std::max(box.top, box.bottom));
  m_pTextEditor->m_nBlockTop = rect.top;
  m_pTextEditor->m_nBlockBottom = rect.bottom;
  m_pTextEditor->MoveWindow(rect.left, rect.top, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
}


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

// ---- Stood in for the hyperlink commands: the page a link names ----

void CPlexarView::GoToLinkedPage(CMapObject* object, int selector) {
  if (object == nullptr) return;
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (drawing == nullptr) return;
  int index = m_nCurPage;
  if (selector == 1) {
    index = drawing->FindPageIndex(object->GetActionTarget());
  } else if (const CHyperlink* link = object->GetHyperlink()) {
    index = drawing->FindPageIndex(link->m_PageId);
  }
  if (index < 0) {
    ShowPrompt(LoadText(IDS_PAGE_NOT_OPENED), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
    return;
  }
  if (index == m_nCurPage) return;
  ClearSelection(-1);
  GoToPage(index);
  if (ILayerBar* bar = GetLayerBar()) bar->SelectTab(index);
  InvalidateView();
}

// Until mouse input comes there is no drag to end.
void CPlexarView::ForceEndDrag() {}
