// The FTP dialog's bookmarks: the registry, the keyring, the menu and the
// button that opens it.
#include <algorithm>
#include <cstring>

#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPBookmarkDlgs.h"
#include "exchange/ftp/CFTPClientDlg.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Registry.h"
#include "platform/shell/SecretStore.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"

namespace {

// The key an older registry's passwords were scrambled with, unless the
// setting names another.
constexpr const char* kFtpBookmarksDefaultKey = "Quillbarrow";
// The setting of that key, a value of the bookmarks' key.
constexpr const char* kFtpBookmarksKeyValue = "PasswordKey";
// A value longer than this is not a host, login, path or password: the
// bookmark is not loaded (and nothing that large is allocated).
constexpr DWORD kFtpBookmarkMaxValueSize = kFtpMaxFieldLength;

CString FtpBookmarksText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The value's bytes by its stored size; FALSE when it is missing or too
// large. The zero bytes stay (the caller decides where the text ends).
BOOL ReadFtpBookmarkValue(HKEY key, const char* name, CString* bytes) {
  DWORD size = 0;
  if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return FALSE;
  if (size > kFtpBookmarkMaxValueSize) return FALSE;
  CString data;
  char* buffer = data.GetBufferSetLength(static_cast<int>(size));
  DWORD read = size;
  if (size > 0 && RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &read) != ERROR_SUCCESS) {
    WipeString(data);
    return FALSE;
  }
  data.ReleaseBuffer(static_cast<int>(std::min(read, size)));
  *bytes = data;
  WipeString(data);
  return TRUE;
}

// A text value as REG_SZ: the text's bytes, no terminating zero.
BOOL WriteFtpBookmarkValue(HKEY key, const char* name, const CString& text) {
  return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(text)),
                       static_cast<DWORD>(text.GetLength())) == ERROR_SUCCESS;
}

// The text up to its first zero byte.
CString FtpBookmarkTextOf(const CString& bytes) { return CString(static_cast<const char*>(bytes)); }

bool FtpBookmarkNamesEqual(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

bool FtpBookmarkListHas(const std::vector<CString>& names, const CString& name) {
  return std::any_of(names.begin(), names.end(), [&](const CString& n) { return FtpBookmarkNamesEqual(n, name); });
}

}  // namespace

void CFTPClientDlg::Crypt(char* text, const char* key) {
  if (text == nullptr || key == nullptr) return;
  Crypt(text, static_cast<int>(std::strlen(text)), key, static_cast<int>(std::strlen(key)));
}

void CFTPClientDlg::Crypt(char* text, int length, const char* key, int keyLength) {
  if (text == nullptr || key == nullptr || length <= 0 || keyLength <= 0) return;
  for (int i = 0; i < length; ++i) text[i] = static_cast<char>(text[i] ^ key[i % keyLength]);
}

CString CFTPClientDlg::LegacyPasswordKey() const {
  CString key = kFtpBookmarksDefaultKey;
  HKEY root = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, kFtpBookmarksKey, &root) != ERROR_SUCCESS) return key;
  CString setting;
  // By its stored size: a key holding a zero byte is not cut there.
  if (ReadFtpBookmarkValue(root, kFtpBookmarksKeyValue, &setting) && !setting.IsEmpty()) key = setting;
  RegCloseKey(root);
  return key;
}

void CFTPClientDlg::WarnPasswordsNotKept() {
  if (m_bPasswordWarningShown) return;
  m_bPasswordWarningShown = true;
  AfxMessageBox(FtpBookmarksText(IDS_FTP_PASSWORDS_NOT_KEPT), MB_OK | MB_ICONINFORMATION);
}

