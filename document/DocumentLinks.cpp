// Reading map files that no window shows: the page names of a file for the
// dialogs and exports that list them, and the walk over the documents a map
// links to.
#include "document/DocumentLinks.h"

#include <sys/stat.h>

#include <string>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"

namespace {

constexpr int kStreamBuffer = 4096;

bool FileExists(const CString& path) {
  struct stat info {};
  return stat(PathToNative(static_cast<const char*>(path)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A target is relative when neither a drive colon nor a network prefix
// stands before its last two characters; a path of this system's own form
// is absolute as well.
bool IsRelativeTarget(const CString& target) {
  if (target.Left(1) == "/") return false;
  const CString head = target.Left(target.GetLength() > 2 ? target.GetLength() - 2 : 0);
  return head.Find(':') < 0 && head.Find("\\\\") < 0;
}

bool IsUnder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return folder.back() == '/' || path[folder.size()] == '/';
}

// A network target, or one that lies outside the folder of the map that
// links to it, is read only when the user agrees.
bool MayRead(const CString& target, const CString& baseFolder) {
  const std::string native = PathToNative(static_cast<const char*>(target));
  if (target.Left(2) != "\\\\" && IsUnder(native, PathToNative(static_cast<const char*>(baseFolder)))) return true;
  return ConfirmLaunch(native);
}

// Another spelling of the path or a symbolic link still names the same file.
bool SameFile(const CString& a, const CString& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  return PathsNameSameFile(a, b);
}

}  // namespace

CLinkCollection::CLinkCollection() = default;
CLinkCollection::~CLinkCollection() = default;

std::unique_ptr<CPlexarDoc> CPlexarDoc::ReadWithoutWindows(LPCTSTR path, BOOL withChunks) {
  auto document = std::make_unique<CPlexarDoc>();
  document->m_bAutoDelete = FALSE;
  CFileException error;
  CFile* file = document->GetFile(path, CFile::modeRead | CFile::shareDenyWrite, &error);
  if (file == nullptr) return nullptr;
  BOOL read = FALSE;
  try {
    CArchiveStream ar(file, CArchiveStream::load, kStreamBuffer);
    ar.SetDocument(document.get());
    read = withChunks ? document->SerializeNativeFile(ar) : document->SerializeBody(ar);
  } catch (CException&) {
    read = FALSE;
  } catch (...) {
    // Record readers still throw plain values for unreadable data.
    read = FALSE;
  }
  document->ReleaseFile(file, read ? FALSE : TRUE);
  if (!read) return nullptr;
  document->SetPathName(path, FALSE);
  return document;
}

BOOL ExportDocumentToFile(CStringList& names, LPCTSTR path) {
  if (path == nullptr || *path == '\0') return FALSE;
  std::unique_ptr<CPlexarDoc> document = CPlexarDoc::ReadWithoutWindows(path, FALSE);
  if (!document) return FALSE;
  for (int i = 0; i < document->m_Drawing.GetPageCount(); ++i) names.AddTail(document->GetPageName(i));
  return TRUE;
}

void CPlexarDoc::CollectLinkedDocuments(CLinkCollection& record) {
  if (record.documents.empty()) record.documents.push_back(this);
  CollectLinkedDocumentsAt(record, 0);
}

void CPlexarDoc::CollectLinkedDocumentsAt(CLinkCollection& record, int depth) {
  CMapObjectArray candidates;
  if (record.documents.front() == this) {
    IDocMapView* active = record.mode == 2 ? GetActiveMapView() : nullptr;
    for (int index : record.pageIndexes) {
      if (index < 0 || index >= m_Drawing.GetPageCount()) continue;
      CMapObject* root = m_Drawing.GetPage(index)->GetRootGroup();
      if (root == nullptr) continue;
      for (int i = 0; i < root->GetMemberCount(); ++i) {
        CMapObject* member = root->GetMember(i);
        if (record.mode == 2 && (active == nullptr || active->FindInSelection(member) == -1)) continue;
        member->CollectDocumentLinks(candidates);
      }
    }
  } else {
    for (int index = 0; index < m_Drawing.GetPageCount(); ++index) {
      CMapObject* root = m_Drawing.GetPage(index)->GetRootGroup();
      if (root == nullptr) continue;
      for (int i = 0; i < root->GetMemberCount(); ++i) root->GetMember(i)->CollectDocumentLinks(candidates);
    }
  }

  const CString base = GetPathName().IsEmpty() ? GetLastDocumentFolder() : GetDirectoryPart(GetPathName());
  for (int i = 0; i < candidates.GetSize(); ++i) {
    CHyperlink* link = candidates[i]->GetHyperlink();
    if (link == nullptr) continue;
    CString target = link->m_Target;
    if (IsRelativeTarget(target)) target = base + "\\" + target;

    // The same file reached again ends the walk there, so rings of links end.
    auto known = [&record](const CString& path) {
      for (CPlexarDoc* each : record.documents) {
        if (SameFile(each->GetPathName(), path)) return true;
      }
      return false;
    };
    std::unique_ptr<CPlexarDoc> linked;
    if (known(target)) continue;
    if (MayRead(target, base)) linked = ReadWithoutWindows(target, TRUE);
    if (!linked && !FileExists(target)) {
      // A file that exists but cannot be read stays unread; a missing one
      // may lie elsewhere above the map's folder.
      const CString resolved = ResolveRelativePath(base, target);
      if (!resolved.IsEmpty() && !known(resolved) && MayRead(resolved, base))
        linked = ReadWithoutWindows(resolved, TRUE);
    }
    if (!linked) continue;
    linked->PreparePages();
    CPlexarDoc* document = linked.get();
    record.documents.push_back(document);
    record.loaded.push_back(std::move(linked));
    if (depth + 1 < record.maxDepth) document->CollectLinkedDocumentsAt(record, depth + 1);
  }
}
