// A buffer of 64 KB blocks that grows one block at a time, for the Base64
// content of one XML element, and the pool of texts freed together.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "xml/writer/XmlExceptions.h"

class CGigaBuffer {
 public:
  static constexpr uint32_t BlockSize = 65536;
  static constexpr uint32_t MaxBlocks = 65536;
  // The default cap on one content: a hostile file could otherwise make
  // the reader hold nearly 4 GB for a single element.
  static constexpr uint64_t DefaultMaxContent = 256ull * 1024 * 1024;

  class ErrMemException : public base_excp {
   public:
    using base_excp::base_excp;
  };
  class ErrMemAlloc : public ErrMemException {
   public:
    using ErrMemException::ErrMemException;
  };
  class ErrBufTooLarge : public ErrMemException {
   public:
    using ErrMemException::ErrMemException;
  };

  // The states the append operations report.
  static constexpr int StateFull = 1;
  static constexpr int StateMore = 2;
  static constexpr int StateDone = 3;

  // Allocates block 0; throws ErrMemAlloc when it cannot.
  CGigaBuffer();
  virtual ~CGigaBuffer();
  CGigaBuffer(const CGigaBuffer&) = delete;
  CGigaBuffer& operator=(const CGigaBuffer&) = delete;

  // Allocates the next block. ErrBufTooLarge past the cap (or the block
  // table's end), ErrMemAlloc when the memory cannot be had.
  void Grow();

  // Start a new content at offset 0, and continue it: the address to copy
  // *granted bytes of the length to. *state is 3 when all of length was
  // granted, 2 when the area ends at a block's end and the caller asks
  // again for the rest, 1 when the content has reached the cap. length is
  // at least 1. Appending to a content at its cap throws ErrBufTooLarge.
  char* BeginAppend(uint32_t length, uint32_t* granted, int* state);
  char* ContinueAppend(uint32_t length, uint32_t* granted, int* state);

  // The byte at an offset within the appended content.
  char* ByteAt(uint32_t offset);
  uint32_t FillLevel() const { return m_FillLevel; }
  uint32_t HighWaterMark() const { return m_HighWater; }
  int BlockCount() const { return m_BlockCount; }

  // The most one content may hold, rounded down to whole blocks (at least
  // one block, at most 65535 blocks).
  void SetMaxContent(uint64_t bytes);
  uint64_t MaxContent() const { return static_cast<uint64_t>(m_MaxBlocksUsed) * BlockSize; }

 private:
  std::unique_ptr<std::unique_ptr<char[]>[]> m_Blocks;
  int m_BlockCount = 0;
  uint8_t m_Flag = 0;
  uint32_t m_HighWater = 0;
  uint32_t m_FillLevel = 0;
  uint32_t m_MaxBlocksUsed = static_cast<uint32_t>(DefaultMaxContent / BlockSize);
};

// The pool of temporary texts: blocks registered during an operation and
// freed together at its end.
class CTempTextPool {
 public:
  ~CTempTextPool() { Empty(); }
  // Takes ownership of a block made with new char[].
  void Register(char* block);
  // Copies text into a new registered block and answers it.
  char* Copy(const char* text);
  // Frees every block, the last registered first; null entries are skipped.
  void Empty();
  bool WasEmptiedLast() const { return m_Emptied; }
  std::size_t Count() const { return m_Blocks.size(); }

 private:
  std::deque<char*> m_Blocks;
  bool m_Emptied = false;
};

CTempTextPool& TempTextPool();
