// Grid Properties: a fixed grid with a spacing per direction, or a grid
// whose density per direction is fine, normal or coarse. The caller copies
// the view's grid in and takes it back after OK.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CString.h"

class CDlgControl;

class CGridPropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 156;
  static constexpr DWORD kHelpContext = 32;
  static constexpr int kControlCount = 6;
  // The largest spacing at drawing scale 1, in tenths of a millimetre.
  static constexpr double kSpacingLimit = 3200.0;

  explicit CGridPropDialog(CWnd* parent = nullptr);
  ~CGridPropDialog() override;
  CGridPropDialog(const CGridPropDialog&) = delete;
  CGridPropDialog& operator=(const CGridPropDialog&) = delete;

  // Spacing texts in m_Unit with its abbreviation.
  CString m_HorizontalSpacing;
  CString m_VerticalSpacing;
  // 0 fine, 1 normal, 2 coarse.
  int m_HorizontalDensity = 0;
  int m_VerticalDensity = 0;
  int m_Fixed = 0;
  int m_NonFixed = 0;
  // String 1092, loaded when the dialog opens.
  CString m_Message;
  int m_Unit = 0;
  double m_DrawingScale = 1.0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  void OnFixed();
  void OnNonFixed();
  void OnHorizontalKillFocus();
  void OnVerticalKillFocus();
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();
  void ShowFixed(bool fixed);
  // The edit's text parsed and written back in the dialog's unit.
  void Reformat(int slot, CString& member);
  // False, with the warning shown and the focus on the edit, for a spacing
  // outside (0, limit].
  bool CheckSpacing(int slot, CString& member);

  CDlgControl* m_controls[kControlCount] = {};
};
