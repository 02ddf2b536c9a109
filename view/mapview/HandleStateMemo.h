// Which objects a view's selection changes have repainted, their handle
// state brought up to date below them, since the page edit stamp last moved
// on. Selecting all of a page and clearing it again repaints every topic
// twice, and each repaint worked the handle state of the topic's five
// objects out again from lines of each that a large page keeps out of the
// cache; with no edit in between, the second finds what the first left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CPageContext.h"
#include "core/CheckedAgainstWalk.h"
#include "core/PageEditStamp.h"

class CMapObject;

class CHandleStateMemo : public CCheckedAgainstWalk<CHandleStateMemo> {
 public:
  // Whether a repaint of object by a selection change found the handle
  // state of object and of everything below it current, with no edit of
  // any page since, no batch open and no drag running on context (a drag
  // moves its objects without moving the stamp on).
  bool Holds(const CMapObject* object, const CPageContext* context) const;
  // Whether some object is noted and the conditions hold: a walk over a
  // selection may then expect to find most of its objects current.
  bool IsLive(const CPageContext* context) const {
    return m_Count > 0 && m_Stamp == CPageEditStamp::Current() && Usable(context);
  }
  // Records that a repaint of object has just brought it and everything
  // below it up to date (or left them as a repaint leaves them), under the
  // same conditions; nothing when they do not hold.
  void Note(const CMapObject* object, const CPageContext* context);

  // With the check against the walk on (for tests), a repaint the memo
  // would spare is made in full, and whether it left every handle extent
  // below the object as it found it is counted (the view's
  // InvalidateHandles reports it).

 private:
  static bool Usable(const CPageContext* context);
  static std::size_t SlotOf(const CMapObject* object, std::size_t room);
  static std::size_t Next(std::size_t i, std::size_t room) { return i + 1 == room ? 0 : i + 1; }
  void Grow();

  std::uint64_t m_Stamp = 0;
  // An open-addressed set of the objects noted at m_Stamp.
  std::vector<const CMapObject*> m_Slots;
  std::size_t m_Count = 0;
};

inline bool CHandleStateMemo::Usable(const CPageContext* context) {
  return !CPageEditStamp::AnyBatchOpen() && (context == nullptr || context->GetDragMode() == 0);
}

inline std::size_t CHandleStateMemo::SlotOf(const CMapObject* object, std::size_t room) {
  // Fibonacci hashing, its high bits scaled to the room.
  const std::uint64_t spread =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>((static_cast<unsigned __int128>(spread) * room) >> 64);
}

inline bool CHandleStateMemo::Holds(const CMapObject* object, const CPageContext* context) const {
  if (object == nullptr || m_Count == 0 || m_Stamp != CPageEditStamp::Current() || !Usable(context)) return false;
  const std::size_t room = m_Slots.size();
  for (std::size_t i = SlotOf(object, room);; i = Next(i, room)) {
    if (m_Slots[i] == object) return true;
    if (m_Slots[i] == nullptr) return false;
  }
}

inline void CHandleStateMemo::Note(const CMapObject* object, const CPageContext* context) {
  if (object == nullptr || !Usable(context)) return;
  if (m_Stamp != CPageEditStamp::Current()) {
    // What was noted before the edit says nothing now.
    if (m_Count > 0) {
      if (m_Slots.size() > 4096)
        std::vector<const CMapObject*>().swap(m_Slots);
      else
        std::fill(m_Slots.begin(), m_Slots.end(), nullptr);
    }
    m_Count = 0;
    m_Stamp = CPageEditStamp::Current();
  }
  if (m_Slots.empty() || (m_Count + 1) * 4 > m_Slots.size() * 3) Grow();
  const std::size_t room = m_Slots.size();
  std::size_t i = SlotOf(object, room);
  while (m_Slots[i] != nullptr) {
    if (m_Slots[i] == object) return;
    i = Next(i, room);
  }
  m_Slots[i] = object;
  ++m_Count;
}

inline void CHandleStateMemo::Grow() {
  const std::size_t room = m_Slots.size() < 64 ? 64 : m_Slots.size() * 2;
  std::vector<const CMapObject*> slots(room, nullptr);
  for (const CMapObject* object : m_Slots) {
    if (object == nullptr) continue;
    std::size_t i = SlotOf(object, room);
    while (slots[i] != nullptr) i = Next(i, room);
    slots[i] = object;
  }
  m_Slots.swap(slots);
}
