// CMemFile: memory growing in whole steps, never past 32-bit positions.
#include "platform/base/CMemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Keeps a file's contents in one memory block, either allocated here or lent by a caller. Write
// and SetLength call GrowFile before touching bytes, since growing may move the block.
// m_bAutoDelete records who owns it: Close frees the block only when the flag is set, and GrowFile
// sets it once lent data has moved to memory of the file's own.
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {
constexpr std::size_t kMaxLength = 0xFFFFFFFF;
}

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes) : m_nGrowBytes(growBytes) {
  Attach(buffer, bufferSize, growBytes);
}

// Virtual calls in a destructor stop at this class, so a derived file that replaces Free must call
// Close in its own destructor.
CMemFile::~CMemFile() { Close(); }

void CMemFile::Attach(BYTE* buffer, UINT bufferSize, UINT growBytes) {
  Close();
  m_lpBuffer = buffer;
  m_nBufferSize = buffer ? bufferSize : 0;
  m_nFileSize = growBytes == 0 ? m_nBufferSize : 0;
  m_nGrowBytes = growBytes;
  m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
  BYTE* buffer = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return buffer;
}

BOOL CMemFile::Open(const char*, UINT, CFileException*) { AfxThrowNotSupportedException(); }

BYTE* CMemFile::Alloc(std::size_t bytes) { return static_cast<BYTE*>(std::malloc(bytes)); }

BYTE* CMemFile::Realloc(BYTE* block, std::size_t bytes) { return static_cast<BYTE*>(std::realloc(block, bytes)); }

void CMemFile::Free(BYTE* block) { std::free(block); }

void CMemFile::GrowFile(std::size_t newLength) {
  if (newLength <= m_nBufferSize) return;
  if (m_nGrowBytes == 0 || newLength > kMaxLength) AfxThrowMemoryException();
  // Rounds the shortfall up to whole steps: from an empty buffer with 1024-byte steps, newLength
  // 1500 gives (1500 + 1023) / 1024 = 2 steps, so 2048 bytes.
  const std::size_t steps = (newLength - m_nBufferSize + m_nGrowBytes - 1) / m_nGrowBytes;
  std::size_t newSize = m_nBufferSize + steps * m_nGrowBytes;
  if (newSize > kMaxLength) newSize = newLength;
  BYTE* grown;
  if (m_lpBuffer == nullptr) {
    grown = Alloc(newSize);
  } else if (m_bAutoDelete) {
    grown = Realloc(m_lpBuffer, newSize);
  } else {
    // The caller's buffer is theirs: copy out of it rather than resize it.
    grown = Alloc(newSize);
    if (grown) std::memcpy(grown, m_lpBuffer, m_nFileSize);
  }
  if (grown == nullptr) AfxThrowMemoryException();
  m_lpBuffer = grown;
  m_nBufferSize = newSize;
  m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* buffer, UINT count) {
  // Seek may leave the position past the end; testing that first keeps the unsigned subtraction
  // below from wrapping.
  if (m_nPosition >= m_nFileSize || count == 0) return 0;
  const std::size_t n = std::min<std::size_t>(count, m_nFileSize - m_nPosition);
  std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  const std::size_t end = m_nPosition + count;
  if (end > kMaxLength) AfxThrowMemoryException();
  GrowFile(end);
  // With 10 bytes stored and the position at 15, writing 5 bytes clears bytes 10 to 14 and makes
  // the length 20.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

LONG CMemFile::Seek(LONG offset, UINT from) {
  long long base = 0;
  if (from == current)
    base = static_cast<long long>(m_nPosition);
  else if (from == end)
    base = static_cast<long long>(m_nFileSize);
  else if (from != begin)
    AfxThrowFileException(CFileException::badSeek, EINVAL);
  const long long target = base + offset;
  if (target < 0 || target > static_cast<long long>(kMaxLength))
    AfxThrowFileException(CFileException::badSeek, EINVAL);
  m_nPosition = static_cast<std::size_t>(target);
  return static_cast<LONG>(static_cast<DWORD>(target));
}

void CMemFile::SetLength(DWORD newLength) {
  GrowFile(newLength);
  // Shrinking keeps the block as it is, so bytes from an earlier, longer length must be cleared
  // when the file grows over them again.
  if (newLength > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, newLength - m_nFileSize);
  m_nFileSize = newLength;
  if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}

void CMemFile::Close() {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  Detach();
}
