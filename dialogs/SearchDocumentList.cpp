// The documents a search walks besides the current one: every native
// document of a folder, and the local native documents that hyperlinks
// name, read without a window until a match in them is shown.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/PathsAndLinks.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/Paths.h"

namespace {

// Files shorter than this cannot be a document.
constexpr long long kSearchSmallestDocument = 100;
// Folders below the searched one are entered at most this deep.
constexpr int kSearchFolderDepth = 32;
// The page an older document keeps first and the program moves last when
// it finishes a document it opened.
constexpr const char* kSearchBackgroundPage = "Background Page";

bool SearchHasNativeExtension(const CString& path) {
  const int dot = path.ReverseFind('.');
  if (dot < 0) return false;
  CString extension = path.Mid(dot);
  extension.MakeUpper();
  return extension == ".PXD";
}

bool SearchIsNetworkOrAddress(const CString& target) {
  return target.Left(2) == "\\\\" || target.Left(2) == "//" || target.Find("://") >= 0;
}

// The current folder of the path layer, put back when the scope ends: the
// path lookups move it.
struct SearchCurrentFolderKeeper {
  SearchCurrentFolderKeeper() {
    char buffer[4096] = {};
    const DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
    if (length > 0 && length < sizeof buffer) folder = buffer;
  }
  ~SearchCurrentFolderKeeper() {
    if (!folder.IsEmpty()) SetCurrentDirectory(folder);
  }
  SearchCurrentFolderKeeper(const SearchCurrentFolderKeeper&) = delete;
  SearchCurrentFolderKeeper& operator=(const SearchCurrentFolderKeeper&) = delete;
  CString folder;
};

}  // namespace

CString NormalizeSearchPath(const CString& path) {
  if (path.IsEmpty()) return CString();
  std::error_code error;
  std::filesystem::path native(PathToNative(static_cast<const char*>(path)));
  if (native.is_relative()) native = std::filesystem::absolute(native, error);
  if (error) return CString();
  // One spelling per file: "." and "..", and the links among the folders,
  // resolved, so that a document is never listed twice.
  std::filesystem::path full = std::filesystem::weakly_canonical(native, error);
  if (error) full = native.lexically_normal();
  return PathFromNative(full.string());
}

CSearchEntry* CMapFindReplaceDialog::OpenForSearch(const CString& path, BOOL hasPage, const CString& pageName) {
  const CString p = NormalizeSearchPath(path);
  if (p.IsEmpty() || !SearchHasNativeExtension(p)) return nullptr;
  auto entry = std::make_unique<CSearchEntry>();
  entry->m_strPath = p;
  entry->m_bHasPage = hasPage;
  entry->m_nPage = 0;
  CPlexarDoc* document = nullptr;
  if (IDocumentApplication* application = GetDocumentApplication()) {
    for (int i = 0; i < application->GetDocumentCount() && document == nullptr; ++i) {
      auto* open = dynamic_cast<CPlexarDoc*>(application->GetDocument(i));
      if (open != nullptr && !open->GetPathName().IsEmpty() && PathsNameSameFile(open->GetPathName(), p))
        document = open;
    }
  }
  if (document != nullptr) {
    entry->m_pDoc = document;
    entry->m_bShown = 1;
  } else {
    struct stat info {};
    const std::string native = PathToNative(static_cast<const char*>(p));
    if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < kSearchSmallestDocument)
      return nullptr;
    std::unique_ptr<CPlexarDoc> read = CPlexarDoc::ReadWithoutWindows(p, TRUE);
    if (!read) return nullptr;
    // Finished now as opening would finish it, so that the page indexes
    // the search records name the same pages once the document is shown.
    CDrawing& drawing = read->m_Drawing;
    if (drawing.GetPageCount() > 1 && drawing.GetPage(0)->GetName() == kSearchBackgroundPage) {
      CMapPage* background = drawing.GetPage(0);
      drawing.RemovePage(background);
      drawing.AddPage(background);
    }
    entry->m_pDoc = read.release();
    entry->m_bShown = 0;
  }
  if (hasPage) {
    for (int i = 0; i < entry->m_pDoc->m_Drawing.GetPageCount(); ++i) {
      if (entry->m_pDoc->GetPageName(i) == pageName) {
        entry->m_nPage = i;
        break;
      }
    }
  }
  return entry.release();
}

