// Compound-file documents: the archive goes to the "Contents" stream of an
// in-memory root storage, which is written whole through the safe-save path.
#include "platform/ui/framework/ole/COleDocument.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/ole/COleClientItem.h"
#include "platform/ui/framework/ole/COleDocItem.h"
#include "platform/ui/framework/ole/COleServerItem.h"
#include "storage/CCompoundStorage.h"
#include "storage/CMemoryStream.h"
#include "storage/CStorageInfo.h"

// Loads and saves a document as a compound file held in memory, and keeps the list of its OLE
// items. Opening reads the whole file into an image, builds a root storage on it and runs
// Serialize over the contents stream. Saving runs Serialize into memory, builds a second image
// with the other elements copied from the held root, writes it to disk and then puts it in place
// of the old one. With m_bCompoundFile off, opening and saving go to CDocument instead. Items and
// document point at each other, so both sides are changed together.
IMPLEMENT_DYNAMIC(COleDocument, CDocument)

namespace {

constexpr StorageMode kCreateMode = STG_SHARE_EXCLUSIVE | STG_READWRITE;
// STG_NOCREATE makes the open fail when the stream is absent, which LoadFromStorage reports as a
// damaged file.
constexpr StorageMode kReadMode = STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE;
// Streams and files are addressed with 32-bit sizes by the engine.
constexpr DWORD kMaxImageSize = 0x7FFFFFFF;
constexpr UINT kArchiveGrowBytes = 1u << 20;

// A position is the index plus one, so that the first item (index 0, position 1) differs from
// null, which means the end.
POSITION ToPosition(std::size_t index) { return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1)); }

[[noreturn]] void ThrowDamaged(LPCTSTR pathName) { AfxThrowArchiveException(CArchiveException::generic, pathName); }

std::unique_ptr<CMemoryStream> NewImage() { return std::make_unique<CMemoryStream>(0, 0x10000); }

}  // namespace

COleDocument::COleDocument() { AfxOleLockApp(); }

COleDocument::~COleDocument() {
  // The back pointers are cut first, so that an item's destructor does not call RemoveItem on a
  // document that is being destroyed. Items that are not deleted below live on without a document.
  for (COleDocItem* item : m_docItemList) item->m_pDocument = nullptr;
  for (COleDocItem* item : std::vector<COleDocItem*>(m_docItemList))
    if (item->m_bAutoDelete) delete item;
  m_docItemList.clear();
  ReleaseRootStorage();
  AfxOleUnlockApp();
}

void COleDocument::EnableCompoundFile(BOOL enable) {
  m_bCompoundFile = enable;
  if (!enable) ReleaseRootStorage();
}

void COleDocument::AddItem(COleDocItem* item) {
  if (!item || item->m_pDocument == this) return;
  if (item->m_pDocument) item->m_pDocument->RemoveItem(item);
  item->m_pDocument = this;
  m_docItemList.push_back(item);
}

// Takes the item off the list without deleting it; an item that is not listed is left alone.
void COleDocument::RemoveItem(COleDocItem* item) {
  auto it = std::find(m_docItemList.begin(), m_docItemList.end(), item);
  if (it == m_docItemList.end()) return;
  m_docItemList.erase(it);
  item->m_pDocument = nullptr;
}

POSITION COleDocument::GetStartPosition() const { return m_docItemList.empty() ? nullptr : ToPosition(0); }

// Returns the item at the position and moves the position on. With three items, position 3 returns
// m_docItemList[2] and becomes null; 0 or 4 gives null. Positions are indexes, so removing an item
// during a walk shifts those behind it.
COleDocItem* COleDocument::GetNextItem(POSITION& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position);
  if (index == 0 || index > m_docItemList.size()) {
    position = nullptr;
    return nullptr;
  }
  position = index < m_docItemList.size() ? ToPosition(index) : nullptr;
  return m_docItemList[index - 1];
}

COleClientItem* COleDocument::GetNextClientItem(POSITION& position) const {
  while (position)
    if (auto* item = dynamic_cast<COleClientItem*>(GetNextItem(position))) return item;
  return nullptr;
}

COleServerItem* COleDocument::GetNextServerItem(POSITION& position) const {
  while (position)
    if (auto* item = dynamic_cast<COleServerItem*>(GetNextItem(position))) return item;
  return nullptr;
}

COleClientItem* COleDocument::GetPrimarySelectedItem(CView*) { return nullptr; }

