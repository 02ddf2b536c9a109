// CFileStream: a binary stream over a disk file with the storage library's
// open modes, share modes and whole-file locks.
#pragma once

#include <cstdint>

#include "platform/base/CFile.h"
#include "platform/base/CString.h"
#include "storage/CBinaryStream.h"

class CFileStream : public CBinaryStream {
public:
  CFileStream();
  // Opens at once; see Open.
  CFileStream(const CString& fileName, StorageMode mode);
  ~CFileStream() override;

  std::uint16_t GetStreamKind() const override { return STREAMKIND_FILE; }

  // Opens a stored Windows path or a POSIX path. The file is created unless
  // the mode has STG_NOCREATE, emptied when it has STG_TRUNCATE, and opened
  // for writing when the mode has STG_WRITE and the file allows it; reading
  // is always possible. Failures leave the stream's error code.
  void Open(const CString& fileName, StorageMode mode);
  // Opens the same name and mode again after a Close.
  void ReOpen();
  void Close();
  bool IsOpen() const { return m_open; }
  int GetFileHandle() const { return m_file.m_hFile; }
  const CString& GetFileName() const { return m_fileName; }

  // Byte-range locks held by this stream against every other opener of the
  // file; the stream's position is kept. They wait up to ten seconds for a
  // conflicting lock to go.
  bool LockRange(std::uint32_t position, std::uint32_t length);
  bool UnlockRange(std::uint32_t position, std::uint32_t length);
  // A nesting lock over the whole file.
  bool LockFile();
  bool UnlockFile();

  // The Windows error code of the last open attempt (2 file not found, 3
  // path not found, 32 sharing violation, ...), 0 after a success.
  int GetLastOpenCode() const { return m_lastOpenCode; }

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override {}
  void SetDeviceSize(std::uint32_t size) override;

private:
  bool OpenHandle(UINT flags);
  bool ChangeLock(std::uint32_t position, std::uint32_t length, bool lock);

  CFile m_file;
  int m_lastOpenCode = 0;
  CString m_fileName;
  std::int16_t m_lockCount = 0;
  bool m_open = false;
};
