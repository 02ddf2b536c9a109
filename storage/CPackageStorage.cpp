// CPackageStorage: opening, listing, copying and reverting the elements of a package folder.
#include "storage/CPackageStorage.h"

#include <memory>

#include "storage/CCompObjStream.h"
#include "storage/CCompoundStorage.h"
#include "storage/COleInfoStream.h"
#include "storage/CPackageContent.h"
#include "storage/CPackageStream.h"
#include "storage/CPackageStreamData.h"
#include "storage/CStorageInfo.h"

// Presents a package folder as a storage whose elements are streams, subfolders or compound files
// kept inside a stream. The folder's state lives in a counted CPackageContent, which its element
// in the parent also references, so a subfolder can be closed and opened again without losing its
// list. Opening goes through FindOrCreate, and the owner recorded on a content or stream data
// stops a second open while the first is in use. Copying works on the source that is already open,
// or opens one for the duration of the copy.
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CPackageStorage, CStorageInterface)

namespace {

// Without STG_NOCREATE, a package target adds the element when the name is missing.
constexpr StorageMode kCopyTargetMode = STG_SHARE_EXCLUSIVE | STG_WRITE;

// Keeps the stream data alive for as long as a compound file works in it;
// listed first, so it goes last.
struct CStreamDataHold {
  explicit CStreamDataHold(CPackageStreamData* data) { hold.Reset(data); }
  CPackageRef<CPackageStreamData> hold;
};

// A compound file kept in a package stream.
class CPackageCompoundStorage : private CStreamDataHold, public CCompoundStorage {
 public:
  // Bases are built in the order of the class's base list, so the hold has its reference before
  // the compound file receives the data.
  explicit CPackageCompoundStorage(CPackageStreamData* data) : CStreamDataHold(data), CCompoundStorage(data, true) {}
};

}  // namespace

CPackageStorage::CPackageStorage(CBinaryStream* stream, bool direct) {
  Attach(new CPackageContent(stream, this, direct));
  SetError(m_content->GetLoadError());
}

CPackageStorage::CPackageStorage(const CString& url, StorageMode mode, bool direct, bool isRoot) {
  Attach(new CPackageContent(url, mode, this, direct, isRoot));
}

CPackageStorage::CPackageStorage(CPackageContent* content) {
  Attach(content);
  // A content that already has an owner keeps it; this storage then shares the content without
  // becoming its owner.
  if (m_content->GetOwner() == nullptr) m_content->SetOwner(this);
}

CPackageStorage::~CPackageStorage() {
  if (m_content->IsRoot() && m_content->IsDirect()) m_content->Commit();
  // Clearing the owner marks the folder as closed, which lets OpenFolder wrap the same content
  // again. A storage that is not the owner must leave the mark alone.
  if (m_content->GetOwner() == this) m_content->SetOwner(nullptr);
  m_content->DropReference();
}

void CPackageStorage::Attach(CPackageContent* content) {
  m_content = content;
  m_content->AddRef();
  m_mode = m_content->GetMode();
}

template <class Read>
auto CPackageStorage::ReadInfo(Read read) {
  // Runs a query and then puts the earlier error back, so a missing or unreadable info stream
  // shows only as the query's default result, never as a new error on this storage.
  const StorageError before = m_error;
  auto result = read();
  m_error = before;
  return result;
}

CBinaryStream* CPackageStorage::GetUnderlyingStream() const { return m_content->GetWorkingStream(); }

CString CPackageStorage::GetName() { return m_content->GetName(); }

bool CPackageStorage::IsRoot() const { return m_content->IsRoot(); }

void CPackageStorage::SetClassId(const CClassId& id) { m_content->SetEntryClassId(id); }

CClassId CPackageStorage::GetClassId() const { return m_content->GetEntryClassId(); }

void CPackageStorage::SetDirty() { m_content->SetDirty(); }

