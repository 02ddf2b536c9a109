// The two property dialogs of the library bar: a library item's name and
// prompt, and a library's title, subject, author, company and description.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CString.h"

class CLibItemPropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 135;
  static constexpr DWORD kHelpContext = 23;

  explicit CLibItemPropDialog(CWnd* parent = nullptr);

  CString m_Name;
  CString m_Prompt;

 protected:
  BOOL OnInitDialog() override;
  // Every edit is read here: Enter ends the dialog without the focus
  // leaving the edit typed in last.
  void OnOK() override;
};

class CLibPropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 206;
  static constexpr DWORD kHelpContext = 24;

  explicit CLibPropDialog(CWnd* parent = nullptr);

  CString m_Author;
  CString m_Company;
  CString m_Description;
  CString m_Subject;
  CString m_Title;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
