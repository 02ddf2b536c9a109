// Ordered list of untyped pointers kept in a chain of blocks, with one cursor.
#pragma once

#include <cstdint>

// The list never owns what its elements point to: clearing or destroying it
// frees only its blocks. Elements are compared by pointer identity.
class CBlockList {
public:
  // Result of the position lookups when nothing is found. No valid position can equal it, so
  // passing it to Insert appends.
  static constexpr std::uint32_t NPOS = 0xFFFFFFFFu;
  // Low enough that a capacity plus one growth step still fits in 16 bits, as 2 * 16368 is 32736.
  static constexpr std::uint16_t MAX_BLOCK_SIZE = 16368;

  CBlockList(std::uint16_t blockSize, std::uint16_t initialSize, std::uint16_t growthStep);
  explicit CBlockList(std::uint32_t count = 0);
  CBlockList(const CBlockList& other);
  CBlockList& operator=(const CBlockList& other);
  virtual ~CBlockList();

  bool operator==(const CBlockList& other) const;

  void Insert(void* p, std::uint32_t pos);
  void InsertAtCursor(void* p);
  void InsertBefore(void* p, void* existing);

  void* Remove(std::uint32_t pos);
  void* RemoveAtCursor();
  void* Replace(void* p, std::uint32_t pos);
  void* ReplaceAtCursor(void* p);
  void Clear();
  void SetSize(std::uint32_t count);

  std::uint32_t Count() const { return m_count; }
  void* GetObject(std::uint32_t pos) const;
  void** GetObjectSlot(std::uint32_t pos) const;
  void* GetCursorObject() const;
  std::uint32_t GetCursorPos() const;
  std::uint32_t GetPos(const void* p) const;
  std::uint32_t GetPos(const void* p, std::uint32_t start, int forward) const;

  void* Seek(std::uint32_t pos);
  void* First();
  void* Last();
  void* Next();
  void* Prev();

  std::uint16_t BlockSize() const { return m_blockSize; }
  std::uint16_t InitialSize() const { return m_initialSize; }
  std::uint16_t GrowthStep() const { return m_growthStep; }

  // Shape of the chain, for callers that must reason about memory use.
  struct BlockInfo {
    std::uint16_t capacity;
    std::uint16_t used;
  };
  std::uint32_t BlockCount() const;
  BlockInfo GetBlockInfo(std::uint32_t index) const;

protected:
  void FreeAllBlocks();

private:
  // Keeps used <= capacity, with the elements packed in slots 0 to used - 1. The block owns the
  // slots array, which has no destructor to release it, so blocks must go through FreeBlock.
  struct CBlock {
    CBlock* prev = nullptr;
    CBlock* next = nullptr;
    std::uint16_t capacity = 0;
    std::uint16_t used = 0;
    void** slots = nullptr;
  };

  static CBlock* NewBlock(std::uint16_t capacity);
  static void FreeBlock(CBlock* block);
  static void Reallocate(CBlock* block, std::uint16_t capacity);

  bool Locate(std::uint32_t pos, CBlock*& block, std::uint16_t& slot) const;
  void InsertAt(void* p, CBlock* block, std::uint16_t slot);
  void SplitInsert(void* p, CBlock* block, std::uint16_t slot);
  void* RemoveAt(CBlock* block, std::uint16_t slot);
  void BuildNullBlocks(std::uint32_t count);
  void CopyFrom(const CBlockList& other);

  CBlock* m_first = nullptr;
  // Null while the list has no blocks. In a list with elements, this block and m_cursorIndex name
  // an existing element.
  CBlock* m_cursorBlock = nullptr;
  CBlock* m_last = nullptr;
  std::uint16_t m_cursorIndex = 0;
  // Most elements a block takes before an insertion splits it or adds a neighbour.
  std::uint16_t m_blockSize = MAX_BLOCK_SIZE;
  // Capacity of the first block an insertion creates in a list without blocks.
  std::uint16_t m_initialSize = 1;
  std::uint16_t m_growthStep = 1;
  // Sum of used over the chain; each operation that changes a block's used must keep the two in
  // step.
  std::uint32_t m_count = 0;
};
