// The file dialog: scripted in tests, the toolkit's file dialog otherwise;
// both go through the same checks on the chosen names.
#include "platform/ui/dialogs/CFileDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <filesystem>
#include <utility>

#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/PromptSupport.h"

// Lets the user or a test script pick files or a folder and returns the choice through the
// OPENFILENAME in m_ofn. DoModal turns to RunScripted or RunToolkitDialog; both build full paths
// and pass them to Accept, which asks its questions, writes the buffer and consults OnFileNameOK,
// and refused names lead to another round. In both, a CFileDialogHost can stand as parent around
// the CFileDialog's own window, which carries the template's extra controls. While m_running is
// set, Notify keeps m_current up to date for GetPathName; afterwards the path getters read the
// buffer. m_fileFailed means the result did not fit the buffer, and it ends the run as a cancel.
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {

constexpr size_t kMaxPath = 260;
constexpr size_t kMaxFilters = 256;

using Filter = std::pair<CString, CString>;  // description, patterns

// The pairs of a "\0"-separated filter list, which ends at an empty string
// (or at a pair limit, whichever comes first).
std::vector<Filter> ParseFilters(LPCSTR list) {
  // For "Text\0*.txt\0\0" the first round stores the pair Text and *.txt and leaves p on the
  // closing empty string, which ends the loop. A null list gives no pairs.
  std::vector<Filter> filters;
  if (!list) return filters;
  const char* p = list;
  while (*p && filters.size() < kMaxFilters) {
    CString description = p;
    p += description.GetLength() + 1;
    CString patterns = p;
    // The test reads the character at the start of the patterns. If they are missing, p is already
    // on the final terminator and must not step beyond it; the description is then kept with empty
    // patterns and parsing stops.
    p += patterns.GetLength() + (*p ? 1 : 0);
    filters.emplace_back(description, patterns);
    if (patterns.IsEmpty()) break;
  }
  return filters;
}

bool Exists(const CString& path) {
  // The error_code form reports failure without throwing, so a path that cannot be examined counts
  // as not existing.
  std::error_code error;
  return std::filesystem::exists(PathToNative(path.View()), error);
}

bool FolderExists(const CString& path) {
  const CString folder = PathDirectory(path);
  // A bare name has no folder to check and passes.
  if (folder.IsEmpty()) return true;
  std::error_code error;
  return std::filesystem::is_directory(PathToNative(folder.View()), error);
}

bool HasWildcard(const CString& name) { return name.FindOneOf("*?") >= 0; }

// The folder followed by the separator it uses.
CString WithSeparator(const CString& folder) {
  if (folder.IsEmpty()) return folder;
  const char last = folder[folder.GetLength() - 1];
  if (last == '\\' || last == '/') return folder;
  // A backslash anywhere, or a colon as second character, marks the folder as Windows style: "C:"
  // becomes "C:\", while "/home/a" becomes "/home/a/".
  const bool backslashes = folder.Find('\\') >= 0 || (folder.GetLength() >= 2 && folder[1] == ':');
  return folder + (backslashes ? "\\" : "/");
}

// The folder without a separator at its end ("/" and "C:\\" keep theirs).
CString WithoutSeparator(const CString& folder) {
  CString trimmed = folder;
  // Repeats, so that "/tmp//" comes down to "/tmp", and stops at a root such as "/" or "C:\".
  for (;;) {
    const int length = trimmed.GetLength();
    const bool root = length <= 1 || (length == 3 && trimmed[1] == ':');
    if (root || (trimmed[length - 1] != '\\' && trimmed[length - 1] != '/')) return trimmed;
    trimmed = trimmed.Left(length - 1);
  }
}

// The size the standard controls take in a scripted dialog, and at least
// in the toolkit's.
constexpr int kScriptedStandardWidth = 420;
constexpr int kScriptedStandardHeight = 260;

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog) {
  m_fileBuffer.assign(kMaxPath, '\0');
  // The buffer is filled with zeros and at most 259 characters are copied, so a long initial name
  // is cut yet terminated.
  if (fileName) std::strncpy(m_fileBuffer.data(), fileName, kMaxPath - 1);
  m_ofn.lStructSize = sizeof(OPENFILENAME);
  m_ofn.lpstrFile = m_fileBuffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
  m_ofn.Flags = flags | OFN_EXPLORER;
  // The object keeps its own copy, so lpstrDefExt stays valid after the caller's string is gone. A
  // null extension leaves the pointer null, which ExtensionToAdd takes as a wish for no extension
  // at all.
  m_defaultExtension = defaultExtension ? defaultExtension : "";
  m_ofn.lpstrDefExt = defaultExtension ? m_defaultExtension.c_str() : nullptr;
  if (filter) {
    // Callers write the filter with bars, as in "Text|*.txt|"; each bar becomes a terminator, and
    // the two zeros added after it end the list even if the last bar is left out.
    m_filter.assign(filter, filter + std::strlen(filter));
    std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
    m_filter.push_back('\0');
    m_filter.push_back('\0');
    m_ofn.lpstrFilter = m_filter.data();
  }
}

