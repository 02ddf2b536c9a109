// CEntryBinding: open counts on entries, closing the last opener's entry, and access and sharing checks.
#include "storage/CEntryBinding.h"

#include <vector>

#include "storage/CDirEntry.h"
#include "storage/CDirectoryStream.h"
#include "storage/CStorageBase.h"
#include "storage/CTemporaryFile.h"

// Ties open objects to directory entries by counting their holders. Binding raises an entry's open
// count, and rebinding or destruction lowers it; the release that brings it to zero deletes a
// zombie entry or invalidates a temporary one. The mode check weighs a requested mode against the
// one the entry is already open with.
CCompoundFile::CCompoundFile() = default;

CCompoundFile::~CCompoundFile() = default;

void CCompoundFile::MoveError(CStorageBase& target) {
  if (io.GetError() == STG_OK) return;
  target.SetError(io.GetError());
  io.ResetError();
}

// The walk uses its own stack and follows both siblings and the children, so a deep tree costs no
// call depth. Without a directory or root the set ends up empty.
void CCompoundFile::RememberStored() {
  stored.clear();
  if (io.GetDirectory() == nullptr || io.GetDirectory()->GetRoot() == nullptr) return;
  std::vector<CAvlNode*> pending{io.GetDirectory()->GetRoot()};
  while (!pending.empty()) {
    auto* entry = static_cast<CDirEntry*>(pending.back());
    pending.pop_back();
    stored.insert(entry);
    for (CAvlNode* next : {entry->Left(), entry->Right(), *entry->ChildSlot()})
      if (next != nullptr) pending.push_back(next);
  }
}

CEntryBinding::CEntryBinding(const StorageMode* mode, std::shared_ptr<CCompoundFile> file, CDirEntry* entry)
    : m_mode(mode), m_file(std::move(file)) {
  Bind(entry);
}

CEntryBinding::~CEntryBinding() { Release(); }

void CEntryBinding::Bind(CDirEntry* entry) {
  // Releasing first could bring the count to zero and delete the very entry about to be bound.
  if (entry == m_entry) return;
  Release();
  m_entry = entry;
  if (m_entry != nullptr) ++m_entry->m_openCount;
}

void CEntryBinding::Release() {
  CDirEntry* entry = m_entry;
  m_entry = nullptr;
  if (entry == nullptr || entry->m_openCount == 0 || --entry->m_openCount != 0) return;
  const bool temporary = m_file->temporaries.erase(entry) != 0;
  if (entry->m_zombie)
    delete entry;
  else if (temporary)
    entry->Invalidate(true);
}

CBinaryStream* CEntryBinding::GetUnderlyingStream() const { return m_file ? m_file->io.GetStream() : nullptr; }

bool CEntryBinding::IsValid() const { return m_entry != nullptr && !m_entry->m_invalid; }

bool CEntryBinding::CheckAccess(bool write) const {
  if (!IsValid()) return false;
  // Write access matters only for a direct entry; the mode is read through the pointer at each
  // call.
  return !(write && m_entry->m_direct && (*m_mode & STG_WRITE) == 0);
}

bool CEntryBinding::CheckOpenMode(StorageMode mode, const CDirEntry* entry) {
  if (mode == STG_INTERNAL_MODE) return true;
  // An entry nobody holds counts as 0xFFFF, with every sharing bit set, so the requested mode
  // alone decides.
  const StorageMode current = entry != nullptr && entry->m_openCount != 0 ? entry->m_openMode : 0xFFFF;
  if ((mode & STG_READWRITE) == STG_READ && (mode & STG_SHARE_DENYWRITE) && (current & STG_SHARE_DENYWRITE))
    return true;
  return (mode & STG_SHARE_EXCLUSIVE) && (current & STG_SHARE_EXCLUSIVE);
}
