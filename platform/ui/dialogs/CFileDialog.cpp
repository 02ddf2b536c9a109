// The file dialog: scripted in tests, the toolkit's file dialog otherwise;
// both go through the same checks on the chosen names.
#include "platform/ui/dialogs/CFileDialog.h"

#include <QFileDialog>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/base/Paths.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/PromptSupport.h"

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {

constexpr size_t kMaxPath = 260;
constexpr size_t kMaxFilters = 256;

using Filter = std::pair<CString, CString>;  // description, patterns

// The pairs of a "\0"-separated filter list, which ends at an empty string
// (or at a pair limit, whichever comes first).
std::vector<Filter> ParseFilters(LPCSTR list) {
  std::vector<Filter> filters;
  if (!list) return filters;
  const char* p = list;
  while (*p && filters.size() < kMaxFilters) {
    CString description = p;
    p += description.GetLength() + 1;
    CString patterns = p;
    p += patterns.GetLength() + (*p ? 1 : 0);
    filters.emplace_back(description, patterns);
    if (patterns.IsEmpty()) break;
  }
  return filters;
}

bool Exists(const CString& path) {
  std::error_code error;
  return std::filesystem::exists(PathToNative(path.View()), error);
}

bool FolderExists(const CString& path) {
  const CString folder = PathDirectory(path);
  if (folder.IsEmpty()) return true;
  std::error_code error;
  return std::filesystem::is_directory(PathToNative(folder.View()), error);
}

bool HasWildcard(const CString& name) { return name.FindOneOf("*?") >= 0; }

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog) {
  m_fileBuffer.assign(kMaxPath, '\0');
  if (fileName) std::strncpy(m_fileBuffer.data(), fileName, kMaxPath - 1);
  m_ofn.lStructSize = sizeof(OPENFILENAME);
  m_ofn.lpstrFile = m_fileBuffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_defaultExtension = defaultExtension ? defaultExtension : "";
  m_ofn.lpstrDefExt = defaultExtension ? m_defaultExtension.c_str() : nullptr;
  if (filter) {
    m_filter.assign(filter, filter + std::strlen(filter));
    std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
    m_filter.push_back('\0');
    m_filter.push_back('\0');
    m_ofn.lpstrFilter = m_filter.data();
  }
}

BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}

CString CFileDialog::StartFolder() const { return m_ofn.lpstrInitialDir ? CString(m_ofn.lpstrInitialDir) : CString(); }

void CFileDialog::AddScriptFields() {
  CString initial = m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString();
  AddScriptField(kFileDialogNameField, initial);
  CString index;
  index.Format("%lu", static_cast<unsigned long>(std::max<DWORD>(m_ofn.nFilterIndex, 1)));
  AddScriptField(kFileDialogTypeField, index);
}

std::vector<CString> CFileDialog::ToPaths(const CString& text) const {
  std::vector<CString> names;
  CString rest = text;
  rest.Trim();
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && rest.Find('"') >= 0) {
    int at = 0;
    while ((at = rest.Find('"', at)) >= 0) {
      const int end = rest.Find('"', at + 1);
      if (end < 0) break;
      if (end > at + 1) names.push_back(rest.Mid(at + 1, end - at - 1));
      at = end + 1;
    }
  } else if (!rest.IsEmpty()) {
    if (rest.GetLength() >= 2 && rest[0] == '"' && rest[rest.GetLength() - 1] == '"') {
      rest = rest.Mid(1, rest.GetLength() - 2);
    }
    names.push_back(rest);
  }
  CString extension = m_ofn.lpstrDefExt ? CString(m_ofn.lpstrDefExt) : CString();
  extension.TrimLeft("*.");
  std::vector<CString> paths;
  for (const CString& name : names) {
    CString path = PathIsAbsolute(name) ? name : PathCombine(StartFolder(), name);
    // A file to open that exists under the name as typed is that file.
    const bool existing = m_bOpenFileDialog && Exists(path);
    if (!extension.IsEmpty() && PathExtension(name).IsEmpty() && !HasWildcard(name) && !existing)
      path += "." + extension;
    paths.push_back(path);
  }
  return paths;
}

