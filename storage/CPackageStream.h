// CPackageStream: a stream object of a package storage, working on the counted data of its element.
#pragma once

#include "storage/CStorageBase.h"

class CPackageStreamData;

class CPackageStream : public CStreamInterface {
 public:
  // New data for the URL, owned by this stream.
  CPackageStream(const CString& url, StorageMode mode, bool direct);
  // Existing data; this stream becomes its owner when it has none.
  explicit CPackageStream(CPackageStreamData* data);
  ~CPackageStream() override;

  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  CPackageStreamData* GetData() const { return m_data; }

  CBinaryStream* GetUnderlyingStream() const override;
  bool CheckAccess(bool write) override { return !write || (m_mode & STG_WRITE) != 0; }
  bool CheckOpenMode(StorageMode) override { return true; }

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  std::uint32_t Seek(std::uint32_t position) override;
  std::uint32_t Tell() const override;
  void Flush() override;
  bool SetSize(std::uint32_t size) override;
  bool CopyTo(CStreamInterface& target) override;
  bool Commit() override;
  bool Revert() override;
  bool Equals(const CStreamInterface& other) const override { return &other == this; }

 private:
  void TakeWorkingError();

  CPackageStreamData* m_data = nullptr;
};
