// A property sheet: a dialog with a tab control over its pages and the
// OK, Cancel, Apply Now and Help buttons, or a wizard with Back, Next and
// Finish; modal or modeless.
#pragma once

#include <vector>

#include "platform/ui/propsheet/CPropertyPage.h"

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  CPropertySheet() = default;
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
  // Destroys the window while the sheet can still answer its pages.
  ~CPropertySheet() override;
  void Construct(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  void Construct(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

  PROPSHEETHEADER m_psh;

  // The sheet does not own its pages. Pages can come and go while the
  // sheet's window exists.
  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Before creation this picks the first page; afterwards it changes page
  // like a tab click and fails when the active page refuses to be left.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);

  // PSH_PROPTITLE makes the caption "Properties for <text>".
  void SetTitle(LPCTSTR text, UINT style = 0);
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  void SetWizardButtons(DWORD flags);
  // Shows Finish with this text in place of Back and Next.
  void SetFinishText(LPCTSTR text);
  // Acts as if the user pressed the button (PSBTN_OK, PSBTN_CANCEL, ...).
  void PressButton(int button);

  // IDOK or IDCANCEL, ID_WIZFINISH for a finished wizard, -1 on failure.
  INT_PTR DoModal() override;
  // A modeless sheet; a style of -1 takes the standard one.
  BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // OK and Cancel of the sheet (Finish in a wizard): validate the active
  // page, apply or reset the created pages, end the sheet.
  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnApplyNow();
  void OnWizardBack();
  void OnWizardNext();
  void OnWizardFinish();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
  void BuildTemplate(DWORD style, DWORD exStyle);
  void LayOut();
  HWND TabControl() const;
  void InsertTab(int index);
  LRESULT NotifyPage(CPropertyPage* page, UINT code, LPARAM lParam = 0);
  // The active page accepts being left (PSN_KILLACTIVE).
  bool LeaveActivePage();
  // direction (+1 Next, -1 Back) lets a wizard page refuse activation and
  // pass it on to its neighbour or to the page its answer names.
  bool ShowPage(int index, int direction = 0);
  bool ChangePage(int index, int direction = 0);
  bool ApplyPages(bool okPressed);
  void UpdateApplyButton();
  void UpdateWizardButtons();
  void WizardStep(bool forward);
  void PressDefault();
  void CycleTab(bool forward);
  int IndexOfTemplate(LRESULT templateId) const;

  std::vector<CPropertyPage*> m_pages;
  std::vector<HWND> m_changed;  // pages with unapplied changes
  int m_active = -1;
  DWORD m_wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
  CString m_caption;
  CString m_finishText;
  bool m_closed = false;
  RECT m_pageRect{};
  ResourceDialog m_template{};
  std::vector<ResourceDialogControl> m_controls;
};
