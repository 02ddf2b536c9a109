// SvStorage: the owner's answers, the non-owner's refusals, opening object-layer elements, and its factory.
#include "storage/SvStorage.h"

#include <new>

#include "storage/CClassFactory.h"
#include "storage/CStorageBase.h"
#include "storage/StorageLibraryData.h"
#include "storage/SvStorageStream.h"

namespace {

// Gives object-layer storages their ownership rule. The inherited storage operations ask IsOwner()
// first: an owner is passed on to SotStorage, while a non-owner gets a neutral answer, in some
// cases with STG_E_GENERAL set. Opening elements follows another path, which needs only m_engine
// and wraps what the engine hands back in a new SvStorage or SvStorageStream. The class's factory
// record is built on first request, kept in the object-layer data, and compared by address when
// Cast looks for a part.
void* CreateSvStorage(SotObject** out) {
  // With std::nothrow a failed allocation gives null, and both the result and *out then carry that
  // null.
  auto* object = new (std::nothrow) SvStorage;
  // The two results can be different addresses: *out is converted to the SotObject base, while the
  // return value points at the whole SvStorage. Neither may be cast as if it were the other.
  if (out) *out = object;
  return object;
}

}  // namespace

CClassFactory* SvStorage::MakeFactory() {
  CObjectLayerData& layer = GetObjectLayerData();
  if (layer.svStorageFactory) return layer.svStorageFactory;
  CClassFactory* factory = new CClassIdListFactory(
      CClassId(0x7E550013, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x13), "SvStorage",
      CreateSvStorage);
  // The record is cached before the base factories are requested, so a nested call made meanwhile
  // finds this record instead of building a second one.
  layer.svStorageFactory = factory;
  factory->AddSuperClass(SvObject::MakeFactory());
  factory->AddSuperClass(SotStorage::MakeFactory());
  return factory;
}

CClassFactory* SvStorage::GetFactoryRecord() const { return MakeFactory(); }

// A null factory or the class's own gives the whole object. After that the SvObject branch is
// asked before SotStorage, so a factory both would accept is answered by the SvObject part. The
// result is an untyped address and fits only the class that was asked for.
void* SvStorage::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return this;
  if (void* part = SvObject::Cast(factory)) return part;
  return SotStorage::Cast(factory);
}

// A non-owner still has a name: it comes from m_name, and no error is set.
CString SvStorage::GetName() { return IsOwner() ? SotStorage::GetName() : m_name; }

// A non-owner drops the call without setting an error, so the caller gets no sign that the class
// was not stored.
void SvStorage::SetClass(const CClassId& id, std::uint32_t format, const CString& userType) {
  if (IsOwner()) SotStorage::SetClass(id, format, userType);
}

void SvStorage::SetClassForConversion(const CClassId& id, std::uint32_t format, const CString& userType) {
  if (IsOwner()) SotStorage::SetClassForConversion(id, format, userType);
}

// An empty class id alone could be mistaken for a real answer, so the refusal also sets
// STG_E_GENERAL. GetFormat and GetUserType return 0 and an empty string without any error.
CClassId SvStorage::GetClassId() {
  if (IsOwner()) return SotStorage::GetClassId();
  SetError(STG_E_GENERAL);
  return CClassId();
}

std::uint32_t SvStorage::GetFormat() { return IsOwner() ? SotStorage::GetFormat() : 0; }

CString SvStorage::GetUserType() { return IsOwner() ? SotStorage::GetUserType() : CString(); }

bool SvStorage::NeedsConversion() { return IsOwner() && SotStorage::NeedsConversion(); }

void SvStorage::ListElements(CStorageInfoList& list) {
  if (IsOwner()) SotStorage::ListElements(list);
}

// The refusal sets the error first and then answers with Ok(), so the result is read from the
// error state just changed.
bool SvStorage::CopyElementTo(const CString& name, SotStorage& destination, const CString& newName) {
  if (IsOwner()) return SotStorage::CopyElementTo(name, destination, newName);
  SetError(STG_E_GENERAL);
  return Ok();
}