void CPackageStorage::SetClass(const CClassId& id, std::uint32_t format, const CString& userType) {
  m_content->SetClassInfo(id, format, userType);
  if (!CheckAccess(true)) {
    SetError(STG_E_ACCESS_DENIED);
    return;
  }
  SetClassId(id);
  SetDirty();
  // The info streams take this storage's pending error as their own; the
  // first error stays this storage's.
  const StorageError before = m_error;
  StorageError failure = STG_OK;
  {
    // The block ends the first info stream before the second one is opened on the same storage.
    CCompObjStream compObj(*this, true);
    compObj.SetClassId(id);
    compObj.SetFormat(format);
    compObj.SetUserType(userType);
    // Store can fail without leaving a code, so STG_E_CANT_WRITE stands in and the failure is not
    // lost.
    if (!compObj.Store()) failure = compObj.GetError() != STG_OK ? compObj.GetError() : STG_E_CANT_WRITE;
  }
  if (failure == STG_OK) {
    COleInfoStream ole(*this, true);
    if (!ole.Store()) failure = ole.GetError() != STG_OK ? ole.GetError() : STG_E_CANT_WRITE;
  }
  m_error = before;
  SetError(failure);
}

CClassId CPackageStorage::GetClassName() {
  return ReadInfo([this] {
    CCompObjStream compObj(*this, false);
    return compObj.Load() ? compObj.GetClassId() : CClassId();
  });
}

std::uint32_t CPackageStorage::GetFormat() {
  return ReadInfo([this] {
    CCompObjStream compObj(*this, false);
    return compObj.Load() ? compObj.GetFormat() : 0u;
  });
}

CString CPackageStorage::GetUserTypeName() {
  return ReadInfo([this] {
    CCompObjStream compObj(*this, false);
    return compObj.Load() ? compObj.GetUserType() : CString();
  });
}

void CPackageStorage::ListElements(CStorageInfoList& list) {
  for (std::size_t i = 0; i < m_content->Count(); ++i) {
    const CPackageElement& element = *m_content->At(i);
    if (element.removed) continue;
    // Once an element has been opened, its data give the current size; until then the recorded
    // size is used.
    const std::uint32_t size = element.data ? element.data->GetSize() : element.size;
    list.Append(
        CStorageInfo(element.name, size, element.isStorage ? CStorageInfo::FLAG_STORAGE : CStorageInfo::FLAG_STREAM));
  }
}

CString CPackageStorage::ElementUrl(const CPackageElement& element) const {
  // Built from the creation name, so an element created as "a" and renamed to "b" keeps the URL
  // ending in "/a".
  return m_content->GetUrl() + "/" + element.creationName;
}

CPackageElement* CPackageStorage::FindOrCreate(const CString& name, StorageMode mode) {
  // The mode matters only for a missing name; an existing element is returned whatever it asks
  // for.
  if (CPackageElement* element = m_content->Find(name)) return element;
  // An open that may not create leaves no element behind.
  if (mode & STG_NOCREATE) {
    SetError((mode & STG_WRITE) ? STG_E_CANT_CREATE : STG_E_NOT_FOUND);
    return nullptr;
  }
  return m_content->Append(name);
}

CStreamInterface* CPackageStorage::OpenStream(const CString& name, StorageMode mode, bool direct) {
  if (name.IsEmpty()) return nullptr;
  CPackageElement* element = FindOrCreate(name, mode);
  // Only folders are turned away here. A compound file element passes even though it counts as a
  // storage, because OpenFolder opens its underlying stream through this method.
  if (element == nullptr || element->isFolder) return nullptr;
  if (element->data) {
    CPackageStreamData* data = element->data.Get();
    // An owner means a stream is still open on these data, so a second open is refused, even for
    // reading.
    if (data->GetOwner() != nullptr) {
      SetError(STG_E_ACCESS_DENIED);
      return nullptr;
    }
    // Data opened for reading are reopened when writing is asked for; the reverse case keeps the
    // writable data as they are.
    if ((data->GetDataMode() & STG_WRITE) == 0 && (mode & STG_WRITE) != 0) data->ReopenForWriting(mode);
    return new CPackageStream(data);
  }
  auto* stream = new CPackageStream(ElementUrl(*element), mode, direct);
  // The element takes its own reference, so the data stay after the caller deletes the stream and
  // the next open finds them above.
  element->data.Reset(stream->GetData());
  element->data->SetName(element->name);
  return stream;
}

