// The new-map assistant: three wizard pages ask for the central theme, the
// main topics around it and the branch form; Finish turns the answers into
// a topic tree that the caller generates the map from, and sets the target
// document's map style to the chosen form.
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/propsheet/CPropertySheet.h"

class CDocument;
class CMapObject;
class CPlexarDoc;
class CTopicTree;
class CTopicTreeNode;
class CWnd;

// The document the running assistant builds for; null while none runs.
extern CPlexarDoc* g_pAssistantDoc;

// Step 1: the central theme's text.
class CMindwizStep1 : public CPropertyPage {
 public:
  explicit CMindwizStep1(UINT templateId);

  // A new object for the central theme, owned by the caller; the page
  // keeps nothing of it.
  CMapObject* CreateCentralTheme();
  // A new text box carrying the theme text at (x, y) of group (or of the
  // page without one), owned by the caller; null without a TextBox master.
  CMapObject* CreateThemeTextBox(CMapObject* group, double x, double y);

  CString m_ThemeText;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
};

// Step 2: the main topics, in list order.
class CMindwizStep2 : public CPropertyPage {
 public:
  static constexpr UINT IDD = 307;
  CMindwizStep2();

  // One new main topic per listed text, each a child of root.
  void CreateMainTopics(CTopicTreeNode* root);

  CStringArray m_Topics;

  // Enter in the edit adds, Delete in the list removes; neither reaches
  // the sheet's default button.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnSetActive() override;
  void OnAddTopic();
  void OnRemoveTopic();
  DECLARE_MESSAGE_MAP()
};

// Step 3: the branch form, an index into the eleven forms of the combo.
class CMindwizStep3 : public CPropertyPage {
 public:
  static constexpr UINT IDD = 424;
  static constexpr int kFormCount = 11;
  CMindwizStep3();

  int m_BranchForm = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void OnFormChange();
  DECLARE_MESSAGE_MAP()
};

class CMindWizard : public CPropertySheet {
 public:
  // The result of a run that ended with the Finish button.
  static constexpr INT_PTR kFinished = 12325;
  static constexpr UINT kThemeTemplate = 423;

  CMindWizard(CWnd* parent, int startPage, CDocument* document);
  ~CMindWizard() override;
  CMindWizard(const CMindWizard&) = delete;
  CMindWizard& operator=(const CMindWizard&) = delete;

  // After Finish: the tree of the theme and its main topics, owned by the
  // caller; sets the target document's map style to the branch form.
  CTopicTree* BuildTopicTree();
  // The same, for the caller that ran the assistant.
  CTopicTree* TakeTopicTree() { return BuildTopicTree(); }

  CMindwizStep1 m_Step1;
  CMindwizStep2 m_Step2;
  CMindwizStep3 m_Step3;

 protected:
  void OnSheetHelp();
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CPlexarDoc* m_pTarget = nullptr;
};

// The built-in map style that Finish fills for a branch form; -1 when the
// form keeps the style's other values.
int AssistantBuiltInStyle(int branchForm);
