// SvStorageStream: owner checks around the storage stream's device operations, and its factory.
#include "storage/SvStorageStream.h"

#include <new>

#include "storage/CClassFactory.h"
#include "storage/StorageLibraryData.h"

namespace {

// Puts an ownership check in front of the storage stream's commit, revert and device operations.
// An owner's calls run on into SotStorageStream; a refused Commit or Revert sets STG_E_GENERAL,
// while refused device calls return 0 or do nothing. The factory record is created once, cached in
// the object-layer data, and used by Cast to recognise the class.
void* CreateSvStorageStream(SotObject** out) {
  auto* object = new (std::nothrow) SvStorageStream;
  if (out) *out = object;
  return object;
}

}  // namespace

SvStorageStream::SvStorageStream(const CString& name, StorageMode mode, StorageMode storageMode)
    : SotStorageStream(name, mode, storageMode) {}

// SvStorage::OpenStream comes through here with the stream its engine has just opened.
SvStorageStream::SvStorageStream(CStreamInterface* inner) : SotStorageStream(inner) {}

SvStorageStream::SvStorageStream() = default;

// The buffer is dropped while this class is still whole, so device calls made on the way still
// reach the overrides below. In the base destructor they would no longer be dispatched here.
SvStorageStream::~SvStorageStream() { SetBufferSize(0); }

CClassFactory* SvStorageStream::MakeFactory() {
  CObjectLayerData& layer = GetObjectLayerData();
  if (layer.svStorageStreamFactory) return layer.svStorageStreamFactory;
  CClassFactory* factory = new CClassIdListFactory(
      CClassId(0x7E550011, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x11), "SvStorageStream",
      CreateSvStorageStream);
  // Stored before the base factories are fetched, so a nested request gets this same record.
  layer.svStorageStreamFactory = factory;
  factory->AddSuperClass(SvObject::MakeFactory());
  factory->AddSuperClass(SotStorageStream::MakeFactory());
  return factory;
}

CClassFactory* SvStorageStream::GetFactoryRecord() const { return MakeFactory(); }

// Null and the class's own factory stop here; otherwise the SvObject branch is tried first and
// SotStorageStream has the last word, including the null for a class neither knows.
void* SvStorageStream::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return this;
  if (void* part = SvObject::Cast(factory)) return part;
  return SotStorageStream::Cast(factory);
}

bool SvStorageStream::Commit() {
  if (!IsOwner()) {
    SetError(STG_E_GENERAL);
    // The answer is taken from the error state, so it agrees with what GetError() tells the caller
    // next.
    return GetError() == STG_OK;
  }
  return SotStorageStream::Commit();
}

bool SvStorageStream::Revert() {
  if (!IsOwner()) {
    SetError(STG_E_GENERAL);
    return GetError() == STG_OK;
  }
  return SotStorageStream::Revert();
}

// A non-owner asked for 512 bytes returns 0 and leaves the buffer untouched. No error is set, so
// the count alone does not tell a refusal from an end of data.
std::uint32_t SvStorageStream::ReadDevice(void* buffer, std::uint32_t count) {
  return IsOwner() ? SotStorageStream::ReadDevice(buffer, count) : 0;
}

std::uint32_t SvStorageStream::WriteDevice(const void* buffer, std::uint32_t count) {
  return IsOwner() ? SotStorageStream::WriteDevice(buffer, count) : 0;
}

// The 0 of a refusal looks the same as a successful seek to the start.
std::uint32_t SvStorageStream::SeekDevice(std::uint32_t position) {
  return IsOwner() ? SotStorageStream::SeekDevice(position) : 0;
}

void SvStorageStream::FlushDevice() {
  if (IsOwner()) SotStorageStream::FlushDevice();
}

void SvStorageStream::SetDeviceSize(std::uint32_t size) {
  if (IsOwner()) SotStorageStream::SetDeviceSize(size);
}
