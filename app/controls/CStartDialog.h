// The dialog shown at a start without a file: a picture with six buttons,
// one per way of beginning, and a check box that turns it off for later
// starts. It only reports the choice; the caller carries it out.
#pragma once

#include "app/controls/CHoverBitmapButton.h"
#include "app/controls/CItemDialog.h"

class CDlgControl;

class CStartDialog : public CItemDialog {
 public:
  // What a choice reports in m_result.
  enum Result : int {
    kNothing = 0,
    kCancelled = 1,
    kBlankDocument = 2,
    kTemplates = 3,
    kOpenFile = 4,
    kAssistant = 5,
    kBrainStorm = 6,
    kOpenLastFile = 7,
  };

  // parent: the main frame.
  explicit CStartDialog(CWnd* parent);
  ~CStartDialog() override;

  CHoverBitmapButton m_blankDocument;
  CHoverBitmapButton m_templates;
  CHoverBitmapButton m_openFile;
  CHoverBitmapButton m_assistant;
  CHoverBitmapButton m_brainStorm;
  CHoverBitmapButton m_openLastFile;
  // The check box that turns the dialog off; exists while the window does.
  CDlgControl* m_checkBox = nullptr;
  // After the run: 1 when the dialog is to show at the next start, 0 when
  // the check box was ticked. Stays 1 when the dialog could not open.
  int m_showAtStart = 1;
  // After an OK end: the Result of the chosen button, kNothing when the
  // focus was on none of them; kCancelled after Cancel.
  int m_result = kNothing;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Takes the focused button's choice, else keeps the stored one.
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy();
  void OnButton(UINT id);
  DECLARE_MESSAGE_MAP()
};
