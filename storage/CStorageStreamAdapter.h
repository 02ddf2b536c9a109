// CStorageStreamAdapter: a binary stream whose device is a named stream inside a storage.
#pragma once

#include <cstdint>

#include "storage/CBinaryStream.h"

class CStorageInterface;
class CStreamInterface;

class CStorageStreamAdapter : public CBinaryStream {
public:
  // Opens the named stream for writing (created when missing) or for
  // reading (never created); failures become this stream's error.
  CStorageStreamAdapter(CStorageInterface& storage, const CString& name, bool write);
  ~CStorageStreamAdapter() override;

  // Writes the buffer back, then commits the stream object.
  bool Commit();

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override;
  void SetDeviceSize(std::uint32_t size) override;

private:
  void TakeError();

  CStreamInterface* m_stream = nullptr;
};
