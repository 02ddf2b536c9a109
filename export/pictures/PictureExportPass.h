// One pass over a page that is exported: its objects bound to a page
// context of the document while the pass lasts, and the top-level objects
// the active map view has selected.
#pragma once

#include <vector>

#include "core/CPageContext.h"

class CMapObject;
class CPlexarDoc;
class CPictureExportRequest;

// Readies the request's page for one export: laid out with the active map
// view's context, whose selection mode 2 draws. Without a view the page is
// laid out, if it never was, on a private context of the document's
// drawing that it leaves again afterwards, and nothing counts as selected.
// Whatever asks an object whether its layer is shown (drawing, measuring,
// the web page's areas and description) asks it inside a pass.
class CPictureExportPass {
 public:
  CPictureExportPass(CPlexarDoc& document, CPictureExportRequest& request);
  CPictureExportPass(const CPictureExportPass&) = delete;
  CPictureExportPass& operator=(const CPictureExportPass&) = delete;
  ~CPictureExportPass();

  CMapObject* const* Selected() const { return m_Selected.data(); }
  int SelectedCount() const { return static_cast<int>(m_Selected.size()); }
  bool IsSelected(const CMapObject* object) const;

 private:
  CPageContext m_private;
  CMapObject* m_pUnbind = nullptr;
  std::vector<CMapObject*> m_Selected;
};
