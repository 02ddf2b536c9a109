// Template information, storage detection and the document's compound-file
// storage: which files are read through structured storage, reading them,
// and moving embedded objects into a fresh temporary root storage.
#include "document/DocumentStorage.h"

#include <memory>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Paths.h"
#include "storage/CCompoundStorage.h"
#include "storage/CMemoryStream.h"
#include "storage/CStorageInfo.h"

namespace {

constexpr StorageMode ContentsReadMode = STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE;
// A native file's signature words, "VEXA" and "RIN" with a zero byte, as
// little-endian int32.
constexpr int FirstSignature = 'V' | 'E' << 8 | 'X' << 16 | 'A' << 24;
constexpr int SecondSignature = 'R' | 'I' << 8 | 'N' << 16;
// The first version whose header carries the signature words.
constexpr int FirstSignedVersion = 31;
// Shorter files are no documents (the document's open makes them new ones).
constexpr ULONGLONG ShortestDocument = 100;

bool IsCompoundFile(LPCTSTR pathName) { return pathName != nullptr && CCompoundStorage::IsStorageFile(CString(pathName)); }

// The "Contents" stream's bytes; empty when the root has no such stream.
std::vector<BYTE> ReadContents(CCompoundStorage& root) {
  std::unique_ptr<CStreamInterface> stream(root.OpenStream(COleDocument::kContentsStream, ContentsReadMode, true));
  if (stream->GetError() != STG_OK) return {};
  const std::uint32_t size = stream->Seek(STREAM_SEEK_END_POS);
  stream->Seek(0);
  std::vector<BYTE> bytes(size);
  if (size != 0 && stream->Read(bytes.data(), size) != size) AfxThrowArchiveException(CArchiveException::endOfFile);
  return bytes;
}

// The names of the storage's elements, the "Contents" stream left out: the
// document writes that one itself.
std::vector<CString> ElementNames(CCompoundStorage& storage) {
  CStorageInfoList list;
  storage.ListElements(list);
  std::vector<CString> names;
  for (std::uint32_t i = 0; i < list.Count(); ++i) {
    const CString name = list.Get(i)->GetName();
    if (name.CompareNoCase(COleDocument::kContentsStream) != 0) names.push_back(name);
  }
  return names;
}

void SerializeTemplateBlock(IDocumentApplication* application, CArchiveStream& ar) {
  CTemplateInfo scratch;
  CTemplateInfo* info = application != nullptr ? application->GetTemplateInfo() : nullptr;
  if (info == nullptr) info = &scratch;
  if (ar.IsStoring()) {
    // Paths are kept in Windows form, as the file format has them.
    ar << 0 << static_cast<BYTE>(0) << PathToStored(info->folder) << info->libraries.GetCount();
    POSITION position = info->libraries.GetHeadPosition();
    while (position != nullptr) ar << PathToStored(info->libraries.GetNext(position));
    return;
  }
  int reserved = 0;
  ar >> reserved >> info->pathOption >> info->folder;
  // A template written before kept POSIX paths, which read as they are;
  // the other path option's separators are turned round by its opener.
  const auto fromStored = [info](const CString& path) { return info->pathOption != 0 ? path : PathFromStored(path); };
  info->folder = fromStored(info->folder);
  // Each name takes at least its length word.
  for (int i = ar.ReadCount(4); i > 0; --i) {
    CString name;
    ar >> name;
    info->libraries.AddTail(fromStored(name));
  }
}

}  // namespace

BOOL SerializeTemplateInfo(IDocumentApplication* application, CArchiveStream& ar, CPlexarDoc& document) {
  if (!document.SerializeBody(ar)) return FALSE;
  SerializeTemplateBlock(application, ar);
  return TRUE;
}

