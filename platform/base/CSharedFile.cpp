// CSharedFile: CMemFile's allocation hooks over GlobalAlloc.
#include "platform/base/CSharedFile.h"

#include <cerrno>

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT allocFlags, UINT growBytes) : CMemFile(growBytes), m_nAllocFlags(allocFlags) {}

// The base destructor could reach only CMemFile's Free, so the block is
// released here.
CSharedFile::~CSharedFile() { Close(); }

BYTE* CSharedFile::Alloc(std::size_t bytes) {
  HGLOBAL block = GlobalAlloc(m_nAllocFlags, bytes);
  if (block == nullptr) return nullptr;
  m_hGlobalMemory = block;
  return static_cast<BYTE*>(GlobalLock(block));
}

BYTE* CSharedFile::Realloc(BYTE* data, std::size_t bytes) {
  if (m_hGlobalMemory == nullptr) return Alloc(bytes);
  GlobalUnlock(m_hGlobalMemory);
  if (GlobalReAlloc(m_hGlobalMemory, bytes, GMEM_MOVEABLE) == nullptr) {
    GlobalLock(m_hGlobalMemory);
    return nullptr;
  }
  return static_cast<BYTE*>(GlobalLock(m_hGlobalMemory));
}

void CSharedFile::Free(BYTE*) {
  if (m_hGlobalMemory == nullptr) return;
  GlobalUnlock(m_hGlobalMemory);
  GlobalFree(m_hGlobalMemory);
  m_hGlobalMemory = nullptr;
}

void CSharedFile::Close() {
  CMemFile::Close();
  m_bAllowGrow = TRUE;
}

void CSharedFile::GrowFile(std::size_t newLength) {
  if (newLength > m_nBufferSize && !m_bAllowGrow) AfxThrowMemoryException();
  CMemFile::GrowFile(newLength);
}

HGLOBAL CSharedFile::Detach() {
  HGLOBAL block = m_hGlobalMemory;
  if (block != nullptr) {
    GlobalUnlock(block);
    // Shrinking cannot fail for lack of memory; if it fails at all the
    // block is still valid, only larger than the data.
    if (GlobalSize(block) != m_nFileSize) GlobalReAlloc(block, m_nFileSize, GMEM_MOVEABLE);
  }
  m_hGlobalMemory = nullptr;
  m_bAllowGrow = TRUE;
  CMemFile::Detach();
  return block;
}

void CSharedFile::SetHandle(HGLOBAL block, BOOL allowGrow) {
  Close();
  const SIZE_T size = GlobalSize(block);
  if (size > 0xFFFFFFFF) AfxThrowFileException(CFileException::invalidFile, EFBIG);
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  if (data == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF);
  m_hGlobalMemory = block;
  m_lpBuffer = data;
  m_nBufferSize = m_nFileSize = size;
  m_nPosition = 0;
  m_bAutoDelete = TRUE;
  m_bAllowGrow = allowGrow;
}
