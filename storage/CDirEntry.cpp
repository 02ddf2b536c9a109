// CDirEntry: name-tree upkeep, data access with small/big switching, transacted copies, commit and revert.
#include "storage/CDirEntry.h"

#include <vector>

#include "storage/CCompoundIo.h"
#include "storage/CDataStream.h"
#include "storage/CDirectoryStream.h"
#include "storage/CSmallStream.h"
#include "storage/CTempStream.h"

namespace {

constexpr std::uint32_t kChunk = 4096;

CDirEntry* AsEntry(CAvlNode* node) { return static_cast<CDirEntry*>(node); }

// The nodes of a tree in name order, gathered first so that the tree may be
// changed while they are visited.
std::vector<CDirEntry*> InOrder(CAvlNode* root) {
  std::vector<CDirEntry*> result;
  std::vector<CAvlNode*> pending;
  for (CAvlNode* node = root; node != nullptr || !pending.empty();) {
    while (node != nullptr) {
      pending.push_back(node);
      node = node->Left();
    }
    node = pending.back();
    pending.pop_back();
    result.push_back(AsEntry(node));
    node = node->Right();
  }
  return result;
}

}  // namespace

CDirEntry::CDirEntry(CCompoundIo* io, const CDirRecord& record) : m_io(io), m_committed(record), m_working(record) {}

CDirEntry::~CDirEntry() {
  delete m_children;
}

std::int16_t CDirEntry::Compare(const CAvlNode& other) const {
  return static_cast<std::int16_t>(m_working.Compare(static_cast<const CDirEntry&>(other).m_working));
}

bool CDirEntry::IsStorage() const {
  const std::uint8_t type = m_working.GetType();
  return type == CDirRecord::TYPE_STORAGE || type == CDirRecord::TYPE_ROOT;
}

CDirEntry* CDirEntry::FirstChild() const {
  CAvlNode* node = m_children;
  while (node != nullptr && node->Left() != nullptr) node = node->Left();
  return AsEntry(node);
}

template <class F>
void CDirEntry::ForEachChild(F&& f) const {
  for (CDirEntry* child : InOrder(m_children)) f(*child);
}

void CDirEntry::SetIndex(std::int32_t& counter) {
  m_recordNumber = counter++;
  if (Left() != nullptr) AsEntry(Left())->SetIndex(counter);
  if (Right() != nullptr) AsEntry(Right())->SetIndex(counter);
  if (m_children != nullptr) AsEntry(m_children)->SetIndex(counter);
  m_committed.SetLink(CDirRecord::LINK_LEFT, Left() ? AsEntry(Left())->m_recordNumber : -1);
  m_committed.SetLink(CDirRecord::LINK_RIGHT, Right() ? AsEntry(Right())->m_recordNumber : -1);
  m_committed.SetLink(CDirRecord::LINK_CHILD, m_children ? AsEntry(m_children)->m_recordNumber : -1);
  // The stored sibling trees follow the shape of ours, which is balanced;
  // an all-black tree is a valid colouring for other readers.
  m_committed.SetFlags(CDirRecord::COLOUR_BLACK);
}

bool CDirEntry::Store(CDirectoryStream& directory) {
  std::uint8_t* slot = directory.GetEntry(static_cast<std::uint32_t>(m_recordNumber), true);
  if (slot == nullptr) return false;
  m_committed.Store(slot);
  if (Left() != nullptr && !AsEntry(Left())->Store(directory)) return false;
  if (Right() != nullptr && !AsEntry(Right())->Store(directory)) return false;
  return m_children == nullptr || AsEntry(m_children)->Store(directory);
}

bool CDirEntry::IsDirty() const {
  if (m_dirty || m_invalid) return true;
  if (Left() != nullptr && AsEntry(Left())->IsDirty()) return true;
  if (Right() != nullptr && AsEntry(Right())->IsDirty()) return true;
  return m_children != nullptr && AsEntry(m_children)->IsDirty();
}

bool CDirEntry::IsContained(const CDirEntry& other) const {
  if (!IsStorage()) return false;
  for (CDirEntry* child : InOrder(m_children)) {
    if (child->Compare(other) == 0 || (child->IsStorage() && !child->IsContained(other))) return false;
  }
  return true;
}

void CDirEntry::Invalidate(bool flag) {
  if (!flag) return;
  m_invalid = m_removed = true;
  if (IsStorage()) ForEachChild([](CDirEntry& child) { child.Invalidate(true); });
}