bool CFileDialog::Accept(const std::vector<CString>& paths, DWORD filterIndex) {
  m_ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
  const CString title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_bOpenFileDialog ? "Open" : "Save As");
  HWND owner = Owner();
  for (const CString& path : paths) {
    if (HasWildcard(PathFileName(path))) return false;
    const CString name = PathFileName(path);
    const bool exists = Exists(path);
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
  WORD offset = 0;
  if (paths.size() == 1) {
    result = paths[0].Str();
    offset = static_cast<WORD>(PathDirectory(paths[0]).GetLength());
  } else {
    CString folder = PathDirectory(paths[0]);
    if (folder.GetLength() > 1) folder = folder.Left(folder.GetLength() - 1);
    result = folder.Str();
    offset = static_cast<WORD>(folder.GetLength() + 1);
    for (const CString& path : paths) {
      result += '\0';
      result += PathEqualNoCase(PathDirectory(path), PathDirectory(paths[0])) ? PathFileName(path).Str() : path.Str();
    }
  }
  result += '\0';
  result += '\0';
  if (!m_ofn.lpstrFile || result.size() > m_ofn.nMaxFile) {
    m_fileFailed = true;
    return false;
  }
  std::memcpy(m_ofn.lpstrFile, result.data(), result.size());
  m_ofn.nFileOffset = offset;
  const CString first = paths[0];
  const int dot = PathExtension(first).IsEmpty() ? -1 : first.ReverseFind('.');
  m_ofn.nFileExtension = static_cast<WORD>(paths.size() == 1 && dot >= 0 ? dot + 1 : 0);
  const std::vector<Filter> filters = ParseFilters(m_ofn.lpstrFilter);
  if (filterIndex >= 1 && filterIndex <= filters.size()) m_ofn.nFilterIndex = filterIndex;
  if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0) {
    const CString fileName = PathFileName(first);
    const size_t length = std::min<size_t>(static_cast<size_t>(fileName.GetLength()), m_ofn.nMaxFileTitle - 1);
    std::memcpy(m_ofn.lpstrFileTitle, fileName.c_str(), length);
    m_ofn.lpstrFileTitle[length] = '\0';
  }
  m_paths = paths;
  return !OnFileNameOK();
}

INT_PTR CFileDialog::DoModal() {
  m_paths.clear();
  m_fileFailed = false;
  const CString title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_bOpenFileDialog ? "Open" : "Save As");
  OnInitDone();
  for (;;) {
    INT_PTR answer = IDCANCEL;
    if (AskScript(UiTestDriver::Prompt::FileDialog, title, &answer)) {
      CString names;
      GetDlgItemText(kFileDialogNameField, names);
      BOOL translated = FALSE;
      const UINT index = GetDlgItemInt(kFileDialogTypeField, &translated, FALSE);
      DestroyWindow();
      if (answer != IDOK) return IDCANCEL;
      const std::vector<CString> paths = ToPaths(names);
      if (!paths.empty() && Accept(paths, translated ? index : 0)) return IDOK;
      if (m_fileFailed) return IDCANCEL;
      continue;
    }
    if (ui::PromptsUnattended()) return IDCANCEL;
    return RunToolkitDialog();
  }
}

INT_PTR CFileDialog::RunToolkitDialog() {
  QWidget* parent = nullptr;
  if (ui::WndRecord* r = ui::Find(Owner())) parent = r->widget;
  const CString title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_bOpenFileDialog ? "Open" : "Save As");
  QFileDialog dialog(parent, ui::ToQt(title));
  const CString folder = StartFolder();
  if (!folder.IsEmpty()) dialog.setDirectory(QString::fromStdString(PathToNative(folder.View())));
  dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (m_bOpenFileDialog && (m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST)) {
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  // The overwrite question is ours, asked the same way in every mode.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList nameFilters;
  for (const Filter& filter : ParseFilters(m_ofn.lpstrFilter)) {
    CString patterns = filter.second;
    patterns.Replace(';', ' ');
    nameFilters << ui::ToQt(filter.first) + QStringLiteral(" (") + ui::ToQt(patterns) + QStringLiteral(")");
  }
  if (!nameFilters.isEmpty()) {
    dialog.setNameFilters(nameFilters);
    const int index = static_cast<int>(std::max<DWORD>(m_ofn.nFilterIndex, 1)) - 1;
    if (index < nameFilters.size()) dialog.selectNameFilter(nameFilters[index]);
  }
  const CString initial = m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString();
  if (!initial.IsEmpty() && !HasWildcard(initial)) dialog.selectFile(ui::ToQt(PathFileName(initial)));
  QObject::connect(&dialog, &QFileDialog::currentChanged, [this](const QString& path) {
    m_current = PathFromNative(path.toStdString());
    OnFileNameChange();
  });
  QObject::connect(&dialog, &QFileDialog::directoryEntered, [this](const QString&) { OnFolderChange(); });
  QObject::connect(&dialog, &QFileDialog::filterSelected, [this](const QString&) { OnTypeChange(); });
  for (;;) {
    m_running = true;
    const int accepted = dialog.exec();
    m_running = false;
    if (accepted != QDialog::Accepted) return IDCANCEL;
    std::vector<CString> paths;
    CString extension = m_ofn.lpstrDefExt ? CString(m_ofn.lpstrDefExt) : CString();
    extension.TrimLeft("*.");
    for (const QString& file : dialog.selectedFiles()) {
      CString path = PathFromNative(file.toStdString());
      if (!extension.IsEmpty() && PathExtension(path).IsEmpty() && !(m_bOpenFileDialog && Exists(path)))
        path += "." + extension;
      paths.push_back(path);
    }
    const auto index = static_cast<DWORD>(nameFilters.indexOf(dialog.selectedNameFilter()) + 1);
    if (!paths.empty() && Accept(paths, index)) return IDOK;
    if (m_fileFailed) return IDCANCEL;
  }
}