namespace {

struct SearchFolderScan {
  CMapFindReplaceDialog& dialog;
  bool subfolders;

  int Scan(const std::filesystem::path& folder, int depth) {
    std::error_code error;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      std::error_code statusError;
      const std::filesystem::file_status own = it->symlink_status(statusError);
      if (statusError) continue;
      if (std::filesystem::is_directory(own)) {
        // Entered are plain folders only: not hidden, not read-only, not
        // reached through a link.
        struct stat info {};
        const bool writable = stat(it->path().c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
        if (!name.empty() && name[0] != '.' && writable) folders.push_back(name);
        continue;
      }
      if (SearchHasNativeExtension(CString(name.c_str()))) files.push_back(name);
    }
    auto byName = [](const std::string& a, const std::string& b) {
      return CString(a.c_str()).CompareNoCase(b.c_str()) < 0;
    };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    int count = 0;
    for (const std::string& name : files) {
      CSearchEntry* entry = dialog.OpenForSearch(PathFromNative((folder / name).string()), FALSE, CString());
      if (entry == nullptr) continue;
      bool listed = false;
      for (const auto& each : dialog.m_Documents) listed = listed || each->m_strPath == entry->m_strPath;
      if (listed) {
        delete entry;
        continue;
      }
      dialog.m_Documents.emplace_back(entry);
      ++count;
    }
    if (subfolders && depth < kSearchFolderDepth) {
      for (const std::string& name : folders) Scan(folder / name, depth + 1);
    }
    return count;
  }
};

}  // namespace

int CMapFindReplaceDialog::ScanFolder(const CString& folder, BOOL withSubfolders) {
  CString f = NormalizeSearchPath(folder);
  if (f.IsEmpty()) {
    char buffer[4096] = {};
    const DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer) return 0;
    f = NormalizeSearchPath(CString(buffer));
    if (f.IsEmpty()) return 0;
  }
  SearchFolderScan scan{*this, withSubfolders != 0};
  return scan.Scan(std::filesystem::path(PathToNative(static_cast<const char*>(f))), 0);
}

void CMapFindReplaceDialog::AddLinkedDocument(const CHyperlink& link) {
  if (link.m_Kind != 1 && link.m_Kind != 2) return;
  CString t = link.m_Target;
  t.TrimLeft('"');
  t.TrimRight('"');
  // Only documents of this machine: no network paths and no addresses.
  if (t.IsEmpty() || SearchIsNetworkOrAddress(t) || !SearchHasNativeExtension(t)) return;
  const CSearchEntry* current = m_nDocIndex >= 0 && m_nDocIndex < static_cast<int>(m_Documents.size())
                                    ? m_Documents[static_cast<size_t>(m_nDocIndex)].get()
                                    : nullptr;
  const CString base = current != nullptr ? GetDirectoryPart(current->m_strPath) : CString();
  CString resolved;
  {
    SearchCurrentFolderKeeper keeper;
    const std::string native = PathToNative(static_cast<const char*>(t), static_cast<const char*>(base));
    struct stat info {};
    if (stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      resolved = PathFromNative(native);
    } else {
      if (!base.IsEmpty()) resolved = ResolveRelativePath(base, t);
      IDocumentApplication* application = GetDocumentApplication();
      const CString workFolder = application != nullptr ? application->GetDocumentFolder() : CString();
      if (resolved.IsEmpty() && !workFolder.IsEmpty() && workFolder != base)
        resolved = ResolveRelativePath(workFolder, t);
    }
  }
  resolved = NormalizeSearchPath(resolved);
  if (resolved.IsEmpty()) return;
  for (const auto& entry : m_Documents) {
    if (entry->m_strPath == resolved || PathsNameSameFile(entry->m_strPath, resolved)) return;
  }
  if (CSearchEntry* entry = OpenForSearch(resolved, link.m_OpenAtPage != 0, link.m_PageName))
    m_Documents.emplace_back(entry);
}
