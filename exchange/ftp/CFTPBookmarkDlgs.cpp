// Add Bookmark and Edit Bookmarks.
#include "exchange/ftp/CFTPBookmarkDlgs.h"

#include <new>

#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPClientDlg.h"
#include "platform/ui/controls/CListBox.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"

namespace {

// Two dialogs change the bookmark array and the popup menu that their parent, a CFTPClientDlg,
// owns; under any other parent they change nothing. Adding copies the parent's four connection
// fields into a new record and appends one menu item. Editing takes the list box row as the index
// into the array, so rows and records must stay in the same order. A rename updates its menu item
// at once, while a deletion leaves the menu alone until Cancel rebuilds it.
CString BookmarkDlgsText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The refusal of a name, shown with an empty caption; TRUE when refused.
BOOL BookmarkDlgsRefuseName(CWnd* dialog, UINT refusal, const CString& name) {
  if (refusal == 0) return FALSE;
  CString text = BookmarkDlgsText(refusal);
  // Only the taken-name message has a place for the name. Its format is loaded a second time
  // because Format writes into text, which must not be its own source.
  if (refusal == IDS_FTP_BOOKMARK_NAME_TAKEN) text.Format(static_cast<const char*>(BookmarkDlgsText(refusal)), static_cast<const char*>(name));
  dialog->MessageBox(text, "", MB_OK);
  return TRUE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CFTPAddBookmarkDlg, CDialog)

BEGIN_MESSAGE_MAP(CFTPAddBookmarkDlg, CDialog)
ON_CONTROL(EN_CHANGE, IDC_FTP_BOOKMARK_NAME, OnChangeName)
END_MESSAGE_MAP()

CFTPAddBookmarkDlg::CFTPAddBookmarkDlg(CWnd* pParent) : CDialog(IDD_FTP_ADD_BOOKMARK, pParent) {}

void CFTPAddBookmarkDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_FTP_BOOKMARK_NAME, m_strName);
}

BOOL CFTPAddBookmarkDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Gives OK its first state, after the base has filled the edit: disabled as long as the name is
  // empty.
  OnChangeName();
  return TRUE;
}

void CFTPAddBookmarkDlg::OnChangeName() {
  UpdateData(TRUE);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!m_strName.IsEmpty());
}

void CFTPAddBookmarkDlg::OnOK() {
  UpdateData(TRUE);
  // This return and the refusals below leave out EndDialog, so the dialog stays open with the
  // typed name.
  if (m_strName.IsEmpty()) return;
  auto* owner = dynamic_cast<CFTPClientDlg*>(GetParent());
  if (owner == nullptr) return;
  // With 98 bookmarks one more fits; with 99 the user is told and nothing changes. The highest
  // menu id handed out below is therefore ID_FTP_EDIT_BOOKMARKS + 99.
  if (static_cast<int>(owner->m_arrBookmarks.size()) >= kFtpMaxAddedBookmarks) {
    MessageBox(BookmarkDlgsText(IDS_FTP_TOO_MANY_BOOKMARKS), "", MB_OK);
    return;
  }
  // A taken name would end as one subkey for two bookmarks, and a
  // backslash would make a path of registry keys.
  if (BookmarkDlgsRefuseName(this, owner->BookmarkNameRefusal(m_strName, -1), m_strName)) return;
  auto* bookmark = new (std::nothrow) FTPBookmark;
  if (bookmark == nullptr) {
    MessageBox(BookmarkDlgsText(IDS_FTP_NO_MEMORY), "", MB_OK);
    return;
  }
  bookmark->m_strName = m_strName;
  bookmark->m_strHostName = owner->m_strServer;
  bookmark->m_strUserName = owner->m_strLogin;
  bookmark->m_strPassword = owner->m_strPassword;
  bookmark->m_strPathName = owner->m_strPath;
  // The array owns the record from here. The separator test and the menu id below count on size()
  // already including it.
  owner->m_arrBookmarks.emplace_back(bookmark);
  if (CMenu* popup = owner->m_menuBookmarks.GetSubMenu(0)) {
    // The first bookmark makes the edit command usable and needs a separator above it; later ones
    // are just appended.
    if (owner->m_arrBookmarks.size() == 1) {
      popup->EnableMenuItem(ID_FTP_EDIT_BOOKMARKS, MF_BYCOMMAND | MF_ENABLED);
      popup->AppendMenu(MF_SEPARATOR);
    }
    // Ids count from one: the first bookmark gets ID_FTP_EDIT_BOOKMARKS + 1.
    popup->AppendMenu(MF_STRING, ID_FTP_EDIT_BOOKMARKS + owner->m_arrBookmarks.size(), m_strName);
  }
  EndDialog(IDOK);
}

IMPLEMENT_DYNAMIC(CFTPEditBookmarksDlg, CDialog)

BEGIN_MESSAGE_MAP(CFTPEditBookmarksDlg, CDialog)
ON_CONTROL(LBN_SELCHANGE, IDC_FTP_BOOKMARK_LIST, OnSelChangeList)
ON_COMMAND(IDC_FTP_BOOKMARK_DELETE, OnDelete)
END_MESSAGE_MAP()

