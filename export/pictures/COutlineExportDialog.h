// Export to Outline: indents and what a text, HTML or RTF outline carries
// besides the topic texts. The caller fills the fields, runs the dialog
// and reads them back after OK.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/WinTypes.h"

class CDlgControl;

class COutlineExportDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 386;
  static constexpr DWORD kHelpContext = 27;
  enum OutputKind : BYTE { kText = 0, kHtml = 1, kRtf = 2 };

  COutlineExportDialog();
  ~COutlineExportDialog() override;
  COutlineExportDialog(const COutlineExportDialog&) = delete;
  COutlineExportDialog& operator=(const COutlineExportDialog&) = delete;

  BYTE m_OutputKind = kText;
  int m_UseIndents = 1;
  // 9 a tab, 32 a space.
  BYTE m_IndentChar = 9;
  int m_IncludeHyperlinks = 1;
  int m_IncludeNotes = 1;
  int m_UseNumeration = 0;
  int m_IncludeFormatting = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  void OnUseIndents();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableIndentChoice();
  void DeleteControls();
  CDlgControl* m_controls[7] = {};
};
