// The two small dialogs of the FTP dialog's bookmarks: Add Bookmark names
// the dialog's four fields, Edit Bookmarks changes or deletes bookmarks.
// Both work on their owner's array and menu; the registry and the keyring
// follow when the FTP dialog ends.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/CListBox.h"
#include "platform/ui/dialogs/CDialog.h"

class CFTPClientDlg;

class CFTPAddBookmarkDlg : public CDialog {
  DECLARE_DYNAMIC(CFTPAddBookmarkDlg)

 public:
  explicit CFTPAddBookmarkDlg(CWnd* pParent = nullptr);
  CString m_strName;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnChangeName();
  DECLARE_MESSAGE_MAP()
};

class CFTPEditBookmarksDlg : public CDialog {
  DECLARE_DYNAMIC(CFTPEditBookmarksDlg)

 public:
  explicit CFTPEditBookmarksDlg(CWnd* pParent = nullptr);
  ~CFTPEditBookmarksDlg() override;

  CListBox* m_pList = nullptr;
  CFTPClientDlg* m_pOwner = nullptr;
  CString m_strName;
  CString m_strHostName;
  CString m_strUserName;
  CString m_strPassword;
  CString m_strPathName;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSelChangeList();
  void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  CListBox m_List;
};
