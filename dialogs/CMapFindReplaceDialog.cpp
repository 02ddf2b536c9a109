// The Find and Replace dialog: its controls and their enabling, the
// options and histories kept in the registry, its place on the screen, the
// Enter key, and the round of a command over the document list.
#include "dialogs/CMapFindReplaceDialog.h"

#include <algorithm>
#include <vector>

#include "app/controls/CDlgControl.h"
#include "app/controls/CFolderDialog.h"
#include "app/controls/PlexarApplication.h"
#include "dialogs/DialogControls.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Registry.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

// BoxText indexes this table with a Control value, so its order must match that enumeration. The
// Find, Replace and Path boxes must stay the first three, because LoadOptions and SaveOptions
// reach the history boxes as slots 0 to 2.
constexpr int kFindReplaceControlIds[] = {
    IDC_FIND_TEXT,      IDC_FIND_REPLACE_TEXT, IDC_FIND_PATH,        IDC_FIND_WHOLE_WORD, IDC_FIND_MATCH_CASE,
    IDC_FIND_LINKED,    IDC_FIND_IN_FOLDER,    IDC_FIND_SUBFOLDERS,  IDC_FIND_BROWSE,     IDC_FIND_NEXT,
    IDC_FIND_REPLACE,   IDC_FIND_REPLACE_ALL,  IDC_FIND_BACKWARDS,   IDC_FIND_TEXT_NOTES, IDC_FIND_ALL_PAGES};
// Entry i is the kind of the control whose id is entry i above.
constexpr int kFindReplaceControlKinds[] = {
    CDlgControl::kComboBox, CDlgControl::kComboBox, CDlgControl::kComboBox, CDlgControl::kButton,
    CDlgControl::kButton,   CDlgControl::kButton,   CDlgControl::kButton,   CDlgControl::kButton,
    CDlgControl::kButton,   CDlgControl::kButton,   CDlgControl::kButton,   CDlgControl::kButton,
    CDlgControl::kButton,   CDlgControl::kButton,   CDlgControl::kButton};

// The eight option values, in the members' order below.
constexpr const char* kFindReplaceOptionNames[] = {
    "FINDREPLACECASE",       "FINDREPLACEWORD",  "FINDREPLACELINKS",     "FINDREPLACEINFOLDER",
    "FINDREPLACESUBFOLDERS", "FINDREPLACEPAGES", "FINDREPLACEBACKWARDS", "FINDREPLACETEXTNOTES"};
// This is a subkey, not a value: the histories are the text of its unnamed default value.
constexpr const char* kFindReplaceHistoryKey = "FINDREPLACEDATA";
constexpr const char* kFindReplacePlacementValue = "FINDREPLACEWND";
constexpr int kFindReplaceHistoryLines = 30;
// A history text longer than this is no history this dialog wrote.
constexpr DWORD kFindReplaceHistoryMaxBytes = 1 << 20;

// The first opening in a run takes the defaults instead of what is stored.
bool g_findReplaceFirstOpening = true;

// Reads four bytes, lowest first: 2C 01 00 00 gives 300 and FF FF FF FF gives -1. The bytes are
// widened to DWORD before the shift so that the top one doesn't run into the sign bit of an int.
LONG FindReplaceReadLong(const BYTE* at) {
  const DWORD value = static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) |
                      (static_cast<DWORD>(at[2]) << 16) | (static_cast<DWORD>(at[3]) << 24);
  return static_cast<LONG>(value);
}

// The inverse of FindReplaceReadLong; going through DWORD makes the shifts of a negative value
// well defined.
void FindReplaceWriteLong(BYTE* at, LONG value) {
  const auto bits = static_cast<DWORD>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(bits >> (8 * i));
}