void CFTPClientDlg::LoadBookmarks() {
  HKEY root = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, kFtpBookmarksKey, &root) != ERROR_SUCCESS) return;
  const CString legacyKey = LegacyPasswordKey();
  ISecretStore* store = GetSecretStore();
  for (DWORD index = 0; static_cast<int>(m_arrBookmarks.size()) < kFtpMaxBookmarks; ++index) {
    char name[256] = {};
    if (RegEnumKey(root, index, name, sizeof name) != ERROR_SUCCESS) break;
    if (name[0] == '\0') continue;
    HKEY sub = nullptr;
    if (RegOpenKey(root, name, &sub) != ERROR_SUCCESS) continue;
    auto bookmark = std::make_unique<FTPBookmark>();
    bookmark->m_strName = name;
    CString host, user, path, scrambled;
    const BOOL complete = ReadFtpBookmarkValue(sub, "HostName", &host) &&
                          ReadFtpBookmarkValue(sub, "UserName", &user) &&
                          ReadFtpBookmarkValue(sub, "PathName", &path);
    if (!complete) {
      RegCloseKey(sub);
      continue;
    }
    bookmark->m_strHostName = FtpBookmarkTextOf(host);
    bookmark->m_strUserName = FtpBookmarkTextOf(user);
    bookmark->m_strPathName = FtpBookmarkTextOf(path);
    m_LoadedNames.push_back(bookmark->m_strName);
    if (ReadFtpBookmarkValue(sub, "Password", &scrambled)) {
      // An older registry's password, scrambled with the fixed key: read by
      // its stored size (a character equal to the key's scrambles to a zero
      // byte), moved into the keyring and deleted from the registry.
      const int length = scrambled.GetLength();
      if (length > 0) Crypt(scrambled.GetBuffer(length), length, legacyKey, legacyKey.GetLength());
      scrambled.ReleaseBuffer(length);
      bookmark->m_strPassword = FtpBookmarkTextOf(scrambled);
      WipeString(scrambled);
      if (KeepBookmarkPassword(*bookmark)) RegDeleteValue(sub, "Password");
    } else {
      CString secret;
      const SecretStatus status = store != nullptr ? store->FindSecret(kFtpBookmarkSecretService, bookmark->m_strName, &secret)
                                                   : SecretStatus::NoService;
      if (status == SecretStatus::Done) {
        bookmark->m_strPassword = secret;
      } else if (status != SecretStatus::NotFound) {
        m_UnreadSecrets.push_back(bookmark->m_strName);
        WarnPasswordsNotKept();
      }
      WipeString(secret);
    }
    RegCloseKey(sub);
    m_arrBookmarks.push_back(std::move(bookmark));
  }
  RegCloseKey(root);
}

BOOL CFTPClientDlg::KeepBookmarkPassword(const FTPBookmark& bookmark) {
  ISecretStore* store = GetSecretStore();
  if (bookmark.m_strPassword.IsEmpty()) {
    // A secret the keyring did not answer is not known to be empty.
    if (FtpBookmarkListHas(m_UnreadSecrets, bookmark.m_strName)) return FALSE;
    if (store != nullptr) store->DeleteSecret(kFtpBookmarkSecretService, bookmark.m_strName);
    return TRUE;
  }
  CString label;
  label.Format(static_cast<const char*>(FtpBookmarksText(IDS_FTP_BOOKMARK_SECRET_LABEL)),
               static_cast<const char*>(bookmark.m_strName));
  const SecretStatus status =
      store != nullptr ? store->StoreSecret(kFtpBookmarkSecretService, bookmark.m_strName, label, bookmark.m_strPassword)
                       : SecretStatus::NoService;
  if (status == SecretStatus::Done) return TRUE;
  WarnPasswordsNotKept();
  return FALSE;
}

