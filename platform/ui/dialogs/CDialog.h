// A dialog box built from a dialog template: modal with its own message
// loop, or modeless; default button, keyboard interface and data exchange.
#pragma once

#include "platform/shell/ResourceTypes.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/dialogs/DialogApi.h"

class CDataExchange;
class CFont;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
  ~CDialog() override;

  // Modeless creation; FALSE when the template is missing or creation fails.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
  BOOL CreateIndirect(const ResourceDialog* dialogTemplate, CWnd* parent = nullptr);

  // Runs the dialog modally with its owner disabled; returns the EndDialog
  // result, or -1 when the dialog could not be created.
  virtual INT_PTR DoModal();
  // Ends the modal loop with the result (hides a modeless dialog). From
  // another thread the dialog ends once its own thread gets to it.
  void EndDialog(int result);
  // The loop of a modal dialog created by other means; returns the result.
  // In tests a scripted answer decides; an answer of 0 leaves the ending
  // to the program (unattended, for ten seconds at most).
  int RunModalLoop();
  BOOL ContinueModal() const { return m_inModalLoop && !m_ended; }

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  // Moves data between controls and members; FALSE when validation failed
  // (the user has been told and the failing control has the focus).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT rect) const;
  // The dialog's font from its template (null when the template names none).
  CFont* GetFont() const;
  // Base units (width low word, height high word) of the system dialog
  // font, and of any font: the average width of the letters A-Z and a-z
  // rounded, and the character height.
  static LONG SystemBaseUnits();
  static LONG BaseUnitsOf(HFONT font);

  // The checked radio button of first..last (0 when none is); the other
  // dialog-item members are CWnd's.
  int GetCheckedRadioButton(int first, int last) const;
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  virtual void DoDataExchange(CDataExchange* dx);
  const ResourceDialog* FindTemplate() const;
  // The window that owns the dialog: the parent's top-level window, else
  // the active window.
  HWND PreModal();
  int ModalResult() const { return m_result; }
  // Set by a modal run before the dialog is made: the dialog is then
  // centred on its owner (kept on the screen) and shown as the owner's
  // modal window, whatever place its template gives.
  bool m_modalCreation = false;
  // Set before DoModal: the owner stays enabled and live beside the dialog,
  // and a quit request ends the loop with -1 (the request stays for the
  // loop outside).
  bool m_keepOwnerEnabled = false;

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

 private:
  BOOL CreateFromTemplate(const ResourceDialog& dialogTemplate, HWND owner);
  void HandleInitDialog();
  void ShowAfterInit();
  LRESULT NextDlgCtl(WPARAM wParam, LPARAM lParam);

  CFont* m_font = nullptr;  // owned
  LONG m_baseUnits = 0;     // width low word, height high word
  UINT m_defId = IDOK;
  int m_result = -1;
  bool m_ended = false;
  bool m_inModalLoop = false;
  HWND m_initialFocus = nullptr;
};
