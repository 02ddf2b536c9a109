// The cells whose formulas read one cell, each with its object and the
// reader cell's own node (or null), in the order of the cells' identity.
// Most cells of a map are read by no formula or by a few: the list is a
// pointer and two counts, its entries one block drawn from the memory its
// owner names, so that an empty list costs nothing and a short one one
// small block, where a tree map cost a header and a block per entry. The
// block holds the readers first and their nodes after them, so that the
// entries stay pairs for those that only want the readers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory_resource>
#include <new>
#include <utility>

#include "core/ReadAhead.h"

class CCell;
class CMapObject;
class CReferenceNode;

class CReaderList {
 public:
  using value_type = std::pair<CCell*, CMapObject*>;
  using const_iterator = const value_type*;

  CReaderList() = default;
  CReaderList(const CReaderList&) = delete;
  CReaderList& operator=(const CReaderList&) = delete;
  // The owner hands the block back through Release: the list does not
  // know its memory.
  ~CReaderList() = default;

  const_iterator begin() const { return m_pEntries; }
  const_iterator end() const { return m_pEntries + m_Size; }
  std::size_t size() const { return m_Size; }
  std::size_t capacity() const { return m_Capacity; }
  bool empty() const { return m_Size == 0; }
  // The reader's entry, or end().
  const_iterator find(const CCell* cell) const {
    const_iterator at = LowerBound(cell);
    return at != end() && at->first == cell ? at : end();
  }
  std::size_t count(const CCell* cell) const { return find(cell) != end() ? 1 : 0; }
  // Where the reader stands, or would stand were it added, and whether it
  // stands there: one search for a reader looked up and then added.
  std::size_t PlaceOf(const CCell* cell) const { return static_cast<std::size_t>(LowerBound(cell) - m_pEntries); }
  bool HoldsAt(std::size_t at, const CCell* cell) const { return at < m_Size && m_pEntries[at].first == cell; }

  // The node of the reader at, an iterator of this list, as its owner
  // keeps it; the list never reads it.
  CReferenceNode* NodeOf(const_iterator at) const { return Nodes()[at - m_pEntries]; }
  void SetNodeOf(const_iterator at, CReferenceNode* node) { Nodes()[at - m_pEntries] = node; }

  // Brings the first readers and their nodes into the cache.
  void ReadAhead() const {
    if (m_pEntries == nullptr) return;
    read_ahead::ForRead(m_pEntries);
    read_ahead::ForRead(Nodes());
  }

  // Adds the reader in its place; a reader listed already is kept as it
  // is and false answered. Running out of memory leaves the list as it was.
  bool Insert(std::pmr::memory_resource* memory, CCell* cell, CMapObject* object, CReferenceNode* node = nullptr) {
    const std::size_t at = PlaceOf(cell);
    if (HoldsAt(at, cell)) return false;
    InsertAt(memory, at, cell, object, node);
    return true;
  }
  // Adds a reader the list does not hold at the place PlaceOf gave for it,
  // the list unchanged since. Running out of memory leaves the list as it was.
  void InsertAt(std::pmr::memory_resource* memory, std::size_t at, CCell* cell, CMapObject* object,
                CReferenceNode* node = nullptr) {
    if (m_Size == m_Capacity) {
      // Short lists grow by one or two entries at a time: most stay short.
      // Longer ones grow by half again, as a map holds over a million
      // entries and each carries its cell's node as well.
      const std::uint32_t capacity = m_Capacity < 4 ? m_Capacity + 1 + m_Capacity / 2 : m_Capacity + m_Capacity / 2;
      auto* grown = static_cast<value_type*>(memory->allocate(BlockBytes(capacity), alignof(value_type)));
      auto* grownNodes = reinterpret_cast<CReferenceNode**>(grown + capacity);
      if (m_Size != 0) {
        std::memcpy(static_cast<void*>(grown), m_pEntries, at * sizeof(value_type));
        std::memcpy(static_cast<void*>(grown + at + 1), m_pEntries + at, (m_Size - at) * sizeof(value_type));
        std::memcpy(grownNodes, Nodes(), at * sizeof(CReferenceNode*));
        std::memcpy(grownNodes + at + 1, Nodes() + at, (m_Size - at) * sizeof(CReferenceNode*));
      }
      Free(memory);
      m_pEntries = grown;
      m_Capacity = capacity;
    } else {
      std::memmove(static_cast<void*>(m_pEntries + at + 1), m_pEntries + at, (m_Size - at) * sizeof(value_type));
      std::memmove(Nodes() + at + 1, Nodes() + at, (m_Size - at) * sizeof(CReferenceNode*));
    }
    m_pEntries[at] = value_type(cell, object);
    Nodes()[at] = node;
    ++m_Size;
  }
  // Takes out the entry at, an iterator of this list.
  void Erase(const_iterator at) {
    const std::size_t index = static_cast<std::size_t>(at - m_pEntries);
    std::memmove(static_cast<void*>(m_pEntries + index), m_pEntries + index + 1,
                 (m_Size - index - 1) * sizeof(value_type));
    std::memmove(Nodes() + index, Nodes() + index + 1, (m_Size - index - 1) * sizeof(CReferenceNode*));
    --m_Size;
  }
  // Hands the block back to memory, which it came from; the list is empty.
  void Release(std::pmr::memory_resource* memory) {
    Free(memory);
    m_pEntries = nullptr;
    m_Size = 0;
    m_Capacity = 0;
  }

 private:
  const_iterator LowerBound(const CCell* cell) const {
    // Readers mostly come in the order of their cells: one behind the last
    // is placed without a search.
    if (m_Size == 0 || std::less<const CCell*>()(m_pEntries[m_Size - 1].first, cell)) return end();
    return std::lower_bound(begin(), end(), cell,
                            [](const value_type& entry, const CCell* key) { return std::less<const CCell*>()(entry.first, key); });
  }
  static std::size_t BlockBytes(std::size_t capacity) {
    return capacity * (sizeof(value_type) + sizeof(CReferenceNode*));
  }
  CReferenceNode** Nodes() const { return reinterpret_cast<CReferenceNode**>(m_pEntries + m_Capacity); }
  void Free(std::pmr::memory_resource* memory) {
    if (m_pEntries != nullptr) memory->deallocate(m_pEntries, BlockBytes(m_Capacity), alignof(value_type));
  }

  value_type* m_pEntries = nullptr;
  std::uint32_t m_Size = 0;
  std::uint32_t m_Capacity = 0;
};
