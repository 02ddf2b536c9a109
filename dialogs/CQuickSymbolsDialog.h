// The Quick Symbols dialog: the user's own text of each symbol, and the
// symbols' default texts restored one at a time or all at once. Each
// button acts on the program's quick-symbol table at once; the table
// reaches the registry with the settings at exit.
#pragma once

#include "app/controls/CImageGridStatic.h"
#include "app/controls/CItemDialog.h"
#include "platform/ui/MessageMap.h"

class CDlgControl;

class CQuickSymbolsDialog : public CItemDialog {
 public:
  static constexpr UINT IDD = 200;

  explicit CQuickSymbolsDialog(CWnd* parent);
  ~CQuickSymbolsDialog() override;
  CQuickSymbolsDialog(const CQuickSymbolsDialog&) = delete;
  CQuickSymbolsDialog& operator=(const CQuickSymbolsDialog&) = delete;

  // The Codes item index being edited.
  int GetCurrentSymbol() const { return m_CurrentSymbol; }

  // The symbol's quick-symbol text and its default into the two edits.
  void Refresh();
  // Stores the current text for the symbol; the edits stay as they are.
  void OnApplyChange();
  void OnRestoreDefault();
  void OnRestoreAllDefaults();

 protected:
  // Cancels at once, with no message, when the edits cannot be reached.
  BOOL OnInitDialog() override;
  // Apply Change, then OK.
  void OnOK() override;
  void OnSymbolClicked();
  DECLARE_MESSAGE_MAP()

 private:
  CImageGridStatic m_Grid;
  CImageGridStatic* m_pGrid = nullptr;
  CDlgControl* m_pCurrentText = nullptr;
  CDlgControl* m_pDefaultText = nullptr;
  int m_CurrentSymbol = 0;
};
