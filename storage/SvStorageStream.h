// SvStorageStream: the object-layer storage stream, which works only while it is its owner.
#pragma once

#include "storage/SotStorageStream.h"
#include "storage/SvObject.h"

// A storage stream that also carries SvObject's external reference count and does its work only
// while FLAG_OWNER is set. Public Commit and Revert and the protected device operations share that
// one test, so buffered access in the base class meets it whenever it reaches the device. Both
// member checks are empty here, which switches off those of SvObject.
class SvStorageStream : public SotStorageStream, public virtual SvObject {
public:
  SvStorageStream(const CString& name, StorageMode mode, StorageMode storageMode);
  explicit SvStorageStream(CStreamInterface* inner);
  SvStorageStream();
  ~SvStorageStream() override;

  static CClassFactory* MakeFactory();
  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;
  void CheckMemberReferences(bool) override {}
  void CheckInvariant(bool) override {}

  std::uint16_t GetStreamKind() const override { return STREAMKIND_STORAGE; }
  bool Commit() override;
  bool Revert() override;

  // Tested on every device call and not remembered, so a stream that loses the flag stops reading
  // and writing at once.
  bool IsOwner() const { return (m_flags & FLAG_OWNER) != 0; }

protected:
  // The device operations stay protected: they are meant to be reached through the base stream,
  // whose buffer would not know of a direct call.
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override;
  void SetDeviceSize(std::uint32_t size) override;
};