// Replaces the array with the box's entries in list order, top first. A null box leaves the array
// empty.
void FindReplaceItems(const CDlgControl* box, CStringArray& items) {
  items.RemoveAll();
  if (box == nullptr) return;
  for (int i = 0; i < box->GetCount(); ++i) {
    CString item;
    box->GetComboItemText(i, item);
    items.Add(item);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CMapFindReplaceDialog, CDialog)
ON_WM_PAINT()
ON_CONTROL(BN_CLICKED, IDC_FIND_NEXT, OnFindNext)
ON_CONTROL(BN_CLICKED, IDC_FIND_REPLACE, OnReplace)
ON_CONTROL(BN_CLICKED, IDC_FIND_REPLACE_ALL, OnReplaceAll)
ON_CONTROL(BN_CLICKED, IDC_FIND_BROWSE, OnBrowse)
ON_CONTROL(BN_CLICKED, IDC_FIND_IN_FOLDER, OnInFolder)
ON_CONTROL(CBN_SELCHANGE, IDC_FIND_TEXT, OnFindSelChange)
ON_CONTROL(CBN_EDITCHANGE, IDC_FIND_TEXT, OnFindEditChange)
ON_CONTROL(CBN_SELCHANGE, IDC_FIND_PATH, OnPathSelChange)
ON_CONTROL(CBN_EDITCHANGE, IDC_FIND_PATH, OnPathEditChange)
END_MESSAGE_MAP()

CSearchEntry::~CSearchEntry() {
  // An entry owns its document unless it stands for one that is already open in a view; deleting a
  // shown document here would pull it from under that view.
  if (!m_bShown) delete m_pDoc;
}

CMapFindReplaceDialog::CMapFindReplaceDialog(IDocMapView* view, CWnd* parent) : CDialog(IDD, parent), m_pView(view) {}

CMapFindReplaceDialog::~CMapFindReplaceDialog() {
  DeleteControls();
  DestroyDocuments();
}

// Makes the next OnInitDialog take the default options again in place of the stored ones.
void CMapFindReplaceDialog::ResetFirstOpening() { g_findReplaceFirstOpening = true; }

void CMapFindReplaceDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

// Dropping the entries runs ~CSearchEntry, which deletes the documents that aren't shown. Whoever
// calls this in mid-run must also reset m_pCurrentObject and the document and page positions, as
// RunCommand does.
void CMapFindReplaceDialog::DestroyDocuments() { m_Documents.clear(); }

// UpdateData(TRUE) runs this to take the boxes into the members, UpdateData(FALSE) to show the
// members in the boxes. RunCommand depends on the members holding the previous state until it asks
// for the exchange.
void CMapFindReplaceDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_CBString(dx, IDC_FIND_TEXT, m_strFind);
  DDX_CBString(dx, IDC_FIND_REPLACE_TEXT, m_strReplace);
  DDX_CBString(dx, IDC_FIND_PATH, m_strPath);
  DDX_Check(dx, IDC_FIND_WHOLE_WORD, m_bWholeWord);
  DDX_Check(dx, IDC_FIND_MATCH_CASE, m_bMatchCase);
  DDX_Check(dx, IDC_FIND_LINKED, m_bSearchLinked);
  DDX_Check(dx, IDC_FIND_IN_FOLDER, m_bInFolder);
  DDX_Check(dx, IDC_FIND_SUBFOLDERS, m_bSubfolders);
  DDX_Check(dx, IDC_FIND_BACKWARDS, m_bBackwards);
  DDX_Check(dx, IDC_FIND_TEXT_NOTES, m_bTextNotes);
  DDX_Check(dx, IDC_FIND_ALL_PAGES, m_bAllPages);
}

// Adds the open document behind a view, marked as shown so that the entry won't delete it. Returns
// false and adds nothing when the view is null, isn't a CView or has no CPlexarDoc.
bool CMapFindReplaceDialog::AppendViewEntry(IDocMapView* view) {
  auto* asView = dynamic_cast<CView*>(view);
  auto* document = asView != nullptr ? dynamic_cast<CPlexarDoc*>(asView->GetDocument()) : nullptr;
  if (document == nullptr) return false;
  auto entry = std::make_unique<CSearchEntry>();
  entry->m_pDoc = document;
  entry->m_bShown = 1;
  entry->m_strPath = document->GetPathName();
  entry->m_bHasPage = 1;
  entry->m_nPage = view->GetPageIndex();
  m_Documents.push_back(std::move(entry));
  return true;
}

