// CCompoundStream: a stream inside a compound file, bound to its directory entry.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/CEntryBinding.h"
#include "storage/CStorageBase.h"

class CCompoundStream : public CStreamInterface {
public:
  // Made by CCompoundStorage::OpenStream; without an entry the stream is
  // invalid and its mode loses read and write.
  CCompoundStream(std::shared_ptr<CCompoundFile> file, CDirEntry* entry, StorageMode mode);
  ~CCompoundStream() override;

  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  CBinaryStream* GetUnderlyingStream() const override { return m_binding.GetUnderlyingStream(); }
  bool CheckAccess(bool write) override;
  bool CheckOpenMode(StorageMode mode) override;

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  std::uint32_t Seek(std::uint32_t position) override;
  std::uint32_t Tell() const override { return m_position; }
  void Flush() override;
  bool SetSize(std::uint32_t size) override;
  bool CopyTo(CStreamInterface& target) override;
  bool Commit() override;
  bool Revert() override;
  bool Equals(const CStreamInterface& other) const override;

  CDirEntry* GetEntry() const { return m_binding.Entry(); }

private:
  void MoveError() {
    if (m_binding.HasFile()) m_binding.File().MoveError(*this);
  }

  CEntryBinding m_binding;
  std::uint32_t m_position = 0;
};
