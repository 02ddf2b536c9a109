/*
 * Brackets structure operations. BeginOperation remembers the current page, switches to the page
 * of the first object and can open an undo step; EndOperation closes the step, restores the page
 * and redraws the views. The two calls must pair, since m_Depth counts them and only the outermost
 * pair touches page, step and views. A factory makes one instance for a document, and Of finds it
 * again.
 */
#include "mapstructure/CMapOperations.h"

#include <cassert>
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/ui/Cursors.h"

CMapOperations::CMapOperations(CPlexarDoc* document) : m_pDocument(document) {}

CMapOperations::~CMapOperations() = default;

CMapOperations* CMapOperations::Of(CPlexarDoc* document) {
  if (document == nullptr) return nullptr;
  return dynamic_cast<CMapOperations*>(document->GetMapOperations());
}

void CMapOperations::RegisterWithDocuments() {
  CPlexarDoc::SetMapOperationsFactory(
      [](CPlexarDoc& document) -> std::unique_ptr<IMapOperations> { return std::make_unique<CMapOperations>(&document); });
}

bool CMapOperations::BeginOperation(CMapObject* const* objects, int count, bool openUndoStep) {
  // Rejected input returns before the wait cursor or the depth changes, so the caller must not
  // call EndOperation.
  if (count < 1 || objects == nullptr || objects[0] == nullptr) return false;
  AfxBeginWaitCursor();
  // An operation that runs inside another one (the arrangement inside an
  // indent, say) works on the outer operation's page and records into its
  // step: opening a second step would discard the first.
  assert(m_Depth == 0 && "a structure operation began inside another one");
  if (m_Depth++ > 0) return true;

  CMapObject* first = objects[0];
  CPageContext* context = first->GetPageContext();
  m_pPageContext = context;
  m_pSavedPage = nullptr;
  if (context != nullptr) {
    m_pSavedPage = context->GetCurrentPage();
    // An object inside a group is looked up through its group.
    CMapObject* holder = first->GetOwningGroup() != nullptr ? first->GetOwningGroup() : first;
    if (CMapPage* page = m_pDocument->m_Drawing.FindPageOf(holder)) context->SetCurrentPage(page);
  }
  if (openUndoStep) m_pDocument->BeginUndoStep();
  return true;
}

void CMapOperations::EndOperation(unsigned char redraw, int refitViews, int refreshNumbering) {
  if (m_Depth > 1) {
    --m_Depth;
    AfxEndWaitCursor();
    return;
  }
  m_Depth = 0;
  m_pDocument->EndUndoStep();
  // The page is restored before the redraw below and before both pointers are cleared.
  if (m_pSavedPage != nullptr && m_pPageContext != nullptr) m_pPageContext->SetCurrentPage(m_pSavedPage);
  m_pSavedPage = nullptr;
  m_pPageContext = nullptr;
  if (redraw) m_pDocument->RedrawAllViews(refitViews, refreshNumbering);
  AfxEndWaitCursor();
}