COleClientItem* COleDocument::GetInPlaceActiveItem(CWnd* view) const {
  POSITION position = GetStartPosition();
  while (COleClientItem* item = GetNextClientItem(position))
    if (item->IsInPlaceActive() && item->GetActiveView() != nullptr &&
        static_cast<CWnd*>(item->GetActiveView()) == view)
      return item;
  return nullptr;
}

DWORD COleDocument::GetNewItemNumber() { return m_dwNextItemNumber++; }

// With 4 as the next number, noting 7 makes it 8 and noting 2 changes nothing. 0xFFFFFFFF is
// passed over because adding one would wrap to 0.
void COleDocument::NoteItemNumber(DWORD number) {
  if (number >= m_dwNextItemNumber && number != 0xFFFFFFFF) m_dwNextItemNumber = number + 1;
}

void COleDocument::DeleteContents() {
  // Walks a copy, because each deleted item takes itself off m_docItemList in its destructor.
  // Items with m_bAutoDelete off stay listed.
  for (COleDocItem* item : std::vector<COleDocItem*>(m_docItemList))
    if (item->m_bAutoDelete) delete item;
}

void COleDocument::ReleaseRootStorage() {
  // The storage works on the image through a plain pointer, so it has to go first.
  m_rootStorage.reset();
  m_rootImage.reset();
}

BOOL COleDocument::CreateTemporaryRootStorage() {
  ReleaseRootStorage();
  auto image = NewImage();
  auto root = std::make_unique<CCompoundStorage>(image.get(), true);
  if (root->GetError() != STG_OK) return FALSE;
  m_rootImage = std::move(image);
  m_rootStorage = std::move(root);
  return TRUE;
}

BOOL COleDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  if (m_bCompoundFile && !CreateTemporaryRootStorage()) return FALSE;
  return TRUE;
}

// Builds the new image and root in local variables and swaps them in at the end, so a throw on the
// way leaves the root storage held before untouched.
void COleDocument::OpenRootStorage(LPCTSTR pathName) {
  CFileException error;
  CFile* file = GetFile(pathName, CFile::modeRead | CFile::shareDenyWrite, &error);
  if (!file) throw error;
  std::vector<BYTE> bytes;
  try {
    const DWORD length = file->GetLength();
    // Checked before the buffer is sized, so an oversized file is refused without being read.
    if (length > kMaxImageSize) ThrowDamaged(pathName);
    bytes.resize(length);
    if (length && file->Read(bytes.data(), length) != length) AfxThrowFileException(CFileException::endOfFile, -1, pathName);
  } catch (...) {
    ReleaseFile(file, TRUE);
    throw;
  }
  ReleaseFile(file, FALSE);

  auto image = NewImage();
  if (!bytes.empty() && image->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size())
    AfxThrowMemoryException();
  image->Flush();
  image->Seek(0);
  std::unique_ptr<CCompoundStorage> root;
  if (CCompoundStorage::IsStorageFile(*image)) {
    root = std::make_unique<CCompoundStorage>(image.get(), true);
    if (root->GetError() != STG_OK || !root->CheckAllocationTables()) ThrowDamaged(pathName);
  } else {
    // A flat file is taken as the contents of a new compound file, in
    // memory: the file on disk stays as it is until the document is saved.
    auto fresh = NewImage();
    root = std::make_unique<CCompoundStorage>(fresh.get(), true);
    if (root->GetError() != STG_OK) AfxThrowMemoryException();
    std::unique_ptr<CStreamInterface> contents(root->OpenStream(kContentsStream, kCreateMode, true));
    if (contents->GetError() != STG_OK ||
        (!bytes.empty() && contents->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()))
      AfxThrowMemoryException();
    contents.reset();
    // Moving the unique_ptr leaves the stream at its address, so the pointer that root was built
    // with stays valid. The raw file image is freed here.
    image = std::move(fresh);
  }
  ReleaseRootStorage();
  m_rootImage = std::move(image);
  m_rootStorage = std::move(root);
}

void COleDocument::LoadFromStorage() {
  if (!m_rootStorage) ThrowDamaged(m_strPathName);
  std::unique_ptr<CStreamInterface> stream(m_rootStorage->OpenStream(kContentsStream, kReadMode, true));
  if (stream->GetError() != STG_OK) ThrowDamaged(m_strPathName);
  // Seeking to the end answers the stream's size; the next line goes back to the start for
  // reading.
  const std::uint32_t size = stream->Seek(STREAM_SEEK_END_POS);
  stream->Seek(0);
  if (size > kMaxImageSize) ThrowDamaged(m_strPathName);
  std::vector<BYTE> bytes(size);
  if (size && stream->Read(bytes.data(), size) != size) ThrowDamaged(m_strPathName);
  // The memory file reads straight from bytes, so the vector must outlive the archive.
  CMemFile memory(bytes.data(), size);
  // When Serialize throws, bNoFlushOnDelete keeps the archive's destructor from flushing; the
  // normal path closes it by hand.
  CArchive ar(&memory, CArchive::load | CArchive::bNoFlushOnDelete);
  ar.m_pDocument = this;
  Serialize(ar);
  ar.Close();
}

