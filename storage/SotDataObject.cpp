// SotDataObject and SotDataMemberObject: objects of the object model that
// offer data in formats, and the one that keeps the data it offers.
#include "storage/SotDataObject.h"

#include <new>

#include "storage/CClassFactory.h"
#include "storage/CDataValue.h"
#include "storage/StorageLibraryData.h"

namespace {

// Answers requests for data by format and moves the result into a stream or storage the caller
// holds. A plain data object has no data of its own, so its GetData refuses; the member object
// looks through the values it owns first and passes what it lacks to its source. TransferData
// relies on the virtual GetData, so the base code also serves the values held by the derived
// class. The factories are made on first request and kept in the shared library data.
void* CreateSotDataObject(SotObject** out) {
  auto* object = new (std::nothrow) SotDataObject;
  if (out) *out = object;
  return object;
}

void* CreateSotDataMemberObject(SotObject** out) {
  auto* object = new (std::nothrow) SotDataMemberObject;
  if (out) *out = object;
  return object;
}

}  // namespace

CClassFactory* SotDataObject::MakeFactory() {
  CStorageLibraryData& data = GetStorageLibraryData();
  if (data.sotDataObjectFactory) return data.sotDataObjectFactory;
  data.sotDataObjectFactory =
      new CClassFactory(CClassId(0x7E550008, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x08),
                        "SotDataObject", CreateSotDataObject);
  CClassFactory* factory = data.sotDataObjectFactory;
  factory->AddSuperClass(SotObject::MakeFactory());
  return factory;
}

CClassFactory* SotDataObject::GetFactoryRecord() const { return MakeFactory(); }

void* SotDataObject::Cast(const CClassFactory* factory) {
  // A null factory counts as a match for the class asked first. The pointer comes back untyped,
  // adjusted to the class whose factory matched, so a caller has to cast it to exactly that class.
  if (!factory || factory == MakeFactory()) return this;
  return SotObject::Cast(factory);
}

CDataFormatList& SotDataObject::GetFormatList() { return GetDataTypeList(); }

bool SotDataObject::GetData(CDataValue&) { return false; }

bool SotDataObject::FindType(CDataValue& value) {
  const CDataFormat* found = GetFormatList().Find(value);
  if (found == nullptr) return false;
  static_cast<CDataFormat&>(value) = *found;
  return true;
}

bool SotDataObject::TransferData(CDataValue& value) {
  if ((m_flags & FLAG_OWNER) == 0) return false;
  // The data is fetched into a second value with the same format, so the stream or storage in the
  // caller's value stays in place as the target.
  CDataValue fetched(static_cast<const CDataFormat&>(value));
  if (!GetData(fetched)) return false;
  bool moved = true;
  // Memory never travels through a value, so only the stream and the
  // storage the caller holds can receive the data.
  if (value.HasKind(DATA_KIND_STREAM)) {
    CRef<CDataExchangeStream> target;
    std::uint32_t size = 0;
    value.GetStream(target, size, DATA_SHARE);
    // A failed stream copy does not end the call: a storage asked for as well is still tried, and
    // one failure is enough for a false result.
    if (!fetched.GetStream(target, size, DATA_COPY)) moved = false;
  }
  if (value.HasKind(DATA_KIND_STORAGE)) {
    CRef<CDataStorage> target;
    value.GetStorage(target, DATA_SHARE);
    if (!fetched.GetStorage(target, DATA_COPY)) moved = false;
  }
  return moved;
}

SotDataMemberObject::SotDataMemberObject() = default;

SotDataMemberObject::SotDataMemberObject(SotDataObject* source) : m_source(source) {
  if (source != nullptr) m_types = source->GetFormatList();
}

SotDataMemberObject::~SotDataMemberObject() {
  // The list holds bare pointers, so the values owned here are deleted before it is cleared.
  for (std::uint32_t i = 0; i < m_data.Count(); ++i) delete GetDataAt(i);
  m_data.Clear();
  m_source.ReleaseRef();
  m_types.Clear();
}

CClassFactory* SotDataMemberObject::MakeFactory() {
  CStorageLibraryData& data = GetStorageLibraryData();
  if (data.sotDataMemberObjectFactory) return data.sotDataMemberObjectFactory;
  data.sotDataMemberObjectFactory =
      new CClassFactory(CClassId(0x7E550009, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x09),
                        "SotDataMemberObject", CreateSotDataMemberObject);
  CClassFactory* factory = data.sotDataMemberObjectFactory;
  factory->AddSuperClass(SotDataObject::MakeFactory());
  return factory;
}

CClassFactory* SotDataMemberObject::GetFactoryRecord() const { return MakeFactory(); }

void* SotDataMemberObject::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return this;
  return SotDataObject::Cast(factory);
}

CDataValue* SotDataMemberObject::FindData(const CDataFormat& request) const {
  for (std::uint32_t i = 0; i < m_data.Count(); ++i) {
    if (GetDataAt(i)->Matches(request)) return GetDataAt(i);
  }
  return nullptr;
}

bool SotDataMemberObject::GetData(CDataValue& value) {
  if (const CDataValue* held = FindData(value)) {
    value = *held;
    return true;
  }
  return m_source ? m_source->GetData(value) : false;
}

bool SotDataMemberObject::TransferData(CDataValue& value) {
  if (FindData(value) != nullptr) return SotDataObject::TransferData(value);
  return m_source ? m_source->TransferData(value) : false;
}

// With A, B, C and D held and a new value matching B and D, the value takes B's place at index 1
// and D is removed, which leaves A, value, C. The displaced values are deleted, as this object
// owned them.
CDataFormat* SotDataMemberObject::SetData(CDataValue* value) {
  CDataFormat* offered = m_types.Find(*value);
  if (offered == nullptr) {
    m_data.Insert(value, CBlockList::NPOS);
    return m_types.Insert(*value);
  }
  bool placed = false;
  for (std::uint32_t i = 0; i < m_data.Count();) {
    CDataValue* held = GetDataAt(i);
    if (held == value || !held->Matches(*value)) {
      ++i;
      continue;
    }
    if (placed) {
      // The next entry moves down to index i, so i is not advanced here.
      m_data.Remove(i);
    } else {
      m_data.Replace(value, i);
      placed = true;
      ++i;
    }
    delete held;
  }
  if (!placed && m_data.GetPos(value) == CBlockList::NPOS) m_data.Insert(value, CBlockList::NPOS);
  // The new entry goes in at the index of the old one, so the order in which formats are offered
  // stays the same.
  std::uint32_t position = 0;
  while (position < m_types.GetCount() && m_types.GetAt(position) != offered) ++position;
  m_types.RemoveAt(position);
  return m_types.Insert(*value, position);
}
