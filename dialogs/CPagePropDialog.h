// Page Properties: the name of a page, for Add and for Properties. The
// name comes back as typed, empty too.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CString.h"

class CDlgControl;

class CPagePropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 166;
  static constexpr DWORD kHelpContext = 28;

  explicit CPagePropDialog(CWnd* parent = nullptr);
  ~CPagePropDialog() override;
  CPagePropDialog(const CPagePropDialog&) = delete;
  CPagePropDialog& operator=(const CPagePropDialog&) = delete;

  CString m_PageName;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CDlgControl* m_pNameEdit = nullptr;
};