// Serialize runs to its end in memory before the new storage is made. The held root is just read
// from here, so a failed save leaves it as it was.
void COleDocument::SaveToStorage(CMemoryStream& image, std::unique_ptr<CCompoundStorage>& root) {
  // Large steps: a map's archive runs to megabytes, and small ones would
  // copy it over and over while it grows.
  CMemFile memory(kArchiveGrowBytes);
  {
    CArchive ar(&memory, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    // The archive buffers its output, so it must be closed before the length of the memory file is
    // taken.
    ar.Close();
  }
  const DWORD size = memory.GetLength();
  std::vector<BYTE> bytes(size);
  memory.SeekToBegin();
  if (size && memory.Read(bytes.data(), size) != size) AfxThrowMemoryException();

  root = std::make_unique<CCompoundStorage>(&image, true);
  if (root->GetError() != STG_OK) AfxThrowOleException(E_FAIL);
  // Item sub-storages and whatever else the file held travel unchanged.
  if (m_rootStorage) {
    CStorageInfoList list;
    m_rootStorage->ListElements(list);
    for (std::uint32_t i = 0; i < list.Count(); ++i) {
      const CString name = list.Get(i)->GetName();
      // The old archive is not carried over, since the new one is written to that stream below.
      if (name.CompareNoCase(kContentsStream) == 0) continue;
      if (!m_rootStorage->CopyElementTo(name, root.get(), name)) AfxThrowOleException(E_FAIL);
    }
  }
  std::unique_ptr<CStreamInterface> stream(root->OpenStream(kContentsStream, kCreateMode, true));
  if (stream->GetError() != STG_OK) AfxThrowOleException(E_FAIL);
  stream->SetSize(0);
  if (size && stream->Write(bytes.data(), size) != size) AfxThrowFileException(CFileException::diskFull);
  stream.reset();
  if (!root->Commit() || root->GetError() != STG_OK) AfxThrowOleException(E_FAIL);
  // Comes after the commit, because WriteImageFile takes the bytes directly from the image's
  // block.
  image.Flush();
}

void COleDocument::WriteImageFile(LPCTSTR pathName, CMemoryStream& image) {
  CFileException error;
  CFile* file = GetFile(pathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error);
  if (!file) throw error;
  try {
    const auto* block = static_cast<const BYTE*>(image.GetBlock());
    file->Write(block, image.GetEndOfData());
  } catch (...) {
    ReleaseFile(file, TRUE);
    throw;
  }
  ReleaseFile(file, FALSE);
}

BOOL COleDocument::OnOpenDocument(LPCTSTR pathName) {
  if (!m_bCompoundFile) return CDocument::OnOpenDocument(pathName);
  // The old items go before the file is read, so a failed open does not bring them back.
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while the contents are half loaded
  try {
    CWaitCursor wait;
    OpenRootStorage(pathName);
    LoadFromStorage();
  } catch (CException& e) {
    DeleteContents();
    ReportSaveLoadException(pathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL COleDocument::OnSaveDocument(LPCTSTR pathName) {
  if (!m_bCompoundFile) return CDocument::OnSaveDocument(pathName);
  auto image = NewImage();
  std::unique_ptr<CCompoundStorage> root;
  try {
    CWaitCursor wait;
    SaveToStorage(*image, root);
    WriteImageFile(pathName, *image);
  } catch (CException& e) {
    root.reset();
    ReportSaveLoadException(pathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  // The old root had to last until now, as SaveToStorage copies its other elements. It gives way
  // once the file is written; a failed save returns earlier and keeps it.
  ReleaseRootStorage();
  m_rootImage = std::move(image);
  m_rootStorage = std::move(root);
  SetModifiedFlag(FALSE);
  return TRUE;
}

void COleDocument::OnCloseDocument() {
  // The base deletes the document when it deletes itself, so the
  // storage goes first while this object is still whole.
  ReleaseRootStorage();
  CDocument::OnCloseDocument();
}
