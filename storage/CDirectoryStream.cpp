// CDirectoryStream: reading the record tree with every link checked, and writing the whole directory anew.
#include "storage/CDirectoryStream.h"

#include <cstring>
#include <vector>

#include "storage/CCompoundIo.h"
#include "storage/CDirEntry.h"

namespace {
constexpr std::uint32_t kRecord = CDirRecord::kSize;
}  // namespace

// Opens the directory chain named in the header and builds the entry tree from it. Problems are
// reported through the io object's error, since a constructor has no result.
CDirectoryStream::CDirectoryStream(CCompoundIo* io)
    : CDataStream(io, io->GetHeader().GetDirectoryStart(), kSizeFromChain) {
  if (io->GetError() != STG_OK) return;
  // A start of -2 means that no directory has been written yet. The new root is marked dirty so
  // that Store writes a directory even when nothing is added to it.
  if (io->GetHeader().GetDirectoryStart() == -2) {
    CDirRecord record;
    record.SetName("Root Entry");
    record.SetType(CDirRecord::TYPE_ROOT);
    m_root = new CDirEntry(io, record);
    m_root->SetDirty();
    return;
  }
  Load();
}

CDirectoryStream::~CDirectoryStream() { delete m_root; }

// Rounds up to whole pages: with 512-byte pages, 640 bytes become 1024. The sum is done in 64 bits
// so that a size near the 32-bit limit is refused instead of wrapping to a small one.
bool CDirectoryStream::SetSize(std::uint32_t bytes) {
  const std::uint64_t rounded = (std::uint64_t{bytes} + m_pageSize - 1) / m_pageSize * m_pageSize;
  if (rounded > 0xFFFFFFFFu) return false;
  return CDataStream::SetSize(static_cast<std::uint32_t>(rounded));
}

std::uint8_t* CDirectoryStream::GetEntry(std::uint32_t index, bool dirty) {
  // Computed in 64 bits, so a huge index, such as a negative link cast to unsigned, fails the test
  // and does not wrap back into the stream.
  if (std::uint64_t{index} * kRecord + kRecord > GetSize()) return nullptr;
  return GetPointer(index * kRecord, true, dirty);
}

// Walks the stored links with its own stack instead of recursion. The stored sibling shape is not
// kept: each record is inserted by name into its parent's tree, which gives the order Find relies
// on even if the file's order differs.
bool CDirectoryStream::Load() {
  struct Pending {
    std::int32_t index;
    CDirEntry* parent;
    int depth;
  };
  const std::uint32_t count = GetRecordCount();
  std::vector<bool> seen(count, false);
  std::vector<Pending> pending{{0, nullptr, 0}};
  while (!pending.empty()) {
    const Pending item = pending.back();
    pending.pop_back();
    if (item.index < 0) continue;
    const std::uint8_t* bytes = GetEntry(static_cast<std::uint32_t>(item.index), false);
    if (bytes == nullptr) continue;
    // A record reached twice means the links form a cycle or share a
    // subtree; a tree nested too deep would exhaust the stack later.
    if (seen[static_cast<std::uint32_t>(item.index)] || item.depth > CCompoundIo::kMaxDepth) {
      m_io->SetError(STG_E_GENERAL);
      return false;
    }
    seen[static_cast<std::uint32_t>(item.index)] = true;
    CDirRecord record;
    if (!record.Load(bytes)) {
      m_io->SetError(STG_E_GENERAL);
      continue;
    }
    // Record 0 is the root whatever type it claims; anything below it must be a storage or a
    // stream.
    if (item.parent == nullptr) {
      record.SetType(CDirRecord::TYPE_ROOT);
    } else if (record.GetType() != CDirRecord::TYPE_STORAGE && record.GetType() != CDirRecord::TYPE_STREAM) {
      m_io->SetError(STG_E_GENERAL);
      // Its links have not been queued yet, so whatever hangs only from this record is left out
      // too, while the rest of the tree still loads.
      continue;
    }
    const bool storage = record.GetType() != CDirRecord::TYPE_STREAM;
    // The root has no siblings and a stream has no children, so such links are ignored even when
    // the record holds them.
    const std::int32_t left = item.parent ? record.GetLink(CDirRecord::LINK_LEFT) : -1;
    const std::int32_t right = item.parent ? record.GetLink(CDirRecord::LINK_RIGHT) : -1;
    const std::int32_t child = storage ? record.GetLink(CDirRecord::LINK_CHILD) : -1;
    if (left == 0 || right == 0 || child == 0) continue;
    auto* entry = new CDirEntry(m_io, record);
    if (item.parent == nullptr) {
      m_root = entry;
    } else if (!CAvlNode::Insert(item.parent->ChildSlot(), entry)) {
      m_io->SetError(STG_E_CANT_CREATE);
      delete entry;
      continue;
    }
    entry->SetParent(item.parent);
    // Only the child link goes one level deeper; siblings keep the same parent and depth, so a
    // long sibling chain does not count as nesting.
    pending.push_back({child, entry, item.depth + 1});
    pending.push_back({right, item.parent, item.depth});
    pending.push_back({left, item.parent, item.depth});
  }
  return m_root != nullptr;
}