void CFTPClientDlg::SaveBookmarks() {
  HKEY root = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, kFtpBookmarksKey, &root) != ERROR_SUCCESS &&
      RegCreateKey(HKEY_CURRENT_USER, kFtpBookmarksKey, &root) != ERROR_SUCCESS)
    return;
  // The new set first: a write that fails leaves every subkey that was
  // there, so no bookmark is lost half-way.
  bool complete = true;
  for (const auto& bookmark : m_arrBookmarks) {
    HKEY sub = nullptr;
    if (RegCreateKey(root, bookmark->m_strName, &sub) != ERROR_SUCCESS) {
      complete = false;
      break;
    }
    const bool written = WriteFtpBookmarkValue(sub, "HostName", bookmark->m_strHostName) &&
                         WriteFtpBookmarkValue(sub, "UserName", bookmark->m_strUserName) &&
                         WriteFtpBookmarkValue(sub, "PathName", bookmark->m_strPathName);
    // A password the keyring took leaves no scrambled copy behind.
    if (written && KeepBookmarkPassword(*bookmark)) RegDeleteValue(sub, "Password");
    RegCloseKey(sub);
    if (!written) {
      complete = false;
      break;
    }
  }
  if (complete) {
    // Then the subkeys (and secrets) of loaded bookmarks that are gone;
    // subkeys that did not load are not ours to delete.
    std::vector<CString> kept;
    for (const CString& name : m_LoadedNames) {
      const bool present = std::any_of(m_arrBookmarks.begin(), m_arrBookmarks.end(),
                                       [&](const auto& b) { return FtpBookmarkNamesEqual(b->m_strName, name); });
      if (present) continue;
      RegDeleteTree(root, name);
      HKEY probe = nullptr;
      const bool stillThere = RegOpenKey(root, name, &probe) == ERROR_SUCCESS;
      if (probe != nullptr) RegCloseKey(probe);
      if (stillThere) {
        kept.push_back(name);
      } else if (ISecretStore* store = GetSecretStore()) {
        store->DeleteSecret(kFtpBookmarkSecretService, name);
      }
    }
    m_LoadedNames = kept;
    for (const auto& bookmark : m_arrBookmarks) m_LoadedNames.push_back(bookmark->m_strName);
  }
  RegCloseKey(root);
}

UINT CFTPClientDlg::BookmarkNameRefusal(const CString& name, int except) const {
  if (name.Find('\\') >= 0) return IDS_FTP_BOOKMARK_NAME_BACKSLASH;
  for (size_t i = 0; i < m_arrBookmarks.size(); ++i) {
    if (static_cast<int>(i) == except) continue;
    if (FtpBookmarkNamesEqual(m_arrBookmarks[i]->m_strName, name)) return IDS_FTP_BOOKMARK_NAME_TAKEN;
  }
  return 0;
}

