// CSmallStream: a chain of 64-byte small pages kept inside the root entry's data.
#pragma once

#include <cstdint>

#include "storage/CPageStream.h"

class CSmallStream : public CPageStream {
public:
  CSmallStream(CCompoundIo* io, std::int32_t start, std::uint32_t size);
  // Start and size from the entry's working record; the entry owns it.
  CSmallStream(CCompoundIo* io, CDirEntry* entry);

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  bool IsSmall() const override { return true; }

private:
  std::uint32_t Transfer(std::uint8_t* buffer, std::uint32_t count, bool write);
};
