// The Quick Symbols dialog over the quick-symbol table.
#include "dialogs/CQuickSymbolsDialog.h"

#include "app/controls/CDlgControl.h"
#include "libraries/CShapeLibrary.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/BuiltInLibraries.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CQuickSymbolsDialog, CItemDialog)
ON_CONTROL(STN_CLICKED, IDC_QUICK_SYMBOL_GRID, OnSymbolClicked)
ON_COMMAND(IDC_QUICK_SYMBOL_APPLY, OnApplyChange)
ON_COMMAND(IDC_QUICK_SYMBOL_RESTORE, OnRestoreDefault)
ON_COMMAND(IDC_QUICK_SYMBOL_RESTORE_ALL, OnRestoreAllDefaults)
END_MESSAGE_MAP()

CQuickSymbolsDialog::CQuickSymbolsDialog(CWnd* parent) : CItemDialog(IDD, parent) {}

CQuickSymbolsDialog::~CQuickSymbolsDialog() {
  delete m_pCurrentText;
  delete m_pDefaultText;
  if (m_Grid.GetSafeHwnd() != nullptr) m_Grid.DestroyWindow();
}

BOOL CQuickSymbolsDialog::OnInitDialog() {
  CItemDialog::OnInitDialog();
  try {
    // Each wrapper is held by a member as soon as it exists, so when a later step throws, the
    // destructor still deletes those already made.
    m_pCurrentText = new CDlgControl(IDC_QUICK_SYMBOL_TEXT, CDlgControl::kEdit, this);
    m_pDefaultText = new CDlgControl(IDC_QUICK_SYMBOL_DEFAULT, CDlgControl::kEdit, this);
    m_pCurrentText->Attach();
    m_pDefaultText->Attach();
  } catch (CException& e) {
    e.Delete();
    EndDialog(IDCANCEL);
    return FALSE;
  }
  if (m_Grid.SubclassDlgItem(IDC_QUICK_SYMBOL_GRID, this)) {
    // Set only when the grid was subclassed, so a null m_pGrid tells OnSymbolClicked that there is
    // no selection to read.
    m_pGrid = &m_Grid;
    if (CShapeLibrary* codes = GetCodesLibrary()) m_Grid.SetImageList(&codes->m_ItemImages);
    // Without a selection in the grid the dialog starts on symbol 0.
    if (m_Grid.GetSelection() >= 0) m_CurrentSymbol = m_Grid.GetSelection();
  }
  m_pCurrentText->OnAttached();
  m_pDefaultText->OnAttached();
  Refresh();
  return TRUE;
}

void CQuickSymbolsDialog::Refresh() {
  // Refresh is public and may be called before OnInitDialog has made the edits.
  if (m_pCurrentText == nullptr || m_pDefaultText == nullptr) return;
  m_pCurrentText->SetText(GetQuickSymbolText(m_CurrentSymbol));
  m_pDefaultText->SetText(GetDefaultSymbolText(m_CurrentSymbol));
}

void CQuickSymbolsDialog::OnSymbolClicked() {
  if (m_pGrid == nullptr || m_pGrid->GetSelection() < 0) return;
  // Refresh reloads both edits from the table, so text typed for the previous symbol is kept only
  // if it was applied before the click.
  m_CurrentSymbol = m_pGrid->GetSelection();
  Refresh();
}

void CQuickSymbolsDialog::OnApplyChange() {
  if (m_pCurrentText == nullptr) return;
  CString text;
  m_pCurrentText->GetText(text);
  SetQuickSymbolText(m_CurrentSymbol, text);
}

void CQuickSymbolsDialog::OnRestoreDefault() {
  RestoreQuickSymbolText(m_CurrentSymbol);
  // The edit must show the restored text: OnOK stores whatever it holds, and would otherwise write
  // the old text back over the default.
  Refresh();
}

void CQuickSymbolsDialog::OnRestoreAllDefaults() {
  RestoreAllQuickSymbolTexts();
  // Needed for the current symbol for the same reason as in OnRestoreDefault.
  Refresh();
}

void CQuickSymbolsDialog::OnOK() {
  // Stores text typed but not yet applied, for the current symbol only. It must run before the
  // base class ends the dialog, while the edit can still be read.
  OnApplyChange();
  CItemDialog::OnOK();
}