// FALSE accepts the names. An override that returns non-zero refuses them, and the dialog asks
// again.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}

CString CFileDialog::StartFolder() const { return m_ofn.lpstrInitialDir ? CString(m_ofn.lpstrInitialDir) : CString(); }

CString CFileDialog::Title() const {
  return m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_bOpenFileDialog ? "Open" : "Save As");
}

// The template is read when DoModal builds the child window, so it has to be set before that. The
// second id is not used.
void CFileDialog::SetTemplate(UINT explorerId, UINT) {
  m_templateId = explorerId;
  m_ofn.Flags |= OFN_ENABLETEMPLATE;
  m_ofn.lpTemplateName = MAKEINTRESOURCE(explorerId);
}

// DoModal clears m_chooseFolder at its start, so the call takes effect from OnInitDone, while the
// dialog is running; the toolkit path reads the setting right after that hook.
void CFileDialog::ChooseFolder(const CString& okText, const CString& title) {
  m_chooseFolder = true;
  m_folderOkText = okText;
  m_folderTitle = title;
  // A scripted dialog shows the change on its standard controls at once.
  CWnd* host = ::IsWindow(m_hWnd) ? GetParent() : nullptr;
  if (!host) return;
  for (int id : {kFileDialogNameField, kFileDialogNameLabel, kFileDialogTypeField, kFileDialogTypeLabel}) {
    if (HWND item = ::GetDlgItem(host->m_hWnd, id)) ::ShowWindow(item, SW_HIDE);
  }
  ::SetDlgItemText(host->m_hWnd, IDOK, okText);
  host->SetWindowText(title);
}

// The state is updated before the hook runs, so an override that calls GetPathName sees the new
// choice. Entering a folder makes m_current that folder with a separator at its end.
void CFileDialog::Notify(Change change, const CString& path) {
  switch (change) {
    case Change::FileName:
      m_current = path;
      OnFileNameChange();
      break;
    case Change::Folder:
      m_browsedFolder = path;
      m_current = WithSeparator(path);
      OnFolderChange();
      break;
    case Change::Type:
      OnTypeChange();
      break;
  }
}

// The window that stands for the system's dialog: it holds the standard
// controls (fields a script fills in, or the toolkit's file dialog inside
// the child) and the dialog object as its child with id 0.
class CFileDialogHost : public CWnd {
 public:
  explicit CFileDialogHost(CFileDialog* dialog) : m_dialog(dialog) {}
  ~CFileDialogHost() override {
    if (m_hWnd) DestroyWindow();
  }

  static CFileDialog* DialogOf(HWND window) {
    // Only a window made by this class yields a dialog. For other handles the result is null, and
    // the static helpers below then do nothing.
    auto* host = dynamic_cast<CFileDialogHost*>(CWnd::FromHandlePermanent(window));
    return host ? host->m_dialog : nullptr;
  }
  static void Highlight(HWND window, const CString& path) {
    CFileDialog* dialog = DialogOf(window);
    if (!dialog) return;
    const CString folder = PathDirectory(path);
    // A path without a folder part leaves the browsed folder as it was.
    if (!folder.IsEmpty()) dialog->m_browsedFolder = WithoutSeparator(folder);
    ::SetDlgItemText(window, kFileDialogNameField, PathFileName(path));
    dialog->Notify(CFileDialog::Change::FileName, path);
  }
  static void OpenFolder(HWND window, const CString& folder) {
    if (CFileDialog* dialog = DialogOf(window)) dialog->Notify(CFileDialog::Change::Folder, folder);
  }
  // The number written to the type field is the one RunScripted reads back as the filter index,
  // counted from 1.
  static void SelectType(HWND window, int index) {
    CFileDialog* dialog = DialogOf(window);
    if (!dialog) return;
    ::SetDlgItemInt(window, kFileDialogTypeField, static_cast<UINT>(index), FALSE);
    dialog->Notify(CFileDialog::Change::Type, CString());
  }

