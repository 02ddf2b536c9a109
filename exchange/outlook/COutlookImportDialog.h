// Which tasks a map from tasks takes: all, those starting or due on a day,
// or those of one priority, and whether completed ones come along.
#pragma once

#include <memory>

#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/framework/COleDateTime.h"

class CButton;
class CComboBox;
class CDateTimeCtrl;

class COutlookImportDialog : public CDialog {
 public:
  explicit COutlookImportDialog(CWnd* parent);
  ~COutlookImportDialog() override;

  int m_nMode = 0;  // 0 all, 1 begin date, 2 due date, 3 priority
  COleDateTime m_dtDate;
  int m_nPriority = 1;  // 0 low, 1 normal, 2 high
  CString m_strPriority[3];
  BOOL m_bIncludeCompleted = FALSE;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnAll();
  void OnBeginDate();
  void OnDueDate();
  void OnPriority();
  void OnHelp();
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Enables the control of the mode and disables the others.
  void EnableModeControls();
  void DestroyAccessors();

  std::unique_ptr<CButton> m_pAll;
  std::unique_ptr<CButton> m_pBeginDate;
  std::unique_ptr<CButton> m_pDueDate;
  std::unique_ptr<CButton> m_pPriority;
  std::unique_ptr<CComboBox> m_pPriorityList;
  std::unique_ptr<CDateTimeCtrl> m_pBeginPicker;
  std::unique_ptr<CDateTimeCtrl> m_pDuePicker;
};
