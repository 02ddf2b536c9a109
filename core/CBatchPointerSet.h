#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ReadAhead.h"

// A set of pointers that lives for one batch of changes: the recalculation
// takes every cell and object it touches into a few of these, and empties
// them at the end of every batch. Each pointer sits in a slot of one flat
// table (open addressing, probed in turn), so that taking one in costs no
// allocation, and the slots filled since the last emptying are listed, so
// that emptying costs what the batch held, not the room one large batch
// once made. The pointers are compared, never followed: one whose object
// has gone does no harm.
template <typename T>
class CBatchPointerSet {
 public:
  bool Contains(const T* item) const {
    if (m_Count == 0) return false;
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = SlotOf(item, mask);; i = (i + 1) & mask) {
      const T* slot = m_Slots[i];
      if (slot == item) return true;
      if (slot == nullptr) return false;
    }
  }

  // Brings the slot where a lookup of item starts into the cache, to be
  // written.
  void ReadAhead(const T* item) const {
    if (!m_Slots.empty()) read_ahead::ForWrite(&m_Slots[SlotOf(item, m_Slots.size() - 1)]);
  }

  // Whether the item was new.
  bool Insert(T* item) {
    if ((m_Filled + 1) * 4 > m_Slots.size() * 3) Rebuild();
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t free = kNone;
    std::size_t i = SlotOf(item, mask);
    for (;; i = (i + 1) & mask) {
      T* slot = m_Slots[i];
      if (slot == item) return false;
      if (slot == nullptr) break;
      if (slot == Removed() && free == kNone) free = i;
    }
    if (free == kNone) {
      // The list of filled slots grows first: running out of memory there
      // leaves the set as it was.
      m_Used.push_back(static_cast<std::uint32_t>(i));
      free = i;
      ++m_Filled;
    }
    m_Slots[free] = item;
    ++m_Count;
    return true;
  }

  // Whether the item was there.
  bool Erase(const T* item) {
    if (m_Count == 0) return false;
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = SlotOf(item, mask);; i = (i + 1) & mask) {
      T* slot = m_Slots[i];
      if (slot == nullptr) return false;
      if (slot != item) continue;
      // The slot stays taken, so that the items probed past it are found.
      m_Slots[i] = Removed();
      --m_Count;
      return true;
    }
  }

  void Clear() {
    if (m_Filled == 0) return;
    if (m_Used.size() * 4 < m_Slots.size()) {
      for (std::uint32_t i : m_Used) m_Slots[i] = nullptr;
    } else {
      for (T*& slot : m_Slots) slot = nullptr;
    }
    m_Used.clear();
    m_Count = 0;
    m_Filled = 0;
  }

  bool Empty() const { return m_Count == 0; }
  std::size_t Size() const { return m_Count; }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  // Marks a slot whose item was erased; no object lives at address 1.
  static T* Removed() { return reinterpret_cast<T*>(std::uintptr_t{1}); }

  static std::size_t SlotOf(const T* item, std::size_t mask) {
    // Fibonacci hashing: the low bits of an address are mostly alignment,
    // the multiplication spreads the rest over the whole word.
    const std::uint64_t bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }

  // Twice the room when the items fill more than half of it, else the same
  // room without the erased slots.
  void Rebuild() {
    std::size_t room = m_Slots.empty() ? 64 : m_Slots.size();
    while (m_Count * 2 >= room) room *= 2;
    std::vector<T*> slots(room, nullptr);
    std::vector<std::uint32_t> used;
    used.reserve(m_Count + room / 4);
    const std::size_t mask = room - 1;
    for (std::uint32_t at : m_Used) {
      T* item = m_Slots[at];
      if (item == nullptr || item == Removed()) continue;
      std::size_t i = SlotOf(item, mask);
      while (slots[i] != nullptr) i = (i + 1) & mask;
      slots[i] = item;
      used.push_back(static_cast<std::uint32_t>(i));
    }
    m_Slots.swap(slots);
    m_Used.swap(used);
    m_Filled = m_Count;
  }

  std::vector<T*> m_Slots;
  // The slots filled since the last emptying, each once.
  std::vector<std::uint32_t> m_Used;
  std::size_t m_Count = 0;
  // Items and erased slots.
  std::size_t m_Filled = 0;
};
