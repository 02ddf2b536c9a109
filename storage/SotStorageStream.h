// SotStorageStream: the object-model stream over a storage's stream object or over lock bytes.
#pragma once

#include <cstdint>

#include "storage/CDataStorageServices.h"
#include "storage/SotObject.h"

class CStreamInterface;

class SotStorageStream : public CDataExchangeStream, public virtual SotObject {
public:
  // Over lock bytes on a file of that name, or on a caching stream when the
  // name is empty; writable when the mode has STG_WRITE.
  SotStorageStream(const CString& name, StorageMode mode, StorageMode storageMode);
  // Over a stream object, which it owns; unbuffered.
  explicit SotStorageStream(CStreamInterface* inner);
  SotStorageStream();
  ~SotStorageStream() override;

  static CClassFactory* MakeFactory();
  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;
  void CheckMemberReferences(bool) override {}
  void CheckInvariant(bool) override {}

  // The class's identity is the address of its static identity function.
  static const void* StaticType();
  virtual const void* Type() const { return StaticType(); }
  static bool IsOfType(const void* type) { return type == StaticType(); }
  virtual bool IsOf(const void* type) const { return IsOfType(type); }

  void ResetError() override;
  std::uint16_t GetStreamKind() const override { return STREAMKIND_PLAIN; }

  virtual void SyncPosition();
  virtual bool Commit();
  virtual bool Revert();

  std::uint32_t GetSize();
  // Everything from this stream's position on replaces the destination's
  // content; both streams end on this stream's old position.
  bool CopyTo(SotStorageStream& destination);

  CStreamInterface* GetInner() const { return m_inner; }

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override;
  void SetDeviceSize(std::uint32_t size) override;

  void TakeInnerError();

private:
  friend class SotStorage;

  CStreamInterface* m_inner = nullptr;
};