void CDirEntry::CleanUp(bool flag) {
  for (CDirEntry* child : InOrder(m_children)) {
    child->CleanUp(flag || (child->m_invalid && child->IsStorage()));
    if (!flag && !child->m_invalid) continue;
    child->DropCopy();
    CAvlNode::Remove(&m_children, *child, false);
    if (child->m_openCount == 0) {
      delete child;
    } else {
      child->m_zombie = child->m_invalid = true;
      child->m_parent = nullptr;
    }
  }
}

bool CDirEntry::OpenStream(bool forceBig) {
  m_stream.reset();
  if (forceBig || GetWorkingSize() >= m_io->GetThreshold())
    m_stream = std::make_unique<CDataStream>(m_io, this);
  else
    m_stream = std::make_unique<CSmallStream>(m_io, this);
  m_position = 0;
  // A size the chain cannot hold belongs to a damaged file; refusing it here
  // keeps reads within what the file really has.
  if (!m_stream->CheckChain()) {
    m_io->SetError(STG_E_FORMAT);
    m_stream.reset();
    return false;
  }
  if (m_invalid && GetWorkingSize() > 0) m_stream->SetSize(0);
  return true;
}

bool CDirEntry::EnsureStream() { return m_stream != nullptr || OpenStream(false); }

std::uint32_t CDirEntry::GetSize() const {
  if (m_copy) return m_copy->Size();
  if (m_saved) return m_saved->Size();
  return GetWorkingSize();
}

std::uint32_t CDirEntry::Seek(std::uint32_t offset) {
  if (CTempStream* copy = m_copy ? m_copy.get() : m_saved.get()) {
    m_position = copy->Seek(offset);
    return m_position;
  }
  if (offset == STREAM_SEEK_END_POS) offset = GetWorkingSize();
  if (offset > GetWorkingSize() && !SetSize(offset)) return m_position;
  if (!EnsureStream()) return m_position;
  m_stream->Position(offset);
  m_position = m_stream->GetPosition();
  return m_position;
}

std::uint32_t CDirEntry::Read(void* buffer, std::uint32_t count) {
  if (static_cast<std::int32_t>(count) <= 0) return 0;
  std::uint32_t read = 0;
  if (CTempStream* copy = m_copy ? m_copy.get() : m_saved.get()) {
    copy->Seek(m_position);
    read = copy->Read(buffer, count);
  } else {
    if (!EnsureStream()) return 0;
    m_stream->Position(m_position);
    read = m_stream->Read(buffer, count);
  }
  m_position += read;
  return read;
}

std::uint32_t CDirEntry::Write(const void* buffer, std::uint32_t count) {
  if (static_cast<std::int32_t>(count) <= 0) return 0;
  if (m_direct) {
    if ((m_copy || m_saved) && !CommitCopy()) return 0;
  } else if (!m_copy && !MakeCopy()) {
    return 0;
  }
  std::uint32_t written = 0;
  if (m_copy) {
    m_copy->Seek(m_position);
    written = m_copy->Write(buffer, count);
    if (m_copy->GetError() != STG_OK) m_io->SetError(m_copy->GetError());
  } else {
    if (!EnsureStream()) return 0;
    if (std::uint64_t{m_position} + count > GetWorkingSize()) {
      if (std::uint64_t{m_position} + count > 0xFFFFFFFFu || !Resize(m_position + count)) return 0;
    }
    m_stream->Position(m_position);
    written = m_stream->Write(buffer, count);
  }
  m_position += written;
  return written;
}

bool CDirEntry::CopyData(CPageStream& from, CPageStream& to, std::uint32_t bytes) {
  std::vector<std::uint8_t> chunk(kChunk);
  from.Position(0);
  to.Position(0);
  for (std::uint32_t done = 0; done < bytes;) {
    const std::uint32_t n = bytes - done < kChunk ? bytes - done : kChunk;
    if (from.Read(chunk.data(), n) != n || to.Write(chunk.data(), n) != n) return false;
    done += n;
  }
  return true;
}

bool CDirEntry::SetSize(std::uint32_t size) {
  const std::uint32_t oldSize = GetSize();
  if (!Resize(size)) return false;
  if (size > oldSize && !m_copy) {
    // Pages taken for the new bytes may hold what a removed stream left
    // there; the new bytes read as zeros instead.
    const std::vector<std::uint8_t> zeros(kChunk, 0);
    m_stream->Position(oldSize);
    for (std::uint32_t at = oldSize; at < size;) {
      const std::uint32_t n = size - at < kChunk ? size - at : kChunk;
      if (m_stream->Write(zeros.data(), n) != n) return false;
      at += n;
    }
    m_stream->Position(m_position);
  }
  return true;
}

