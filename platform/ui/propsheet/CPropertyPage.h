// One page of a property sheet: a child dialog from its page template that
// answers the sheet's activation, validation and apply notifications.
#pragma once

#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/propsheet/PropSheetTypes.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  CPropertyPage() = default;
  // captionId 0 takes the caption of the page template.
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  void Construct(UINT templateId, UINT captionId = 0);

  PROPSHEETPAGE m_psp;

  // Marks the page changed (enables the sheet's Apply Now) or clean again.
  void SetModified(BOOL changed = TRUE);
  // Sends PSM_QUERYSIBLINGS to every created page of the sheet; the first
  // nonzero answer, else 0.
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
  // Changes made cannot be undone any more: OK becomes "Close", Cancel is disabled.
  void CancelToClose();

  // The tab text: the PSP_USETITLE title, else the template's caption.
  CString GetCaption() const;
  // The page template, null when it is not compiled in.
  const ResourceDialog* GetPageTemplate() const;

  // Notification handlers with the framework's defaults.
  virtual BOOL OnSetActive();
  // Moves the controls into the members; FALSE keeps the page active.
  virtual BOOL OnKillActive();
  // Calls OnOK; FALSE keeps the sheet open on this page.
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  // 0 goes to the next (previous) page, -1 stays, otherwise the template id
  // of the page to go to.
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  // FALSE keeps the wizard open.
  virtual BOOL OnWizardFinish();
  // Accepts the page's data: marks the page clean.
  void OnOK() override;
  void OnCancel() override;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  friend class CPropertySheet;
  // Creates the page window as a child of the sheet, hidden.
  BOOL CreatePage(CWnd* sheet);

  CString m_strCaption;
  bool m_modified = false;
};
