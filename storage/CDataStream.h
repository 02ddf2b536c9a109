// CDataStream: a chain of big pages read and written through the page cache.
#pragma once

#include <cstdint>

#include "storage/CPageStream.h"

class CDataStream : public CPageStream {
public:
  // Counts the size from the chain when size is kSizeFromChain.
  static constexpr std::uint32_t kSizeFromChain = 0xFFFFFFFFu;

  CDataStream(CCompoundIo* io, std::int32_t start, std::uint32_t size);
  // Start and size from the entry's working record; the entry owns it.
  CDataStream(CCompoundIo* io, CDirEntry* entry);

  bool SetSize(std::uint32_t bytes) override;
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;

  // The address of the byte at offset inside its cached page, or null.
  std::uint8_t* GetPointer(std::uint32_t offset, bool force, bool dirty);
  void SetSizeIncrement(std::uint32_t increment) { m_increment = increment == 0 ? 1 : increment; }

private:
  std::uint32_t Transfer(std::uint8_t* buffer, std::uint32_t count, bool write);

  std::uint32_t m_increment = 1;
};
