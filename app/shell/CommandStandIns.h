// The dialogs and importers of later layers that the application's commands
// run, standing in with the fields and calls the commands use until their
// own layers bring them: dialogs answer Cancel and importers report that
// they are not available, unless a test scripts them.
#pragma once

#include <functional>
#include <memory>

#include "dialogs/StandInDialog.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/dialogs/CDialog.h"
#include "xml/writer/CXMLArch.h"

class CDocument;
class CPlexarApp;
class CWnd;

// The assistant sheets end with Finish.
constexpr INT_PTR kWizardFinish = 12325;

// Find and Replace over one document, or over none. A dialog, as the
// progress dialog finds it as one while it runs.
class CMapFindReplaceDialog : public CDialog, public CStandInDialog<CMapFindReplaceDialog> {
 public:
  CMapFindReplaceDialog(CDocument* document, CWnd* parent) : m_pDocument(document), m_pParent(parent) {}
  INT_PTR DoModal() override { return CStandInDialog::DoModal(); }
  CDocument* m_pDocument;
  CWnd* m_pParent;
};

