// Class factories: the run-time description of an object-model class, and its kinds.
#include "storage/CClassFactory.h"

#include "storage/SotObject.h"
#include "storage/StorageLibraryData.h"

#include <algorithm>

// Describes classes at run time and creates objects from those descriptions. Constructing a
// factory passes it to AddFactoryToList, and Find searches the list from GetFactoryList by class
// id. AddSuperClass builds the links that IsDerivedFrom follows. CreateInstance calls the stored
// create function, while the single-instance kind keeps the object it gets and serves later calls
// from it.
STORAGE_IMPLEMENT_RUNTIME_TYPE(CClassFactory)
// The object factory's test deliberately leaves out CClassFactory's marker.
STORAGE_IMPLEMENT_RUNTIME_TYPE(CObjectFactory)
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CClassIdListFactory, CObjectFactory)
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CSingleInstanceFactory, CObjectFactory)

CClassFactory::CClassFactory(const CClassId& id, const char* name, CreateInstanceFunction create)
    : m_create(create), m_classId(id), m_name(name) {
  AddFactoryToList(this);
}

CClassFactory::~CClassFactory() {
  // Frees only the array; the superclass factories in it are not deleted.
  delete[] m_supers;
}

void* CClassFactory::CreateInstance(SotObject** out) {
  if (out) *out = nullptr;
  return m_create ? m_create(out) : nullptr;
}

void CClassFactory::AddSuperClass(CClassFactory* factory) {
  auto** supers = new CClassFactory*[m_superCount + 1];
  std::copy(m_supers, m_supers + m_superCount, supers);
  supers[m_superCount] = factory;
  delete[] m_supers;
  m_supers = supers;
  ++m_superCount;
}

bool CClassFactory::IsDerivedFrom(const CClassFactory* factory) const {
  // A class counts as derived from itself, which also ends the recursion. The superclass links
  // must not form a cycle, or a failed search would not end.
  if (factory == this) return true;
  for (std::uint16_t i = 0; i < m_superCount; ++i)
    if (m_supers[i] && m_supers[i]->IsDerivedFrom(factory)) return true;
  return false;
}

void* CClassFactory::CastAndAddRef(SotObject* object) {
  if (!object) return nullptr;
  void* cast = object->Cast(this);
  // The reference is added only when the cast succeeds, so a null result leaves nothing to
  // release.
  if (cast) object->AddRef();
  return cast;
}

void* CClassFactory::CastAndAddRefWithAggregation(SotObject* object) {
  if (!object) return nullptr;
  void* cast = object->CastWithAggregation(this);
  if (cast) object->AddRef();
  return cast;
}

CClassFactory* CClassFactory::Find(const CClassId& id) {
  if (id.IsEmpty()) return nullptr;
  CBlockList* list = GetFactoryList();
  if (!list) return nullptr;
  // Moves the list's own cursor, so a caller walking the same list loses its place.
  for (void* p = list->First(); p; p = list->Next()) {
    auto* factory = static_cast<CClassFactory*>(p);
    if (factory->GetClassId() == id) return factory;
  }
  return nullptr;
}

CObjectFactory::CObjectFactory(const CClassId& id, const char* name, CreateInstanceFunction create)
    : CClassFactory(id, name, create) {}

CObjectFactory::~CObjectFactory() {
  // Deletes the object directly, without consulting its reference count.
  if (m_ownedObject) delete static_cast<CRefCounted*>(m_ownedObject);
}

CClassIdListFactory::CClassIdListFactory(const CClassId& id, const char* name, CreateInstanceFunction create)
    : CObjectFactory(id, name, create) {}

CSingleInstanceFactory::CSingleInstanceFactory(const CClassId& id, const char* name,
                                               CreateInstanceFunction create)
    : CObjectFactory(id, name, create) {}

void* CSingleInstanceFactory::CreateInstance(SotObject** out) {
  void* result = nullptr;
  if (m_instance) {
    result = m_instance->Cast(this);
  } else if (m_create) {
    SotObject* made = nullptr;
    result = m_create(&made);
    // If the create function leaves made null, nothing is kept and the next call tries again.
    m_instance = made;
  }
  if (out) *out = m_instance;
  return result;
}