BOOL CMapFindReplaceDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Clears what an earlier run of the same dialog object may have left.
  DestroyDocuments();
  m_PageOrder.RemoveAll();
  m_nOrderIndex = -1;
  m_nPage = m_nStartPage = m_pView != nullptr ? m_pView->GetPageIndex() : 0;
  if (!AttachDlgControlsOrEnd(*this, kFindReplaceControlIds, kFindReplaceControlKinds, kControlCount, m_controls))
    return TRUE;

  CRect path;
  if (CWnd* box = GetDlgItem(IDC_FIND_PATH)) {
    box->GetWindowRect(&path);
    ScreenToClient(&path);
  }
  CRect window;
  GetWindowRect(&window);
  CRect client;
  GetClientRect(&client);
  // Cut just above the Path row whatever the frame's caption and borders
  // measure here, so that In Folder is the last row shown.
  const int frameHeight = window.Height() - client.Height();
  // path.top is in client coordinates, so the frame is added. With a window of 300, a client area
  // of 270 and the Path row at 150, the result is 30 + 150 - 2 = 178.
  m_nCollapsedHeight = frameHeight + path.top - 2;
  m_nFullHeight = window.Height();

  // Needs the attached controls, since it also fills the three history lists. It runs before the
  // defaults below, which replace the options only, so the histories survive a first opening.
  LoadOptions();
  LoadPlacement();
  if (g_findReplaceFirstOpening) {
    g_findReplaceFirstOpening = false;
    m_bWholeWord = 0;
    m_bMatchCase = 0;
    m_bSearchLinked = 0;
    m_bInFolder = 0;
    m_bSubfolders = 1;
    m_bAllPages = 1;
    m_bBackwards = 0;
    m_bTextNotes = 0;
  }
  UpdateData(FALSE);
  // Selects the newest search text. This comes after UpdateData(FALSE), which would otherwise
  // overwrite the box with m_strFind.
  if (m_controls[kFind]->GetCount() > 0) m_controls[kFind]->SetValue(0);
  OnFindSelChange();

  // Without In Folder the list holds just the current view's document. With it the list stays
  // empty, and the first command scans the folder.
  if (!m_bInFolder) {
    if (m_pView == nullptr || !AppendViewEntry(m_pView)) {
      CString text;
      text.LoadString(IDS_OUT_OF_MEMORY);
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    } else {
      m_nDocIndex = 0;
    }
  }
  // Typing goes to the Find box from the start.
  if (CWnd* find = GetDlgItem(IDC_FIND_TEXT)) {
    GotoDlgCtrl(find);
    // FALSE keeps the dialog manager from moving the focus set just above.
    return FALSE;
  }
  return TRUE;
}

// ---- the boxes' texts ----

CString CMapFindReplaceDialog::BoxText(Control box) const {
  CString text;
  if (CWnd* control = GetDlgItem(kFindReplaceControlIds[box])) control->GetWindowText(text);
  return text;
}

// When CBN_SELCHANGE arrives the edit part still shows the old text, so the new choice has to be
// read from the list. The edit text serves when nothing is selected.
CString CMapFindReplaceDialog::SelectedItemText(Control box) const {
  CString text;
  const int index = m_controls[box] != nullptr ? m_controls[box]->GetValue() : -1;
  if (index >= 0)
    m_controls[box]->GetComboItemText(index, text);
  else
    text = BoxText(box);
  return text;
}

// ---- enabling and collapsing ----

