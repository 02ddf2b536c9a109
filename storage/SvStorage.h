// SvStorage: the object-layer storage, which answers only while it is its owner and holds property-set streams.
#pragma once

#include "storage/CStreamContainer.h"
#include "storage/SotStorage.h"
#include "storage/SvObject.h"

// Joins the storage implementation of SotStorage with the external reference count of SvObject and
// the stream-container interface in one object. Construction is left to SotStorage; the overrides
// then decide by the FLAG_OWNER bit whether a call goes on to it. Streams and child storages are
// opened through the engine storage without that check, and come back as new object-layer objects
// or null.
class SvStorageStream;

// SvObject is a virtual base, so a class that reaches it by several virtual paths still has a
// single external reference count.
class SvStorage : public SotStorage, public virtual SvObject, public CStreamContainer {
public:
  SvStorage() = default;
  SvStorage(const CString& name, StorageMode mode, StorageMode storageMode) : SotStorage(name, mode, storageMode) {}
  SvStorage(bool flag, const CString& name, StorageMode mode, StorageMode storageMode)
      : SotStorage(flag, name, mode, storageMode) {}
  // Explicit, so an engine pointer does not turn into a storage by accident in a call. OpenStorage
  // and OpenPackageStorage wrap their results through this constructor.
  explicit SvStorage(CStorageInterface* engine) : SotStorage(engine) {}
  explicit SvStorage(CBinaryStream* stream) : SotStorage(stream) {}
  SvStorage(CBinaryStream* stream, bool deleteStream) : SotStorage(stream, deleteStream) {}

  static CClassFactory* MakeFactory();
  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;
  // The empty bodies replace the checks declared in SvObject, so running either check on a storage
  // does nothing.
  void CheckMemberReferences(bool) override {}
  void CheckInvariant(bool) override {}

  // Reads the flag afresh on each call, so a change of FLAG_OWNER takes effect with the very next
  // operation.
  bool IsOwner() const { return (m_flags & FLAG_OWNER) != 0; }

  CString GetName() override;
  void SetClass(const CClassId& id, std::uint32_t format, const CString& userType) override;
  void SetClassForConversion(const CClassId& id, std::uint32_t format, const CString& userType) override;
  CClassId GetClassId() override;
  std::uint32_t GetFormat() override;
  CString GetUserType() override;
  bool NeedsConversion() override;
  void ListElements(CStorageInfoList& list) override;
  bool CopyElementTo(const CString& name, SotStorage& destination, const CString& newName) override;
  // Declaring this override would hide SotStorage's other CopyTo overloads; the using line below
  // keeps them callable.
  bool CopyTo(SotStorage& destination) override;
  using SotStorage::CopyTo;
  bool Commit() override;
  bool Revert() override;
  bool IsStream(const CString& name) override;
  bool IsStorage(const CString& name) override;
  bool IsContained(const CString& name) override;
  bool Remove(const CString& name) override;
  bool Rename(const CString& name, const CString& newName) override;
  bool MoveElementTo(const CString& name, SotStorage& destination, const CString& newName) override;

  // No owner check and no truncation; null, with error 525, without an
  // engine storage.
  SvStorageStream* OpenStream(const CString& name, StorageMode mode, StorageMode storageMode);
  // Stricter than the overload above: a stream that opens with an error is deleted and null
  // returned, whereas the three-argument form hands it out with its error.
  CBinaryStream* OpenStream(const CString& name, StorageMode mode) override;
  // Returns null both without an engine storage and when the engine cannot open the element;
  // STG_E_GENERAL is set here only in the first case.
  SvStorage* OpenStorage(const CString& name, StorageMode mode, StorageMode storageMode);
  SvStorage* OpenPackageStorage(const CString& name, StorageMode mode, StorageMode storageMode);
};
