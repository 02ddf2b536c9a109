// A map from pointers to pointers in one flat table: each key sits with its
// value in a slot, probed in turn from the slot its address hashes to. The
// recalculation of a large map looks up a cell's node for every cell it
// passes; a node-based hash map cost a division and two or three cache
// misses a lookup, where this costs two multiplications and usually one
// miss. The table is sized to what it holds, not to a power of two, and
// grows by half: a large map's table of nodes, sized to the next power of
// two, stood more than half empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/ProbeHole.h"
#include "core/ReadAhead.h"

template <typename K, typename V>
class CPointerMap {
 public:
  struct Slot {
    K* key;
    V* value;
  };

  // Null when the key is not there.
  V* Find(const K* key) const {
    if (m_Count == 0) return nullptr;
    const std::size_t room = m_Slots.size();
    for (std::size_t i = SlotOf(key, room);; i = Next(i, room)) {
      const Slot& slot = m_Slots[i];
      if (slot.key == key) return slot.value;
      if (slot.key == nullptr) return nullptr;
    }
  }

  // Brings the slot where a lookup of key starts into the cache.
  void ReadAhead(const K* key) const {
    if (m_Count != 0) read_ahead::ForRead(&m_Slots[SlotOf(key, m_Slots.size())]);
  }

  // Adds a key that is not there (neither may be null). Running out of
  // memory leaves the map as it was.
  void Insert(K* key, V* value) {
    if ((m_Count + 1) * 4 > m_Slots.size() * 3) Grow(m_Count + 1);
    const std::size_t room = m_Slots.size();
    std::size_t i = SlotOf(key, room);
    while (m_Slots[i].key != nullptr) i = Next(i, room);
    m_Slots[i] = Slot{key, value};
    ++m_Count;
  }

  // Whether the key was there.
  bool Erase(const K* key) {
    if (m_Count == 0) return false;
    const std::size_t room = m_Slots.size();
    std::size_t i = SlotOf(key, room);
    for (;; i = Next(i, room)) {
      if (m_Slots[i].key == key) break;
      if (m_Slots[i].key == nullptr) return false;
    }
    const std::size_t hole = CloseProbeHole(
        m_Slots, i, [](const Slot& slot) { return slot.key != nullptr; },
        [room](const Slot& slot) { return SlotOf(slot.key, room); });
    m_Slots[hole] = Slot{nullptr, nullptr};
    --m_Count;
    return true;
  }

  // Room for count keys without growing; running out of memory leaves the
  // map as it was.
  void Reserve(std::size_t count) {
    if (count * 4 > m_Slots.size() * 3) Grow(count);
  }

  std::size_t Size() const { return m_Count; }
  // The slots the table holds, used or free; for tests.
  std::size_t Room() const { return m_Slots.size(); }

  // Takes out every key; a small table keeps its room for the next ones.
  void Clear() {
    if (m_Count == 0) return;
    ClearProbeSlots(m_Slots);
    m_Count = 0;
  }

  // Calls visit(key, value) for every key, in no particular order; visit
  // must not change the map.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    if (m_Count == 0) return;
    for (const Slot& slot : m_Slots)
      if (slot.key != nullptr) visit(slot.key, slot.value);
  }

 private:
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
  // insert takes half as much again as there is.
  void Grow(std::size_t count) {
    std::size_t room = m_Slots.empty() ? 64 : m_Slots.size() + m_Slots.size() / 2;
    if (count * 4 > room * 3) room = count * 4 / 3 + 1;
    std::vector<Slot> slots(room, Slot{nullptr, nullptr});
    for (const Slot& slot : m_Slots) {
      if (slot.key == nullptr) continue;
      std::size_t i = SlotOf(slot.key, room);
      while (slots[i].key != nullptr) i = Next(i, room);
      slots[i] = slot;
    }
    m_Slots.swap(slots);
  }

  std::vector<Slot> m_Slots;
  std::size_t m_Count = 0;
};