  // The size here is only a starting point; FitClient sets the real one once the child's extent is
  // known.
  BOOL Create(HWND owner, const CString& title, DWORD style) {
    return CreateEx(0, nullptr, title, style, 0, 0, 100, 100, owner, nullptr);
  }
  // A field owns itself: PostNcDestroy deletes it when its window goes, and one whose window could
  // not be made is deleted here.
  void AddField(int id, LPCTSTR text) {
    auto* field = new CField;
    if (!field->CreateEx(0, nullptr, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)))) {
      delete field;
    }
  }
  // Sizes the window so that its client area is size.
  void FitClient(SIZE size) {
    RECT window{};
    RECT client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    // The difference between outer and client size is the frame, which is added to the wanted
    // size. A 108 by 130 window with a 100 by 100 client, asked for 420 by 260, becomes 428 by
    // 290.
    const int width = size.cx + (window.right - window.left) - (client.right - client.left);
    const int height = size.cy + (window.bottom - window.top) - (client.bottom - client.top);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  class CField : public CWnd {
   public:
    void PostNcDestroy() override { delete this; }
  };
  CFileDialog* m_dialog;
};

// Makes the dialog's own window inside the host and reports in standardPlace, in that window's
// coordinates, where the standard controls belong. False means the window could not be made, and
// the callers end the run as cancelled.
bool CFileDialog::CreateChild(CFileDialogHost& host, SIZE standard, RECT* standardPlace) {
  *standardPlace = RECT{0, 0, standard.cx, standard.cy};
  const ResourceDialog* childTemplate = m_templateId ? AfxFindResourceDialog(m_templateId) : nullptr;
  // Without a template the child is an empty window just as large as the standard area.
  if (!childTemplate) {
    if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, standard.cx, standard.cy, host.m_hWnd, nullptr)) {
      return false;
    }
    host.FitClient(standard);
    return true;
  }
  // Making the child from the template names the host its parent; the
  // dialog's own parent is still the owner it runs for.
  CWnd* parent = m_pParentWnd;
  const BOOL made = CreateIndirect(childTemplate, &host);
  m_pParentWnd = parent;
  if (!made) return false;
  SetDlgCtrlID(0);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  RECT size{};
  ::GetClientRect(m_hWnd, &size);
  // The mark is a template control that reserves room for the standard controls. Without one it
  // stays an empty rectangle at the origin, so the standard area goes on top and the template's
  // controls move below it.
  RECT mark{0, 0, 0, 0};
  const HWND markWindow = ::GetDlgItem(m_hWnd, kFileDialogStandardMark);
  if (markWindow) {
    ::GetWindowRect(markWindow, &mark);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&mark), 2);
    ::ShowWindow(markWindow, SW_HIDE);
  }
  // How far the standard area outgrows the mark. With a mark of 200 by 100 at (10, 10) and a
  // standard area of 420 by 260, dx is 220 and dy is 160: a control with its left edge at 215
  // moves to 435, and one with its top at 120 moves to 280.
  const int dx = markWindow ? std::max<int>(0, standard.cx - (mark.right - mark.left)) : 0;
  const int dy = std::max<int>(0, standard.cy - (mark.bottom - mark.top));
  // Moving a control with SWP_NOZORDER leaves the sibling order alone, which this walk depends on.
  for (HWND control = ::GetWindow(m_hWnd, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
    if (control == markWindow) continue;
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const int x = r.left + (markWindow && r.left >= mark.right ? dx : 0);
    const int y = r.top + (r.top >= mark.bottom ? dy : 0);
    if (x != r.left || y != r.top) {
      ::SetWindowPos(control, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  *standardPlace = RECT{mark.left, mark.top, mark.left + standard.cx, mark.top + standard.cy};
  // Large enough for both the shifted template controls and the standard area, whichever reaches
  // further.
  const SIZE whole{std::max<LONG>(size.right + dx, standardPlace->right),
                   std::max<LONG>(size.bottom + dy, standardPlace->bottom)};
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, whole.cx, whole.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  host.FitClient(whole);
  return true;
}

// Writes the folder in the same doubly terminated form as file names. A folder of 7 characters
// needs 9 bytes; if the buffer is smaller, nothing is written and m_fileFailed is set.
void CFileDialog::KeepChosenFolder() {
  std::string result = m_browsedFolder.Str();
  result += '\0';
  result += '\0';
  if (!m_ofn.lpstrFile || result.size() > m_ofn.nMaxFile) {
    m_fileFailed = true;
    return;
  }
  std::memcpy(m_ofn.lpstrFile, result.data(), result.size());
  // There is no file name, so the offset points at the terminator after the folder.
  m_ofn.nFileOffset = static_cast<WORD>(m_browsedFolder.GetLength());
  m_ofn.nFileExtension = 0;
  m_paths = {m_browsedFolder};
}

std::vector<CString> CFileDialog::ToPaths(const CString& text, DWORD filterIndex) const {
  std::vector<CString> names;
  CString rest = text;
  rest.Trim();
  // With several names allowed, each quoted piece is one name: "a.txt" "b.txt" gives two. Text
  // outside the quotes and empty pairs are dropped, and a quote without a partner ends the list.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && rest.Find('"') >= 0) {
    int at = 0;
    while ((at = rest.Find('"', at)) >= 0) {
      const int end = rest.Find('"', at + 1);
      if (end < 0) break;
      if (end > at + 1) names.push_back(rest.Mid(at + 1, end - at - 1));
      at = end + 1;
    }
  } else if (!rest.IsEmpty()) {
    // Here the whole text is one name, and a single pair of quotes around it is taken off.
    if (rest.GetLength() >= 2 && rest[0] == '"' && rest[rest.GetLength() - 1] == '"') {
      rest = rest.Mid(1, rest.GetLength() - 2);
    }
    names.push_back(rest);
  }
  const CString extension = ExtensionToAdd(filterIndex);
  std::vector<CString> paths;
  for (const CString& name : names) {
    CString path = PathIsAbsolute(name) ? name : PathCombine(m_browsedFolder, name);
    // A file to open that exists under the name as typed is that file.
    const bool existing = m_bOpenFileDialog && Exists(path);
    // The extension goes only on a name that has none: "report" with txt becomes "report.txt".
    // Names with wildcards are left as typed, for Accept to refuse.
    if (!extension.IsEmpty() && PathExtension(name).IsEmpty() && !HasWildcard(name) && !existing)
      path += "." + extension;
    paths.push_back(path);
  }
  return paths;
}

// Without a default extension nothing is added, even if the filter names one. Otherwise
// "*.txt;*.log" gives txt from its first pattern, while "*.*" and "*.tar.gz" are not a single
// plain extension and fall through to the default.
CString CFileDialog::ExtensionToAdd(DWORD filterIndex) const {
  if (!m_ofn.lpstrDefExt) return CString();
  // The chosen type's own extension, when its first pattern names one.
  const std::vector<Filter> filters = ParseFilters(m_ofn.lpstrFilter);
  // The index counts from 1, so 0 or a number past the list means no filter is chosen.
  if (filterIndex >= 1 && filterIndex <= filters.size()) {
    CString pattern = filters[filterIndex - 1].second;
    const int semicolon = pattern.Find(';');
    if (semicolon >= 0) pattern = pattern.Left(semicolon);
    pattern.Trim();
    if (pattern.GetLength() > 2 && pattern.Left(2) == "*." && !HasWildcard(pattern.Mid(2)) &&
        pattern.Find('.', 2) < 0) {
      return pattern.Mid(2);
    }
  }
  CString extension = m_ofn.lpstrDefExt;
  // A default given as ".dat" or "*.dat" is reduced to dat, since the callers add the dot.
  extension.TrimLeft("*.");
  return extension;
}

// Checks the names, then stores them in m_ofn. The list must not be empty, as paths[0] is read
// without a test; both callers check this first. False asks for another choice, unless
// m_fileFailed is set as well.
bool CFileDialog::Accept(const std::vector<CString>& paths, DWORD filterIndex) {
  m_ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
  const CString title = Title();
  HWND owner = Owner();
  for (const CString& path : paths) {
    // A pattern is not a file, so it is refused without a message.
    if (HasWildcard(PathFileName(path))) return false;
    const CString name = PathFileName(path);
    const bool exists = Exists(path);
    // The folder is checked before the file, so a wrong folder gets its own message instead of
    // "File not found".
    if ((m_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !FolderExists(path)) {
      ::MessageBox(owner, name + "\nPath does not exist.\nCheck the path and try again.", title, MB_OK | MB_ICONWARNING);
      return false;
    }
    if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
      ::MessageBox(owner, name + "\nFile not found.\nCheck the file name and try again.", title, MB_OK | MB_ICONWARNING);
      return false;
    }
    if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
        ::MessageBox(owner, name + " already exists.\nDo you want to replace it?", title, MB_YESNO | MB_ICONWARNING) !=
            IDYES) {
      return false;
    }
    if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_CREATEPROMPT) && !exists &&
        ::MessageBox(owner, name + "\nThis file does not exist.\nDo you want to create it?", title,
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return false;
    }
  }
  // The names in the form callers read: one path, or the folder followed
  // by the names, each ended by '\0', the list by another.
  std::string result;
  // The offset is where the first file name starts in the buffer, just past the folder and its
  // separator.
  WORD offset = 0;
  if (paths.size() == 1) {
    result = paths[0].Str();
    offset = static_cast<WORD>(PathDirectory(paths[0]).GetLength());
  } else {
    // For "/d/a.txt" and "/d/b.txt" the buffer receives "/d", "a.txt" and "b.txt", each
    // terminated, then one more zero; the offset is 3. A folder of one character, the root, keeps
    // its separator.
    CString folder = PathDirectory(paths[0]);
    if (folder.GetLength() > 1) folder = folder.Left(folder.GetLength() - 1);
    result = folder.Str();
    offset = static_cast<WORD>(folder.GetLength() + 1);
    for (const CString& path : paths) {
      result += '\0';
      // A file from a different folder goes in with its full path, which GetNextPathName
      // recognises as absolute and returns unchanged.
      result += PathEqualNoCase(PathDirectory(path), PathDirectory(paths[0])) ? PathFileName(path).Str() : path.Str();
    }
  }
  result += '\0';
  result += '\0';
  // Trying again with the same buffer would not help, so m_fileFailed makes the callers stop
  // instead of asking once more.
  if (!m_ofn.lpstrFile || result.size() > m_ofn.nMaxFile) {
    m_fileFailed = true;
    return false;
  }
  std::memcpy(m_ofn.lpstrFile, result.data(), result.size());
  m_ofn.nFileOffset = offset;
  const CString first = paths[0];
  const int dot = PathExtension(first).IsEmpty() ? -1 : first.ReverseFind('.');
  // The position just after the dot: for "/d/a.txt" the dot is at 4 and this is 5. It is 0 when
  // there is no extension or more than one file.
  m_ofn.nFileExtension = static_cast<WORD>(paths.size() == 1 && dot >= 0 ? dot + 1 : 0);
  const std::vector<Filter> filters = ParseFilters(m_ofn.lpstrFilter);
  if (filterIndex >= 1 && filterIndex <= filters.size()) m_ofn.nFilterIndex = filterIndex;
  if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0) {
    const CString fileName = PathFileName(first);
    // One byte is kept for the terminator, so a long name is cut to fit the caller's title buffer.
    const size_t length = std::min<size_t>(static_cast<size_t>(fileName.GetLength()), m_ofn.nMaxFileTitle - 1);
    std::memcpy(m_ofn.lpstrFileTitle, fileName.c_str(), length);
    m_ofn.lpstrFileTitle[length] = '\0';
  }
  m_paths = paths;
  // The buffer and m_paths are filled before the hook is asked, so an override can inspect the
  // names in m_ofn before it refuses them.
  return !OnFileNameOK();
}

