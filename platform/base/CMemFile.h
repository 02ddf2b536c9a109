// CMemFile: a file held in memory that grows in steps, over its own memory
// or over a buffer the caller lends it.
#pragma once

#include <cstddef>

#include "platform/base/CFile.h"

class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)

 public:
  explicit CMemFile(UINT growBytes = 1024);
  // Works in the caller's buffer; see Attach.
  CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
  ~CMemFile() override;

  // Lends the file a buffer that it never frees. With growBytes 0 the file
  // holds the buffer's bytes and cannot grow: writing past the buffer
  // throws CMemoryException. Otherwise the file starts empty and, when it
  // outgrows the buffer, moves its data to memory of its own.
  void Attach(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
  // Returns the data (GetLength() bytes, read it first) and leaves the file
  // empty. The result is the attached buffer while the file never outgrew
  // it; otherwise it is memory from malloc that the caller frees with free().
  BYTE* Detach();

  // Memory files have no name to open.
  BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  // Writing past the end fills the gap with zeros.
  void Write(const void* buffer, UINT count) override;
  // Seeking past the end is allowed; before the start throws badSeek.
  LONG Seek(LONG offset, UINT from) override;
  DWORD GetLength() const override { return static_cast<DWORD>(m_nFileSize); }
  DWORD GetPosition() const override { return static_cast<DWORD>(m_nPosition); }
  // Growing fills with zeros; shrinking below the position moves it back.
  void SetLength(DWORD newLength) override;
  void Flush() override {}
  // Frees the file's own memory and leaves it empty.
  void Close() override;
  void Abort() override { Close(); }

 protected:
  // The allocation hooks a derived file replaces to hold its data elsewhere.
  // Alloc and Realloc return nullptr when memory runs out.
  virtual BYTE* Alloc(std::size_t bytes);
  virtual BYTE* Realloc(BYTE* block, std::size_t bytes);
  virtual void Free(BYTE* block);
  // Makes the buffer hold at least newLength bytes, in whole grow steps.
  virtual void GrowFile(std::size_t newLength);

  UINT m_nGrowBytes;
  std::size_t m_nPosition = 0;
  std::size_t m_nBufferSize = 0;
  std::size_t m_nFileSize = 0;
  BYTE* m_lpBuffer = nullptr;
  // FALSE while the buffer is the caller's.
  BOOL m_bAutoDelete = TRUE;
};