CStorageInterface* CPackageStorage::OpenFolder(const CString& name, StorageMode mode, bool direct, bool package) {
  if (name.IsEmpty()) return nullptr;
  CPackageElement* element = FindOrCreate(name, mode);
  if (element == nullptr) return nullptr;

  // Takes known folders, and elements not yet marked as storage when a package folder is wanted. A
  // new name thus becomes a folder with package set and a compound file without it; an element
  // already marked as a compound file stays one either way.
  if (element->isFolder || (!element->isStorage && package)) {
    if (element->folder && element->folder->GetOwner() != nullptr) {
      SetError(STG_E_ACCESS_DENIED);
      return nullptr;
    }
    // The existing content serves unless it is read-only and writing is asked for; in that case a
    // new content is made below.
    if (element->folder && ((element->folder->GetMode() & STG_WRITE) != 0 || (mode & STG_WRITE) == 0))
      return new CPackageStorage(element->folder.Get());
    // An element that already holds stream data cannot be turned into a folder.
    if (!element->folder && element->data) return nullptr;
    const bool fresh = !element->folder;
    element->isFolder = element->isStorage = true;
    auto* storage = new CPackageStorage(ElementUrl(*element), mode, direct, false);
    if (fresh) storage->GetContent()->SetName(element->name);
    element->folder.Reset(storage->GetContent());
    return storage;
  }

  std::unique_ptr<CStreamInterface> stream(OpenStream(name, mode, direct));
  // The type test must come before the static_cast below, which relies on it.
  if (!stream || !stream->IsKindOfType(CPackageStream::RuntimeType())) {
    SetError((mode & STG_WRITE) ? STG_E_CANT_CREATE : STG_E_NOT_FOUND);
    return nullptr;
  }
  element->isStorage = true;
  CPackageStreamData* data = static_cast<CPackageStream*>(stream.get())->GetData();
  // The element's reference keeps the data alive while the stream wrapper is deleted, which
  // happens before the compound file starts working on the same data.
  element->data.Reset(data);
  stream.reset();
  auto* storage = new CPackageCompoundStorage(data);
  // The storage is returned even when the compound file reports an error, so callers have to check
  // its error as well as test for null.
  data->SetStorageOpened(storage->PeekError() == STG_OK);
  return storage;
}

CStorageInterface* CPackageStorage::OpenStorage(const CString& name, StorageMode mode, bool direct) {
  return OpenFolder(name, mode, direct, false);
}

CStorageInterface* CPackageStorage::OpenPackageStorage(const CString& name, StorageMode mode, bool direct) {
  return OpenFolder(name, mode, direct, true);
}

bool CPackageStorage::IsStream(const CString& name) {
  const CPackageElement* element = name.IsEmpty() ? nullptr : m_content->Find(name);
  // Decided by the isStorage flag alone, which OpenFolder sets; the element's bytes are not
  // examined.
  return element != nullptr && !element->isStorage;
}

bool CPackageStorage::IsStorage(const CString& name) {
  const CPackageElement* element = name.IsEmpty() ? nullptr : m_content->Find(name);
  return element != nullptr && element->isStorage;
}

bool CPackageStorage::HasElement(const CString& name) { return !name.IsEmpty() && m_content->Find(name) != nullptr; }

