// The map view's selection: one entry per selected object, in the order the
// objects were picked; entry 0 is the primary selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CPodArray.h"
#include "core/ProbeHole.h"
#include "platform/base/CArray.h"

class CMapObject;

class CSelectionEntry {
 public:
  explicit CSelectionEntry(CMapObject* object) : m_pObject(object), m_pFocus(object) {}

  // The selected object, normally one that lies directly in the page's root.
  CMapObject* m_pObject;
  // m_pObject itself, or the member of the group m_pObject that the user
  // picked; a mind-map topic is always its own focus.
  CMapObject* m_pFocus;
  CPodArray m_points;
  // The handle kind of m_points; -1 while none is selected.
  int m_nPointKind = -1;
};

// The view owns the entries it holds. Beside the entries it keeps which
// objects they name (as object or focus), so that asking whether an object is
// selected does not walk the list: selecting all of a large page stays
// linear. Entries change their objects only through SetObjects.
//
// The objects named sit with their counts in one flat table, probed slot
// after slot from the slot an address hashes to: a node-based map cost an
// allocation for every selected object and a miss or two for every lookup,
// where this costs one, and clearing a selection frees no nodes.
class CSelectionList : private CArray<CSelectionEntry*, CSelectionEntry*> {
  using Base = CArray<CSelectionEntry*, CSelectionEntry*>;

 public:
  using Base::GetSize;
  CSelectionEntry* operator[](int index) const { return Base::GetAt(index); }
  CSelectionEntry* GetAt(int index) const { return Base::GetAt(index); }
  CSelectionEntry* GetEntry(int index) const { return index >= 0 && index < GetSize() ? GetAt(index) : nullptr; }

  void Add(CSelectionEntry* entry) {
    Base::Add(entry);
    Count(entry, 1);
  }
  void InsertAt(int index, CSelectionEntry* entry) {
    Base::InsertAt(index, entry);
    Count(entry, 1);
  }
  void RemoveAt(int index) {
    Count(GetAt(index), -1);
    Base::RemoveAt(index);
  }
  void RemoveAll() {
    Base::RemoveAll();
    if (m_namedCount == 0) return;
    ClearProbeSlots(m_named);
    m_namedCount = 0;
  }
  // Gives an entry of this list another object and focus.
  void SetObjects(CSelectionEntry* entry, CMapObject* object, CMapObject* focus) {
    Count(entry, -1);
    entry->m_pObject = object;
    entry->m_pFocus = focus;
    Count(entry, 1);
  }
  // How many entries name the object as their object or focus.
  int CountNaming(const CMapObject* object) const {
    if (m_namedCount == 0 || object == nullptr) return 0;
    const std::size_t room = m_named.size();
    for (std::size_t i = SlotOf(object, room);; i = NextSlot(i, room)) {
      if (m_named[i].object == object) return m_named[i].count;
      if (m_named[i].object == nullptr) return 0;
    }
  }

 private:
  struct Named {
    const CMapObject* object = nullptr;
    int count = 0;
  };

  void Count(const CSelectionEntry* entry, int step) {
    Step(entry->m_pObject, step);
    if (entry->m_pFocus != entry->m_pObject) Step(entry->m_pFocus, step);
  }
  void Step(const CMapObject* object, int step) {
    if (object == nullptr) return;
    if (m_named.empty() || (m_namedCount + 1) * 4 > m_named.size() * 3) Grow();
    const std::size_t room = m_named.size();
    std::size_t i = SlotOf(object, room);
    while (m_named[i].object != nullptr && m_named[i].object != object) i = NextSlot(i, room);
    if (m_named[i].object == nullptr) {
      if (step <= 0) return;
      m_named[i].object = object;
      ++m_namedCount;
    }
    m_named[i].count += step;
    if (m_named[i].count > 0) return;
    const std::size_t hole = CloseProbeHole(
        m_named, i, [](const Named& slot) { return slot.object != nullptr; },
        [room](const Named& slot) { return SlotOf(slot.object, room); });
    m_named[hole] = Named{};
    --m_namedCount;
  }

  static std::size_t SlotOf(const CMapObject* object, std::size_t room) {
    // Fibonacci hashing, its high bits scaled to the room.
    const std::uint64_t spread =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(spread) * room) >> 64);
  }
  static std::size_t NextSlot(std::size_t i, std::size_t room) { return i + 1 == room ? 0 : i + 1; }

  // Half as much room again, at least 16 slots.
  void Grow() {
    const std::size_t room = m_named.size() < 16 ? 16 : m_named.size() + m_named.size() / 2;
    std::vector<Named> named(room);
    for (const Named& slot : m_named) {
      if (slot.object == nullptr) continue;
      std::size_t i = SlotOf(slot.object, room);
      while (named[i].object != nullptr) i = NextSlot(i, room);
      named[i] = slot;
    }
    m_named.swap(named);
  }

  std::vector<Named> m_named;
  std::size_t m_namedCount = 0;
};
