// CSharedFile: a memory file kept in a global memory block, the form in
// which data goes to the clipboard and to drag-and-drop.
#pragma once

#include "platform/base/CMemFile.h"
#include "platform/base/GlobalMemory.h"

class CSharedFile : public CMemFile {
  DECLARE_DYNAMIC(CSharedFile)

 public:
  explicit CSharedFile(UINT allocFlags = GMEM_MOVEABLE | GMEM_SHARE, UINT growBytes = 4096);
  ~CSharedFile() override;

  // Hands over the block, resized to exactly GetLength() bytes, and leaves
  // the file empty; nullptr when the file never held a block.
  HGLOBAL Detach();
  // Takes over an existing block, which becomes the file's (its length is
  // the block's size) and is freed on Close unless Detach returns it.
  // Without allowGrow, writing past the block throws CMemoryException. An
  // invalid handle throws CFileException invalidFile.
  void SetHandle(HGLOBAL block, BOOL allowGrow = TRUE);

  void Close() override;

 protected:
  BYTE* Alloc(std::size_t bytes) override;
  BYTE* Realloc(BYTE* block, std::size_t bytes) override;
  void Free(BYTE* block) override;
  void GrowFile(std::size_t newLength) override;

  UINT m_nAllocFlags;
  HGLOBAL m_hGlobalMemory = nullptr;
  BOOL m_bAllowGrow = TRUE;
};