bool CDirEntry::Resize(std::uint32_t size) {
  if (!m_direct && !m_copy && !MakeCopy()) return false;
  if (m_position > size) m_position = size;
  if (m_copy) {
    m_copy->Resize(size);
    if (m_copy->GetError() != STG_OK) m_io->SetError(m_copy->GetError());
    return m_copy->GetError() == STG_OK;
  }
  if (!EnsureStream()) return false;
  // Streams of the threshold's size and above live in big pages, smaller ones
  // in small pages, whichever way they got there: that is how every reader
  // (this one included) opens them again.
  const std::uint32_t threshold = m_io->GetThreshold();
  std::unique_ptr<CPageStream> fresh;
  std::uint32_t toCopy = 0;
  if (size >= threshold && m_stream->IsSmall()) {
    fresh = std::make_unique<CDataStream>(m_io, -2, 0);
    toCopy = GetWorkingSize();
  } else if (size < threshold && !m_stream->IsSmall()) {
    fresh = std::make_unique<CSmallStream>(m_io, -2, 0);
    toCopy = size;
  }
  CPageStream& target = fresh ? *fresh : *m_stream;
  if (!target.SetSize(size)) {
    if (fresh) fresh->SetSize(0);
    return false;
  }
  if (!fresh) {
    m_stream->Position(m_position);
    return true;
  }
  if (!CopyData(*m_stream, *fresh, toCopy)) {
    fresh->SetSize(0);
    return false;
  }
  m_stream->SetSize(0);
  m_stream = std::move(fresh);
  m_stream->Position(m_position);
  m_stream->SetEntry(this);
  return true;
}

bool CDirEntry::CopyTo(CDirEntry& other) {
  const std::uint32_t size = GetSize();
  if (!other.Resize(size)) return false;
  std::vector<std::uint8_t> chunk(kChunk);
  Seek(0);
  other.Seek(0);
  for (std::uint32_t done = 0; done < size;) {
    const std::uint32_t got = Read(chunk.data(), kChunk);
    if (other.Write(chunk.data(), got) != got) return false;
    done += got;
    if (got < kChunk) return done == size;
  }
  return true;
}

bool CDirEntry::MakeCopy() {
  if (m_copy) return true;
  bool ok = true;
  if (m_saved) {
    m_copy = std::make_unique<CTempStream>(m_saved->Size());
    ok = m_copy->FillFrom(*m_saved);
  } else {
    m_copy = std::make_unique<CTempStream>(GetWorkingSize());
    if (GetWorkingSize() > 0) {
      ok = EnsureStream();
      std::vector<std::uint8_t> chunk(kChunk);
      if (ok) m_stream->Position(0);
      for (std::uint32_t done = 0; ok && done < GetWorkingSize();) {
        const std::uint32_t got = m_stream->Read(chunk.data(), kChunk);
        ok = m_copy->Write(chunk.data(), got) == got && (got == kChunk || done + got == GetWorkingSize());
        done += got;
        if (got < kChunk) break;
      }
      if (ok) m_stream->Position(m_position);
    }
    m_copy->Seek(m_position);
  }
  if (!ok || m_copy->GetError() != STG_OK) {
    m_io->SetError(m_copy->GetError() != STG_OK ? m_copy->GetError() : STG_E_READ);
    m_copy.reset();
    return false;
  }
  return true;
}

void CDirEntry::DropCopy() {
  m_copy.reset();
  m_invalid = m_pendingInvalid;
}

void CDirEntry::DropCopies() {
  m_copy.reset();
  m_saved.reset();
}

bool CDirEntry::CommitCopy() {
  CTempStream* source = m_copy ? m_copy.get() : m_saved.get();
  if (source == nullptr) return true;
  const std::uint32_t size = source->Size();
  std::unique_ptr<CPageStream> fresh;
  if (size < m_io->GetThreshold())
    fresh = std::make_unique<CSmallStream>(m_io, -2, 0);
  else
    fresh = std::make_unique<CDataStream>(m_io, -2, 0);
  if (!fresh->SetSize(size)) {
    fresh->SetSize(0);
    return false;
  }
  std::vector<std::uint8_t> chunk(kChunk);
  source->Seek(0);
  fresh->Position(0);
  for (std::uint32_t done = 0; done < size;) {
    const std::uint32_t n = size - done < kChunk ? size - done : kChunk;
    if (source->Read(chunk.data(), n) != n || fresh->Write(chunk.data(), n) != n) {
      m_io->SetError(source->GetError() != STG_OK ? source->GetError() : STG_E_CANT_WRITE);
      fresh->SetSize(0);
      return false;
    }
    done += n;
  }
  if (EnsureStream()) m_stream->SetSize(0);
  m_stream = std::move(fresh);
  m_stream->SetEntry(this);
  m_stream->Position(m_position);
  m_copy.reset();
  m_saved.reset();
  m_committed = m_working;
  return true;
}

