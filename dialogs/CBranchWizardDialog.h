// The Branch Wizard: a small tool window beside the map for adding and
// removing the sub-topics of one topic at a time. Its own message loop
// leaves the map window live; a press anywhere outside the wizard closes
// it, and every change is one undo step of the document at once.
#pragma once

#include <memory>

#include "dialogs/IconButtons.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/commctrl/CToolTipCtrl.h"
#include "platform/ui/dialogs/CDialog.h"

class CDlgControl;
class CMapObject;
class CTopicTree;
class CTopicTreeNode;
class IBranchWizardView;

class CBranchWizardDialog : public CDialog {
 public:
  static constexpr UINT IDD = 291;
  static constexpr UINT_PTR kButtonTimer = 100;

  // The active level starts at the node of start (the root for null).
  CBranchWizardDialog(IBranchWizardView* view, CTopicTree* tree, CMapObject* start, CWnd* parent);
  ~CBranchWizardDialog() override;
  CBranchWizardDialog(const CBranchWizardDialog&) = delete;
  CBranchWizardDialog& operator=(const CBranchWizardDialog&) = delete;

  // IDOK when closed, as every way of closing goes through OnOK; -1 when
  // the program was asked to quit meanwhile (the request stays).
  INT_PTR DoModal() override;

  void SetActiveLevel(CTopicTreeNode* node);
  CTopicTreeNode* GetActiveNode() const { return m_pActiveNode; }
  void FillLevelCombo();
  void FillTopicList();
  void OnAddTopic();
  void OnRemoveTopic();
  void OnLevelDown();
  void OnLevelUp();
  void OnLevelSelected();
  void OnTopicSelected();
  void SavePlacement();
  void RestorePlacement();

  BOOL PreTranslateMessage(MSG* msg) override;
  // The loop's view of every message while the wizard runs: presses outside
  // close it and are dropped; the wizard's own input reaches only the
  // wizard; the rest goes on to the program.
  BOOL FilterLoopMessage(MSG* msg);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnHelpButton();
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  void UpdateButtons();
  DECLARE_MESSAGE_MAP()

 private:
  IBranchWizardView* m_pView;
  CTopicTree* m_pTree;
  CTopicTreeNode* m_pActiveNode = nullptr;
  std::unique_ptr<CDlgControl> m_pList;
  std::unique_ptr<CDlgControl> m_pEdit;
  std::unique_ptr<CDlgControl> m_pCombo;
  CToolTipCtrl m_ToolTips;
  CIconButtons m_Icons;
  MessageFilter m_PreviousFilter;
  bool m_Closing = false;
};

// The wizard's stored place ("BRANCHWIZARD"), ready to apply: FALSE for a
// missing value, one of another size or type, or one taken at another
// screen resolution; the window rectangle is kept on the screen.
bool ReadBranchWizardPlacement(WINDOWPLACEMENT& placement);
