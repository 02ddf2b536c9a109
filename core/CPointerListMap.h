// A map from pointers to short lists of pointers (CPoolList) in one flat
// table: each key sits with its list's word in a slot, probed in turn from
// the slot its address hashes to. The dependency graph keeps one such list
// per cell that reads others and per object with cells in the graph,
// hundreds of thousands in a large map, most of a single entry, which the
// slot holds itself; a node-based hash map made a block for each and cost a
// division and two or three cache misses a lookup, where this costs two
// multiplications and usually one miss. The table is sized to what it
// holds, not to a power of two, and grows by half.
//
// The lists' blocks come from the memory their owner names, as with any
// CPoolList: the owner hands a list's block back before erasing its key.
// A pointer to a list, or to one of its entries, stays good until the next
// Add or Erase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/CPoolList.h"
#include "core/ProbeHole.h"
#include "core/ReadAhead.h"

template <typename K, typename T>
class CPointerListMap {
 public:
  using List = CPoolList<T>;

  // Null when the key is not there.
  List* Find(const K* key) {
    const std::size_t at = IndexOf(key);
    return at != kNone ? &m_Slots[at].list : nullptr;
  }
  const List* Find(const K* key) const {
    const std::size_t at = IndexOf(key);
    return at != kNone ? &m_Slots[at].list : nullptr;
  }

  // Brings the slot where a lookup of key starts into the cache.
  void ReadAhead(const K* key) const {
    if (m_Count != 0) read_ahead::ForRead(&m_Slots[SlotOf(key, m_Slots.size())]);
  }

  // The key's list, made empty when the key is not there (the key may not
  // be null); added tells which. Running out of memory leaves the map as it
  // was.
  List& Add(K* key, bool& added) {
    // The search ends on the free slot the key takes, unless the table
    // must grow first.
    std::size_t i = kNone;
    if (m_Count != 0) {
      const std::size_t room = m_Slots.size();
      for (i = SlotOf(key, room);; i = Next(i, room)) {
        if (m_Slots[i].key == key) {
          added = false;
          return m_Slots[i].list;
        }
        if (m_Slots[i].key == nullptr) break;
      }
    }
    const bool grow = (m_Count + 1) * 4 > m_Slots.size() * 3;
    if (grow) Grow(m_Count + 1);
    if (grow || i == kNone) {
      const std::size_t room = m_Slots.size();
      i = SlotOf(key, room);
      while (m_Slots[i].key != nullptr) i = Next(i, room);
    }
    m_Slots[i].key = key;
    ++m_Count;
    added = true;
    return m_Slots[i].list;
  }
  List& operator[](K* key) {
    bool added = false;
    return Add(key, added);
  }

  // Takes the key out with its list, whose block the owner has handed back
  // already; whether the key was there.
  bool Erase(const K* key) {
    std::size_t hole = IndexOf(key);
    if (hole == kNone) return false;
    const std::size_t room = m_Slots.size();
    hole = CloseProbeHole(
        m_Slots, hole, [](const Slot& slot) { return slot.key != nullptr; },
        [room](const Slot& slot) { return SlotOf(slot.key, room); });
    m_Slots[hole].key = nullptr;
    m_Slots[hole].list = List();
    --m_Count;
    return true;
  }

  // Room for count keys without growing; running out of memory leaves the
  // map as it was.
  void Reserve(std::size_t count) {
    if (count * 4 > m_Slots.size() * 3) Grow(count);
  }

  std::size_t Size() const { return m_Count; }

  // Calls visit(key, list) for every key, in no particular order; visit
  // must not change the map.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    if (m_Count == 0) return;
    for (const Slot& slot : m_Slots)
      if (slot.key != nullptr) visit(slot.key, slot.list);
  }

 private:
  struct Slot {
    K* key = nullptr;
    List list;
  };
  static_assert(sizeof(Slot) == 2 * sizeof(void*), "a slot is a key and a list's word");
  static constexpr std::size_t kNone = ~std::size_t{0};

  std::size_t IndexOf(const K* key) const {
    // A null key would match the first empty slot.
    if (m_Count == 0 || key == nullptr) return kNone;
    const std::size_t room = m_Slots.size();
    for (std::size_t i = SlotOf(key, room);; i = Next(i, room)) {
      if (m_Slots[i].key == key) return i;
      if (m_Slots[i].key == nullptr) return kNone;
    }
  }

  static std::size_t SlotOf(const K* key, std::size_t room) {
    // Fibonacci hashing: the low bits of an address are mostly alignment,
    // the multiplication spreads the rest over the whole word; its high
    // bits, scaled to the room, pick the slot.
    const std::uint64_t bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    const std::uint64_t spread = bits * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(spread) * room) >> 64);
  }
  static std::size_t Next(std::size_t i, std::size_t room) { return i + 1 == room ? 0 : i + 1; }

  // Room for at least count keys at three quarters full; growing on an
  // add takes half as much again as there is.
  void Grow(std::size_t count) {
    std::size_t room = m_Slots.empty() ? 64 : m_Slots.size() + m_Slots.size() / 2;
    if (count * 4 > room * 3) room = count * 4 / 3 + 1;
    std::vector<Slot> slots(room);
    for (Slot& slot : m_Slots) {
      if (slot.key == nullptr) continue;
      std::size_t i = SlotOf(slot.key, room);
      while (slots[i].key != nullptr) i = Next(i, room);
      slots[i].key = slot.key;
      slots[i].list = std::move(slot.list);
    }
    m_Slots.swap(slots);
  }

  std::vector<Slot> m_Slots;
  std::size_t m_Count = 0;
};
