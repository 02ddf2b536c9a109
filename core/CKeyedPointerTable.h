// A map from pointers to objects that hold their own key, in one flat table
// of one word a slot: the object's address, and in the address's unused high
// bits a tag taken from the key's hash. A lookup compares tags and reads an
// object only where its tag matches, which is nearly always the object
// sought, so it costs what a table of keys and values costs, in half the
// memory. The graph of a large map keeps hundreds of thousands of nodes by
// their cells: the table of key and value pairs stood at two fifths empty
// once sized for the formulas a map reads.
//
// Objects are found by the key KeyOf gives for them, which must not change
// while they are in the table; an object must be alive while it is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "core/ProbeHole.h"
#include "core/ReadAhead.h"

template <typename K, typename V, typename KeyOf>
class CKeyedPointerTable {
 public:
  // Null when the key is not there.
  V* Find(const K* key) const {
    if (m_Count == 0) return nullptr;
    const std::uint64_t spread = Spread(key);
    const std::uint64_t tag = TagOf(spread);
    const std::size_t room = m_Slots.size();
    for (std::size_t i = SlotOf(spread, room);; i = Next(i, room)) {
      const std::uint64_t word = m_Slots[i];
      if (word == 0) return nullptr;
      if ((word & kTagMask) == tag) {
        V* value = ValueOf(word);
        if (KeyOf()(value) == key) return value;
      }
    }
  }

  // Brings the slot where a lookup of key starts into the cache.
  void ReadAhead(const K* key) const {
    if (m_Count != 0) read_ahead::ForRead(&m_Slots[SlotOf(Spread(key), m_Slots.size())]);
  }

  // Adds an object whose key is not there (neither may be null); key is its
  // KeyOf. Running out of memory leaves the table as it was.
  void Insert(const K* key, V* value) {
    const auto address = reinterpret_cast<std::uintptr_t>(value);
    // An address reaching into the tag's bits could not be told apart.
    if ((static_cast<std::uint64_t>(address) & kTagMask) != 0) throw std::bad_alloc();
    if ((m_Count + 1) * 4 > m_Slots.size() * 3) Grow(m_Count + 1);
    const std::uint64_t spread = Spread(key);
    const std::size_t room = m_Slots.size();
    std::size_t i = SlotOf(spread, room);
    while (m_Slots[i] != 0) i = Next(i, room);
    m_Slots[i] = static_cast<std::uint64_t>(address) | TagOf(spread);
    ++m_Count;
  }

  // Whether the key was there.
  bool Erase(const K* key) {
    if (m_Count == 0) return false;
    const std::uint64_t spread = Spread(key);
    const std::uint64_t tag = TagOf(spread);
    const std::size_t room = m_Slots.size();
    std::size_t hole = SlotOf(spread, room);
    for (;; hole = Next(hole, room)) {
      const std::uint64_t word = m_Slots[hole];
      if (word == 0) return false;
      if ((word & kTagMask) == tag && KeyOf()(ValueOf(word)) == key) break;
    }
    // Each moved object's home slot is worked out from its key again.
    hole = CloseProbeHole(
        m_Slots, hole, [](std::uint64_t word) { return word != 0; },
        [room](std::uint64_t word) { return SlotOf(Spread(KeyOf()(ValueOf(word))), room); });
    m_Slots[hole] = 0;
    --m_Count;
    return true;
  }

  // Room for count keys without growing; running out of memory leaves the
  // table as it was.
  void Reserve(std::size_t count) {
    if (count * 4 > m_Slots.size() * 3) Grow(count);
  }

  std::size_t Size() const { return m_Count; }
  // The slots the table holds, used or free; for tests.
  std::size_t Room() const { return m_Slots.size(); }

  // Takes out every object; a small table keeps its room for the next ones.
  void Clear() {
    if (m_Count == 0) return;
    ClearProbeSlots(m_Slots);
    m_Count = 0;
  }

  // Calls visit(key, value) for every object, in no particular order; visit
  // must not change the table.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    if (m_Count == 0) return;
    for (const std::uint64_t word : m_Slots) {
      if (word == 0) continue;
      V* value = ValueOf(word);
      visit(KeyOf()(value), value);
    }
  }

 private:
  // The top 16 bits: user-space addresses on the 64-bit systems we build for
  // leave them clear.
  static constexpr int kTagShift = 48;
  static constexpr std::uint64_t kTagMask = ~((std::uint64_t{1} << kTagShift) - 1);

  static V* ValueOf(std::uint64_t word) {
    return reinterpret_cast<V*>(static_cast<std::uintptr_t>(word & ~kTagMask));
  }
  // Fibonacci hashing: the low bits of an address are mostly alignment, the
  // multiplication spreads the rest over the whole word.
  static std::uint64_t Spread(const K* key) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
  }
  // The spread's high bits, scaled to the room, pick the slot; the tag takes
  // middle bits, which depend on every bit of an address below its 40th.
  static std::size_t SlotOf(std::uint64_t spread, std::size_t room) {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(spread) * room) >> 64);
  }
  static std::uint64_t TagOf(std::uint64_t spread) { return (spread << 24) & kTagMask; }
  static std::size_t Next(std::size_t i, std::size_t room) { return i + 1 == room ? 0 : i + 1; }

  // Room for at least count keys at three quarters full; growing on an
  // insert takes half as much again as there is. Each object's home is
  // worked out from its key, read from the object.
  void Grow(std::size_t count) {
    std::size_t room = m_Slots.empty() ? 64 : m_Slots.size() + m_Slots.size() / 2;
    if (count * 4 > room * 3) room = count * 4 / 3 + 1;
    std::vector<std::uint64_t> slots(room, 0);
    for (const std::uint64_t word : m_Slots) {
      if (word == 0) continue;
      std::size_t i = SlotOf(Spread(KeyOf()(ValueOf(word))), room);
      while (slots[i] != 0) i = Next(i, room);
      slots[i] = word;
    }
    m_Slots.swap(slots);
  }

  std::vector<std::uint64_t> m_Slots;
  std::size_t m_Count = 0;
};
