/*
 * Asks for a theme name: the edit opens filled from m_Name, and OK closes the dialog only for a
 * name that IsUsableThemeName accepts.
 */
#include "dialogs/CSaveThemeDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "document/LoadText.h"
#include "resources/resource.h"

bool IsUsableThemeName(const CString& name) { return !name.IsEmpty() && name != LoadText(IDS_MAP_STYLE_DEFAULT); }

CSaveThemeDialog::CSaveThemeDialog() : CItemDialog(IDD, nullptr) {}

CSaveThemeDialog::~CSaveThemeDialog() { delete m_pNameEdit; }

BOOL CSaveThemeDialog::OnInitDialog() {
  CItemDialog::OnInitDialog();
  const int ids[] = {IDC_SAVE_THEME_NAME};
  if (!AttachDlgControlsOrEnd(*this, ids, 1, CDlgControl::kEdit, &m_pNameEdit)) return TRUE;
  m_pNameEdit->SetText(m_Name);
  m_pNameEdit->SetFocus();
  // FALSE tells the dialog manager that the focus is already set, so it does not move it to the
  // first control.
  return FALSE;
}

void CSaveThemeDialog::OnOK() {
  if (m_pNameEdit == nullptr) return;
  CString name;
  m_pNameEdit->GetText(name);
  m_Name = name;
  if (!IsUsableThemeName(name)) return;
  CItemDialog::OnOK();
}
