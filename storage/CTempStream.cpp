// CTempStream: an in-memory transacted copy that only grows by writing or seeking.
#include "storage/CTempStream.h"

#include <cstring>
#include <vector>

namespace {
// Keeps a stream's bytes in one growing memory block on top of CMemoryStream. FillFrom takes the
// copy, after which writes, seeks and Resize change it, sharing m_position and m_endOfData with
// the base class. Passing kMemoryLimit only calls SetDeviceSize, which does nothing here, so
// larger data stay in memory too.
constexpr std::uint32_t kGrowthStep = 4096;
constexpr std::uint32_t kCopyChunk = 4096;
}  // namespace

CTempStream::CTempStream(std::uint32_t size)
    : CMemoryStream(size >= 1 && size <= kMemoryLimit ? size : 16, kGrowthStep) {
  SetBufferSize(0);
}

bool CTempStream::FillFrom(CBinaryStream& source) {
  const std::uint32_t oldPosition = source.Tell();
  const std::uint32_t size = source.Seek(STREAM_SEEK_END_POS);
  SetDeviceSize(size);
  if (GetError() != STG_OK) return false;
  source.Seek(0);
  Seek(0);
  std::vector<std::uint8_t> chunk(kCopyChunk);
  std::uint32_t copied = 0;
  while (copied < size) {
    const std::uint32_t got = source.Read(chunk.data(), kCopyChunk);
    const std::uint32_t put = Write(chunk.data(), got);
    copied += put;
    // A short read or write ends the loop; the count test at the end then turns it into false.
    if (got < kCopyChunk || put < got) break;
  }
  source.Seek(oldPosition);
  Seek(oldPosition);
  return copied == size && GetError() == STG_OK;
}

void CTempStream::Resize(std::uint32_t size) {
  const std::uint32_t position = Tell();
  if (size > m_endOfData) {
    // Growing goes through SeekDevice, which zeroes the gap: from 100 to 300 bytes, offsets 100 to
    // 299 are cleared.
    Seek(size);
  } else {
    m_endOfData = size;
    if (m_position > size) m_position = size;
  }
  Seek(position < size ? position : size);
}

std::uint32_t CTempStream::WriteDevice(const void* buffer, std::uint32_t count) {
  // Added in 64 bits so that a large count cannot wrap below the limit.
  if (std::uint64_t{m_position} + count > kMemoryLimit) {
    SetDeviceSize(m_position + count);
    if (GetError() != STG_OK) return 0;
  }
  return CMemoryStream::WriteDevice(buffer, count);
}

std::uint32_t CTempStream::SeekDevice(std::uint32_t position) {
  if (position != STREAM_SEEK_END_POS && position > kMemoryLimit) {
    SetDeviceSize(position);
    if (GetError() != STG_OK) return m_position;
  }
  const std::uint32_t oldEnd = m_endOfData;
  const std::uint32_t result = CMemoryStream::SeekDevice(position);
  // Seeking past the end makes the gap part of the data; it must read as
  // zeros, not as whatever the grown block held.
  if (m_endOfData > oldEnd) std::memset(m_block + oldEnd, 0, m_endOfData - oldEnd);
  return result;
}
