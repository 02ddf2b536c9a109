// CCompoundStorage: opening roots and elements, listing, copying, moving, committing and reverting storages.
#include "storage/CCompoundStorage.h"

#include <set>
#include <vector>

#include "storage/CBinaryStream.h"
#include "storage/CCompObjStream.h"
#include "storage/CCompoundChecker.h"
#include "storage/CCompoundHeader.h"
#include "storage/CCompoundStream.h"
#include "storage/CDirEntry.h"
#include "storage/CDirectoryStream.h"
#include "storage/COleInfoStream.h"
#include "storage/CStorageInfo.h"
#include "storage/CTemporaryFile.h"

// Presents one entry of a compound file's directory tree as a storage. The root object opens the
// file and binds to the root entry; storages and streams opened from it share the same
// CCompoundFile and differ only in their entry and mode. Changes gather in the entries, commits
// pass them upward, and only the root's commit writes the file. Failed opens still return an
// object, which has no entry and carries the error, so callers must look at the error rather than
// test for null.
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CCompoundStorage, CStorageInterface)

namespace {

// Without STG_NOCREATE here, opening a missing copy target creates it.
constexpr StorageMode kCopyTargetMode = STG_SHARE_EXCLUSIVE | STG_WRITE;
constexpr std::uint32_t kConvertFlag = 0x4;

// The children of a storage entry in name order, gathered first so that the
// tree may change while they are visited.
std::vector<CDirEntry*> Children(CDirEntry* parent) {
  std::vector<CDirEntry*> result;
  std::vector<CAvlNode*> pending;
  // An in-order walk with its own stack instead of recursion. For a node B with left child A and
  // right child C, B and A are pushed, A is taken, then B, and then C is reached through B's right
  // link. Removed entries are included, so callers that must not see them test m_invalid
  // themselves.
  for (CAvlNode* node = *parent->ChildSlot(); node != nullptr || !pending.empty();) {
    while (node != nullptr) {
      pending.push_back(node);
      node = node->Left();
    }
    node = pending.back();
    pending.pop_back();
    result.push_back(static_cast<CDirEntry*>(node));
    node = node->Right();
  }
  return result;
}

// Streams go back to what their own last commit gave them; given the
// elements the file holds, the whole tree goes back to the file instead,
// since only the root's commit writes it.
void RevertTree(CDirEntry* entry, const std::set<const CDirEntry*>* stored) {
  // An element the file does not hold was made after the last commit there,
  // even when a commit below the root has cleared its mark.
  if (stored != nullptr)
    for (CDirEntry* child : Children(entry))
      if (stored->count(child) == 0) child->m_created = true;
  // The children are gathered again after the entry's own Revert, so the loop below works on the
  // tree as it stands then. Invalid children are passed over, and nested storages are handled by
  // recursion with the same stored set.
  entry->Revert();
  for (CDirEntry* child : Children(entry)) {
    if (child->m_invalid) continue;
    if (child->IsStorage()) {
      RevertTree(child, stored);
    } else {
      if (stored != nullptr) child->DropCopies();
      child->Revert();
    }
  }
}

// The walk starts at the entry itself, so an entry lies within itself. MoveTo relies on this to
// refuse a storage as its own target.
bool LiesWithin(const CDirEntry* entry, const CDirEntry* ancestor) {
  for (const CDirEntry* up = entry; up != nullptr; up = up->GetParent())
    if (up == ancestor) return true;
  return false;
}

}  // namespace

CCompoundStorage::CCompoundStorage(const CString& fileName, StorageMode mode, bool direct)
    : m_binding(&m_mode, std::make_shared<CCompoundFile>(), nullptr), m_name(fileName) {
  CCompoundFile& file = m_binding.File();
  if (m_name.IsEmpty()) {
    // The temporary file belongs to the shared CCompoundFile rather than to this object, so it
    // lasts as long as an element still holds that file.
    file.tempFile = std::make_unique<CTemporaryFile>();
    m_name = file.tempFile->GetName();
  }
  m_mode = mode;
  if (!file.io.Open(m_name, mode)) {
    MoveError();
    return;
  }
  // Laying out a new file over unreadable content is allowed only when the mode has STG_TRUNCATE
  // without STG_NOCREATE. With both flags, Init gets false and such a file is refused.
  Init((mode & (STG_NOCREATE | STG_TRUNCATE)) == STG_TRUNCATE);
  if (CDirEntry* root = m_binding.Entry()) {
    root->m_direct = direct;
    root->m_openMode = mode;
  }
}