INT_PTR CFileDialog::DoModal() {
  // State from an earlier run of the same object is cleared, so it can neither end this run nor
  // turn it into a folder choice.
  m_paths.clear();
  m_fileFailed = false;
  m_chooseFolder = false;
  m_browsedFolder = StartFolder();
  for (;;) {
    UiTestDriver::Answer answer;
    // Every round takes one scripted answer, so names refused in one are followed by the next
    // answer. When none is left and nobody can answer, the dialog is cancelled without a window.
    if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, &answer)) {
      INT_PTR result = IDCANCEL;
      if (RunScripted(answer, &result)) return result;
      continue;
    }
    if (ui::PromptsUnattended()) return IDCANCEL;
    return RunToolkitDialog();
  }
}

// One scripted answer: the host holds the name and type fields and the OK
// button; true when the dialog ends with *result, false when the names
// were refused and the next answer is asked.
bool CFileDialog::RunScripted(const UiTestDriver::Answer& answer, INT_PTR* result) {
  *result = IDCANCEL;
  const CString title = Title();
  CFileDialogHost host(this);
  // Ending with true while the result is still IDCANCEL cancels the run; a host that could not be
  // made is not tried again.
  if (!host.Create(Owner(), title, WS_POPUP | WS_CAPTION)) return true;
  host.AddField(kFileDialogNameLabel, "File name:");
  host.AddField(kFileDialogNameField, m_ofn.lpstrFile ? m_ofn.lpstrFile : "");
  host.AddField(kFileDialogTypeLabel, m_bOpenFileDialog ? "Files of type:" : "Save as type:");
  CString index;
  // An index of 0 means none was chosen, and the field then shows the first type.
  index.Format("%lu", static_cast<unsigned long>(std::max<DWORD>(m_ofn.nFilterIndex, 1)));
  host.AddField(kFileDialogTypeField, index);
  host.AddField(IDOK, m_bOpenFileDialog ? "Open" : "Save");
  host.AddField(IDCANCEL, "Cancel");
  RECT standardPlace{};
  if (!CreateChild(host, SIZE{kScriptedStandardWidth, kScriptedStandardHeight}, &standardPlace)) return true;
  ui::PlaceModal(host.m_hWnd, Owner());
  // From here until it is cleared, GetPathName returns the live choice in m_current instead of
  // reading the buffer.
  m_running = true;
  OnInitDone();
  const INT_PTR answered = answer ? answer(host.m_hWnd, title) : IDCANCEL;
  PumpMessages();
  m_running = false;
  // Read after the pending messages have run, so their effect on the fields counts, and before the
  // windows holding the text are destroyed.
  const CString names = AfxGetWindowText(::GetDlgItem(host.m_hWnd, kFileDialogNameField));
  BOOL translated = FALSE;
  const UINT filterIndex = ::GetDlgItemInt(host.m_hWnd, kFileDialogTypeField, &translated, FALSE);
  // The dialog's own window goes before the host that is its parent; both are gone before Accept
  // shows any message box.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  host.DestroyWindow();
  if (answered != IDOK) return true;
  if (m_chooseFolder) {
    KeepChosenFolder();
    *result = m_fileFailed ? IDCANCEL : IDOK;
    return true;
  }
  // A type field that holds no number is passed on as 0, which matches no filter and leaves the
  // default extension in force.
  const std::vector<CString> paths = ToPaths(names, translated ? filterIndex : 0);
  if (!paths.empty() && Accept(paths, translated ? filterIndex : 0)) {
    *result = IDOK;
    return true;
  }
  // Names that are merely refused give false, so DoModal takes the next answer; a buffer that is
  // too small gives true and the run ends as cancelled.
  return m_fileFailed;
}

