// Base class of the storage library's object model: registration, locks, closing and aggregation.
#include "storage/SotObject.h"

#include "storage/CClassFactory.h"
#include "storage/StorageLibraryData.h"

#include <new>

namespace {

// Keeps objects alive through reference counts and locks, can close them when the last lock goes,
// and joins several objects into one aggregate. The aggregation list is made on demand: entry 0
// points from a part to its main object, without a reference, and later entries hold the parts,
// each with a reference. When an object is about to be deleted, ShouldDelete consults that list,
// so that it can outlive its last reference while the aggregate is still in use. Objects are
// registered from construction to destruction.
void* CreateSotObject(SotObject** out) {
  auto* object = new (std::nothrow) SotObject;
  if (out) *out = object;
  return object;
}

}  // namespace

SotObject::SotObject() {
  RegisterObject(this);
}

SotObject::~SotObject() {
  FreeAggregateList();
  UnregisterObject(this);
}

CClassFactory* SotObject::MakeFactory() {
  CStorageLibraryData& data = GetStorageLibraryData();
  if (!data.sotObjectFactory)
    data.sotObjectFactory =
        new CClassFactory(CClassId(0x7E550001, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x01),
                          "SotObject", CreateSotObject);
  return data.sotObjectFactory;
}

bool SotObject::Close() { return true; }

CClassFactory* SotObject::GetFactoryRecord() const { return MakeFactory(); }

void* SotObject::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return this;
  return nullptr;
}

void SotObject::CheckMemberReferences(bool) {}

void SotObject::CheckInvariant(bool) {}

void* SotObject::GetInterface(std::uint32_t) { return nullptr; }

CObjectRef SotObject::CreateAggregateObject(CClassFactory*) { return CObjectRef(); }

std::uint16_t SotObject::Lock(bool lock, bool, bool closeOnLastUnlock) {
  // The extra handle keeps the object alive when the unlock drops the last other reference, as the
  // lock count is still read and CloseObject may still run.
  CObjectRef hold(this);
  if (lock) {
    AddRef();
    ++m_strongLocks;
  } else {
    --m_strongLocks;
    DropReference();
  }
  const std::uint16_t locks = m_strongLocks;
  if (locks == 0 && closeOnLastUnlock && m_ownerLocks == 0) CloseObject();
  return locks;
}

void SotObject::PrepareDeletion() {
  if (ShouldDelete()) CRefCounted::PrepareDeletion();
}

CAggregationRecord* SotObject::Record(std::uint32_t index) const {
  return m_aggregates ? static_cast<CAggregationRecord*>(m_aggregates->GetObject(index)) : nullptr;
}

bool SotObject::ShouldDelete() {
  if (!m_aggregates) return true;
  CAggregationRecord* head = Record(0);
  if (head && head->isMainObject) {
    // A part defers to its main object: it lives on, and the main object's
    // own release decides about both.
    SotObject* main = head->object;
    AddRef();
    if (main) main->DropReference();
    return false;
  }
  for (std::uint32_t i = 1; i < m_aggregates->Count(); ++i) {
    CAggregationRecord* entry = Record(i);
    // A count above 1 means the part is also used outside the list. Say it is 2: this object goes
    // back from 0 to 1 and the part drops to 1. When the outside user lets go, the part defers to
    // this object, whose count returns to 0, and this time the loop finds no part above 1.
    if (!entry->isFactory && entry->object && entry->object->RefCount() > 1) {
      SotObject* part = entry->object;
      AddRef();
      part->DropReference();
      return false;
    }
  }
  AddPlainRef();
  // Going down from the end keeps the remaining indexes valid while entries are removed; factory
  // entries stay and are freed with the list.
  for (std::uint32_t i = m_aggregates->Count(); i-- > 1;) RemoveInterface(i);
  FreeAggregateList();
  return true;
}

void SotObject::FreeAggregateList() {
  if (!m_aggregates) return;
  for (void* p = m_aggregates->First(); p; p = m_aggregates->Next()) delete static_cast<CAggregationRecord*>(p);
  delete m_aggregates;
  m_aggregates = nullptr;
}