CCompoundStorage::CCompoundStorage(CBinaryStream* stream, bool direct)
    : m_binding(&m_mode, std::make_shared<CCompoundFile>(), nullptr) {
  // The mode follows from what the stream can do, since the caller passes none.
  m_mode = stream != nullptr && stream->IsWritable() ? STG_READWRITE : STG_READ;
  if (stream == nullptr) {
    SetError(STG_E_GENERAL);
    return;
  }
  if (stream->GetError() != STG_OK) {
    SetError(stream->GetError());
    return;
  }
  m_binding.Io().SetStream(stream, false);
  const std::uint32_t size = stream->Seek(STREAM_SEEK_END_POS);
  stream->Seek(0);
  // Only an empty stream may be laid out anew. One that holds other data is left as it is and
  // gives a format error.
  Init(size == 0);
  if (CDirEntry* root = m_binding.Entry()) {
    root->m_direct = direct;
    root->m_openMode = m_mode;
  }
  MoveError();
}

CCompoundStorage::CCompoundStorage(std::shared_ptr<CCompoundFile> file, CDirEntry* entry, StorageMode mode)
    : m_binding(&m_mode, std::move(file), entry) {
  // Without an entry the object only carries an error, so the read and write bits are taken out of
  // its mode.
  if (entry != nullptr)
    m_name = entry->Working().GetName();
  else
    mode = static_cast<StorageMode>(mode & ~STG_READWRITE);
  m_mode = mode;
  // The binding has already counted this opener, so a count of 1 means it is the first, and its
  // mode is the one recorded on the entry.
  if (entry != nullptr && entry->m_openCount == 1) entry->m_openMode = mode;
}

CCompoundStorage::~CCompoundStorage() {
  const bool valid = m_binding.IsValid();
  // The commit must come before the root closes the file below. A writable storage that is neither
  // direct nor set to commit by itself is not committed here.
  if (valid && (m_mode & STG_WRITE) && (m_autoCommit || m_binding.Entry()->m_direct) && !Commit() && !m_root) {
    // The parent's next commit reports what could not be committed here.
    const StorageError code = GetError();
    m_binding.Io().SetError(code != STG_OK ? code : STG_E_CANT_WRITE);
  }
  if (m_root && m_binding.HasFile()) {
    CCompoundIo& io = m_binding.Io();
    io.Close();
    // A caller's stream may go with the root; elements still open must not
    // reach it afterwards.
    if (!io.IsOwnFile()) io.SetStream(nullptr, false);
  }
}

// Ends in one of three ways: an existing file is loaded, an empty one is laid out, or unreadable
// content is either refused or, with create set, cut to zero length and laid out. The root entry
// is bound only after that has worked, so after a failure the object has an error and no entry.
void CCompoundStorage::Init(bool create) {
  m_root = true;
  CCompoundIo& io = m_binding.Io();
  bool loaded = false;
  if (io.GetError() == STG_OK && io.GetStream() != nullptr) {
    CBinaryStream& stream = *io.GetStream();
    const std::uint32_t size = stream.Seek(STREAM_SEEK_END_POS);
    stream.Seek(0);
    if (size != 0) {
      loaded = io.Load();
      if (!loaded && !create) {
        // Never set up anew over a file that is not ours unless asked to.
        io.ResetError();
        SetError(STG_E_FORMAT);
        return;
      }
      if (!loaded) {
        stream.SetStreamSize(0);
        stream.Seek(0);
      }
    }
  }
  io.ResetError();
  if (!loaded) io.InitialiseNew();
  if (io.GetError() == STG_OK && io.GetDirectory() != nullptr) {
    m_binding.Bind(io.GetDirectory()->GetRoot());
    // Notes which elements the file holds now; a root Revert compares the tree with this set.
    m_binding.File().RememberStored();
  }
  MoveError();
}

bool CCompoundStorage::IsStorageFile(CBinaryStream& stream) {
  const std::uint32_t position = stream.Tell();
  // The probe leaves the stream as it found it: the position is put back, and an error is cleared
  // only if it was not there before the header was read.
  const bool hadError = stream.GetError() != STG_OK;
  CCompoundHeader header;
  const bool ok = header.Load(stream) && header.Check();
  if (!hadError) stream.ResetError();
  stream.Seek(position);
  return ok;
}