CFTPEditBookmarksDlg::CFTPEditBookmarksDlg(CWnd* pParent) : CDialog(IDD_FTP_EDIT_BOOKMARKS, pParent) {}

// The dialog's member is a separate copy of the password last shown, which the wiping of the
// owner's records does not reach.
CFTPEditBookmarksDlg::~CFTPEditBookmarksDlg() { WipeString(m_strPassword); }

void CFTPEditBookmarksDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_FTP_BOOKMARK_NAME, m_strName);
  DDX_Text(dx, IDC_FTP_SERVER, m_strHostName);
  DDX_Text(dx, IDC_FTP_LOGIN, m_strUserName);
  DDX_Text(dx, IDC_FTP_PASSWORD, m_strPassword);
  DDX_Text(dx, IDC_FTP_PATH, m_strPathName);
}

BOOL CFTPEditBookmarksDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pOwner = dynamic_cast<CFTPClientDlg*>(GetParent());
  // A null m_pList marks a failed set-up, which the list handlers test before they touch the list
  // or the owner.
  m_pList = m_List.SubclassDlgItem(IDC_FTP_BOOKMARK_LIST, this) ? &m_List : nullptr;
  if (m_pOwner == nullptr || m_pList == nullptr) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  for (const auto& bookmark : m_pOwner->m_arrBookmarks) m_pList->AddString(bookmark->m_strName);
  m_pList->SetCurSel(0);
  // Selecting a row from code sends no LBN_SELCHANGE, so the fields are filled by hand. With no
  // bookmarks GetCurSel answers -1 and the call returns early.
  OnSelChangeList();
  return TRUE;
}

void CFTPEditBookmarksDlg::OnSelChangeList() {
  if (m_pList == nullptr || m_pOwner == nullptr) return;
  const int selected = m_pList->GetCurSel();
  if (selected < 0 || selected >= static_cast<int>(m_pOwner->m_arrBookmarks.size())) return;
  const FTPBookmark& bookmark = *m_pOwner->m_arrBookmarks[static_cast<size_t>(selected)];
  m_strName = bookmark.m_strName;
  m_strHostName = bookmark.m_strHostName;
  m_strUserName = bookmark.m_strUserName;
  m_strPassword = bookmark.m_strPassword;
  m_strPathName = bookmark.m_strPathName;
  // Overwrites the edits, so text typed for the previous row and not applied with OK is dropped.
  UpdateData(FALSE);
}

void CFTPEditBookmarksDlg::OnDelete() {
  if (m_pList == nullptr || m_pOwner == nullptr) return;
  const int selected = m_pList->GetCurSel();
  if (selected < 0 || selected >= static_cast<int>(m_pOwner->m_arrBookmarks.size())) return;
  // The record and its row go together; otherwise every later row would stand for the wrong
  // bookmark.
  m_pOwner->m_arrBookmarks.erase(m_pOwner->m_arrBookmarks.begin() + selected);
  m_pList->DeleteString(static_cast<UINT>(selected));
  m_pList->SetCurSel(0);
  OnSelChangeList();
}

// Applies the fields to the selected bookmark. The base is not called, so the dialog stays open
// for further edits.
void CFTPEditBookmarksDlg::OnOK() {
  if (m_pList == nullptr || m_pOwner == nullptr) return;
  const int selected = m_pList->GetCurSel();
  if (selected < 0 || selected >= static_cast<int>(m_pOwner->m_arrBookmarks.size())) return;
  UpdateData(TRUE);
  if (m_strName.IsEmpty()) return;
  // Passing the selected index leaves this bookmark out of the comparison, so keeping its own name
  // is not refused as taken.
  if (BookmarkDlgsRefuseName(this, m_pOwner->BookmarkNameRefusal(m_strName, selected), m_strName)) return;
  FTPBookmark& bookmark = *m_pOwner->m_arrBookmarks[static_cast<size_t>(selected)];
  bookmark.m_strName = m_strName;
  bookmark.m_strHostName = m_strHostName;
  bookmark.m_strUserName = m_strUserName;
  // Wiped before the assignment, which could otherwise release the old buffer with the password
  // still in it.
  WipeString(bookmark.m_strPassword);
  bookmark.m_strPassword = m_strPassword;
  bookmark.m_strPathName = m_strPathName;
  if (CMenu* popup = m_pOwner->m_menuBookmarks.GetSubMenu(0)) {
    // Three items stand before the first bookmark, so row 0 is menu position 3 and row 2 is
    // position 5. ModifyMenu sets the id as well, hence the item's present id is handed back.
    const UINT position = static_cast<UINT>(selected) + 3;
    popup->ModifyMenu(position, MF_BYPOSITION | MF_STRING, popup->GetMenuItemID(static_cast<int>(position)), m_strName);
  }
}

void CFTPEditBookmarksDlg::OnCancel() {
  // Brings the menu in line with the deletions made here. Applied edits and deletions are not
  // taken back by Cancel.
  if (m_pOwner != nullptr) m_pOwner->BuildBookmarksMenu();
  CDialog::OnCancel();
}
