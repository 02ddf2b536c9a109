// EPS Properties and PDF Properties: which objects a vector export draws,
// its pattern and font options and, for PDF, which pages. The caller fills
// the fields, runs the dialog and reads them back after OK.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CArray.h"
#include "platform/base/WinTypes.h"

class CDlgControl;

class CEpsPropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 174;
  static constexpr DWORD kHelpContext = 8;

  explicit CEpsPropDialog(CWnd* parent = nullptr);
  ~CEpsPropDialog() override;
  CEpsPropDialog(const CEpsPropDialog&) = delete;
  CEpsPropDialog& operator=(const CEpsPropDialog&) = delete;

  // 2 selected, 1 all objects, 0 the whole page.
  int m_ObjectsMode = 1;
  // The pattern box as shown, and its result twice over.
  BYTE m_AiPatternsShown = 0;
  BYTE m_EmbedFonts = 0;
  BYTE m_AiPatterns[2] = {0, 0};
  BYTE m_SelectionPresent = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();
  CDlgControl* m_controls[5] = {};
};

class CPdfPropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 194;
  static constexpr DWORD kHelpContext = 40;

  explicit CPdfPropDialog(CWnd* parent = nullptr);
  ~CPdfPropDialog() override;
  CPdfPropDialog(const CPdfPropDialog&) = delete;
  CPdfPropDialog& operator=(const CPdfPropDialog&) = delete;

  int m_ObjectsMode = 0;
  int m_SelectedPageCount = 0;
  CStringArray m_PageNames;
  // The caller's buffer of one entry per page name; the selected indexes
  // are written to its start.
  int* m_pSelectedPages = nullptr;
  BYTE m_EmbedFonts = 0;
  BYTE m_SelectionPresent = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();
  CDlgControl* m_controls[5] = {};
};