POSITION CFileDialog::GetStartPosition() const {
  return (m_ofn.lpstrFile && *m_ofn.lpstrFile) ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& position) const {
  const char* buffer = m_ofn.lpstrFile;
  const char* p = reinterpret_cast<const char*>(position);
  if (!buffer || !p || p < buffer || p >= buffer + m_ofn.nMaxFile) {
    position = nullptr;
    return CString();
  }
  const char* end = buffer + m_ofn.nMaxFile;
  const size_t folderLength = strnlen(buffer, m_ofn.nMaxFile);
  const bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && folderLength + 1 < m_ofn.nMaxFile &&
                       buffer[folderLength + 1] != '\0';
  if (!several) {
    position = nullptr;
    return CString(buffer, static_cast<int>(folderLength));
  }
  if (p == buffer) p += folderLength + 1;
  const size_t length = strnlen(p, static_cast<size_t>(end - p));
  const CString name(p, static_cast<int>(length));
  p += length + 1;
  position = (p < end && *p) ? reinterpret_cast<POSITION>(const_cast<char*>(p)) : nullptr;
  const CString folder(buffer, static_cast<int>(folderLength));
  return PathIsAbsolute(name) ? name : PathCombine(folder, name);
}

CString CFileDialog::GetPathName() const {
  if (m_running) return m_current;
  POSITION position = GetStartPosition();
  return position ? GetNextPathName(position) : CString();
}

CString CFileDialog::GetFileName() const { return PathFileName(GetPathName()); }

CString CFileDialog::GetFileExt() const {
  const CString extension = PathExtension(GetPathName());
  return extension.IsEmpty() ? extension : extension.Mid(1);
}

CString CFileDialog::GetFileTitle() const { return PathFileTitle(GetPathName()); }

BOOL AfxBrowseForFolder(HWND owner, LPCSTR title, LPCSTR initialFolder, CString* folder) {
  if (!folder) return FALSE;
  UiTestDriver::Answer answer;
  if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, &answer)) {
    CCommonDialog host(CWnd::FromHandle(owner));
    CString chosen = initialFolder ? initialFolder : "";
    if (!host.CreateEx(0, nullptr, title, WS_POPUP | WS_CAPTION, 0, 0, 100, 100, owner, nullptr)) return FALSE;
    auto* field = new CWnd;
    field->CreateEx(0, nullptr, chosen, WS_CHILD, 0, 0, 10, 10, host.m_hWnd,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFileDialogNameField)));
    const INT_PTR result = answer ? answer(host.m_hWnd, CString(title)) : IDCANCEL;
    field->GetWindowText(chosen);
    delete field;
    host.DestroyWindow();
    if (result != IDOK || chosen.IsEmpty()) return FALSE;
    *folder = chosen;
    return TRUE;
  }
  if (ui::PromptsUnattended()) return FALSE;
  QWidget* parent = nullptr;
  if (ui::WndRecord* r = ui::Find(owner)) parent = r->widget;
  const QString start = initialFolder && *initialFolder ? QString::fromStdString(PathToNative(initialFolder)) : QString();
  const QString chosen = QFileDialog::getExistingDirectory(parent, ui::ToQt(title), start);
  if (chosen.isEmpty()) return FALSE;
  *folder = PathFromNative(chosen.toStdString());
  return TRUE;
}
