// The FTP dialog: a server, a login, a password and a remote path; Connect
// hands one transfer to a new worker thread and closes the dialog. Named
// bookmarks of the four fields persist in the registry, their passwords in
// the desktop's keyring (the registered secret store), never in the
// registry.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/menus/CMenu.h"

class CCmdUI;

// One bookmark; the password is wiped when the record goes.
struct FTPBookmark {
  CString m_strName;
  CString m_strHostName;
  CString m_strUserName;
  CString m_strPassword;
  CString m_strPathName;
  ~FTPBookmark();
};

// The registry key of the bookmarks, below HKEY_CURRENT_USER.
constexpr const char* kFtpBookmarksKey = "Software\\Brightfold\\Plexar\\FTP";
// The keyring's service attribute of the bookmarks' passwords; the account
// attribute is the bookmark's name.
constexpr const char* kFtpBookmarkSecretService = "Plexar FTP";
// The command range serves this many bookmarks; the Add dialog stops one short.
constexpr int kFtpMaxBookmarks = 100;
constexpr int kFtpMaxAddedBookmarks = 99;

class CFTPClientDlg : public CDialog {
  DECLARE_DYNAMIC(CFTPClientDlg)
  friend class CFTPAddBookmarkDlg;
  friend class CFTPEditBookmarksDlg;

 public:
  CFTPClientDlg(CWnd* pParent = nullptr, int bOpen = 1, const char* localPath = nullptr,
                const char* subFolder = nullptr, int bMultiple = 0);
  // The password's copies are wiped.
  ~CFTPClientDlg() override;

  // Parses the server, creates the worker and queues the transfer; TRUE
  // when a transfer was started. Everything is checked before the worker
  // is created, and a worker that gets nothing to do is ended unstarted.
  int Connect();

  CString m_strServer;
  CString m_strLogin;
  CString m_strPassword;
  CString m_strPath;
  CString m_strTitle;
  int m_bOpen;
  int m_bMultiple;
  CMenu m_menuBookmarks;
  std::vector<std::unique_ptr<FTPBookmark>> m_arrBookmarks;
  CString m_strLocalPath;
  CString m_strSubFolder;

  // Why name cannot name a new bookmark, or a renamed bookmark other than
  // the one at index except (-1: none): the string id of the message, 0
  // when it can.
  UINT BookmarkNameRefusal(const CString& name, int except) const;
  // The Bookmarks menu from the array (destroying the one before).
  void BuildBookmarksMenu();
  // Tells the user once per dialog that no keyring keeps passwords.
  void WarnPasswordsNotKept();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void UpdateButtons();
  void OnChangeServer();
  void OnChangePath();
  void OnConnect();
  void OnBookmarks();
  void OnAddBookmark();
  void OnEditBookmark();
  void OnSelectBookmark(UINT id);
  void OnUpdateBookmark(CCmdUI* cmdUi);
  // Scrambles or unscrambles text in place with the repeating key, up to
  // the text's terminating zero; an older registry's passwords were kept so.
  static void Crypt(char* text, const char* key);
  // The same over length bytes, which may hold zeros.
  static void Crypt(char* text, int length, const char* key, int keyLength);
  // Writes the bookmarks (host, login and path in the registry, passwords
  // in the keyring), then deletes the subkeys of loaded bookmarks that are
  // gone; a write that fails leaves every subkey that was there.
  void SaveBookmarks();
  // Reads at most kFtpMaxBookmarks bookmarks, their passwords from the
  // keyring; a password an older registry holds scrambled moves into it.
  void LoadBookmarks();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowBadName();
  void FillPasswordFromBookmark();
  void LoadBookmarkPicture();
  BOOL KeepBookmarkPassword(const FTPBookmark& bookmark);
  CString LegacyPasswordKey() const;
  bool m_bFilling = false;
  bool m_bPasswordWarningShown = false;
  // The subkeys the bookmarks were loaded from: the next save deletes those
  // whose bookmark is gone, and no other.
  std::vector<CString> m_LoadedNames;
  // Bookmarks whose password the keyring did not answer: saving leaves
  // their secret alone unless the user typed one.
  std::vector<CString> m_UnreadSecrets;
  CImageList m_BookmarkImages;
  std::unique_ptr<CBitmap> m_pBookmarkPicture;
};

// The host and port of a server text: an optional "ftp://" (any case), a
// host, and an optional ":" with a port (21 when absent, 0 when no digits
// lead the port text). FALSE for another scheme or an empty host.
BOOL ParseFtpServerText(const CString& server, CString* host, int* port);
