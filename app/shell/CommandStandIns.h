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

// The solution-finding assistant.
class CSolutionAssistantSheet : public CStandInDialog<CSolutionAssistantSheet> {
 public:
  // The document the sheet works for while it runs.
  static CDocument* s_pTargetDocument;
  // The topic tree of the answers, owned by the caller; null without one.
  CTopicTree* BuildTopicTree() { return m_Answers.release(); }
  // The goal object (its text and picture), owned by the caller; null
  // without one.
  CMapObject* TakeGoal() { return m_pGoal.release(); }
  // What the stand-in answers with; tests fill them.
  std::unique_ptr<CTopicTree> m_Answers;
  std::unique_ptr<CMapObject> m_pGoal;
  CStringArray m_Barriers;
  CStringArray m_Solutions;
};


