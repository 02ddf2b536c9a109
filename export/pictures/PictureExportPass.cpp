/*
 * Lays out the requested page for an export and notes which of its root group's members are
 * selected. The constructor takes the view's page context or, without one, binds a page that has
 * none to a private context. The destructor takes that binding off again.
 */
#include "export/pictures/PictureExportPass.h"

#include <algorithm>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "export/page/RenderMapToBitmap.h"
#include "objects/mapobject/CMapObject.h"

CPictureExportPass::CPictureExportPass(CPlexarDoc& document, CPictureExportRequest& request) {
  IDocMapView* view = document.GetActiveMapView();
  CMapPage* page = request.m_pPage;
  CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
  if (view != nullptr && view->GetPageContext() != nullptr) {
    document.PreparePage(page, view->GetPageContext());
  } else if (root != nullptr && root->GetPageContext() == nullptr) {
    m_private.SetDrawing(&document.m_Drawing);
    document.PreparePage(page, &m_private);
    // Set only in this branch, so a context the page already had is never cleared.
    m_pUnbind = root;
  }
  if (view != nullptr && root != nullptr) {
    for (int i = 0; i < root->GetMemberCount(); ++i) {
      CMapObject* member = root->GetMember(i);
      // FindInSelection answers -1 for an object that is not selected.
      if (member != nullptr && view->FindInSelection(member) != -1) m_Selected.push_back(member);
    }
  }
}

CPictureExportPass::~CPictureExportPass() {
  if (m_pUnbind != nullptr) m_pUnbind->SetPageContext(nullptr);
}

bool CPictureExportPass::IsSelected(const CMapObject* object) const {
  return std::find(m_Selected.begin(), m_Selected.end(), object) != m_Selected.end();
}
