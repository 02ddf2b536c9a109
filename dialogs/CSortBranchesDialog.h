// The Sort Branches dialog: how Sort Branches orders the sub-topics of a
// map (by priority level, by name from A to Z or from Z to A, or by number)
// and whether it sorts only the main branches. The caller copies its
// options in, runs the dialog and takes them back after OK.
#pragma once

#include "app/controls/CItemDialog.h"
#include "mapstructure/CSortOptions.h"
#include "platform/ui/MessageMap.h"

class CDlgControl;

class CSortBranchesDialog : public CItemDialog {
 public:
  static constexpr UINT IDD = 298;
  // The help context the Help button and F1 ask the main window for.
  static constexpr DWORD kHelpContext = 43;

  explicit CSortBranchesDialog(CWnd* parent);
  ~CSortBranchesDialog() override;
  CSortBranchesDialog(const CSortBranchesDialog&) = delete;
  CSortBranchesDialog& operator=(const CSortBranchesDialog&) = delete;

  // In: the buttons checked at opening (a method outside 1 to 4 checks
  // none). Out after OK: the method of the checked button, 2 (Z to A) when
  // none is, and every level sorted unless "main branches only" is checked.
  CSortOptions m_Options;

  // Asks the main window for the dialog's help page.
  void OnHelp();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  // F1 without Shift, Ctrl or Alt opens the help; with one of them held
  // the key goes on as any other.
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  enum Control { kPriority, kAToZ, kZToA, kNumber, kMainOnly, kControlCount };
  bool IsChecked(Control control) const;
  void DeleteControls();

  CDlgControl* m_controls[kControlCount] = {};
};
