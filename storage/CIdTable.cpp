// CIdTable and CIdRecord: counted key records handed out by an index table
// that drops, every 51 creations, the records only it still holds.
#include "storage/CIdTable.h"

namespace {

// Creations between two purges of records only the table holds.
constexpr std::uint32_t kPurgeInterval = 50;

}  // namespace

std::uint16_t CIdRecord::Release() {
  const std::uint16_t left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

CIdTable::CIdTable(const CIdTable& other) : CIndexTable(other), m_creations(other.m_creations) {
  ReferenceAll();
}

CIdTable& CIdTable::operator=(const CIdTable& other) {
  if (this != &other) {
    // Our own references go before the other table's records come in.
    Purge(true);
    CIndexTable::operator=(other);
    m_creations = other.m_creations;
    ReferenceAll();
  }
  return *this;
}

CIdTable::~CIdTable() {
  Purge(true);
}

void CIdTable::ReferenceAll() {
  const std::uint32_t cursor = CursorSlot();
  for (void* p = First(); p; p = Next()) static_cast<CIdRecord*>(p)->AddRef();
  if (cursor != CBlockList::NPOS) SeekSlot(cursor);
}

CIdRecord* CIdTable::InsertNew() {
  auto* record = new CIdRecord(NO_KEY);
  const std::uint32_t key = Insert(record);
  if (key == NO_KEY) {
    record->Release();
    return nullptr;
  }
  record->m_key = key;
  return record;
}

CIdRecord* CIdTable::CreateId() {
  if (m_creations > kPurgeInterval) {
    Purge(false);
    m_creations = 0;
  }
  ++m_creations;
  CIdRecord* record = InsertNew();
  if (record) record->AddRef();
  return record;
}

CIdRecord* CIdTable::MakeFreeId(std::uint32_t key) {
  return new CIdRecord(key);
}

CIdRecord* CIdTable::CreateIdAt(std::uint32_t key) {
  if (key < GetBaseKey() || key == NO_KEY) return nullptr;
  auto* record = static_cast<CIdRecord*>(Get(key));
  while (!record) {
    CIdRecord* created = InsertNew();
    if (!created) return nullptr;
    if (created->GetKey() == key) record = created;
  }
  record->AddRef();
  return record;
}

void CIdTable::Purge(bool all) {
  const std::uint16_t limit = all ? 0xFFFF : 1;
  bool kept = false;
  void* p = Last();
  while (p) {
    auto* record = static_cast<CIdRecord*>(p);
    if (record->GetRefCount() > limit) {
      kept = true;
      p = Prev();
      continue;
    }
    Remove(GetCurrentKey());
    record->Release();
    p = kept ? Prev() : Last();
  }
}