bool CCompoundStorage::IsStorageFile(const CString& fileName) {
  CCompoundIo io;
  // STG_NOCREATE keeps the test from making a file that does not exist. Load also sets up the
  // system streams, so this test asks for more than the stream version, which looks at the header
  // alone.
  return io.Open(fileName, STG_READ | STG_NOCREATE | STG_SHARE_DENYNONE) && io.Load();
}

bool CCompoundStorage::CheckAccess(bool write) {
  if (m_binding.CheckAccess(write)) return true;
  SetError(STG_E_ACCESS_DENIED);
  return false;
}

bool CCompoundStorage::CheckOpenMode(StorageMode mode) {
  if (CEntryBinding::CheckOpenMode(mode, nullptr)) return true;
  SetError(STG_E_ACCESS_DENIED);
  return false;
}

CDirEntry* CCompoundStorage::FindChild(const CString& name) const {
  if (!m_binding.IsValid()) return nullptr;
  CDirEntry* entry = m_binding.Io().GetDirectory()->Find(m_binding.Entry(), name);
  // Removed elements can still be in the tree, so they are treated here as not found.
  return entry != nullptr && !entry->m_invalid ? entry : nullptr;
}

CCompoundStorage* CCompoundStorage::AsCompound(CStorageInterface* other) const {
  return other != nullptr && other->IsKindOfType(CCompoundStorage::RuntimeType()) ? static_cast<CCompoundStorage*>(other)
                                                                                  : nullptr;
}

CString CCompoundStorage::GetName() {
  // An element can be renamed through its parent while it is open, so its name is read from the
  // entry each time. The root keeps the file name, and an object whose entry is gone gives the
  // last name it knew.
  if (!m_root && m_binding.IsValid()) m_name = m_binding.Entry()->Working().GetName();
  return m_name;
}

void CCompoundStorage::SetClassId(const CClassId& id) {
  if (CDirEntry* entry = m_binding.Entry()) entry->Working().SetClassId(id.GetBytes());
}

CClassId CCompoundStorage::GetClassId() const {
  const CDirEntry* entry = m_binding.Entry();
  return entry != nullptr ? CClassId(entry->Working().GetClassId()) : CClassId();
}

void CCompoundStorage::SetDirty() {
  if (CDirEntry* entry = m_binding.Entry()) entry->SetDirty();
}

// The class is recorded in three places: the directory entry, the CCompObjStream and the
// COleInfoStream. If the second cannot be stored, the third is not written, but the change to the
// entry stays.
void CCompoundStorage::SetClass(const CClassId& id, std::uint32_t format, const CString& userType) {
  if (!CheckAccess(true)) return;
  SetClassId(id);
  SetDirty();
  CCompObjStream compObj(*this, true);
  compObj.SetClassId(id);
  compObj.SetFormat(format);
  compObj.SetUserType(userType);
  if (!compObj.Store()) {
    SetError(compObj.GetError() != STG_OK ? compObj.GetError() : STG_E_CANT_WRITE);
    return;
  }
  COleInfoStream ole(*this, true);
  if (!ole.Store()) SetError(ole.GetError() != STG_OK ? ole.GetError() : STG_E_CANT_WRITE);
}

void CCompoundStorage::SetClassForConversion(const CClassId& id, std::uint32_t format, const CString& userType) {
  if (!CheckAccess(true)) return;
  SetClass(id, format, userType);
  // SetClass has just stored this stream, so it is stored a second time with the convert bit added
  // to its flags.
  COleInfoStream ole(*this, true);
  ole.SetFlags(ole.GetFlags() | kConvertFlag);
  if (!ole.Store()) SetError(ole.GetError() != STG_OK ? ole.GetError() : STG_E_CANT_WRITE);
}

CClassId CCompoundStorage::GetClassName() {
  CCompObjStream compObj(*this, false);
  if (compObj.Load()) return compObj.GetClassId();
  // Failing to load the stream counts as having no class, so the error is cleared from the shared
  // I/O manager, where a later operation on the file would otherwise meet it. The other getters
  // below do the same.
  m_binding.Io().ResetError();
  return CClassId();
}

std::uint32_t CCompoundStorage::GetFormat() {
  CCompObjStream compObj(*this, false);
  if (compObj.Load()) return compObj.GetFormat();
  m_binding.Io().ResetError();
  return 0;
}

CString CCompoundStorage::GetUserTypeName() {
  CCompObjStream compObj(*this, false);
  if (compObj.Load()) return compObj.GetUserType();
  m_binding.Io().ResetError();
  return CString();
}