// A non-owner copies nothing and sets no error, so the answer is simply its present Ok() state.
// Commit and Revert behave the same way, unlike CopyElementTo, Remove, Rename and MoveElementTo,
// which set STG_E_GENERAL.
bool SvStorage::CopyTo(SotStorage& destination) { return IsOwner() ? SotStorage::CopyTo(destination) : Ok(); }

bool SvStorage::Commit() { return IsOwner() ? SotStorage::Commit() : Ok(); }

bool SvStorage::Revert() { return IsOwner() ? SotStorage::Revert() : Ok(); }

bool SvStorage::IsStream(const CString& name) { return IsOwner() && SotStorage::IsStream(name); }

bool SvStorage::IsStorage(const CString& name) { return IsOwner() && SotStorage::IsStorage(name); }

bool SvStorage::IsContained(const CString& name) { return IsOwner() && SotStorage::IsContained(name); }

bool SvStorage::Remove(const CString& name) {
  if (IsOwner()) return SotStorage::Remove(name);
  SetError(STG_E_GENERAL);
  return Ok();
}

bool SvStorage::Rename(const CString& name, const CString& newName) {
  if (IsOwner()) return SotStorage::Rename(name, newName);
  SetError(STG_E_GENERAL);
  return Ok();
}

bool SvStorage::MoveElementTo(const CString& name, SotStorage& destination, const CString& newName) {
  if (IsOwner()) return SotStorage::MoveElementTo(name, destination, newName);
  SetError(STG_E_GENERAL);
  return Ok();
}

SvStorageStream* SvStorage::OpenStream(const CString& name, StorageMode mode, StorageMode storageMode) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return nullptr;
  }
  // The engine's state is noted before the call so that only an error raised by this opening is
  // cleared afterwards; one that was already pending stays.
  const StorageError before = m_engine->GetError();
  // Exclusive sharing is added whatever the caller passed. The last argument is true when
  // STG_TRANSACTED is absent, so a storageMode of 0 passes true.
  CStreamInterface* inner = m_engine->OpenStream(name, static_cast<StorageMode>(mode | STG_SHARE_EXCLUSIVE),
                                                 (storageMode & STG_TRANSACTED) == 0);
  SvStorageStream* stream = inner != nullptr ? new SvStorageStream(inner) : nullptr;
  // The reset comes after the wrapper is built, so a failed open does not leave a previously clean
  // engine in error. The caller has to test the result for null and the stream for its own error.
  if (before == STG_OK) m_engine->ResetError();
  return stream;
}

// Passes 0 as storageMode, so the stream is opened without STG_TRANSACTED. A null from the other
// overload is returned unchanged.
CBinaryStream* SvStorage::OpenStream(const CString& name, StorageMode mode) {
  SvStorageStream* stream = OpenStream(name, mode, 0);
  // A property set is read or written only through a stream that exists.
  if (stream != nullptr && stream->GetError() != STG_OK) {
    // The caller receives null and could not free the stream, so it is deleted here.
    delete stream;
    return nullptr;
  }
  return stream;
}

SvStorage* SvStorage::OpenStorage(const CString& name, StorageMode mode, StorageMode storageMode) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return nullptr;
  }
  // The final false is the only difference from OpenPackageStorage, which passes true. Unlike
  // OpenStream, this code neither adds STG_SHARE_EXCLUSIVE nor resets the engine's error.
  CStorageInterface* storage = OpenEngineStorage(name, mode, storageMode, false);
  return storage != nullptr ? new SvStorage(storage) : nullptr;
}

SvStorage* SvStorage::OpenPackageStorage(const CString& name, StorageMode mode, StorageMode storageMode) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return nullptr;
  }
  CStorageInterface* storage = OpenEngineStorage(name, mode, storageMode, true);
  return storage != nullptr ? new SvStorage(storage) : nullptr;
}