bool CPackageStorage::Remove(const CString& name) {
  if (name.IsEmpty()) return false;
  CPackageElement* element = m_content->Find(name);
  if (element == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  // Only marks the element. Find skips it from now on, so the name is free at once: after removing
  // "a", opening "a" may append a second element, and Revert drops that one and brings the first
  // back.
  element->removed = true;
  return true;
}

bool CPackageStorage::Rename(const CString& name, const CString& newName) {
  if (name.IsEmpty() || newName.IsEmpty()) return false;
  // The new name is tested first, so renaming an existing element to its own name is refused too.
  if (m_content->Find(newName) != nullptr) {
    SetError(STG_E_ACCESS_DENIED);
    return false;
  }
  CPackageElement* element = m_content->Find(name);
  if (element == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  // creationName stays as it was, which is what lets Revert restore the old name.
  element->name = newName;
  return true;
}

bool CPackageStorage::MoveTo(const CString& name, CStorageInterface* target, const CString& newName) {
  if (name.IsEmpty() || newName.IsEmpty() || target == nullptr) return false;
  // Within one storage a move is just a rename. If the new name is taken, the call falls through
  // to CopyElementTo, which refuses this storage as target, and the move fails.
  if (target == this && m_content->Find(newName) == nullptr) return Rename(name, newName);
  // The source is removed only after the copy has succeeded.
  return CopyElementTo(name, target, newName) && Remove(name);
}

bool CPackageStorage::CopyElementTo(const CString& name, CStorageInterface* target, const CString& newName) {
  if (name.IsEmpty() || target == nullptr || target == this) return false;
  CPackageElement* element = m_content->Find(name);
  if (element == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  return CopyElement(*element, target, newName.IsEmpty() ? name : newName);
}

bool CPackageStorage::CopyTo(CStorageInterface* target) {
  if (target == nullptr || target == this) return false;
  target->SetClassId(GetClassId());
  target->SetDirty();
  for (std::size_t i = 0; i < m_content->Count(); ++i) {
    CPackageElement& element = *m_content->At(i);
    if (element.removed) continue;
    if (!CopyElement(element, target, element.name)) {
      // The target's error becomes this storage's, and the copy stops at the first element that
      // fails; those already copied stay in the target.
      SetError(target->GetError());
      break;
    }
  }
  // An error pending on either storage from before the call also makes the result false.
  return m_error == STG_OK && target->PeekError() == STG_OK;
}

bool CPackageStorage::CopyElement(CPackageElement& element, CStorageInterface* target, const CString& newName) {
  return element.isStorage ? CopyStorageElement(element, target, newName) : CopyStreamElement(element, target, newName);
}

bool CPackageStorage::CopyStorageElement(CPackageElement& element, CStorageInterface* target, const CString& newName) {
  const bool direct = m_content->IsDirect();
  // A package folder stays a folder when it goes to another package.
  const bool asFolder = element.isFolder && target->IsKindOfType(CPackageStorage::RuntimeType());
  std::unique_ptr<CStorageInterface> copy(asFolder ? target->OpenPackageStorage(newName, kCopyTargetMode, direct)
                                                   : target->OpenStorage(newName, kCopyTargetMode, direct));
  if (!copy) {
    target->SetError(STG_E_CANT_CREATE);
    return false;
  }
  // A folder that is open is copied through its owner, since opening it again would be denied.
  // Otherwise a temporary storage is opened, and the unique_ptr closes it when the copy ends.
  CStorageInterface* source = element.folder ? element.folder->GetOwner() : nullptr;
  std::unique_ptr<CStorageInterface> opened;
  if (source == nullptr) {
    opened.reset(OpenStorage(element.name, m_content->GetMode(), direct));
    source = opened.get();
  }
  if (source == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  copy->SetClassId(source->GetClassId());
  source->CopyTo(copy.get());
  // CopyTo's result is not used; a failure reaches this storage through the source's error.
  SetError(source->GetError());
  FinishElementCopy(*copy, *target);
  return m_error == STG_OK && target->PeekError() == STG_OK;
}

bool CPackageStorage::CopyStreamElement(CPackageElement& element, CStorageInterface* target, const CString& newName) {
  const bool direct = m_content->IsDirect();
  std::unique_ptr<CStreamInterface> copy(target->OpenStream(newName, kCopyTargetMode, direct));
  if (!copy) {
    target->SetError(STG_E_CANT_CREATE);
    return false;
  }
  // As with folders, a stream in use is read through its present owner, because OpenStream would
  // refuse a second one.
  CStreamInterface* source = element.data ? element.data->GetOwner() : nullptr;
  std::unique_ptr<CStreamInterface> opened;
  if (source == nullptr) {
    opened.reset(OpenStream(element.name, m_content->GetMode(), direct));
    source = opened.get();
  }
  if (source == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  // Nothing is moved into a target stream that opened with an error.
  if (copy->PeekError() == STG_OK) source->CopyTo(*copy);
  SetError(source->GetError());
  FinishElementCopy(*copy, *target);
  return m_error == STG_OK && target->PeekError() == STG_OK;
}

bool CPackageStorage::Commit() { return m_content->Commit(); }

bool CPackageStorage::Revert() {
  m_content->Revert();
  return true;
}
