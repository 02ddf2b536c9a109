// How the map view opens outline windows: a frame of the outline template
// whose view shows the central theme, and bringing such a frame to the
// front. The application registers one at start-up with its template.
#pragma once

#include "view/commands/OutlineViewOpener.h"

class CDocTemplate;

class COutlineViewOpener : public IOutlineViewOpener {
 public:
  // The template (document, COutlineFrame, COutlineView) the frames come
  // from; none opens while it is null.
  void SetTemplate(CDocTemplate* outlineTemplate) { m_pTemplate = outlineTemplate; }
  CDocTemplate* GetTemplate() const { return m_pTemplate; }

  IDocOutlineView* OpenOutlineFrame(CPlexarDoc* document, CMapObject* theme) override;
  void ActivateOutlineFrame(IDocOutlineView* view) override;

 private:
  CDocTemplate* m_pTemplate = nullptr;
};
