// CIndexTable: pointers under keys the table hands out itself, a base key
// plus a slot index, reusing freed slots before it grows.
#pragma once

#include <cstdint>

#include "storage/CBlockList.h"

class CIndexTable {
public:
  static constexpr std::uint32_t NO_KEY = 0xFFFFFFFFu;

  CIndexTable(std::uint32_t baseKey = 0, std::uint32_t initialSlots = 16, std::uint32_t growthStep = 16);
  CIndexTable(const CIndexTable& other) = default;
  CIndexTable& operator=(const CIndexTable& other) = default;
  virtual ~CIndexTable() = default;

  bool operator==(const CIndexTable& other) const;

  // The key given to the pointer, NO_KEY for a null pointer.
  std::uint32_t Insert(void* p);
  // Stores at that key, growing as needed and overwriting what is there;
  // the used count rises either way.
  std::uint32_t InsertAt(std::uint32_t key, void* p);
  void* Remove(std::uint32_t key);
  void* Replace(std::uint32_t key, void* p);
  void* Get(std::uint32_t key) const;

  std::uint32_t GetCurrentKey() const;
  std::uint32_t GetKey(const void* p) const;
  bool IsValidKey(std::uint32_t key) const;

  // The cursor walks filled slots only and stays where a walk ends.
  void* SeekKey(std::uint32_t key);
  void* SeekPointer(const void* p);
  void* First();
  void* Last();
  void* Next();
  void* Prev();

  std::uint32_t GetBaseKey() const { return m_baseKey; }
  std::uint32_t GetSlotCount() const { return m_slots.Count(); }
  std::uint32_t GetUsedCount() const { return m_used; }

protected:
  std::uint32_t CursorSlot() const { return m_slots.GetCursorPos(); }
  void SeekSlot(std::uint32_t slot) { m_slots.Seek(slot); }

private:
  // Grows to at least count slots while every slot keeps a key below
  // NO_KEY; false when that is impossible.
  bool GrowTo(std::uint64_t count);
  bool InRange(std::uint32_t key) const { return key >= m_baseKey && key - m_baseKey < m_slots.Count(); }
  // The first filled slot from slot on in the given direction, or NO_KEY.
  std::uint32_t FindFilled(std::uint32_t slot, bool forward) const;
  void* SeekFilled(std::uint32_t slot, bool forward);

  CBlockList m_slots;
  std::uint32_t m_growthStep;
  std::uint32_t m_baseKey;
  std::uint32_t m_hint = 0;
  std::uint32_t m_used = 0;
};
