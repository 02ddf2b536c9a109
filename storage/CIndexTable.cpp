// CIndexTable: pointers under keys the table hands out itself, a base key
// plus a slot index, reusing freed slots before it grows.
#include "storage/CIndexTable.h"

#include <algorithm>

// Maps keys to pointers by position: a key minus the base is the slot, and a null slot is free.
// Insert searches circularly from a moving hint and grows the list only when no free slot is left,
// while InsertAt goes straight to the slot of its key. Lookups check the range first. The walking
// methods share the cursor of the slot list and skip empty slots, so a walk begins with First,
// Last or a seek. The table never deletes what the pointers refer to.
CIndexTable::CIndexTable(std::uint32_t baseKey, std::uint32_t initialSlots, std::uint32_t growthStep)
    : m_slots(std::min(initialSlots, NO_KEY - baseKey)),
      m_growthStep(std::max<std::uint32_t>(growthStep, 1)),
      m_baseKey(baseKey) {}

bool CIndexTable::operator==(const CIndexTable& other) const {
  return m_baseKey == other.m_baseKey && m_used == other.m_used && m_slots == other.m_slots;
}

// Takes a 64-bit count so that adding the growth step cannot wrap. With base 0xFFFFFFF0 there is
// room for 15 slots, and the last key is 0xFFFFFFFE.
bool CIndexTable::GrowTo(std::uint64_t count) {
  // Keys must stay below NO_KEY, which means none.
  const std::uint64_t room = std::uint64_t{NO_KEY} - m_baseKey;
  if (count > room) count = room;
  if (count <= m_slots.Count()) return false;
  m_slots.SetSize(static_cast<std::uint32_t>(count));
  return true;
}

std::uint32_t CIndexTable::Insert(void* p) {
  if (!p) return NO_KEY;
  // The used count can run ahead of the filled slots (InsertAt over a
  // filled one), so it only hints at growing; the probe below decides.
  if (m_used >= m_slots.Count()) GrowTo(std::uint64_t{m_slots.Count()} + m_growthStep);
  std::uint32_t count = m_slots.Count();
  if (count == 0) return NO_KEY;
  // After filling the last slot the hint equals the old count. In a list of 16, hint 16 wraps to
  // 0, but after growth to 32 it stays on the first new slot.
  m_hint %= count;
  std::uint32_t probes = 0;
  while (m_slots.GetObject(m_hint) && probes < count) {
    m_hint = (m_hint + 1) % count;
    ++probes;
  }
  // A full round found no free slot, so the list must grow, and the first new slot is at the old
  // count.
  if (probes == count) {
    if (!GrowTo(std::uint64_t{count} + m_growthStep)) return NO_KEY;
    m_hint = count;
  }
  m_slots.Replace(p, m_hint);
  ++m_used;
  return m_baseKey + m_hint++;
}

std::uint32_t CIndexTable::InsertAt(std::uint32_t key, void* p) {
  if (!p || key < m_baseKey || key == NO_KEY) return NO_KEY;
  const std::uint32_t slot = key - m_baseKey;
  // A key below NO_KEY always has its slot within the room GrowTo allows, so a successful growth
  // covers it.
  if (slot >= m_slots.Count() && !GrowTo(std::uint64_t{slot} + m_growthStep)) return NO_KEY;
  m_slots.Replace(p, slot);
  ++m_used;
  return key;
}

void* CIndexTable::Remove(std::uint32_t key) {
  if (!InRange(key)) return nullptr;
  void* old = m_slots.Replace(nullptr, key - m_baseKey);
  // Only a slot that was filled lowers the count, so removing a key twice is harmless to it.
  if (old) --m_used;
  return old;
}

// Works on filled slots only, so the used count stays right; null means nothing was replaced.
void* CIndexTable::Replace(std::uint32_t key, void* p) {
  if (!p || !IsValidKey(key)) return nullptr;
  return m_slots.Replace(p, key - m_baseKey);
}

void* CIndexTable::Get(std::uint32_t key) const {
  return InRange(key) ? m_slots.GetObject(key - m_baseKey) : nullptr;
}

std::uint32_t CIndexTable::GetCurrentKey() const {
  const std::uint32_t slot = m_slots.GetCursorPos();
  return slot != CBlockList::NPOS && m_slots.GetObject(slot) ? m_baseKey + slot : NO_KEY;
}

std::uint32_t CIndexTable::GetKey(const void* p) const {
  if (!p) return NO_KEY;
  const std::uint32_t slot = m_slots.GetPos(p);
  return slot == CBlockList::NPOS ? NO_KEY : m_baseKey + slot;
}

bool CIndexTable::IsValidKey(std::uint32_t key) const {
  return InRange(key) && m_slots.GetObject(key - m_baseKey) != nullptr;
}

void* CIndexTable::SeekKey(std::uint32_t key) {
  if (!IsValidKey(key)) return nullptr;
  return m_slots.Seek(key - m_baseKey);
}

void* CIndexTable::SeekPointer(const void* p) {
  return p ? SeekKey(GetKey(p)) : nullptr;
}

std::uint32_t CIndexTable::FindFilled(std::uint32_t slot, bool forward) const {
  const std::uint32_t count = m_slots.Count();
  if (forward) {
    for (; slot < count; ++slot)
      if (m_slots.GetObject(slot)) return slot;
  } else {
    // Going down from slot 0 wraps to 0xFFFFFFFF, which equals NO_KEY and ends the loop.
    for (slot = std::min(slot, count - 1); slot != NO_KEY && count > 0; --slot)
      if (m_slots.GetObject(slot)) return slot;
  }
  return NO_KEY;
}

void* CIndexTable::SeekFilled(std::uint32_t slot, bool forward) {
  const std::uint32_t found = FindFilled(slot, forward);
  // When nothing is found the cursor does not move, so a further Next or Prev starts from the same
  // place.
  return found == NO_KEY ? nullptr : m_slots.Seek(found);
}

void* CIndexTable::First() {
  return SeekFilled(0, true);
}

void* CIndexTable::Last() {
  return m_slots.Count() ? SeekFilled(m_slots.Count() - 1, false) : nullptr;
}

void* CIndexTable::Next() {
  const std::uint32_t slot = m_slots.GetCursorPos();
  return slot == CBlockList::NPOS ? nullptr : SeekFilled(slot + 1, true);
}

void* CIndexTable::Prev() {
  const std::uint32_t slot = m_slots.GetCursorPos();
  // Slot 0 must end here: slot - 1 would wrap and be clipped to the last slot, restarting the
  // walk.
  return slot == CBlockList::NPOS || slot == 0 ? nullptr : SeekFilled(slot - 1, false);
}