void SotObject::LockAsOwner(bool lock) {
  if (lock) {
    ++m_ownerLocks;
    AddRef();
    return;
  }
  const std::uint16_t before = m_ownerLocks--;
  // Closing on the last owner lock does not look at strong locks, and comes before the reference
  // is dropped so that the object still exists.
  if (before == 1) CloseObject();
  DropReference();
}

bool SotObject::CloseObject() {
  // A Close that leads back here gets false instead of running a second time.
  if (m_flags & FLAG_CLOSING) return false;
  CObjectRef hold(this);
  m_flags |= FLAG_CLOSING;
  const bool result = Close();
  m_flags &= ~FLAG_CLOSING;
  return result;
}

CBlockList* SotObject::GetAggregateList() {
  if (!m_aggregates) {
    m_aggregates = new CBlockList(1024, 2, 1);
    // Entry 0 is reserved at once, so parts start at index 1 even while there is no main object.
    m_aggregates->Insert(new CAggregationRecord, 0);
  }
  return m_aggregates;
}

void SotObject::SetMainRecord(SotObject* main, std::uint32_t isMain) {
  CAggregationRecord* head = static_cast<CAggregationRecord*>(GetAggregateList()->GetObject(0));
  head->object = main;
  head->isMainObject = isMain;
}

void SotObject::AddInterface(SotObject* object) {
  object->AddRef();
  CBlockList* list = GetAggregateList();
  list->Insert(new CAggregationRecord{object, nullptr, 0, 0}, list->Count());
  object->SetMainRecord(this, 1);
}

void SotObject::AddInterface(CClassFactory* factory) {
  CBlockList* list = GetAggregateList();
  list->Insert(new CAggregationRecord{nullptr, factory, 1, 0}, list->Count());
}

void SotObject::RemoveInterface(std::uint32_t index) {
  CAggregationRecord* entry = Record(index);
  if (!entry || entry->isFactory) return;
  SotObject* part = entry->object;
  m_aggregates->Remove(index);
  delete entry;
  if (part) {
    // The link to the main object is cleared before the reference goes; otherwise a part losing
    // its last one would defer to this object instead of being deleted.
    part->SetMainRecord(nullptr, 0);
    part->DropReference();
  }
}

std::uint32_t SotObject::RemoveInterface(SotObject* object) {
  if (!m_aggregates) return 0;
  for (std::uint32_t pos = 0; pos < m_aggregates->Count();) {
    CAggregationRecord* entry = Record(pos);
    if (!entry->isFactory && entry->object == object && pos != 0)
      RemoveInterface(pos);
    else
      ++pos;
  }
  // Entry 0 is counted too: after removing one of two parts the result is 2, while 0 means there
  // is no list.
  return m_aggregates->Count();
}

void* SotObject::DownAggregate(const CClassFactory*) {
  if (!m_aggregates) return nullptr;
  for (std::uint32_t i = 1; i < m_aggregates->Count(); ++i) {
    CAggregationRecord* entry = Record(i);
    if (!entry->isFactory || !entry->factory) continue;
    CObjectRef made = CreateAggregateObject(entry->factory);
    auto* part = dynamic_cast<SotObject*>(made.Get());
    if (!part) continue;
    part->AddRef();
    entry->object = part;
    entry->factory = nullptr;
    entry->isFactory = 0;
    part->SetMainRecord(this, 1);
  }
  return nullptr;
}

void* SotObject::CastWithAggregation(const CClassFactory* factory) {
  if (!m_aggregates) return Cast(factory);
  CAggregationRecord* head = Record(0);
  if (head->isMainObject && head->object) return head->object->CastWithAggregation(factory);
  void* cast = Cast(factory);
  return cast ? cast : DownAggregate(factory);
}

void* SotObject::CastAndAddRef(const CClassFactory* factory) {
  void* cast = Cast(factory);
  // The reference is added only when the cast succeeds, so a null result leaves nothing to
  // release.
  if (cast) AddRef();
  return cast;
}

SotObject* SotObject::GetMainObject() {
  CAggregationRecord* head = Record(0);
  if (head && head->isMainObject && head->object) return head->object->GetMainObject();
  return this;
}
