// The cells whose formulas read one cell, each with its object and the
// reader cell's own node (or null), in the order of the cells' identity.
// Most cells of a map are read by no formula or by a few: the list is a
// pointer and two counts, its entries one block drawn from the memory its
// owner names, so that an empty list costs nothing and a short one one
// small block, where a tree map cost a header and a block per entry. The
// block holds the readers first and their nodes after them, so that the
// entries stay pairs for those that only want the readers.
//
// A cell that most of a map reads (a theme's) has a list as long as the
// map, and an undo takes its readers out one object at a time, a redo puts
// them back: shifting the block for each made such a step cost the square
// of the map's size. A long list therefore leaves a mark in the place of a
// reader taken out, and a reader coming back takes a marked place near
// its own; the marks are passed over by every search and closed up before
// the entries are walked, so a walk sees the same sorted, dense entries.
// A redo that brings a whole list back fills it in runs of objects whose
// cells fall from one address to the next, each run somewhere inside the
// list: a reader that has to shift the entries after it shifts them by a
// share of their number, leaving marked places before itself for the
// readers that follow it there.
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

  // Both close up the places of readers taken out first, so that whichever
  // is asked first, the two bound the same dense entries; an iterator, or an
  // entry Find gave, holds only until the next of them after an Erase.
  const_iterator begin() const {
    Settle();
    return m_pEntries;
  }
  const_iterator end() const {
    Settle();
    return m_pEntries + m_Size;
  }
  std::size_t size() const { return m_Size - Marked(); }
  std::size_t capacity() const { return m_Capacity; }
  bool empty() const { return size() == 0; }
  // The reader's entry, or null; the entries are left where they are.
  const_iterator Find(const CCell* cell) const {
    const std::size_t at = PlaceOf(cell);
    return HoldsAt(at, cell) ? m_pEntries + at : nullptr;
  }
  std::size_t count(const CCell* cell) const { return Find(cell) != nullptr ? 1 : 0; }
  // Where the reader stands, or would stand were it added, and whether it
  // stands there: one search for a reader looked up and then added.
  std::size_t PlaceOf(const CCell* cell) const {
    const std::uintptr_t key = Key(cell);
    // Readers mostly come in the order of their cells: one behind the last
    // is placed without a search.
    if (m_Size == 0 || Key(m_pEntries[m_Size - 1].first) < key) return m_Size;
    return static_cast<std::size_t>(
        std::lower_bound(m_pEntries, m_pEntries + m_Size, key,
                         [](const value_type& entry, std::uintptr_t wanted) { return Key(entry.first) < wanted; }) -
        m_pEntries);
  }
  bool HoldsAt(std::size_t at, const CCell* cell) const { return at < m_Size && m_pEntries[at].first == cell; }

  // The node of the reader at, an entry of this list, as its owner keeps
  // it; the list never reads it.
  CReferenceNode* NodeOf(const_iterator at) const { return Nodes()[at - m_pEntries]; }
  void SetNodeOf(const_iterator at, CReferenceNode* node) { Nodes()[at - m_pEntries] = node; }
  // The nodes from that of the reader at on, in the readers' order.
  CReferenceNode* const* NodesFrom(const_iterator at) const { return Nodes() + (at - m_pEntries); }

  // Brings the first readers into the cache; their nodes too with ReadAhead.
  // Neither reads the list's block.
  void ReadAheadReaders() const {
    if (m_pEntries != nullptr) read_ahead::ForRead(m_pEntries);
  }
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
    // A marked place just before or at the reader's own takes it as it
    // stands: its neighbours bound it as they bound the reader.
    if (Marked() != 0) {
      const std::size_t free = FreePlaceFor(at);
      if (free != m_Size) {
        m_pEntries[free] = value_type(cell, object);
        Nodes()[free] = node;
        --MarkedCount();
        return;
      }
      // A full block with marks far away is closed up rather than grown.
      if (m_Size == m_Capacity) {
        Settle();
        at = PlaceOf(cell);
      }
    }
    if (m_Size == m_Capacity) {
      // Short lists grow by one or two entries at a time: most stay short.
      // Longer ones grow by half again, as a map holds over a million
      // entries and each carries its cell's node as well.
      const std::uint32_t capacity = m_Capacity < 4 ? m_Capacity + 1 + m_Capacity / 2 : m_Capacity + m_Capacity / 2;
      auto* grown = static_cast<value_type*>(memory->allocate(BlockBytes(capacity), alignof(value_type)));
      auto* grownNodes = reinterpret_cast<CReferenceNode**>(grown + capacity);
      const std::uint32_t marked = Marked();
      const std::size_t gap = GapBefore(at, capacity);
      if (gap != 0) FillMarks(grown + at, grownNodes + at, gap, MarkAfter(at));
      if (m_Size != 0) {
        std::memcpy(static_cast<void*>(grown), m_pEntries, at * sizeof(value_type));
        std::memcpy(static_cast<void*>(grown + at + gap + 1), m_pEntries + at, (m_Size - at) * sizeof(value_type));
        std::memcpy(grownNodes, Nodes(), at * sizeof(CReferenceNode*));
        std::memcpy(grownNodes + at + gap + 1, Nodes() + at, (m_Size - at) * sizeof(CReferenceNode*));
      }
      Free(memory);
      m_pEntries = grown;
      m_Capacity = capacity;
      if (Marks()) MarkedCount() = marked + static_cast<std::uint32_t>(gap);
      m_Size += static_cast<std::uint32_t>(gap);
      at += gap;
    } else {
      const std::size_t gap = GapBefore(at, m_Capacity);
      std::memmove(static_cast<void*>(m_pEntries + at + gap + 1), m_pEntries + at,
                   (m_Size - at) * sizeof(value_type));
      std::memmove(Nodes() + at + gap + 1, Nodes() + at, (m_Size - at) * sizeof(CReferenceNode*));
      if (gap != 0) {
        FillMarks(m_pEntries + at, Nodes() + at, gap, MarkAfter(at));
        MarkedCount() += static_cast<std::uint32_t>(gap);
        m_Size += static_cast<std::uint32_t>(gap);
        at += gap;
      }
    }
    m_pEntries[at] = value_type(cell, object);
    Nodes()[at] = node;
    ++m_Size;
  }
  // Takes out the entry at, an entry of this list.
  void Erase(const_iterator at) {
    const std::size_t index = static_cast<std::size_t>(at - m_pEntries);
    if (Marks() && index + 1 < m_Size) {
      // The place keeps its order among the others: the mark sorts just
      // after the reader that left it.
      m_pEntries[index].first = reinterpret_cast<CCell*>(Key(m_pEntries[index].first) | 1u);
      ++MarkedCount();
      return;
    }
    std::memmove(static_cast<void*>(m_pEntries + index), m_pEntries + index + 1,
                 (m_Size - index - 1) * sizeof(value_type));
    std::memmove(Nodes() + index, Nodes() + index + 1, (m_Size - index - 1) * sizeof(CReferenceNode*));
    --m_Size;
    // Marks left at the end go with it, so that the last place is a reader.
    while (m_Size != 0 && Marks() && IsMark(m_pEntries[m_Size - 1].first)) {
      --m_Size;
      --MarkedCount();
    }
  }
  // Hands the block back to memory, which it came from; the list is empty.
  void Release(std::pmr::memory_resource* memory) {
    Free(memory);
    m_pEntries = nullptr;
    m_Size = 0;
    m_Capacity = 0;
  }

 private:
  // Lists this long mark the places of readers taken out; shorter ones
  // close them up at once, which costs them no more.
  static constexpr std::uint32_t kMarksFrom = 32;
  // How far past its place an added reader looks for a marked place.
  static constexpr std::size_t kNearMark = 64;

  static std::uintptr_t Key(const CCell* cell) { return reinterpret_cast<std::uintptr_t>(cell); }
  // Cells are aligned, so a set low bit is never a reader.
  static bool IsMark(const CCell* cell) { return (Key(cell) & 1u) != 0; }
  bool Marks() const { return m_Capacity >= kMarksFrom; }
  // A marking list counts its marks in the word after its nodes.
  std::uint32_t& MarkedCount() const { return *reinterpret_cast<std::uint32_t*>(Nodes() + m_Capacity); }
  std::uint32_t Marked() const { return Marks() ? MarkedCount() : 0; }
  // A reader that shifts this many entries after it opens one marked place
  // before itself for each of them, as far as the block has room.
  static constexpr std::size_t kGapShare = 8;

  // The marked place a reader whose place is at can take, the entries
  // between moved one place towards it; m_Size when none is near.
  std::size_t FreePlaceFor(std::size_t at) {
    if (at < m_Size && IsMark(m_pEntries[at].first)) return at;
    if (at > 0 && IsMark(m_pEntries[at - 1].first)) return at - 1;
    for (std::size_t distance = 1; distance <= kNearMark; ++distance) {
      const std::size_t after = at + distance;
      if (after < m_Size && IsMark(m_pEntries[after].first)) {
        std::memmove(static_cast<void*>(m_pEntries + at + 1), m_pEntries + at, distance * sizeof(value_type));
        std::memmove(Nodes() + at + 1, Nodes() + at, distance * sizeof(CReferenceNode*));
        return at;
      }
      if (distance < at && IsMark(m_pEntries[at - 1 - distance].first)) {
        const std::size_t before = at - 1 - distance;
        std::memmove(static_cast<void*>(m_pEntries + before), m_pEntries + before + 1, distance * sizeof(value_type));
        std::memmove(Nodes() + before, Nodes() + before + 1, distance * sizeof(CReferenceNode*));
        return at - 1;
      }
      if (after >= m_Size && distance >= at) break;
    }
    return m_Size;
  }
  // How many marked places a reader put at opens before itself in a block
  // of capacity entries: none in a short list or at the end.
  std::size_t GapBefore(std::size_t at, std::uint32_t capacity) const {
    if (capacity < kMarksFrom) return 0;
    return std::min<std::size_t>((m_Size - at) / kGapShare, capacity - m_Size - 1);
  }
  // A mark sorts just after the entry before it, or before every reader.
  std::uintptr_t MarkAfter(std::size_t at) const { return at > 0 ? Key(m_pEntries[at - 1].first) | 1u : 1u; }
  static void FillMarks(value_type* entries, CReferenceNode** nodes, std::size_t count, std::uintptr_t mark) {
    std::fill(entries, entries + count, value_type(reinterpret_cast<CCell*>(mark), nullptr));
    std::fill(nodes, nodes + count, nullptr);
  }
  void Settle() const {
    if (Marked() == 0) return;
    CReferenceNode** nodes = Nodes();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_Size; ++i) {
      if (IsMark(m_pEntries[i].first)) continue;
      m_pEntries[kept] = m_pEntries[i];
      nodes[kept] = nodes[i];
      ++kept;
    }
    m_Size = kept;
    MarkedCount() = 0;
  }
  static std::size_t BlockBytes(std::size_t capacity) {
    return capacity * (sizeof(value_type) + sizeof(CReferenceNode*)) +
           (capacity >= kMarksFrom ? sizeof(std::uint64_t) : 0);
  }
  CReferenceNode** Nodes() const { return reinterpret_cast<CReferenceNode**>(m_pEntries + m_Capacity); }
  void Free(std::pmr::memory_resource* memory) {
    if (m_pEntries != nullptr) memory->deallocate(m_pEntries, BlockBytes(m_Capacity), alignof(value_type));
  }

  value_type* m_pEntries = nullptr;
  // Reading a list closes up its marks.
  mutable std::uint32_t m_Size = 0;
  std::uint32_t m_Capacity = 0;
};
