// CDataFormatList: the formats a data object offers, each an owned copy.
#include "storage/CDataFormatList.h"

// Owns the formats it lists: insertion stores a heap copy, and removal, clearing and destruction
// delete it, so a pointer returned by a lookup lasts only as long as its element.
CDataFormatList::CDataFormatList(const CDataFormatList& other) : CBlockList() { *this = other; }

CDataFormatList& CDataFormatList::operator=(const CDataFormatList& other) {
  if (this == &other) return *this;
  Clear();
  for (std::uint32_t i = 0; i < other.Count(); ++i) Insert(*other.GetAt(i));
  return *this;
}

CDataFormatList::~CDataFormatList() { Clear(); }

CDataFormat* CDataFormatList::Insert(const CDataFormat& format, std::uint32_t position) {
  auto* copy = new CDataFormat(format);
  CBlockList::Insert(copy, position < Count() ? position : NPOS);
  return copy;
}

bool CDataFormatList::Contains(const CDataFormat& format) const {
  for (std::uint32_t i = 0; i < Count(); ++i) {
    if (*GetAt(i) == format) return true;
  }
  return false;
}

CDataFormat* CDataFormatList::Find(const CDataFormat& request) const {
  for (std::uint32_t i = 0; i < Count(); ++i) {
    if (GetAt(i)->Matches(request)) return GetAt(i);
  }
  return nullptr;
}

CDataFormat* CDataFormatList::FindFormat(std::uint32_t format) const {
  for (std::uint32_t i = 0; i < Count(); ++i) {
    if (GetAt(i)->GetFormat() == format) return GetAt(i);
  }
  return nullptr;
}

void CDataFormatList::Remove(const CDataFormat& request) {
  // Find tests for a match, not for equality, so this drops the first format that satisfies the
  // request; a request for format 0 drops the first element.
  CDataFormat* found = Find(request);
  if (found == nullptr) return;
  CBlockList::Remove(GetPos(found));
  delete found;
}

void CDataFormatList::RemoveAt(std::uint32_t index) {
  if (index < Count()) delete static_cast<CDataFormat*>(CBlockList::Remove(index));
}

void CDataFormatList::Clear() {
  // The elements are deleted first, while the list can still reach them.
  for (std::uint32_t i = 0; i < Count(); ++i) delete GetAt(i);
  CBlockList::Clear();
}