BOOL IsNativeDocumentFile(LPCTSTR pathName) {
  if (pathName == nullptr || IsCompoundFile(pathName)) return FALSE;
  CFile file;
  CFileException error;
  if (!file.Open(pathName, CFile::modeRead | CFile::shareDenyWrite, &error)) return FALSE;
  try {
    if (file.GetLength() < ShortestDocument) return FALSE;
    CArchiveStream ar(&file, CArchiveStream::load, 4096);
    int version = 0;
    ar >> version;
    if (version < FirstSignedVersion) return FALSE;
    int paletteForm = 0;
    int reserved = 0;
    int first = 0;
    int second = 0;
    ar >> paletteForm >> reserved >> first >> second;
    return first == FirstSignature && second == SecondSignature;
  } catch (CException&) {
    return FALSE;
  }
}

BOOL CPlexarDoc::IsStorageDocument(LPCTSTR pathName) {
  // A flat file is always read as a native file, whose reader refuses a
  // damaged or foreign one; taking it to storage instead would read it as
  // something it is not.
  return IsCompoundFile(pathName);
}

BOOL CPlexarDoc::OpenStorageFile(LPCTSTR pathName) {
  Revoke();
  Register(nullptr, pathName);
  if (!m_bCompoundFile && !HasRootStorage()) {
    if (CDocument::OnOpenDocument(pathName)) return TRUE;
    Revoke();
    return FALSE;
  }
  SetModifiedFlag(TRUE);
  if (pathName != nullptr) DeleteContents();
  try {
    // A path always names the storage to read; the root held goes only
    // once the file has read as a compound file.
    if (pathName != nullptr) {
      if (!IsCompoundFile(pathName)) AfxThrowArchiveException(CArchiveException::generic, pathName);
      OpenRootStorage(pathName);
    }
    LoadFromStorage();
  } catch (CException&) {
    DeleteContents();
    Revoke();
    if (pathName == nullptr) throw;
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CPlexarDoc::ResetRootStorage() { return CreateTemporaryRootStorage(); }

void CPlexarDoc::SaveOleObjectImages() {
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    if (CMapObject* root = m_Drawing.GetPage(i)->GetRootGroup())
      root->SaveOleItemToMemory(static_cast<CDocument*>(this));
  }
}

void CPlexarDoc::RestoreOleObjectImages() {
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    if (CMapObject* root = m_Drawing.GetPage(i)->GetRootGroup())
      root->LoadOleItemFromMemory(static_cast<CDocument*>(this));
  }
}

void CPlexarDoc::LoadFromCompoundFile(LPCTSTR pathName) {
  SetModifiedFlag(TRUE);
  // Only a real compound file is read here; a flat one is never converted.
  if (!IsCompoundFile(pathName)) AfxThrowArchiveException(CArchiveException::generic, pathName);
  OpenRootStorage(pathName);
  try {
    std::vector<BYTE> bytes = ReadContents(*GetRootStorage());
    if (!bytes.empty()) {
      CMemFile memory(bytes.data(), static_cast<UINT>(bytes.size()));
      CArchive ar(&memory, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
      ar.m_pDocument = this;
      Serialize(ar);
      if (IDocumentApplication* application = GetDocumentApplication()) application->SerializeFileList(ar);
      ar.Close();
    }
  } catch (...) {
    DeleteContents();
    throw;
  }
  // What the file holds besides the items' storages (another program's
  // storages and streams, the storage of an item whose record did not
  // read) is no item's to move: it is kept aside and put into the fresh
  // root unchanged, under its own name, so that saving writes it back.
  CMemoryStream keptImage(0, 0x10000);
  CCompoundStorage kept(&keptImage, true);
  if (kept.GetError() != STG_OK) AfxThrowMemoryException();
  for (const CString& name : ElementNames(*GetRootStorage()))
    if (!GetRootStorage()->CopyElementTo(name, &kept, name)) AfxThrowMemoryException();
  SaveOleObjectImages();
  if (!ResetRootStorage()) AfxThrowMemoryException();
  RestoreOleObjectImages();
  std::vector<CString> present = ElementNames(*GetRootStorage());
  for (const CString& name : ElementNames(kept)) {
    bool taken = false;
    for (const CString& other : present) taken = taken || other.CompareNoCase(name) == 0;
    if (!taken && !kept.CopyElementTo(name, GetRootStorage(), name)) AfxThrowMemoryException();
  }
  m_PendingNewStorage = FALSE;
  SetModifiedFlag(FALSE);
}
