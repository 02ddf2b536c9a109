// Snap: snapping on or off and what a dragged point snaps to. The caller
// copies the view's switches in and takes them back after OK.
#pragma once

#include "dialogs/CContextHelpDialog.h"

class CDlgControl;

class CSnapDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 196;
  static constexpr DWORD kHelpContext = 34;
  static constexpr int kSwitchCount = 8;

  explicit CSnapDialog(CWnd* parent = nullptr);
  ~CSnapDialog() override;
  CSnapDialog(const CSnapDialog&) = delete;
  CSnapDialog& operator=(const CSnapDialog&) = delete;

  // Snap on, ruler subdivisions, grid, figure geometry, guides, figure
  // handles, figure vertices, connection points; each 0 or 1.
  int m_Snap[kSwitchCount] = {};
  // Whether the Guides box may be used while snapping is on.
  int m_bGuidesEnabled = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();

  CDlgControl* m_controls[kSwitchCount] = {};
};