void CFTPClientDlg::BuildBookmarksMenu() {
  m_menuBookmarks.DestroyMenu();
  if (!m_menuBookmarks.LoadMenu(IDR_FTP_BOOKMARKS)) return;
  CMenu* popup = m_menuBookmarks.GetSubMenu(0);
  if (popup == nullptr) return;
  if (m_arrBookmarks.empty()) {
    popup->EnableMenuItem(ID_FTP_EDIT_BOOKMARKS, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    return;
  }
  popup->EnableMenuItem(ID_FTP_EDIT_BOOKMARKS, MF_BYCOMMAND | MF_ENABLED);
  popup->AppendMenu(MF_SEPARATOR);
  for (size_t i = 0; i < m_arrBookmarks.size(); ++i)
    popup->AppendMenu(MF_STRING, ID_FTP_BOOKMARK_FIRST + i, m_arrBookmarks[i]->m_strName);
}

void CFTPClientDlg::FillPasswordFromBookmark() {
  // The document's FTP origin carries no password: the bookmark of its
  // server and login answers it.
  if (!m_strPassword.IsEmpty() || m_strServer.IsEmpty()) return;
  CString host;
  int port = 0;
  if (!ParseFtpServerText(m_strServer, &host, &port)) return;
  for (const auto& bookmark : m_arrBookmarks) {
    CString bookmarkHost;
    int bookmarkPort = 0;
    if (!ParseFtpServerText(bookmark->m_strHostName, &bookmarkHost, &bookmarkPort)) continue;
    if (bookmarkHost.CompareNoCase(host) == 0 && bookmarkPort == port && bookmark->m_strUserName == m_strLogin &&
        !bookmark->m_strPassword.IsEmpty()) {
      m_strPassword = bookmark->m_strPassword;
      return;
    }
  }
}

void CFTPClientDlg::LoadBookmarkPicture() {
  CWnd* button = GetDlgItem(IDC_FTP_BOOKMARKS);
  if (button == nullptr) return;
  CBitmap strip;
  if (!strip.LoadBitmap(IDB_FTP_BOOKMARKS)) return;
  constexpr int kWidth = 29;
  constexpr int kHeight = 16;
  if (!m_BookmarkImages.Create(kWidth, kHeight, ILC_MASK | ILC_COLOR24, 1, 1)) return;
  if (m_BookmarkImages.Add(&strip, RGB(0, 0, 0)) < 0) return;
  HDC screenHandle = ::GetDC(nullptr);
  if (screenHandle == nullptr) return;
  CDC* screenDc = CDC::FromHandle(screenHandle);
  CDC memory;
  auto picture = std::make_unique<CBitmap>();
  if (memory.CreateCompatibleDC(screenDc) && picture->CreateCompatibleBitmap(screenDc, kWidth, kHeight)) {
    CBitmap* old = memory.SelectObject(picture.get());
    memory.FillSolidRect(0, 0, kWidth, kHeight, GetSysColor(COLOR_BTNFACE));
    m_BookmarkImages.Draw(&memory, 0, POINT{0, 0}, ILD_TRANSPARENT);
    memory.SelectObject(old);
    button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture->GetSafeHandle()));
    m_pBookmarkPicture = std::move(picture);
  }
  ::ReleaseDC(nullptr, screenHandle);
}

void CFTPClientDlg::OnBookmarks() {
  UpdateData(TRUE);
  CMenu* popup = m_menuBookmarks.GetSubMenu(0);
  if (popup == nullptr) return;
  const bool canAdd = !m_strServer.IsEmpty() && !m_strPath.IsEmpty();
  popup->EnableMenuItem(ID_FTP_ADD_BOOKMARK, MF_BYCOMMAND | (canAdd ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
  CWnd* button = GetDlgItem(IDC_FTP_BOOKMARKS);
  if (button == nullptr) return;
  RECT rect{};
  button->GetWindowRect(&rect);
  popup->TrackPopupMenu(TPM_LEFTALIGN, rect.right, rect.top, this);
}

void CFTPClientDlg::OnSelectBookmark(UINT id) {
  const size_t index = id - ID_FTP_BOOKMARK_FIRST;
  if (id < ID_FTP_BOOKMARK_FIRST || index >= m_arrBookmarks.size()) return;
  const FTPBookmark& bookmark = *m_arrBookmarks[index];
  m_strServer = bookmark.m_strHostName;
  m_strLogin = bookmark.m_strUserName;
  m_strPassword = bookmark.m_strPassword;
  m_strPath = bookmark.m_strPathName;
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
  UpdateButtons();
}

void CFTPClientDlg::OnUpdateBookmark(CCmdUI* cmdUi) { cmdUi->Enable(TRUE); }

void CFTPClientDlg::OnAddBookmark() {
  UpdateData(TRUE);
  if (static_cast<int>(m_arrBookmarks.size()) >= kFtpMaxAddedBookmarks) {
    MessageBox(FtpBookmarksText(IDS_FTP_TOO_MANY_BOOKMARKS), m_strTitle, MB_OK);
    return;
  }
  if (m_strServer.IsEmpty()) return;
  CFTPAddBookmarkDlg dialog(this);
  dialog.DoModal();
}

void CFTPClientDlg::OnEditBookmark() {
  CFTPEditBookmarksDlg dialog(this);
  dialog.DoModal();
}
