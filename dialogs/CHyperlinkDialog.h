// HyperLink: the kind and target of a map object's link. The opening
// command copies the link into the public fields, runs the dialog and, on
// OK, stores the fields back as the object's new link; the dialog itself
// changes no model object. A dragged Internet address dropped on it
// switches it to the Internet kind with that address.
#pragma once

#include <cstddef>

#include "dialogs/CDropDialog.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"

class CDlgControl;
class CFile;

class CHyperlinkDialog : public CDropDialog {
 public:
  static constexpr UINT IDD = 146;
  static constexpr DWORD kHelpContext = 19;
  // The longest text taken from a dragged stream.
  static constexpr int kLongestStreamText = 255;

  explicit CHyperlinkDialog(CWnd* parent = nullptr);
  ~CHyperlinkDialog() override;
  CHyperlinkDialog(const CHyperlinkDialog&) = delete;
  CHyperlinkDialog& operator=(const CHyperlinkDialog&) = delete;

  // -1 none, 1 a document of ours, 2 a program or file, 3 an Internet
  // address, 4 a page of this document.
  int m_LinkKind = -1;
  CString m_Target;
  // What Browse... starts for the Internet kind, with the search address
  // as its one argument; empty for the desktop's own browser.
  CString m_BrowserPath;
  CString m_SearchAddress;
  // Where the file dialog of Browse... starts.
  CString m_InitialDir;
  int m_PageCount = 0;
  // Index into m_pPageNames of the page a kind-4 link goes to; -1 none.
  int m_SelectedPage = 0;
  const CStringArray* m_pPageNames = nullptr;  // owned by the opening command
  // For kind 1: the page of the linked document to open at, when
  // m_UseLinkPage is 1.
  CString m_LinkPageName;
  int m_UseLinkPage = 0;
  int m_AutoParse = 1;
  // 1 when the dialog was closed with Go To: the link is to be followed.
  int m_GoTo = 0;

  CString m_DroppedText;
  CDialogDropTarget m_DropTarget;
  int m_DropValid = 0;

  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;

  // The text of a dragged block: up to its first zero byte, never past
  // its size.
  static CString TextOfDroppedBlock(const void* block, std::size_t size);
  // The text of a dragged stream: at most kLongestStreamText characters,
  // up to the first zero byte.
  static CString TextOfDroppedStream(CFile& stream);
  // The message a drop posts to the dialog, registered once per process.
  static UINT DropValidDataMessage();

  void OnHelp();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDestroy();
  void OnKindNone();
  void OnKindDocument();
  void OnKindProgram();
  void OnKindInternet();
  void OnKindPage();
  void OnUseDocumentPage();
  void OnTargetFocus();
  void OnBrowse();
  void OnGoTo();
  LRESULT OnDropValidData(WPARAM wParam, LPARAM lParam);
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  enum Control { kNone, kDocument, kProgram, kInternet, kTarget, kBrowse, kPage, kPageList, kUseDocumentPage,
                 kDocumentPages, kAutoParse, kGoTo, kControlCount };

  void ChangeKind(int kind);
  void ApplyEnabling();
  void RefreshDocumentPages();
  // Takes the controls into the fields; false, after message 1102, when a
  // kind that needs a target has none.
  bool TakeControls();
  void StartBrowser();
  void DeleteControls();

  CDlgControl* m_controls[kControlCount] = {};
};
