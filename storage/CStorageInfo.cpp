// CStorageInfo and CStorageInfoList: records made from directory entries, and list upkeep.
#include "storage/CStorageInfo.h"

#include "storage/CDirEntry.h"

// Turns directory entries into records and keeps lists of them. The block list stores bare
// pointers, so the list owns its records: Append allocates a copy, and Clear deletes each one
// before the base forgets the pointers.
CStorageInfo::CStorageInfo(const CDirEntry& entry) : m_name(entry.Working().GetName()) {
  const std::uint8_t type = entry.Working().GetType();
  if (type == CDirRecord::TYPE_STORAGE) m_flags = FLAG_STORAGE;
  if (type == CDirRecord::TYPE_STREAM) {
    m_flags = FLAG_STREAM;
    m_size = entry.GetSize();
  }
}

void CStorageInfoList::Append(const CStorageInfo& info, std::uint32_t position) {
  // The mask keeps only the stream and storage flags.
  auto* copy = new CStorageInfo(info.GetName(), info.GetSize(), info.GetFlags() & 3u);
  copy->SetClassId(info.GetClassId());
  Insert(copy, position);
}

void CStorageInfoList::Clear() {
  for (std::uint32_t i = 0; i < Count(); ++i) delete static_cast<CStorageInfo*>(GetObject(i));
  CBlockList::Clear();
}

void CStorageInfoList::Assign(const CStorageInfoList& other) {
  // Without this check, assigning a list to itself would clear the source before it is copied.
  if (&other == this) return;
  Clear();
  for (std::uint32_t i = 0; i < other.Count(); ++i) Append(*other.Get(i));
}

const CStorageInfo* CStorageInfoList::Find(const CString& name) const {
  for (std::uint32_t i = 0; i < Count(); ++i)
    if (Get(i)->GetName() == name) return Get(i);
  return nullptr;
}
