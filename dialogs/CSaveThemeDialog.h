// Save Theme: the name under which Format Map stores the edited style. An
// empty name and "Default" are not taken: OK leaves the dialog open.
#pragma once

#include "app/controls/CItemDialog.h"
#include "platform/base/CString.h"

class CDlgControl;

class CSaveThemeDialog : public CItemDialog {
 public:
  static constexpr UINT IDD = 619;

  CSaveThemeDialog();
  ~CSaveThemeDialog() override;
  CSaveThemeDialog(const CSaveThemeDialog&) = delete;
  CSaveThemeDialog& operator=(const CSaveThemeDialog&) = delete;

  CString m_Name;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CDlgControl* m_pNameEdit = nullptr;
};

// Whether a theme may be stored or removed under this name.
bool IsUsableThemeName(const CString& name);
