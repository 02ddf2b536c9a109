// The outline's hyperlink commands: Hyperlink... edits the link of the
// current row's topic in the hyperlink dialog as one map operation, and
// Open follows it the way the map view follows a file, program or Internet
// link, asking before anything that could start a program.
#include <memory>

#include "core/CDrawing.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "outline/COutlineView.h"
#include "outline/grid/CGridCross.h"
#include "platform/ui/CCmdUI.h"
#include "view/mapview/HyperlinkEditing.h"

void COutlineView::OnEditHyperlink() {
  CMapObject* topic = GetCurrentTopic();
  CPlexarDoc* document = GetDocument();
  CMapOperations* operations = GetMapOperations();
  if (topic == nullptr || document == nullptr) return;
  CHyperlinkEdit edit(document, topic);
  CDrawing& drawing = document->m_Drawing;
  if (CMapPage* page = drawing.FindPageOf(edit.GetTarget())) edit.SetCurrentPage(drawing.IndexOfPage(page));
  if (!edit.RunDialog(this)) return;

  CMapObject* root = m_pRootTopic != nullptr ? m_pRootTopic : topic;
  if (operations == nullptr || !operations->BeginOperation(&root, 1, true)) return;
  std::unique_ptr<CHyperlink> link = edit.MakeLink();
  const bool made = link != nullptr;
  if (made) edit.Apply(std::move(link));
  // On every path, out of memory included: a step left open would swallow
  // the next edits and keep the page the operation made current. A step
  // without actions is dropped; the redraw shows the link as it is.
  operations->EndOperation(1, 0, 0);
  RefreshOutline(FALSE);
  if (made && edit.FollowsAfterwards()) OnOpenHyperlink();
}

void COutlineView::OnOpenHyperlink() {
  CMapObject* topic = GetCurrentTopic();
  if (topic == nullptr) return;
  // The topic's own link, else the one on the owner of its text, where
  // Hyperlink... puts it.
  const CHyperlink* link = topic->GetHyperlink();
  if (link == nullptr || link->m_Kind == -1) {
    OnEditHyperlink();
    return;
  }
  // A copy: following a link may change the document that holds it.
  CHyperlink followed;
  followed.Copy(*link);
  FollowFileOrAddressLink(LinkBaseFolder(GetDocument()), followed);
}

void COutlineView::OnUpdateHyperlink(CCmdUI* cmdUI) {
  CGridCross* grid = GetGrid();
  cmdUI->Enable(grid != nullptr && grid->GetCurrentRow() >= grid->GetFixedRowCount() ? TRUE : FALSE);
}
