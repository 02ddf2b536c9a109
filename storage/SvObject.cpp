// Object-layer objects with external references and internal or external locks, and SvFactory_Impl.
#include "storage/SvObject.h"

#include "storage/CClassFactory.h"
#include "storage/StorageLibraryData.h"

#include <new>

namespace {

// Adds external references and counted locks to the reference counting of object-layer objects. A
// lock takes a reference, internal or external, and the matching unlock gives the same kind back;
// the last unlock can also close the object. SvFactory_Impl builds on this but stays out of the
// live object count. The factories of both classes are made on first request and kept in the
// object layer's record.
void* CreateSvObject(SotObject** out) {
  auto* object = new (std::nothrow) SvObject;
  if (out) *out = object;
  return object;
}

void* CreateSvFactoryImpl(SotObject** out) {
  auto* object = new (std::nothrow) SvFactory_Impl;
  if (out) *out = object;
  return object;
}

// The object layer's hook around locks of owner objects; nothing to do here.
void SystemLockHook(SvObject*, bool) {}

}  // namespace

SvObject::SvObject() = default;

SvObject::~SvObject() = default;

CClassFactory* SvObject::MakeFactory() {
  CObjectLayerData& layer = GetObjectLayerData();
  if (layer.svObjectFactory) return layer.svObjectFactory;
  CClassFactory* factory = new CClassIdListFactory(
      CClassId(0x7E550002, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x02), "SvObject",
      CreateSvObject);
  // Stored before the super classes are asked for, which ends any recursion.
  layer.svObjectFactory = factory;
  factory->AddSuperClass(SotObject::MakeFactory());
  return factory;
}

CClassFactory* SvObject::GetFactoryRecord() const { return MakeFactory(); }

// Null or this class's own factory answers here; anything else is passed up to the base class.
void* SvObject::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return static_cast<SvObject*>(this);
  return SotObject::Cast(factory);
}

void SvObject::CheckMemberReferences(bool) {}

void SvObject::CheckInvariant(bool) {}

void* SvObject::GetInterface(std::uint32_t key) {
  return SotObject::GetInterface(key);
}

// An unlock must use the same internal value as its lock. An external lock raises m_externalRefs,
// the reference count and m_strongLocks by one each; unlocking as internal would leave
// m_externalRefs too high.
std::uint16_t SvObject::Lock(bool lock, bool internal, bool closeOnLastUnlock) {
  // Keeps the object alive to the end of the method, since the unlock below may drop what was
  // otherwise the last reference.
  CObjectRef hold(static_cast<SotObject*>(this));
  if (m_flags & FLAG_OWNER) SystemLockHook(this, lock);
  if (lock) {
    if (internal)
      AddRef();
    else
      AddExternalRef();
    ++m_strongLocks;
  } else {
    --m_strongLocks;
    if (internal)
      DropReference();
    else
      ReleaseExternalRef();
  }
  const std::uint16_t locks = m_strongLocks;
  // Closes only when no owner lock remains either. The result was read before, so it is the count
  // from before closing.
  if (locks == 0 && closeOnLastUnlock && m_ownerLocks == 0) CloseObject();
  return locks;
}

// An external reference is also an ordinary one, so both counts rise together.
std::uint32_t SvObject::AddExternalRef() {
  ++m_externalRefs;
  return AddRef();
}

std::uint32_t SvObject::ReleaseExternalRef() {
  // With no external reference left nothing is dropped, so a surplus call cannot use up an
  // internal reference.
  if (m_externalRefs == 0) return RefCount();
  --m_externalRefs;
  // Read before the release, which may destroy the object.
  const std::uint32_t remaining = RefCount() - 1;
  DropReference();
  return remaining;
}

SvFactory_Impl::SvFactory_Impl(std::uint32_t value) : m_value(value) {
  AddPlainRef();
  // Taken out of the live object count, so that an existing factory object does not hold up
  // ReleaseStorageLibraryData.
  UnregisterObject(this);
}

SvFactory_Impl::~SvFactory_Impl() {
  // Back into the registry, so the SotObject destructor's removal balances.
  RegisterObject(this);
}

CClassFactory* SvFactory_Impl::MakeFactory() {
  CObjectLayerData& layer = GetObjectLayerData();
  if (layer.svFactoryImplFactory) return layer.svFactoryImplFactory;
  CClassFactory* factory = new CClassIdListFactory(
      CClassId(0x7E550003, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x03), "SvFactory_Impl",
      CreateSvFactoryImpl);
  // Stored before the super class is requested, as in SvObject::MakeFactory.
  layer.svFactoryImplFactory = factory;
  factory->AddSuperClass(SvObject::MakeFactory());
  return factory;
}

CClassFactory* SvFactory_Impl::GetFactoryRecord() const { return MakeFactory(); }

// Unknown factories travel up through SvObject to SotObject.
void* SvFactory_Impl::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return static_cast<SvFactory_Impl*>(this);
  return SvObject::Cast(factory);
}

void SvFactory_Impl::CheckMemberReferences(bool) {}

void SvFactory_Impl::CheckInvariant(bool) {}

void* SvFactory_Impl::GetInterface(std::uint32_t key) {
  return SvObject::GetInterface(key);
}
