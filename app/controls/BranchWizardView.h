// What the Branch Wizard asks of the map view it works in: the document
// and page, placing and removing topics inside the wizard's undo steps, and
// the mark on the topic it works on. The map view implements it; tests give
// a double.
#pragma once

#include "platform/base/WinTypes.h"

class CMapObject;
class CPageContext;
class CPlexarDoc;

class IBranchWizardView {
 public:
  virtual ~IBranchWizardView() = default;

  virtual CPlexarDoc* GetWizardDocument() = 0;
  virtual CPageContext* GetWizardPageContext() = 0;
  // Puts a new topic into the page under parent (null: alone, centred)
  // inside the caller's undo step; FALSE, having placed nothing, without a
  // page.
  virtual BOOL PlaceWizardTopic(CMapObject* topic, CMapObject* parent) = 0;
  // Deletes topic with its subtree inside the caller's undo step.
  virtual void RemoveWizardTopic(CMapObject* topic) = 0;
  // The topic the view marks while the wizard works on it; null: none.
  virtual void SetWizardTopic(CMapObject* topic) = 0;
  virtual void ShowWizardTopic(CMapObject* topic) = 0;
  virtual void InvalidateWizardView() = 0;
  // After a removal: every view of the page shows the page again.
  virtual void RefreshWizardPageViews() = 0;
  virtual void RepaintWizardDirtyRect() = 0;
};