bool CCompoundStorage::GetConvertFlag() {
  COleInfoStream ole(*this, false);
  if (ole.Load()) return (ole.GetFlags() & kConvertFlag) != 0;
  m_binding.Io().ResetError();
  return false;
}

void CCompoundStorage::ListElements(CStorageInfoList& list) {
  if (!m_binding.CheckAccess(false)) return;
  for (CDirEntry* child : Children(m_binding.Entry()))
    if (!child->m_invalid) list.Append(CStorageInfo(*child));
}

// Copies one element, opening the source inside this storage and the copy inside the target. A
// storage is copied through CopyTo, which calls this method again for each of its children, so a
// whole subtree is copied depth first. The first test returns false without setting an error here;
// CopyTo then takes the error from the target.
bool CCompoundStorage::CopyElementTo(const CString& name, CStorageInterface* target, const CString& newName) {
  if (!m_binding.IsValid() || target == nullptr || !target->CheckAccess(true)) return false;
  CDirEntry* element = FindChild(name);
  if (element == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  const bool direct = m_binding.Entry()->m_direct;
  if (element->IsStorage()) {
    std::unique_ptr<CStorageInterface> source(OpenStorage(name, STG_INTERNAL_MODE, false));
    std::unique_ptr<CStorageInterface> copy(target->OpenStorage(newName, kCopyTargetMode, direct));
    copy->SetClassId(source->GetClassId());
    source->CopyTo(copy.get());
    SetError(source->GetError());
    FinishElementCopy(*copy, *target);
  } else {
    std::unique_ptr<CStreamInterface> source(OpenStream(name, STG_INTERNAL_MODE, true));
    std::unique_ptr<CStreamInterface> copy(target->OpenStream(newName, kCopyTargetMode, direct));
    if (copy->PeekError() == STG_OK) source->CopyTo(*copy);
    SetError(source->GetError());
    FinishElementCopy(*copy, *target);
  }
  return m_error == STG_OK && target->PeekError() == STG_OK;
}

bool CCompoundStorage::CopyTo(CStorageInterface* target) {
  if (!m_binding.IsValid() || target == nullptr || !target->CheckAccess(true) || Equals(target)) {
    SetError(STG_E_ACCESS_DENIED);
    return false;
  }
  target->SetClassId(GetClassId());
  target->SetDirty();
  CStorageInfoList list;
  // The names are listed before anything is copied, so elements that the copying adds do not
  // lengthen the loop. The first failure ends it, and elements copied by then stay in the target.
  ListElements(list);
  for (std::uint32_t i = 0; i < list.Count(); ++i) {
    const CString& name = list.Get(i)->GetName();
    if (!CopyElementTo(name, target, name)) {
      SetError(target->GetError());
      break;
    }
  }
  return m_error == STG_OK && target->PeekError() == STG_OK;
}

bool CCompoundStorage::Commit() {
  if (!m_binding.IsValid()) return false;
  if ((m_mode & STG_WRITE) == 0) {
    SetError(STG_E_ACCESS_DENIED);
    return false;
  }
  CDirEntry* entry = m_binding.Entry();
  bool ok = true;
  // Children commit before the storage itself, removed ones included, because Children does not
  // filter them. A failure stops the loop, and the file is then not written.
  for (CDirEntry* child : Children(entry)) {
    if (!child->Commit()) {
      ok = false;
      break;
    }
  }
  // Only the root writes the file; a sub-storage's commit hands its
  // changes to its parent.
  if (ok && m_root) {
    ok = (!entry->IsDirty() || entry->Commit()) && m_binding.Io().CommitAll();
    // Updated only after a successful write, so that after a failed commit a Revert still goes
    // back to the elements the file really holds.
    if (ok) m_binding.File().RememberStored();
  }
  MoveError();
  if (!ok) SetError(STG_E_CANT_WRITE);
  return ok;
}

bool CCompoundStorage::Revert() {
  if (!m_binding.IsValid()) return false;
  // Direct changes are in the file already: there is nothing to go back to.
  if (m_binding.Entry()->m_direct) {
    SetError(STG_E_NOT_SUPPORTED);
    return false;
  }
  CCompoundFile& file = m_binding.File();
  // The root passes the stored set and so returns the whole tree to the file's state. A
  // sub-storage passes null, which takes its streams back to their own last commit.
  RevertTree(m_binding.Entry(), m_root ? &file.stored : nullptr);
  if (m_root) file.RememberStored();
  MoveError();
  return m_error == STG_OK;
}

// The last argument is not used: a stream that nobody has open takes the direct setting of its
// parent. The caller owns the returned object.
CStreamInterface* CCompoundStorage::OpenStream(const CString& name, StorageMode mode, bool) {
  if (!m_binding.CheckAccess(false) || !CEntryBinding::CheckOpenMode(mode, nullptr)) {
    // The refusal travels with the object the caller looks at.
    auto* refused = new CCompoundStream(m_binding.SharedFile(), nullptr, mode);
    refused->SetError(STG_E_ACCESS_DENIED);
    return refused;
  }
  CCompoundIo& io = m_binding.Io();
  CDirEntry* parent = m_binding.Entry();
  CDirEntry* element = io.GetDirectory()->Find(parent, name);
  if (element != nullptr && element->m_invalid) element = nullptr;
  bool temporary = false;
  if (element == nullptr) {
    if ((mode & STG_NOCREATE) == 0) {
      // Creation depends on STG_NOCREATE alone, not on the write bit. The write bit only selects
      // the error code: STG_E_CANT_CREATE for writers, STG_E_NOT_FOUND for readers.
      element = io.GetDirectory()->Create(parent, name, CDirRecord::TYPE_STREAM);
      temporary = element != nullptr && name.IsEmpty();
    }
    if (element == nullptr) io.SetError((mode & STG_WRITE) ? STG_E_CANT_CREATE : STG_E_NOT_FOUND);
  } else if (!CEntryBinding::CheckOpenMode(mode, element)) {
    io.SetError(STG_E_ACCESS_DENIED);
    element = nullptr;
  } else if (element->IsStorage()) {
    io.SetError(STG_E_NOT_FOUND);
    element = nullptr;
  }
  if (element != nullptr && element->m_openCount == 0) element->m_direct = parent->m_direct;
  auto* stream = new CCompoundStream(m_binding.SharedFile(), element, mode);
  // An element created without a name is noted in the shared file as temporary.
  if (temporary) m_binding.File().temporaries.insert(element);
  if (element != nullptr && !element->m_direct) stream->SetAutoCommit(true);
  m_binding.File().MoveError(*stream);
  return stream;
}

CStorageInterface* CCompoundStorage::OpenStorage(const CString& name, StorageMode mode, bool direct) {
  if (!m_binding.CheckAccess(false) || !CEntryBinding::CheckOpenMode(mode, nullptr)) {
    auto* refused = new CCompoundStorage(m_binding.SharedFile(), nullptr, mode);
    refused->SetError(STG_E_ACCESS_DENIED);
    return refused;
  }
  CCompoundIo& io = m_binding.Io();
  CDirEntry* parent = m_binding.Entry();
  // A storage cannot be direct below a transacted parent, because its changes would bypass the
  // parent's commit.
  if (direct && !parent->m_direct) direct = false;
  CDirEntry* element = io.GetDirectory()->Find(parent, name);
  if (element != nullptr && element->m_invalid) element = nullptr;
  bool temporary = false;
  if (element == nullptr) {
    if ((mode & STG_NOCREATE) == 0) {
      element = io.GetDirectory()->Create(parent, name.IsEmpty() ? CString("Temp Stg ") : name, CDirRecord::TYPE_STORAGE);
      temporary = element != nullptr && name.IsEmpty();
    }
    if (element == nullptr) io.SetError((mode & STG_WRITE) ? STG_E_CANT_CREATE : STG_E_NOT_FOUND);
  } else if (!CEntryBinding::CheckOpenMode(mode, element)) {
    io.SetError(STG_E_ACCESS_DENIED);
    element = nullptr;
  } else if (!element->IsStorage()) {
    io.SetError(STG_E_NOT_FOUND);
    element = nullptr;
  }
  if (element != nullptr && (mode & STG_WRITE)) {
    // The first opener decides how the element takes changes; a later
    // writer asking the other way is refused.
    if (element->m_openCount == 0)
      element->m_direct = direct;
    else if (element->m_direct != direct) {
      io.SetError(STG_E_ACCESS_DENIED);
      element = nullptr;
    }
  }
  auto* storage = new CCompoundStorage(m_binding.SharedFile(), element, mode);
  if (temporary) m_binding.File().temporaries.insert(element);
  m_binding.File().MoveError(*storage);
  // Makes the destructor commit, so a writer's changes reach the parent when the object is
  // deleted.
  if (mode & STG_WRITE) storage->SetAutoCommit(true);
  return storage;
}

CStorageInterface* CCompoundStorage::OpenPackageStorage(const CString&, StorageMode mode, bool) {
  SetError(STG_E_NOT_SUPPORTED);
  return new CCompoundStorage(m_binding.SharedFile(), nullptr, mode);
}

bool CCompoundStorage::IsStream(const CString& name) {
  if (!m_binding.CheckAccess(false)) return false;
  const CDirEntry* element = FindChild(name);
  return element != nullptr && element->Working().GetType() == CDirRecord::TYPE_STREAM;
}

bool CCompoundStorage::IsStorage(const CString& name) {
  if (!m_binding.CheckAccess(false)) return false;
  const CDirEntry* element = FindChild(name);
  return element != nullptr && element->Working().GetType() == CDirRecord::TYPE_STORAGE;
}

bool CCompoundStorage::HasElement(const CString& name) {
  return m_binding.CheckAccess(false) && FindChild(name) != nullptr;
}

bool CCompoundStorage::Remove(const CString& name) {
  if (!CheckAccess(true)) return false;
  CDirEntry* element = FindChild(name);
  if (element == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  // The entry is marked rather than taken out here; FindChild and ListElements skip it from then
  // on.
  element->Invalidate(true);
  return true;
}

bool CCompoundStorage::Rename(const CString& name, const CString& newName) {
  if (!CheckAccess(true)) return false;
  if (FindChild(name) == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  // The directory refuses a name already taken and leaves both elements as
  // they were.
  const bool ok = m_binding.Io().GetDirectory()->Rename(m_binding.Entry(), name, newName);
  MoveError();
  return ok;
}

// Within one file and under an unchanged name, the directory entry is simply moved to the new
// parent. Otherwise the element is copied and then removed, and since Remove runs only after a
// successful copy, a failed copy leaves the source in place.
bool CCompoundStorage::MoveTo(const CString& name, CStorageInterface* target, const CString& newName) {
  CCompoundStorage* compound = AsCompound(target);
  const bool targetWritable =
      target != nullptr && (compound != nullptr ? compound->m_binding.CheckAccess(true) : target->CheckAccess(true));
  if (!m_binding.CheckAccess(true) || !targetWritable || Equals(target)) {
    SetError(STG_E_ACCESS_DENIED);
    return false;
  }
  CDirEntry* element = FindChild(name);
  if (element == nullptr) {
    SetError(STG_E_NOT_FOUND);
    return false;
  }
  // Moving onto a name the target already uses would overwrite that element.
  if (target->HasElement(newName)) {
    SetError(STG_E_CANT_CREATE);
    return false;
  }
  bool ok;
  if (compound != nullptr && compound->m_binding.SharedFile() == m_binding.SharedFile() && newName == name) {
    // Moving storage A into its own child A/B would cut both off from the root, since A would then
    // hang below itself.
    if (element->IsStorage() && LiesWithin(compound->m_binding.Entry(), element)) {
      SetError(STG_E_ACCESS_DENIED);
      return false;
    }
    ok = m_binding.Io().GetDirectory()->Move(m_binding.Entry(), compound->m_binding.Entry(), name);
    if (!ok) {
      MoveError();
      const StorageError code = m_error != STG_OK ? m_error : compound->PeekError();
      SetError(code);
      // Both storages get the same code, so the failure shows whichever one the caller asks.
      compound->SetError(code);
    }
  } else {
    ok = CopyElementTo(name, target, newName) && Remove(name);
  }
  if (!ok) MoveError();
  return ok;
}

bool CCompoundStorage::CheckAllocationTables() {
  if (!m_binding.IsValid()) return false;
  // Checks only the state in memory; unlike CCompoundIo::Validate, it neither reads the file again
  // nor calls the error callback.
  return CCompoundChecker(m_binding.Io()).Run() == 0;
}

bool CCompoundStorage::Equals(const CStorageInterface* other) const {
  const CCompoundStorage* compound = AsCompound(const_cast<CStorageInterface*>(other));
  // Two objects are equal when they are bound to the same entry, even if they were opened
  // separately. Objects without an entry equal nothing, not even themselves.
  return compound != nullptr && compound->m_binding.Entry() == m_binding.Entry() && m_binding.Entry() != nullptr;
}