namespace {

}  // namespace

// Qt takes the patterns from parentheses at the end of the name. "Images" with "*.png;*.jpg"
// becomes "Images (*.png *.jpg)", and "Text (*.txt)" with "*.txt" already ends that way and is not
// given a second pair.
CString FileDialogFilterName(const CString& description, const CString& patterns) {
  CString spaced = patterns;
  spaced.Replace(';', ' ');
  const CString tail = "(" + spaced + ")";
  CString trimmed = description;
  trimmed.TrimRight();
  if (trimmed.GetLength() >= tail.GetLength() && trimmed.Right(tail.GetLength()).CompareNoCase(tail) == 0)
    return trimmed;
  return description + " " + tail;
}

namespace {

void ConfigureToolkitDialog(QFileDialog& dialog, const OPENFILENAME& ofn, BOOL openFileDialog, const CString& folder,
                            QStringList* nameFilters) {
  if (!folder.IsEmpty()) dialog.setDirectory(QString::fromStdString(PathToNative(folder.View())));
  dialog.setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (openFileDialog && (ofn.Flags & OFN_ALLOWMULTISELECT)) {
    // The ExistingFile modes let the toolkit refuse missing files itself. Otherwise AnyFile lets a
    // new name through, and Accept decides on it.
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else if (openFileDialog && (ofn.Flags & OFN_FILEMUSTEXIST)) {
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  // The overwrite question is ours, asked the same way in every mode.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  for (const Filter& filter : ParseFilters(ofn.lpstrFilter))
    *nameFilters << ui::ToQt(FileDialogFilterName(filter.first, filter.second));
  if (!nameFilters->isEmpty()) {
    dialog.setNameFilters(*nameFilters);
    // The filter index counts from 1 and the list from 0; an index of 0 is treated as 1. One past
    // the end selects nothing here.
    const int index = static_cast<int>(std::max<DWORD>(ofn.nFilterIndex, 1)) - 1;
    if (index < nameFilters->size()) dialog.selectNameFilter((*nameFilters)[index]);
  }
  const CString initial = ofn.lpstrFile ? CString(ofn.lpstrFile) : CString();
  // An initial text such as "*.txt" is a pattern rather than a file, so it is not preselected.
  if (!initial.IsEmpty() && !HasWildcard(initial)) dialog.selectFile(ui::ToQt(PathFileName(initial)));
}

}  // namespace

INT_PTR CFileDialog::RunToolkitDialog() {
  const CString title = Title();
  // Without a child template the toolkit's dialog runs on its own; with one
  // it is embedded in the child, in the place the template leaves for it.
  CFileDialogHost host(this);
  std::unique_ptr<QFileDialog> ownDialog;
  QFileDialog* dialog = nullptr;
  if (m_templateId) {
    if (!host.Create(Owner(), title, WS_POPUP | WS_CAPTION | WS_SYSMENU)) return IDCANCEL;
    dialog = new QFileDialog(nullptr, ui::ToQt(title));
    // A native dialog is a window of the system and cannot be placed inside the child, so the
    // toolkit's own widgets are required here.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Drops the top-level window flags, so the dialog behaves as a plain widget within its parent.
    dialog->setWindowFlags(Qt::Widget);
    const QSize hint = dialog->sizeHint();
    RECT standardPlace{};
    // The standard area takes the toolkit's preferred size, but not less than the size a scripted
    // dialog has.
    if (!CreateChild(host, SIZE{std::max(hint.width(), kScriptedStandardWidth),
                                std::max(hint.height(), kScriptedStandardHeight)},
                     &standardPlace)) {
      // The toolkit dialog has no parent yet, so the early exits delete it by hand. Once setParent
      // has run, the child's widget owns it.
      delete dialog;
      return IDCANCEL;
    }
    ui::WndRecord* child = ui::Find(m_hWnd);
    if (!child || !child->widget) {
      delete dialog;
      DestroyWindow();
      return IDCANCEL;
    }
    dialog->setParent(child->widget);
    dialog->setGeometry(standardPlace.left, standardPlace.top, standardPlace.right - standardPlace.left,
                        standardPlace.bottom - standardPlace.top);
    ui::PlaceModal(host.m_hWnd, Owner());
  } else {
    QWidget* parent = nullptr;
    if (ui::WndRecord* r = ui::Find(Owner())) parent = r->widget;
    ownDialog = std::make_unique<QFileDialog>(parent, ui::ToQt(title));
    dialog = ownDialog.get();
  }
  QStringList nameFilters;
  ConfigureToolkitDialog(*dialog, m_ofn, m_bOpenFileDialog, m_browsedFolder, &nameFilters);
  // The toolkit reports its own changes through these signals, and Notify turns them into the same
  // hooks a script triggers through the host.
  QObject::connect(dialog, &QFileDialog::currentChanged, [this](const QString& path) {
    Notify(Change::FileName, PathFromNative(path.toStdString()));
  });
  QObject::connect(dialog, &QFileDialog::directoryEntered, [this](const QString& folder) {
    Notify(Change::Folder, PathFromNative(folder.toStdString()));
  });
  QObject::connect(dialog, &QFileDialog::filterSelected, [this](const QString&) { Notify(Change::Type, CString()); });
  m_running = true;
  OnInitDone();
  // Read after OnInitDone, because that hook is where ChooseFolder can switch the dialog over.
  if (m_chooseFolder) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, ui::ToQt(m_folderOkText));
    dialog->setWindowTitle(ui::ToQt(m_folderTitle));
    if (host.m_hWnd) host.SetWindowText(m_folderTitle);
  }
  INT_PTR result = IDCANCEL;
  // One round for each time the user confirms. Names that Accept refuses bring the dialog back,
  // with the connections and settings made above still in place.
  for (;;) {
    int accepted = QDialog::Rejected;
    if (host.m_hWnd) {
      // The embedded dialog ends when it is done; the host's loop runs
      // the program's own messages meanwhile.
      bool done = false;
      // The handler refers to variables of this round, so it is disconnected before they go out of
      // scope.
      auto finished = QObject::connect(dialog, &QDialog::finished, [&](int code) {
        accepted = code;
        done = true;
      });
      dialog->show();
      host.ShowWindow(SW_SHOWNORMAL);
      // Closing the host hides or destroys it without the toolkit dialog finishing; accepted is
      // then still Rejected and the run ends as cancelled.
      while (!done && ::IsWindow(host.m_hWnd) && host.IsWindowVisible()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        PumpMessages();
      }
      QObject::disconnect(finished);
    } else {
      accepted = dialog->exec();
    }
    if (accepted != QDialog::Accepted) break;
    if (m_chooseFolder) {
      m_browsedFolder = PathFromNative(dialog->directory().absolutePath().toStdString());
      KeepChosenFolder();
      if (!m_fileFailed) result = IDOK;
      break;
    }
    std::vector<CString> paths;
    // indexOf gives -1 for an unknown filter, so adding one yields 0, the value that means no
    // chosen type.
    const auto index = static_cast<DWORD>(nameFilters.indexOf(dialog->selectedNameFilter()) + 1);
    const CString extension = ExtensionToAdd(index);
    for (const QString& file : dialog->selectedFiles()) {
      CString path = PathFromNative(file.toStdString());
      // The same rule as in ToPaths: a name with an extension is kept, and so is a file to open
      // that exists without one.
      if (!extension.IsEmpty() && PathExtension(path).IsEmpty() && !(m_bOpenFileDialog && Exists(path)))
        path += "." + extension;
      paths.push_back(path);
    }
    if (!paths.empty() && Accept(paths, index)) {
      result = IDOK;
      break;
    }
    if (m_fileFailed) break;
  }
  m_running = false;
  if (host.m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();  // the embedded dialog goes with it
  return result;
}

// A position is simply a pointer into the result buffer, so it is valid only as long as the buffer
// is unchanged. An empty buffer gives null.
POSITION CFileDialog::GetStartPosition() const {
  return (m_ofn.lpstrFile && *m_ofn.lpstrFile) ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& position) const {
  const char* buffer = m_ofn.lpstrFile;
  const char* p = reinterpret_cast<const char*>(position);
  // A position from elsewhere, or one past the end, yields an empty string and ends the walk.
  if (!buffer || !p || p < buffer || p >= buffer + m_ofn.nMaxFile) {
    position = nullptr;
    return CString();
  }
  const char* end = buffer + m_ofn.nMaxFile;
  const size_t folderLength = strnlen(buffer, m_ofn.nMaxFile);
  // More than one file is recognised by a second string after the first terminator. For "/d",
  // "a.txt", "b.txt", the first call skips the folder and returns "/d/a.txt" with the position at
  // "b.txt"; the second returns "/d/b.txt" and sets the position to null.
  const bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && folderLength + 1 < m_ofn.nMaxFile &&
                       buffer[folderLength + 1] != '\0';
  if (!several) {
    position = nullptr;
    return CString(buffer, static_cast<int>(folderLength));
  }
  if (p == buffer) p += folderLength + 1;
  // The search stops at the end of the buffer, so a list without its final terminator is not read
  // beyond it.
  const size_t length = strnlen(p, static_cast<size_t>(end - p));
  const CString name(p, static_cast<int>(length));
  p += length + 1;
  position = (p < end && *p) ? reinterpret_cast<POSITION>(const_cast<char*>(p)) : nullptr;
  const CString folder(buffer, static_cast<int>(folderLength));
  return PathIsAbsolute(name) ? name : PathCombine(folder, name);
}

CString CFileDialog::GetPathName() const {
  // During the run the buffer doesn't yet follow the user's choice, so the highlighted path is
  // returned. Afterwards it is the first path of the result.
  if (m_running) return m_current;
  POSITION position = GetStartPosition();
  return position ? GetNextPathName(position) : CString();
}

CString CFileDialog::GetFileName() const { return PathFileName(GetPathName()); }

CString CFileDialog::GetFileExt() const {
  const CString extension = PathExtension(GetPathName());
  // PathExtension includes the dot, which is dropped here.
  return extension.IsEmpty() ? extension : extension.Mid(1);
}

CString CFileDialog::GetFileTitle() const { return PathFileTitle(GetPathName()); }

// A null path is ignored, and a window that is not a file dialog's host is left alone by the
// helper.
void FileDialogHighlight(HWND dialog, LPCSTR path) {
  if (path) CFileDialogHost::Highlight(dialog, path);
}

void FileDialogOpenFolder(HWND dialog, LPCSTR folder) {
  if (folder) CFileDialogHost::OpenFolder(dialog, folder);
}

void FileDialogSelectType(HWND dialog, int index) { CFileDialogHost::SelectType(dialog, index); }

// A folder choice apart from CFileDialog, but answered by the same kind of scripted prompt. On
// FALSE the caller's string is not touched.
BOOL AfxBrowseForFolder(HWND owner, LPCSTR title, LPCSTR initialFolder, CString* folder) {
  if (!folder) return FALSE;
  UiTestDriver::Answer answer;
  if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, &answer)) {
    CCommonDialog host(CWnd::FromHandle(owner));
    CString chosen = initialFolder ? initialFolder : "";
    if (!host.CreateEx(0, nullptr, title, WS_POPUP | WS_CAPTION, 0, 0, 100, 100, owner, nullptr)) return FALSE;
    // The field gives a script a place to read and replace the starting folder. A plain CWnd is
    // used, and it is deleted by hand below after its text has been read.
    auto* field = new CWnd;
    field->CreateEx(0, nullptr, chosen, WS_CHILD, 0, 0, 10, 10, host.m_hWnd,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFileDialogNameField)));
    const INT_PTR result = answer ? answer(host.m_hWnd, CString(title)) : IDCANCEL;
    field->GetWindowText(chosen);
    delete field;
    host.DestroyWindow();
    // An OK with an empty folder counts as a cancel.
    if (result != IDOK || chosen.IsEmpty()) return FALSE;
    *folder = chosen;
    return TRUE;
  }
  // With no scripted answer and nobody to ask, the choice is refused before any window opens.
  if (ui::PromptsUnattended()) return FALSE;
  QWidget* parent = nullptr;
  if (ui::WndRecord* r = ui::Find(owner)) parent = r->widget;
  const QString start = initialFolder && *initialFolder ? QString::fromStdString(PathToNative(initialFolder)) : QString();
  const QString chosen = QFileDialog::getExistingDirectory(parent, ui::ToQt(title), start);
  if (chosen.isEmpty()) return FALSE;
  *folder = PathFromNative(chosen.toStdString());
  return TRUE;
}