void CMapFindReplaceDialog::UpdateLayout(BOOL findEmpty, BOOL pathEmpty, BOOL inFolder) {
  // An empty Find slot is taken to mean that the controls were not attached.
  if (m_controls[kFind] == nullptr) return;
  // With no view there is nothing but a folder to search, so In Folder is switched back on however
  // the user left it.
  if (m_pView == nullptr) {
    m_bInFolder = 1;
    m_controls[kInFolder]->SetValue(BST_CHECKED);
    inFolder = TRUE;
  }
  auto enable = [this](Control control, bool on) {
    if (on)
      m_controls[control]->Enable();
    else
      m_controls[control]->Disable();
  };
  // A command needs a search text, and in a folder search also a path.
  const bool commands = inFolder ? !findEmpty && !pathEmpty : !findEmpty;
  enable(kPath, inFolder);
  enable(kBrowse, inFolder);
  enable(kSubfolders, inFolder);
  enable(kFindNext, commands);
  enable(kReplaceOne, commands);
  enable(kReplaceAll, commands);
  // Following links and searching a folder exclude each other; RunCommand likewise clears the
  // option for a folder search.
  enable(kSearchLinked, !inFolder);
  CRect window;
  GetWindowRect(&window);
  // Changes the height alone. The collapsed height hides the Path row and what lies below it.
  SetWindowPos(nullptr, 0, 0, window.Width(), inFolder ? m_nFullHeight : m_nCollapsedHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
}

void CMapFindReplaceDialog::OnFindSelChange() {
  UpdateLayout(SelectedItemText(kFind).IsEmpty(), BoxText(kPath).IsEmpty(),
               m_controls[kInFolder] != nullptr && m_controls[kInFolder]->GetValue() == BST_CHECKED);
}

// On an edit change the edit part already holds the new text, so the plain box texts that
// OnInFolder reads are right.
void CMapFindReplaceDialog::OnFindEditChange() { OnInFolder(); }

void CMapFindReplaceDialog::OnPathSelChange() {
  // The path has no bearing on the enabling unless In Folder is checked.
  if (m_controls[kInFolder] == nullptr || m_controls[kInFolder]->GetValue() != BST_CHECKED) return;
  UpdateLayout(BoxText(kFind).IsEmpty(), SelectedItemText(kPath).IsEmpty(), TRUE);
}

void CMapFindReplaceDialog::OnPathEditChange() {
  if (m_controls[kInFolder] == nullptr || m_controls[kInFolder]->GetValue() != BST_CHECKED) return;
  UpdateLayout(BoxText(kFind).IsEmpty(), BoxText(kPath).IsEmpty(), TRUE);
}

void CMapFindReplaceDialog::OnInFolder() {
  if (m_controls[kInFolder] == nullptr) return;
  UpdateLayout(BoxText(kFind).IsEmpty(), BoxText(kPath).IsEmpty(), m_controls[kInFolder]->GetValue() == BST_CHECKED);
}

// ---- the Enter key ----

BOOL CMapFindReplaceDialog::PreTranslateMessage(MSG* msg) {
  // Takes only the Enter key, and only when it goes to this window or one of its children;
  // everything else follows the normal dialog route.
  if (msg == nullptr || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN || m_controls[kFind] == nullptr ||
      (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
    return CDialog::PreTranslateMessage(msg);
  HWND focus = ::GetFocus();
  // The focus of a combo box lies in its edit child, so a plain comparison with the control's
  // window would miss it.
  auto holds = [&](Control control) {
    HWND window = m_controls[control]->m_hWnd;
    return window != nullptr && (focus == window || ::IsChild(window, focus));
  };
  // Enter on a check box toggles it rather than pressing a button. Setting the state from code
  // sends no BN_CLICKED, which is why In Folder is handled apart below and updates the layout
  // itself.
  for (Control toggled : {kWholeWord, kMatchCase, kSearchLinked, kBackwards, kSubfolders, kTextNotes, kAllPages}) {
    if (!holds(toggled)) continue;
    CDlgControl* box = m_controls[toggled];
    box->SetValue(box->GetValue() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
  }
  if (holds(kInFolder)) {
    CDlgControl* box = m_controls[kInFolder];
    box->SetValue(box->GetValue() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    UpdateData(TRUE);
    UpdateLayout(m_strFind.IsEmpty(), m_strPath.IsEmpty(), m_bInFolder);
    return TRUE;
  }
  HWND close = ::GetDlgItem(m_hWnd, IDCANCEL);
  // On these buttons Enter goes through the normal dialog handling, so that the focused button is
  // the one pressed.
  if (holds(kReplaceOne) || holds(kReplaceAll) || holds(kBrowse) || (close != nullptr && focus == close))
    return CDialog::PreTranslateMessage(msg);
  // Anywhere else Enter means Find Next. The key is swallowed even when that button is disabled,
  // so it can't reach the default handling and close the dialog.
  if (::IsWindowEnabled(m_controls[kFindNext]->m_hWnd)) OnFindNext();
  return TRUE;
}

// ---- browsing, painting, closing ----

void CMapFindReplaceDialog::OnBrowse() {
  CString chosen = m_strPath;
  CFolderDialog dialog(&chosen);
  if (dialog.DoModal() == IDOK) {
    m_strPath = chosen;
    if (CWnd* box = GetDlgItem(IDC_FIND_PATH)) box->SetWindowText(m_strPath);
  }
  // Works out the enabling again from the boxes, so that a path just filled in enables the
  // commands.
  OnInFolder();
}

void CMapFindReplaceDialog::OnPaint() {
  // Constructed before the early return, because it is what validates the window's update region;
  // without it WM_PAINT would keep coming.
  CPaintDC dc(this);
  CWnd* inFolder = GetDlgItem(IDC_FIND_IN_FOLDER);
  CWnd* find = GetDlgItem(IDC_FIND_TEXT);
  if (inFolder == nullptr || find == nullptr) return;
  CRect left;
  CRect right;
  inFolder->GetWindowRect(&left);
  find->GetWindowRect(&right);
  ScreenToClient(&left);
  ScreenToClient(&right);
  // Two lines one pixel apart look like a groove. With the box top at 100 and SM_CYSIZE 18, the
  // shadow runs at 116 and the highlight at 117.
  const int y = left.top + ::GetSystemMetrics(SM_CYSIZE) - 2;
  CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen highlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  CPen* old = dc.SelectObject(&shadow);
  dc.MoveTo(left.left, y);
  dc.LineTo(right.right, y);
  dc.SelectObject(&highlight);
  dc.MoveTo(left.left, y + 1);
  dc.LineTo(right.right, y + 1);
  // The pens are destroyed at the end of this method, and a pen must not be deleted while it is
  // selected into a device context.
  dc.SelectObject(old);
}

// The boxes are read first so that the options saved are the ones on screen, and the placement is
// taken while the window still exists.
void CMapFindReplaceDialog::OnCancel() {
  UpdateData(TRUE);
  SaveOptions();
  SavePlacement();
  ClearMark(m_pView);
  // Only shown documents are asked for a view. The dialog's own view is skipped here since its
  // mark has just been cleared.
  for (const auto& entry : m_Documents) {
    if (entry->m_bShown && entry->m_pDoc != nullptr) {
      IDocMapView* view = entry->m_pDoc->GetExportMapView();
      if (view != m_pView) ClearMark(view);
    }
  }
  EndDialog(IDCANCEL);
}

// ---- histories ----

void CMapFindReplaceDialog::AddToHistory(CDlgControl* box, const CString& text, int limit) {
  if (box == nullptr || text.IsEmpty()) return;
  // Runs from the bottom so that a deletion doesn't shift the entries still to be looked at. The
  // comparison is case-sensitive, so "Map" and "map" are kept as two entries.
  for (int i = box->GetCount() - 1; i >= 0; --i) {
    CString item;
    box->GetComboItemText(i, item);
    if (item == text) box->DeleteString(i);
  }
  while (limit > 0 && box->GetCount() >= limit) box->DeleteString(limit - 1);
  // The trimming above leaves at most limit - 1 entries. With a limit of 10 and ten other texts,
  // entry 9 goes and the new text on top makes ten again.
  box->InsertString(text, 0);
}

CString CMapFindReplaceDialog::BuildHistoryText(const CStringArray& find, const CStringArray& replace,
                                                const CStringArray& path) {
  CString text;
  // Each list is padded with empty lines to kHistoryLimit, because a line's position is all that
  // tells which list it belongs to.
  for (const CStringArray* items : {&find, &replace, &path}) {
    for (int i = 0; i < kHistoryLimit; ++i) {
      if (i < items->GetSize()) {
        // One line per item: a line break inside an item would split it.
        CString item = items->GetAt(i);
        item.Replace('\n', ' ');
        item.Replace('\r', ' ');
        text += item;
      }
      text += '\n';
    }
  }
  return text;
}

void CMapFindReplaceDialog::SplitHistoryText(const CString& text, CStringArray& find, CStringArray& replace,
                                             CStringArray& path) {
  find.RemoveAll();
  replace.RemoveAll();
  path.RemoveAll();
  int line = 0;
  int start = 0;
  // Ends after 30 lines or at the last line break, so a final piece without a line break is
  // ignored.
  while (line < kFindReplaceHistoryLines) {
    const int end = text.Find('\n', start);
    if (end < 0) break;
    const CString item = text.Mid(start, end - start);
    if (!item.IsEmpty()) (line < 10 ? find : line < 20 ? replace : path).Add(item);
    ++line;
    start = end + 1;
  }
}

// ---- registry ----

void CMapFindReplaceDialog::LoadOptions() {
  // The order must match kFindReplaceOptionNames and the values array in SaveOptions. If the key
  // can't be opened, the members and the lists stay as they are.
  int* members[] = {&m_bMatchCase, &m_bWholeWord, &m_bSearchLinked, &m_bInFolder,
                    &m_bSubfolders, &m_bAllPages, &m_bBackwards, &m_bTextNotes};
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  for (int i = 0; i < 8; ++i) {
    BYTE bytes[4] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof bytes;
    // A value that is missing, of another type or not exactly four bytes long counts as 0.
    const LONG result = RegQueryValueEx(key, kFindReplaceOptionNames[i], nullptr, &type, bytes, &size);
    *members[i] = result == ERROR_SUCCESS && type == REG_BINARY && size == 4 ? FindReplaceReadLong(bytes) : 0;
  }
  HKEY history = nullptr;
  if (RegOpenKeyEx(key, kFindReplaceHistoryKey, 0, KEY_QUERY_VALUE, &history) == ERROR_SUCCESS) {
    // The first query passes no buffer and only learns the type and size, which are checked before
    // any memory is taken.
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueEx(history, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size > 0 && size <= kFindReplaceHistoryMaxBytes) {
      // The extra zero byte ends the text even if the stored value has no terminator of its own.
      std::vector<BYTE> bytes(size + 1, 0);
      DWORD read = size;
      // The value may have changed since its size was asked; one that has grown fails here instead
      // of being cut.
      if (RegQueryValueEx(history, nullptr, nullptr, &type, bytes.data(), &read) == ERROR_SUCCESS &&
          read <= size) {
        const CString text(reinterpret_cast<const char*>(bytes.data()));
        CStringArray lists[3];
        SplitHistoryText(text, lists[0], lists[1], lists[2]);
        for (int box = 0; box < 3; ++box) {
          CDlgControl* control = m_controls[box];
          if (control == nullptr) continue;
          // The list is emptied only once a stored text has been read, so a failed read leaves the
          // box alone.
          control->ResetContent();
          for (int i = 0; i < lists[box].GetSize(); ++i) control->AddString(lists[box][i]);
        }
      }
    }
    RegCloseKey(history);
  }
  RegCloseKey(key);
}

void CMapFindReplaceDialog::SaveOptions() {
  // Same order as in LoadOptions; the index alone ties a value to its registry name.
  const int values[] = {m_bMatchCase, m_bWholeWord, m_bSearchLinked, m_bInFolder,
                        m_bSubfolders, m_bAllPages,  m_bBackwards,    m_bTextNotes};
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return;
  for (int i = 0; i < 8; ++i) {
    BYTE bytes[4];
    FindReplaceWriteLong(bytes, values[i]);
    RegSetValueEx(key, kFindReplaceOptionNames[i], 0, REG_BINARY, bytes, sizeof bytes);
  }
  CStringArray lists[3];
  // The histories exist only in the boxes' lists, so this must run while the controls are still
  // attached.
  for (int box = 0; box < 3; ++box) FindReplaceItems(m_controls[box], lists[box]);
  const CString text = BuildHistoryText(lists[0], lists[1], lists[2]);
  HKEY history = nullptr;
  if (RegCreateKeyEx(key, kFindReplaceHistoryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                     &history, nullptr) == ERROR_SUCCESS) {
    // The length includes the terminating zero, as REG_SZ data should.
    RegSetValueEx(history, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(text)),
                  static_cast<DWORD>(text.GetLength() + 1));
    RegCloseKey(history);
  }
  RegCloseKey(key);
}

POINT CMapFindReplaceDialog::ClampIntoWorkArea(POINT topLeft, SIZE size, const RECT& workArea) {
  // Worked in 64 bits: the stored corner may be anything at all.
  auto fit = [](long long at, long long extent, long long low, long long high) {
    // The lower bound is applied last and so wins. In an area of 0 to 1600, a 400 wide window
    // stored at 1900 moves to 1200, while one 2000 wide goes to 0, keeping its top left corner in
    // view.
    return static_cast<LONG>(std::max(low, std::min(at, high - extent)));
  };
  return POINT{fit(topLeft.x, size.cx, workArea.left, workArea.right),
               fit(topLeft.y, size.cy, workArea.top, workArea.bottom)};
}

void CMapFindReplaceDialog::LoadPlacement() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  BYTE bytes[sizeof(WINDOWPLACEMENT)] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof bytes;
  const LONG result = RegQueryValueEx(key, kFindReplacePlacementValue, nullptr, &type, bytes, &size);
  RegCloseKey(key);
  // Only a block of the size SavePlacement writes is accepted. Offsets 28 and 32 are its fields 7
  // and 8 at four bytes each, the left and top of the normal position.
  if (result != ERROR_SUCCESS || type != REG_BINARY || size != sizeof bytes) return;
  // Only the corner counts: the size is the template's and the layout's.
  const POINT stored{FindReplaceReadLong(bytes + 28), FindReplaceReadLong(bytes + 32)};
  CRect window;
  GetWindowRect(&window);
  // These metrics describe the primary monitor, so a corner stored on another monitor is brought
  // back to this one.
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  // OnInitDialog calls this before the layout can collapse the window, so the full height is what
  // gets fitted and the dialog can later expand in place.
  const POINT corner = ClampIntoWorkArea(stored, SIZE{window.Width(), window.Height()}, screen);
  SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMapFindReplaceDialog::SavePlacement() {
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the length to be set beforehand.
  placement.length = sizeof placement;
  if (!GetWindowPlacement(&placement)) return;
  // The fields stand in the order of WINDOWPLACEMENT; LoadPlacement finds the corner by position,
  // so none may be moved or left out. Eleven fields of four bytes make 44.
  const LONG fields[] = {static_cast<LONG>(placement.length),
                         static_cast<LONG>(placement.flags),
                         static_cast<LONG>(placement.showCmd),
                         placement.ptMinPosition.x,
                         placement.ptMinPosition.y,
                         placement.ptMaxPosition.x,
                         placement.ptMaxPosition.y,
                         placement.rcNormalPosition.left,
                         placement.rcNormalPosition.top,
                         placement.rcNormalPosition.right,
                         placement.rcNormalPosition.bottom};
  BYTE bytes[sizeof(WINDOWPLACEMENT)];
  for (int i = 0; i < 11; ++i) FindReplaceWriteLong(bytes + 4 * i, fields[i]);
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                     &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueEx(key, kFindReplacePlacementValue, 0, REG_BINARY, bytes, sizeof bytes);
  RegCloseKey(key);
}

// ---- the commands ----

void CMapFindReplaceDialog::OnFindNext() { RunCommand(TRUE, FALSE); }
void CMapFindReplaceDialog::OnReplace() { RunCommand(FALSE, FALSE); }
void CMapFindReplaceDialog::OnReplaceAll() { RunCommand(FALSE, TRUE); }

namespace {

CString FindReplaceString(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The main window's active map view; null when the active child frame is
// not a map frame.
IDocMapView* FindReplaceActiveMapView() {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* frame = main != nullptr ? main->GetActiveFrame() : nullptr;
  // GetActiveFrame returns the main frame itself when no child frame is active, hence the
  // comparison with main.
  if (frame == nullptr || frame == main || !CPlexarDoc::IsFrameOfKind(frame, "CChildFrame")) return nullptr;
  return CPlexarDoc::AsMapView(frame->GetActiveView());
}

}  // namespace

// Takes in the boxes, decides whether the document list or just the position in it must start
// over, then searches from m_nDocIndex on. It returns quietly as soon as SearchDocument gives a
// nonzero result; otherwise it moves through the list until the round ends and reports that in a
// message. The position members carry over, so the next command continues where this one stopped.
void CMapFindReplaceDialog::RunCommand(BOOL findOnly, BOOL replaceAll) {
  if (replaceAll) {
    m_nReplaced = 0;
    m_nStartPage = m_nPage;
  }
  // These are kept before UpdateData(TRUE) overwrites the members; comparing old with new decides
  // below what has to start over.
  const CString oldPath = m_strPath;
  const int oldBackwards = m_bBackwards;
  const int oldLinked = m_bSearchLinked;
  const int oldInFolder = m_bInFolder;
  const int oldSubfolders = m_bSubfolders;
  const int oldTextNotes = m_bTextNotes;
  UpdateData(TRUE);
  // Replacing a text by itself changes nothing when the case must match. Without Match Case it is
  // allowed, since replacing "abc" by "abc" can still alter "ABC".
  if (m_strFind.IsEmpty() || (!findOnly && m_bMatchCase && m_strReplace == m_strFind)) {
    UpdateData(FALSE);
    return;
  }
  // After a change of direction the round starts from the current page.
  if (m_bBackwards != oldBackwards) m_nStartPage = m_nPage;

  int keptLinked = m_bSearchLinked;
  // A folder search runs with m_bSearchLinked at 0, so the user's choice has to be put back before
  // the boxes are refreshed. Every way out below goes through this.
  auto finish = [&]() {
    if (m_bInFolder) m_bSearchLinked = keptLinked;
    UpdateData(FALSE);
  };
  if (!m_bInFolder) {
    const bool folderChanged = m_bInFolder != oldInFolder;
    if (folderChanged || m_bSearchLinked != oldLinked) {
      // The user may have activated another map since the dialog opened, so the view is looked up
      // afresh.
      IDocMapView* view = FindReplaceActiveMapView();
      if (view == nullptr) {
        finish();
        return;
      }
      m_pView = view;
      m_bFoundInRound = 0;
      m_pCurrentObject = nullptr;
      m_nTextPos = m_nNotePos = -1;
      // Only the linked option changed: the list stays, and the search restarts at the current
      // entry's own page, or page 0 if it has none.
      if (!folderChanged) {
        const CSearchEntry* current = m_nDocIndex >= 0 && m_nDocIndex < static_cast<int>(m_Documents.size())
                                          ? m_Documents[static_cast<size_t>(m_nDocIndex)].get()
                                          : nullptr;
        m_nPage = current != nullptr && current->m_nPage >= 0 ? current->m_nPage : 0;
        m_nStartPage = m_nPage;
        m_nOrderIndex = -1;
        m_PageOrder.RemoveAll();
      } else {
        // Coming back from a folder search, the folder's documents give way to the one in the
        // active view.
        DestroyDocuments();
        if (!AppendViewEntry(view)) {
          finish();
          return;
        }
        m_nDocIndex = 0;
        m_nPage = m_nStartPage = view->GetPageIndex();
        m_nOrderIndex = -1;
        m_PageOrder.RemoveAll();
      }
    }
  } else {
    keptLinked = m_bSearchLinked;
    m_bSearchLinked = 0;
    const bool listChanged = m_strPath != oldPath || m_bInFolder != oldInFolder || m_bSubfolders != oldSubfolders;
    // Replace All starts from the head of the list each time, but the documents are thrown away
    // only when the path or a folder option has changed.
    if (replaceAll || listChanged) {
      m_nPage = m_nStartPage = 0;
      m_nOrderIndex = -1;
      m_PageOrder.RemoveAll();
      m_pCurrentObject = nullptr;
      m_nDocIndex = -1;
      m_bFoundInRound = 0;
      m_nTextPos = m_nNotePos = -1;
      if (listChanged) DestroyDocuments();
    }
    AddToHistory(m_controls[kPath], m_strPath, kHistoryLimit);
    // Also scans when nothing changed but the list is empty, as on the first command after opening
    // with In Folder checked.
    if (m_Documents.empty()) ScanFolder(m_strPath, m_bSubfolders);
  }
  if (m_bTextNotes != oldTextNotes) m_nNotePos = -1;
  AddToHistory(m_controls[kFind], m_strFind, kHistoryLimit);
  if (!findOnly) AddToHistory(m_controls[kReplace], m_strReplace, kHistoryLimit);

  m_bReplaceFailed = false;
  if (m_Documents.empty()) {
    m_bFoundInRound = 0;
    m_nDocIndex = -1;
    m_nPage = m_nStartPage = 0;
  } else {
    // -1 means that the list has not been started yet.
    if (m_nDocIndex < 0) m_nDocIndex = 0;
    const int d = m_bBackwards ? -1 : 1;
    bool shown = false;
    while (m_nDocIndex < static_cast<int>(m_Documents.size())) {
      // m_nDocIndex is left on this document, so the next command goes on inside it.
      if (SearchDocument(*m_Documents[static_cast<size_t>(m_nDocIndex)], findOnly, replaceAll) != 0) {
        shown = true;
        break;
      }
      const int last = m_bBackwards ? 0 : static_cast<int>(m_Documents.size()) - 1;
      m_pCurrentObject = nullptr;
      // The page order is stored with the document just finished, so that a backwards search
      // entering it later can begin at its end.
      m_Documents[static_cast<size_t>(m_nDocIndex)]->m_SavedOrder.Copy(m_PageOrder);
      m_nOrderIndex = -1;
      m_PageOrder.RemoveAll();
      m_nTextPos = m_nNotePos = -1;
      // A failed replacement ends the run before the next document is turned to.
      if (m_bReplaceFailed) break;
      bool wrapped = false;
      // With three documents, forwards goes from 2 to 0 and backwards from 0 to 2. The index
      // therefore stays within the list, and the loop ends by one of its breaks.
      if (m_nDocIndex == last) {
        m_nDocIndex = m_bBackwards ? static_cast<int>(m_Documents.size()) - 1 : 0;
        wrapped = true;
      } else {
        m_nDocIndex += d;
      }
      CSearchEntry& entry = *m_Documents[static_cast<size_t>(m_nDocIndex)];
      m_nPage = entry.m_bHasPage && entry.m_nPage >= 0 ? entry.m_nPage : 0;
      // A saved order of 0, 3, 1 is resumed at index 2, which is page 1.
      if (m_bBackwards && entry.m_SavedOrder.GetSize() > 0) {
        m_PageOrder.Copy(entry.m_SavedOrder);
        m_nOrderIndex = static_cast<int>(m_PageOrder.GetSize()) - 1;
        m_nPage = static_cast<int>(m_PageOrder[m_nOrderIndex]);
      }
      m_nStartPage = m_nPage;
      if (wrapped) {
        // Past the end of the list, a round in which nothing was found ends the search; otherwise
        // the flag is cleared and the list is gone through again. Replace All stops at the first
        // wrap.
        if (!m_bFoundInRound || replaceAll) break;
        m_bFoundInRound = 0;
      }
    }
    if (shown) {
      finish();
      return;
    }
  }
  CString message;
  if (replaceAll) {
    message.Format(static_cast<const char*>(FindReplaceString(IDS_FIND_REPLACED_COUNT)), m_nReplaced);
  } else {
    message = FindReplaceString(IDS_FIND_NO_MATCHES);
  }
  AfxMessageBox(message, MB_OK);
  // Shown after the count, which then tells how many replacements were made before the stop.
  if (m_bReplaceFailed) AfxMessageBox(FindReplaceString(IDS_FIND_REPLACE_STOPPED), MB_OK | MB_ICONEXCLAMATION);
  // After Replace All the first document is brought to the front again, provided it is one that is
  // shown in a view.
  if (replaceAll && !m_Documents.empty() && m_Documents.front()->m_bShown && m_Documents.front()->m_pDoc != nullptr) {
    CPlexarDoc* first = m_Documents.front()->m_pDoc;
    // An untitled document has no path to bring it forward by: opening ""
    // would make a new document instead.
    IPlexarApplication* application = GetPlexarApplication();
    if (application != nullptr && !first->GetPathName().IsEmpty())
      application->OpenFileByType(first->GetPathName(), nullptr, FALSE);
    if (IDocMapView* view = first->GetExportMapView()) view->GoToPage(view->GetPageIndex());
  }
  finish();
}