bool CDirEntry::StoreStreams() {
  if (m_working.GetType() == CDirRecord::TYPE_STREAM) {
    if (m_invalid) {
      if (EnsureStream()) m_stream->SetSize(0);
      m_stream.reset();
    } else if (!CommitCopy()) {
      return false;
    }
  }
  if (Left() != nullptr && !AsEntry(Left())->StoreStreams()) return false;
  if (Right() != nullptr && !AsEntry(Right())->StoreStreams()) return false;
  return m_children == nullptr || AsEntry(m_children)->StoreStreams();
}

bool CDirEntry::Commit() {
  m_committed = m_working;
  // The committed record is what the directory writes, so a commit leaves
  // the entry to be stored.
  m_dirty = true;
  m_created = m_renamed = false;
  if (m_working.GetType() == CDirRecord::TYPE_STREAM) {
    if (m_copy) m_saved = std::move(m_copy);
    if (m_removed && EnsureStream()) m_stream->SetSize(0);
    return true;
  }
  if (m_direct) {
    for (CDirEntry* child : InOrder(m_children))
      if (!child->Commit()) return false;
  }
  return true;
}

void CDirEntry::ClearDirty() {
  m_dirty = false;
  if (Left() != nullptr) AsEntry(Left())->ClearDirty();
  if (Right() != nullptr) AsEntry(Right())->ClearDirty();
  if (m_children != nullptr) AsEntry(m_children)->ClearDirty();
}

void CDirEntry::ResetWorking() {
  m_working = m_committed;
  m_dirty = false;
  if (Left() != nullptr) AsEntry(Left())->ResetWorking();
  if (Right() != nullptr) AsEntry(Right())->ResetWorking();
  if (m_children != nullptr) AsEntry(m_children)->ResetWorking();
}

void CDirEntry::KeepDataLinks() {
  // Data written straight through are on disk already: the record keeps
  // pointing at them whatever the committed record says.
  if (!m_stream) return;
  SetWorkingStart(m_stream->GetStart());
  SetWorkingSize(m_stream->GetSize());
}

void CDirEntry::Revert() {
  // The name places the entry in its parent's tree, and only the parent's
  // revert changes it, with the entry out of the tree: a new name kept there
  // because the old one was taken meanwhile must stay, or two entries would
  // share a name and the tree would lose one.
  const CDirRecord current = m_working;
  m_working = m_committed;
  if (m_parent != nullptr) m_working.CopyNameFrom(current);
  KeepDataLinks();
  if (IsStorage()) {
    for (CDirEntry* child : InOrder(m_children)) {
      const CDirRecord shown = child->m_working;
      bool keptNewName = false;
      if (child->m_renamed) {
        // The entry sits in the tree under its new name: it leaves the tree
        // before the old name comes back, and keeps the new one when the old
        // name has been taken meanwhile. Then it is still renamed, and dirty
        // so that a commit stores the name it shows.
        CAvlNode::Remove(&m_children, *child, false);
        child->m_working = child->m_committed;
        if (!CAvlNode::Insert(&m_children, child)) {
          child->m_working.CopyNameFrom(shown);
          CAvlNode::Insert(&m_children, child);
          keptNewName = true;
        }
      } else {
        child->m_working = child->m_committed;
        child->m_working.CopyNameFrom(shown);
      }
      child->m_renamed = keptNewName;
      child->KeepDataLinks();
      child->m_dirty = keptNewName;
      // A child made since the last commit goes, even when it was removed
      // meanwhile; one removed since then comes back.
      if (child->m_removed) child->m_removed = child->m_invalid = child->m_pendingInvalid = false;
      if (child->m_created) {
        child->m_created = false;
        child->DropCopy();
        child->m_invalid = true;
      }
    }
    CleanUp(false);
  } else if (m_saved) {
    m_copy = std::make_unique<CTempStream>(m_saved->Size());
    m_copy->FillFrom(*m_saved);
  } else {
    m_copy.reset();
  }
}