// The tree compares nodes, not strings, so a temporary entry carrying the name serves as the key.
// Removed entries stay in the tree until CleanUp and are found as well; callers have to look at
// m_invalid.
CDirEntry* CDirectoryStream::Find(CDirEntry* parent, const CString& name) {
  if (parent == nullptr || *parent->ChildSlot() == nullptr) return nullptr;
  CDirRecord record;
  if (!record.SetName(name)) return nullptr;
  CDirEntry key(m_io, record);
  return static_cast<CDirEntry*>(CAvlNode::Find(*parent->ChildSlot(), key));
}

CDirEntry* CDirectoryStream::Create(CDirEntry* parent, const CString& name, std::uint8_t type) {
  if (parent == nullptr || !parent->IsStorage()) {
    m_io->SetError(STG_E_CANT_CREATE);
    return nullptr;
  }
  // Never write a tree deeper than a load accepts.
  int depth = 1;
  // Counts as Load does: an entry directly under the root has depth 1.
  for (CDirEntry* up = parent; up->GetParent() != nullptr; up = up->GetParent()) ++depth;
  if (depth > CCompoundIo::kMaxDepth) {
    m_io->SetError(STG_E_CANT_CREATE);
    return nullptr;
  }
  CDirRecord record;
  if (!record.SetName(name)) {
    m_io->SetError(STG_E_INVALID_PARAM);
    return nullptr;
  }
  if (CDirEntry* existing = Find(parent, name)) {
    if (!existing->m_invalid) {
      m_io->SetError(STG_E_CANT_CREATE);
      return nullptr;
    }
    // A removed entry still holds its place in the tree, so it is brought back instead of
    // inserting a second one under the same name. Being marked created, it goes again if the
    // parent is reverted.
    existing->m_pendingInvalid = existing->m_removed = existing->m_invalid = false;
    existing->m_dirty = existing->m_created = true;
    return existing;
  }
  record.SetType(type);
  auto* entry = new CDirEntry(m_io, record);
  if (!CAvlNode::Insert(parent->ChildSlot(), entry)) {
    m_io->SetError(STG_E_CANT_CREATE);
    delete entry;
    return nullptr;
  }
  entry->SetParent(parent);
  entry->m_dirty = entry->m_created = true;
  return entry;
}

bool CDirectoryStream::Rename(CDirEntry* parent, const CString& oldName, const CString& newName) {
  CDirEntry* entry = Find(parent, oldName);
  if (entry == nullptr) {
    m_io->SetError(STG_E_NOT_FOUND);
    return false;
  }
  // The new name is tried on a copy, so a name that is too long leaves the entry alone.
  CDirRecord renamed = entry->Working();
  if (!renamed.SetName(newName)) {
    m_io->SetError(STG_E_INVALID_PARAM);
    return false;
  }
  // A name given again changes nothing: the entry is not marked renamed, so
  // that a revert has nothing to move back.
  if (renamed.GetName() == entry->Working().GetName()) return true;
  // Checked before the entry leaves the tree, so that a taken name leaves
  // everything as it was.
  CDirEntry* holder = Find(parent, newName);
  // Finding the entry itself is fine: changing "data" to "Data" alters only the case, which the
  // tree order ignores.
  if (holder != nullptr && holder != entry) {
    m_io->SetError(STG_E_CANT_CREATE);
    return false;
  }
  // The tree orders entries by their working names, so the entry must be out of it while its name
  // changes. The committed record keeps the old name for Revert.
  if (!CAvlNode::Remove(parent->ChildSlot(), *entry, false)) return false;
  const CDirRecord previous = entry->Working();
  entry->Working() = renamed;
  if (!CAvlNode::Insert(parent->ChildSlot(), entry)) {
    entry->Working() = previous;
    CAvlNode::Insert(parent->ChildSlot(), entry);
    m_io->SetError(STG_E_CANT_CREATE);
    return false;
  }
  entry->m_dirty = entry->m_renamed = true;
  return true;
}

