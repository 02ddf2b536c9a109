// CTempStream: the memory stream that holds a directory entry's transacted copy.
#pragma once

#include <cstdint>

#include "storage/CMemoryStream.h"

class CTempStream : public CMemoryStream {
public:
  static constexpr std::uint32_t kMemoryLimit = 32768;

  // Starts with a block of size bytes when that lies between 1 and 32768,
  // else 16 bytes; grows by 4096-byte steps; unbuffered.
  explicit CTempStream(std::uint32_t size);

  // Copies the whole source from its start; both streams end up on the
  // source's old position. True when everything was copied.
  bool FillFrom(CBinaryStream& source);
  std::uint32_t Size() const { return m_endOfData; }
  // Makes the copy exactly size bytes long; new bytes are zero.
  void Resize(std::uint32_t size);

protected:
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  // The data always stay in memory: a size change of the device does nothing.
  void SetDeviceSize(std::uint32_t) override {}
};
