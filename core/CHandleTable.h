// Handles that stand for object and cell addresses where the model keeps
// them in 32-bit fields or doubles (link cells, hidden formula operands,
// item references): a stale or forged handle resolves to null.
#pragma once

#include <cstdint>
#include <vector>

// A handle is a positive 32-bit number: the slot index plus one in the low
// bits and the slot's generation above them. 0 is never handed out and
// stands for none. Releasing a slot bumps its generation, so every handle
// taken before the release stops resolving; a slot that has used up its
// generations is retired. Used on the UI thread only.
class CHandleTable {
 public:
  static constexpr int IndexBits = 20;
  static constexpr std::uint32_t MaxSlots = (1u << IndexBits) - 1;

  // A new handle for target, or 0 when target is null or the table is full.
  int Register(void* target);
  // The target of a live handle; null for 0, a released or a malformed one.
  void* Resolve(int handle) const;
  // Ends the handle; a stale or malformed one is ignored.
  void Release(int handle);
  // Live handles.
  int GetCount() const { return m_live; }

 private:
  struct Slot {
    void* target = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> m_slots;
  std::vector<std::uint32_t> m_free;
  int m_live = 0;
};

// The tables behind CCell::GetHandle and CMapObject::GetHandle.
CHandleTable& CellHandleTable();
CHandleTable& ObjectHandleTable();
