// CPackageStreamData: the shared state of one package stream, itself a binary stream over its working copy.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/CBinaryStream.h"
#include "storage/CRefCounted.h"

class CMemoryStream;
class CPackageStream;
class CTemporaryFile;

class CPackageStreamData : public CBinaryStream, public CRefCounted {
 public:
  // The URL only names the stream: no file is opened by it, so the source
  // is always absent and the stream starts empty. With the write bit the
  // stream works on a private copy in the temporary folder.
  CPackageStreamData(const CString& url, StorageMode mode, CPackageStream* owner, bool direct);
  ~CPackageStreamData() override;

  std::uint16_t GetStreamKind() const override { return STREAMKIND_PLAIN; }
  void ResetError() override;

  CPackageStream* GetOwner() const { return m_owner; }
  void SetOwner(CPackageStream* owner) { m_owner = owner; }
  CBinaryStream* GetWorkingStream() const { return m_working; }
  StorageMode GetDataMode() const { return m_mode; }
  const CString& GetName() const { return m_name; }
  // The name given at the open, which a revert restores.
  void SetName(const CString& name) { m_name = m_savedName = name; }
  const CString& GetUrl() const { return m_url; }
  bool IsModified() const { return m_modified; }
  void SetModified() { m_modified = true; }
  void SetCommitted() { m_committed = true; }
  bool IsCommitted() const { return m_committed; }
  bool IsDirect() const { return m_direct; }
  bool IsStorageOpened() const { return m_storageOpened; }
  void SetStorageOpened(bool opened) { m_storageOpened = opened; }

  // The working copy's size; its position is kept.
  std::uint32_t GetSize();
  // Moves read-only data to a writable copy in the new mode.
  void ReopenForWriting(StorageMode mode);
  // Back to the source's content; false when committed or failed.
  bool Revert();

 protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override;
  void SetDeviceSize(std::uint32_t size) override;

 private:
  // A new private copy of the source in the mode; false when no temporary
  // file could be made.
  bool MakeWorkingCopy(StorageMode mode);
  void SetOwnerError(StorageError code);

  CPackageStream* m_owner = nullptr;
  CString m_savedName;
  CString m_name;
  CString m_url;
  CString m_currentText;
  CString m_savedText;
  std::unique_ptr<CTemporaryFile> m_tempFile;
  // Stands for the absent source: empty, read-only, and not found.
  std::unique_ptr<CMemoryStream> m_source;
  CBinaryStream* m_working = nullptr;
  StorageMode m_mode = STG_READ;
  bool m_modified = false;
  bool m_committed = false;
  bool m_direct = false;
  bool m_storageOpened = false;
};
