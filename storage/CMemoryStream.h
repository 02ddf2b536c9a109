// CMemoryStream and CPreallocMemoryStream: binary streams over a memory
// block that is either their own and grows, or a caller's of fixed size.
#pragma once

#include <cstdint>

#include "storage/CBinaryStream.h"

class CMemoryStream : public CBinaryStream {
public:
  // Over a caller's block of fixed size, unbuffered; writable when the mode
  // has STG_WRITE. The block stays the caller's.
  CMemoryStream(void* block, std::uint32_t size, StorageMode mode);
  // An own block of initialSize bytes that grows by growthStep (1 to 15
  // count as 16; 0 means it may not grow).
  explicit CMemoryStream(std::uint32_t initialSize = 0, std::uint32_t growthStep = 0x8000);
  ~CMemoryStream() override;

  std::uint16_t GetStreamKind() const override { return STREAMKIND_MEMORY; }

  // Takes another block (unbuffered, fixed size) and returns the previous
  // one when it was the caller's, else null (an owned one is freed).
  void* SetBlock(void* block, std::uint32_t size, bool ownsBlock, std::uint32_t endOfData);
  // Hands the own block to the caller and starts a fresh one; null, with
  // nothing changed, when the block is not the stream's own.
  void* SwitchBlock(std::uint32_t initialSize, std::uint32_t growthStep);
  // The block after writing back buffered data.
  const void* GetBlock();

  std::uint32_t GetBlockSize() const { return m_size; }
  std::uint32_t GetEndOfData() const { return m_endOfData; }
  bool OwnsBlock() const { return m_ownsBlock; }

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override {}
  void SetDeviceSize(std::uint32_t size) override;

  virtual bool AllocateBlock(std::uint32_t size);
  // Grows or shrinks the block by difference bytes; false, with nothing
  // changed, when memory or the 32-bit size runs out.
  virtual bool ResizeBlock(std::int64_t difference);
  virtual void FreeBlock();

  static std::uint32_t NormalizeStep(std::uint32_t step) { return step > 0 && step < 16 ? 16 : step; }
  void AllocateInitial(std::uint32_t initialSize);

  std::uint32_t m_size = 0;
  std::uint32_t m_growthStep = 0;
  std::uint32_t m_position = 0;
  std::uint32_t m_endOfData = 0;
  std::uint8_t* m_block = nullptr;
  bool m_ownsBlock = false;
};

// A memory stream that always starts with a block of its own (1024 bytes
// when no size is given).
class CPreallocMemoryStream : public CMemoryStream {
public:
  CPreallocMemoryStream(void* block, std::uint32_t size, StorageMode mode) : CMemoryStream(block, size, mode) {}
  explicit CPreallocMemoryStream(std::uint32_t initialSize = 0, std::uint32_t growthStep = 0x8000)
      : CMemoryStream(initialSize == 0 ? 1024 : initialSize, growthStep) {}

  std::uint16_t GetStreamKind() const override { return STREAMKIND_PREALLOC_MEMORY; }
};