bool CDirectoryStream::Move(CDirEntry* from, CDirEntry* to, const CString& name) {
  CDirEntry* entry = Find(from, name);
  if (entry == nullptr || to == nullptr || !to->IsStorage()) {
    m_io->SetError(STG_E_NOT_FOUND);
    return false;
  }
  // Going up from the target must not meet the entry, or a storage would end up inside itself, cut
  // off from the root.
  for (CDirEntry* up = to; up != nullptr; up = up->GetParent()) {
    if (up == entry) {
      m_io->SetError(STG_E_INVALID_PARAM);
      return false;
    }
  }
  if (to == from) return true;
  if (Find(to, name) != nullptr) {
    m_io->SetError(STG_E_CANT_CREATE);
    return false;
  }
  if (!CAvlNode::Move(from->ChildSlot(), to->ChildSlot(), *entry)) return false;
  // The parent pointer must follow the tree, because the depth count in Create and the upward walk
  // above depend on it.
  entry->SetParent(to);
  entry->m_dirty = true;
  return true;
}

void CDirectoryStream::ResetAllWorking() {
  if (m_root != nullptr) m_root->ResetWorking();
}

// Writes a complete new directory beside the old one and frees the old chain only at the end.
// Stream data go first, since they settle the start pages and sizes the records carry; Commit then
// copies the working records into the committed ones, which are what gets written.
bool CDirectoryStream::Store() {
  if (m_root == nullptr) return false;
  if (!m_root->IsDirty()) return true;
  if (!m_root->StoreStreams()) return false;
  m_root->Commit();
  const std::int32_t oldStart = m_start;
  const std::uint32_t oldSize = m_size;
  Detach();
  // Invalid entries must leave the tree before numbering, or they would get record numbers and be
  // stored.
  m_root->CleanUp(false);
  std::int32_t count = 0;
  m_root->SetIndex(count);
  // Gives up the new chain and returns to the old one. The root is marked dirty so that the next
  // Store does not return early as if all were written.
  auto restore = [&]() {
    if (m_start >= 0) m_accessor->FreePages(m_start, true);
    Attach(oldStart, oldSize);
    m_root->SetDirty();
  };
  if (!SetSize(static_cast<std::uint32_t>(count) * kRecord)) {
    restore();
    return false;
  }
  if (!CopyChain(-1, m_size) || !m_root->Store(*this)) {
    ResetAllWorking();
    restore();
    return false;
  }
  CDirRecord empty;
  std::uint8_t emptyBytes[kRecord];
  empty.Store(emptyBytes);
  // Rounding to whole pages leaves spare slots: with 512-byte pages, 5 records take 8 slots, and
  // slots 5 to 7 get empty records in place of leftover bytes.
  for (std::uint32_t slot = static_cast<std::uint32_t>(count); slot < GetRecordCount(); ++slot) {
    std::uint8_t* bytes = GetEntry(slot, true);
    if (bytes == nullptr) {
      ResetAllWorking();
      restore();
      return false;
    }
    std::memcpy(bytes, emptyBytes, kRecord);
  }
  // From here on nothing can fail, so the old chain can go and the header can point to the new
  // one.
  if (oldStart >= 0) m_accessor->FreePages(oldStart, true);
  m_io->GetHeader().SetDirectoryStart(m_start);
  m_root->ClearDirty();
  return true;
}
