// CMemoryStream: the memory-block device of a binary stream.
#include "storage/CMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr std::uint16_t kGrowingBuffer = 64;
constexpr std::uint64_t kMaxBlock = 0xFFFFFFFFu;
}  // namespace

CMemoryStream::CMemoryStream(void* block, std::uint32_t size, StorageMode mode)
    : m_size(size), m_endOfData(size), m_block(static_cast<std::uint8_t*>(block)) {
  SetWritable((mode & STG_WRITE) != 0);
  SetBufferSize(0);
}

CMemoryStream::CMemoryStream(std::uint32_t initialSize, std::uint32_t growthStep)
    : m_growthStep(NormalizeStep(growthStep)), m_ownsBlock(true) {
  AllocateInitial(initialSize);
  SetBufferSize(kGrowingBuffer);
}

CMemoryStream::~CMemoryStream() {
  if (m_block == nullptr) return;
  if (m_ownsBlock)
    FreeBlock();
  else
    Flush();
}

void CMemoryStream::AllocateInitial(std::uint32_t initialSize) {
  m_size = 0;
  if (initialSize > 0) {
    if (AllocateBlock(initialSize))
      m_size = initialSize;
    else
      SetError(STG_E_OUT_OF_MEMORY);
  }
}

void* CMemoryStream::SetBlock(void* block, std::uint32_t size, bool ownsBlock, std::uint32_t endOfData) {
  SetBufferSize(0);
  Seek(0);
  void* previous = nullptr;
  if (m_ownsBlock) {
    if (m_block != block) FreeBlock();
  } else {
    previous = m_block;
  }
  m_block = static_cast<std::uint8_t*>(block);
  m_position = 0;
  m_size = size;
  m_growthStep = 0;
  m_ownsBlock = ownsBlock;
  m_endOfData = std::min(endOfData, size);
  ResetError();
  return previous;
}

void* CMemoryStream::SwitchBlock(std::uint32_t initialSize, std::uint32_t growthStep) {
  Flush();
  if (!m_ownsBlock) return nullptr;
  Seek(0);
  void* old = m_block;
  m_block = nullptr;
  m_size = 0;
  m_endOfData = 0;
  m_position = 0;
  m_growthStep = NormalizeStep(growthStep);
  ResetError();
  AllocateInitial(initialSize);
  SetBufferSize(kGrowingBuffer);
  return old;
}

const void* CMemoryStream::GetBlock() {
  Flush();
  return m_block;
}

std::uint32_t CMemoryStream::ReadDevice(void* buffer, std::uint32_t count) {
  const std::uint32_t left = m_endOfData > m_position ? m_endOfData - m_position : 0;
  const std::uint32_t read = std::min(count, left);
  if (read > 0) std::memcpy(buffer, m_block + m_position, read);
  m_position += read;
  return read;
}

std::uint32_t CMemoryStream::WriteDevice(const void* buffer, std::uint32_t count) {
  if (GetError() != STG_OK) return 0;
  const std::uint32_t room = m_size > m_position ? m_size - m_position : 0;
  if (count > room) {
    if (m_growthStep == 0) {
      SetError(STG_E_OUT_OF_MEMORY);
      count = room;
    } else {
      // Growing by the whole size once it passes the step keeps the number
      // of copies logarithmic.
      const std::uint32_t grow = m_size > 0 && m_size > m_growthStep ? m_size : m_growthStep;
      const std::uint32_t missing = count - room;
      const std::int64_t by = missing < m_growthStep ? std::int64_t{grow} : std::int64_t{missing} + grow;
      if (!ResizeBlock(by)) {
        SetError(STG_E_CANT_WRITE);
        return 0;
      }
    }
  }
  if (count > 0) std::memcpy(m_block + m_position, buffer, count);
  m_position += count;
  m_endOfData = std::max(m_endOfData, m_position);
  return count;
}

std::uint32_t CMemoryStream::SeekDevice(std::uint32_t position) {
  if (position < m_endOfData) {
    m_position = position;
  } else if (position == STREAM_SEEK_END_POS) {
    m_position = m_endOfData;
  } else if (position >= m_size) {
    if (m_growthStep != 0 &&
        ResizeBlock(std::int64_t{position} - m_size + 1 + m_growthStep)) {
      m_position = position;
      m_endOfData = position;
    } else {
      m_position = m_endOfData;
    }
  } else {
    m_position = position;
    m_endOfData = position;
  }
  return m_position;
}

void CMemoryStream::SetDeviceSize(std::uint32_t size) {
  // A compound file lengthens its device a page at a time, setting the
  // size and then writing the last byte: an exact block copied and cleared
  // itself whole twice for every page. A growing block of the stream's own
  // therefore keeps its room when no data are cut (the bytes past the data
  // end are zero, as in a fresh block), and grows as a write grows it, by
  // the whole size once that passes the step; where that much is not to be
  // had, the exact block is tried. A cut still gives an exact block.
  if (m_growthStep != 0 && m_ownsBlock && m_block != nullptr && size > 0) {
    if (size >= m_endOfData && size <= m_size) return;
    if (size > m_size) {
      const std::int64_t grow = m_size > m_growthStep ? m_size : m_growthStep;
      if (ResizeBlock(std::max<std::int64_t>(std::int64_t{size} - m_size, grow))) return;
    }
  }
  ResizeBlock(std::int64_t{size} - m_size);
}

bool CMemoryStream::AllocateBlock(std::uint32_t size) {
  // Zeroed, so that a gap left by seeking past the data never carries stale
  // heap bytes into a file.
  m_block = new (std::nothrow) std::uint8_t[size]();
  return m_block != nullptr;
}

bool CMemoryStream::ResizeBlock(std::int64_t difference) {
  const std::int64_t newSize = std::int64_t{m_size} + difference;
  if (newSize < 0 || static_cast<std::uint64_t>(newSize) > kMaxBlock) return false;
  if (newSize == 0) {
    FreeBlock();
    m_block = nullptr;
    m_size = 0;
    m_endOfData = 0;
    m_position = 0;
    return true;
  }
  const auto size = static_cast<std::uint32_t>(newSize);
  auto* block = new (std::nothrow) std::uint8_t[size]();
  if (block == nullptr) return false;
  if (m_block != nullptr) std::memcpy(block, m_block, std::min(size, m_size));
  if (size < m_size) {
    if (m_position > size) m_position = 0;
    if (m_endOfData > size) m_endOfData = size;
  }
  FreeBlock();
  m_block = block;
  m_size = size;
  // A resized copy of a caller's block is the stream's own.
  m_ownsBlock = true;
  return true;
}

void CMemoryStream::FreeBlock() {
  if (m_ownsBlock) delete[] m_block;
  m_block = nullptr;
}
